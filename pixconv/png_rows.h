// The plain kinds of PNG decoded a row at a time, so converting a huge picture costs a few
// rows of memory instead of the whole picture twice over (compressed rows and pixels) as in
// stb_image. Plain: 8 bits per sample, not interlaced, grey, RGB, palette (with or without
// transparency), grey and alpha or RGBA, chunks in the usual order. Every other PNG, and
// everything that is not a PNG, is left to stb_image.
#pragma once
#include <cstdint>
#include <cstdio>

#include "output_file.h"

enum class PngRows {
    notPlain,  // not a plain PNG: stb_image decides
    broken,    // a plain PNG that ends early or whose data is corrupt
    done,      // every row decoded, and the file whole up to its end chunk
};

// Reads the PNG from the file's start and writes each row as raw B, G, R, A to output (none:
// only checks that it decodes). Alpha is kept as stb_image reports it: from RGBA and from a
// palette with transparency; 255 otherwise.
PngRows DecodePngRows(std::FILE* file, OutputFile* output, int& width, int& height);
