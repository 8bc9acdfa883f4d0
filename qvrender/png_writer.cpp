#include "png_writer.h"

#include <cstdlib>
#include <new>

namespace {

// Compressed data goes out in chunks of this size.
constexpr size_t kChunkBytes = 1 << 16;

void PutBigEndian(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = uint8_t(value >> (24 - 8 * i));
    }
}

void WriteChunk(PngWriter& png, const char* type, const uint8_t* data, size_t size)
{
    uint8_t head[8];
    PutBigEndian(head, uint32_t(size));
    for (int i = 0; i < 4; ++i) {
        head[4 + i] = uint8_t(type[i]);
    }
    uLong crc = crc32(0, head + 4, 4);
    // zlib reads a null buffer as a request for the starting value.
    if (size > 0) {
        crc = crc32(crc, data, uInt(size));
    }
    uint8_t tail[4];
    PutBigEndian(tail, uint32_t(crc));
    WriteOutput(*png.output, head, 8);
    WriteOutput(*png.output, data, size);
    WriteOutput(*png.output, tail, 4);
}

// Runs the compressor over what is given (or to the end), sending each full chunk.
void Compress(PngWriter& png, const uint8_t* data, size_t size, int flush)
{
    png.zlib.next_in = const_cast<uint8_t*>(data);
    png.zlib.avail_in = uInt(size);
    int result = Z_OK;
    do {
        png.packed.resize(kChunkBytes);
        png.zlib.next_out = png.packed.data();
        png.zlib.avail_out = uInt(kChunkBytes);
        result = deflate(&png.zlib, flush);
        png.packed.resize(kChunkBytes - png.zlib.avail_out);
        if (!png.packed.empty()) {
            WriteChunk(png, "IDAT", png.packed.data(), png.packed.size());
        }
    } while (png.zlib.avail_out == 0 || (flush == Z_FINISH && result == Z_OK));
}

uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters a row one way into out (filter byte first); returns how far from zero the bytes
// are, the usual guess at how well they will compress. One instance per filter: this runs
// over every byte of the picture four times.
template <int type>
uint64_t Filter(const uint8_t* row, const uint8_t* up, size_t count, uint8_t* out)
{
    out[0] = uint8_t(type);
    uint64_t cost = 0;
    // The first pixel has nothing to its left.
    for (size_t i = 0; i < count; ++i) {
        const bool first = i < 3;
        const int a = first ? 0 : row[i - 3];
        const int c = first ? 0 : up[i - 3];
        const int predicted = type == 1 ? a : type == 2 ? up[i] : type == 4 ? Paeth(a, up[i], c) : 0;
        const int8_t value = int8_t(uint8_t(row[i] - predicted));
        out[1 + i] = uint8_t(value);
        cost += uint32_t(value < 0 ? -value : value);
    }
    return cost;
}

}  // namespace

int BeginPng(PngWriter& png, OutputFile& output, int32_t width, int32_t height, std::string& error)
{
    png.output = &output;
    png.width = width;
    const size_t rowBytes = 3 * size_t(width);
    try {
        png.prior.assign(rowBytes, 0);
        png.filtered.assign(rowBytes + 1, 0);
        png.candidate.assign(rowBytes + 1, 0);
        png.packed.reserve(kChunkBytes);
    } catch (const std::bad_alloc&) {
        error = "out of memory while encoding the picture";
        return -1;
    }
    png.zlibReady = deflateInit(&png.zlib, Z_DEFAULT_COMPRESSION) == Z_OK;
    if (!png.zlibReady) {
        error = "out of memory while encoding the picture";
        return -1;
    }
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    WriteOutput(output, kSignature, sizeof kSignature);
    uint8_t header[13] = {};
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header + 4, uint32_t(height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    WriteChunk(png, "IHDR", header, sizeof header);
    return 0;
}

// Of none, sub, up and Paeth, the filter whose bytes stay nearest zero.
void AddPngRow(PngWriter& png, const uint8_t* rgb)
{
    const size_t count = png.prior.size();
    uint64_t best = Filter<0>(rgb, png.prior.data(), count, png.filtered.data());
    const auto others = {Filter<1>, Filter<2>, Filter<4>};
    for (const auto filter : others) {
        const uint64_t cost = filter(rgb, png.prior.data(), count, png.candidate.data());
        if (cost < best) {
            best = cost;
            png.filtered.swap(png.candidate);
        }
    }
    Compress(png, png.filtered.data(), png.filtered.size(), Z_NO_FLUSH);
    png.prior.assign(rgb, rgb + count);
}

void EndPng(PngWriter& png)
{
    Compress(png, nullptr, 0, Z_FINISH);
    WriteChunk(png, "IEND", nullptr, 0);
}

void ReleasePng(PngWriter& png)
{
    if (png.zlibReady) {
        deflateEnd(&png.zlib);
        png.zlibReady = false;
    }
}
