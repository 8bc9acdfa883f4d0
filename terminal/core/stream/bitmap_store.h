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

// Copies width*height*4 bytes and stores them under id, replacing what was there; a bitmap of
// the same size is overwritten in its own storage. Refused, with a line on stdout and the old
// entry kept, when the store would then hold more than its bound (the replaced pixels do not
// count) or the memory cannot be had. True when stored.
bool StoreBitmap(uint32_t id, uint16_t width, uint16_t height, const uint8_t* bytes);

// Stores pixels (width*height*4 bytes) under id without copying them, by the same rules; the
// storage it replaces comes back in pixels (empty when there was none). When refused, pixels
// is left as it was. True when stored.
bool AdoptBitmap(uint32_t id, uint16_t width, uint16_t height, std::vector<uint8_t>& pixels);

// Straight copy (alpha included, no blending) with the top-left corner at (x, y): bitmap
// pixel (c, r) lands on (x + c, y + r) when that lies inside the framebuffer. The pen does
// not move. An id without a bitmap, or a framebuffer without pixels, draws nothing.
void BlitBitmap(uint32_t id, int32_t x, int32_t y);

void ClearBitmapStore();

// nullptr when id holds nothing.
const Bitmap* FindBitmap(uint32_t id);

// Lowers (or restores) the total bound; for tests.
void SetBitmapStoreBound(size_t bytes);
