// The one translation unit that compiles stb_image's implementation (default formats).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
