// The bitmaps of the running program, by id. Emptied when the program ends.
#include "stream/bitmap_store.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "log/log.h"
#include "raster/framebuffer.h"

namespace {

std::unordered_map<uint32_t, Bitmap> store;
// Pixel bytes held by all entries together.
size_t storedBytes = 0;
size_t storeBound = kBitmapStoreBound;

// The bound counts what the store would hold after the call: replacing an entry frees its old
// pixels, so a program may reload an id with a picture of the same size forever. A load that
// would still exceed the bound is refused and the entry keeps its old bitmap.
bool Admit(uint32_t id, size_t size)
{
    const auto old = store.find(id);
    const size_t oldSize = old == store.end() ? 0 : old->second.pixels.size();
    if (storedBytes - oldSize + size > storeBound) {
        LogPrint("Bitmap %u of %llu bytes refused: the bitmaps would exceed %llu bytes\n", unsigned(id),
                 (unsigned long long)size, (unsigned long long)storeBound);
        return false;
    }
    return true;
}

// Pixels of size bytes now stand under id in place of oldSize bytes.
void Account(size_t oldSize, size_t size)
{
    storedBytes = storedBytes - oldSize + size;
}

void RefuseForMemory(uint32_t id, size_t size)
{
    LogPrint("Bitmap %u of %llu bytes refused: out of memory\n", unsigned(id), (unsigned long long)size);
}

}  // namespace

bool StoreBitmap(uint32_t id, uint16_t width, uint16_t height, const uint8_t* bytes)
{
    const size_t size = size_t(width) * height * 4;
    if (!Admit(id, size)) {
        return false;
    }
    const auto old = store.find(id);
    if (old != store.end() && old->second.pixels.size() == size) {
        old->second.width = width;
        old->second.height = height;
        if (size > 0) {
            std::memcpy(old->second.pixels.data(), bytes, size);
        }
        return true;
    }
    std::vector<uint8_t> pixels;
    try {
        pixels.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        RefuseForMemory(id, size);
        return false;
    }
    return AdoptBitmap(id, width, height, pixels);
}

bool AdoptBitmap(uint32_t id, uint16_t width, uint16_t height, std::vector<uint8_t>& pixels)
{
    if (!Admit(id, pixels.size())) {
        return false;
    }
    Bitmap* entry = nullptr;
    try {
        entry = &store[id];
    } catch (const std::bad_alloc&) {
        RefuseForMemory(id, pixels.size());
        return false;
    }
    Account(entry->pixels.size(), pixels.size());
    entry->width = width;
    entry->height = height;
    entry->pixels.swap(pixels);
    return true;
}

void BlitBitmap(uint32_t id, int32_t x, int32_t y)
{
    const Bitmap* bitmap = FindBitmap(id);
    if (bitmap == nullptr || Frame.pixels == nullptr) {
        return;
    }
    // Clip first, then copy whole visible row pieces: the pixels PutPixel would have set.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + bitmap->width, Frame.width);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + bitmap->height, Frame.height);
    if (left >= right || top >= bottom) {
        return;
    }
    const size_t rowBytes = size_t(right - left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        const size_t source = (size_t(row - y) * bitmap->width + size_t(left - x)) * 4;
        std::memcpy(Frame.pixels + size_t(row) * size_t(Frame.width) + size_t(left), bitmap->pixels.data() + source,
                    rowBytes);
    }
    MarkFrameChanged();
}

void ClearBitmapStore()
{
    std::unordered_map<uint32_t, Bitmap>().swap(store);
    storedBytes = 0;
}

const Bitmap* FindBitmap(uint32_t id)
{
    const auto found = store.find(id);
    return found == store.end() ? nullptr : &found->second;
}

void SetBitmapStoreBound(size_t bytes)
{
    storeBound = bytes;
}
