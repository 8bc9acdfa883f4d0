// pixconv: picture file in, raw ARGB file out (pixels only, bytes B, G, R, A, rows top down).
#pragma once
#include <cstdint>
#include <cstdio>

// The whole program: arguments, messages on standard output, and the exit status (0 or -1).
int pixconvRun(int argc, char** argv);
// Writes width x height decoded R, G, B, A pixels as B, G, R, A; alpha is kept only when the
// source had four channels, otherwise 255. Returns false when the stream reports an error.
bool writeRaw(FILE* out, const uint8_t* rgba, int width, int height, int channels);
