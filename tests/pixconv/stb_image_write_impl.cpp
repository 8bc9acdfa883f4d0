// The test's PNG writer (stb_image_write from the same package as the decoder).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
