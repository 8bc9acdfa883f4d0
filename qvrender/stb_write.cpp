// The one translation unit that holds stb_image_write's implementation (Debian's libstb-dev).
// Its file functions are left out: qvrender writes the encoded bytes itself and checks them.
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
