// Bitmaps a graphics program uploads once and blits many times, kept until it ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Bitmap {
    uint16_t width;
    uint16_t height;
    std::vector<uint8_t> pixels;  // width*height*4 bytes, B,G,R,A, rows top to bottom
};

// All bitmaps of the running program together never hold more pixel bytes than this.
constexpr size_t kBitmapStoreBound = size_t{512} << 20;

// Copies width*height*4 bytes and stores them under id, replacing what was there.
void StoreBitmap(uint32_t id, uint16_t width, uint16_t height, const uint8_t* bytes);

// Straight copy (alpha included, no blending) with the top-left corner at (x, y); clips.
// An id without a bitmap draws nothing.
void BlitBitmap(uint32_t id, int32_t x, int32_t y);

void ClearBitmapStore();

// nullptr when id holds nothing.
const Bitmap* FindBitmap(uint32_t id);
