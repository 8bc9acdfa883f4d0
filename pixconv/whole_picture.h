// Decoding with stb_image that refuses a picture whose file ends before the picture does.
#pragma once
#include <cstdint>
#include <cstdio>

// stbi_load with four channels requested, from an open file read from its start. Returns
// null when stb_image fails, when it needed bytes past the end of the file, when the picture
// has no pixels, or when the file's own structure ends early (a GIF without its trailer).
// Free with stbi_image_free.
uint8_t* LoadWholePicture(std::FILE* file, int& width, int& height, int& channels);
