// An 8-bit RGB PNG written a row at a time through zlib, so a picture of any size costs a few
// rows of memory on top of its source.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "output_file.h"

struct PngWriter {
    OutputFile* output = nullptr;
    int32_t width = 0;
    z_stream zlib{};
    bool zlibReady = false;
    std::vector<uint8_t> prior;     // the row above, as R, G, B
    std::vector<uint8_t> filtered;  // one row with its filter byte, as compressed
    std::vector<uint8_t> candidate;
    std::vector<uint8_t> packed;  // compressed bytes waiting for their chunk
};

// Writes the signature and header and readies the compressor. Returns 0, or -1 with the
// reason in error when the memory for it cannot be had.
int BeginPng(PngWriter& png, OutputFile& output, int32_t width, int32_t height, std::string& error);

// Adds the next row, width pixels as R, G, B, top row first.
void AddPngRow(PngWriter& png, const uint8_t* rgb);

// Finishes the compressed data and writes the end chunk. Write errors show when the output
// is closed.
void EndPng(PngWriter& png);

// Frees the compressor; safe in any state.
void ReleasePng(PngWriter& png);
