#include "png_rows.h"

#include <cstring>
#include <utility>
#include <vector>

#include <zlib.h>

namespace {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The bounds stb_image puts on a PNG; a picture past them is its to refuse.
constexpr uint32_t kMaxSide = 1u << 24;
constexpr uint32_t kMaxBytes = 1u << 30;

constexpr uint32_t ChunkType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

uint32_t BigEndian(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

struct Decoder {
    std::FILE* file = nullptr;
    OutputFile* output = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int colour = 0;
    int samples = 0;  // bytes per pixel as stored
    uint8_t palette[256][4] = {};
    uint32_t paletteSize = 0;
    bool paletteAlpha = false;
    bool seenData = false;
    // The compressed stream: its two-byte header is checked here, the rest inflated raw.
    z_stream zlib{};
    bool zlibReady = false;
    uint8_t zlibHeader[2] = {};
    int zlibHeaderSeen = 0;
    bool zlibEnded = false;
    // Rows as stored (filter byte first); prior is the row above, unfiltered.
    std::vector<uint8_t> row;
    std::vector<uint8_t> prior;
    std::vector<uint8_t> bgra;
    size_t filled = 0;
    uint32_t rowsDone = 0;

    ~Decoder() {
        if (zlibReady) {
            inflateEnd(&zlib);
        }
    }
};

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

// Undoes a row's filter in place; bytes left of the row and above the first row count as 0.
// One loop per filter: this runs over every byte of the picture.
void Unfilter(uint8_t* cur, const uint8_t* up, size_t count, size_t step, int filter) {
    const size_t first = step < count ? step : count;
    switch (filter) {
    case 1:
        for (size_t i = step; i < count; ++i) cur[i] = uint8_t(cur[i] + cur[i - step]);
        break;
    case 2:
        for (size_t i = 0; i < count; ++i) cur[i] = uint8_t(cur[i] + up[i]);
        break;
    case 3:
        for (size_t i = 0; i < first; ++i) cur[i] = uint8_t(cur[i] + (up[i] >> 1));
        for (size_t i = step; i < count; ++i) cur[i] = uint8_t(cur[i] + ((cur[i - step] + up[i]) >> 1));
        break;
    case 4:
        for (size_t i = 0; i < first; ++i) cur[i] = uint8_t(cur[i] + up[i]);
        for (size_t i = step; i < count; ++i) {
            cur[i] = uint8_t(cur[i] + Paeth(cur[i - step], up[i], up[i - step]));
        }
        break;
    default: break;
    }
}

// A row as B, G, R, A. Grey and alpha loses its alpha, as in stb_image's report of two
// channels; a palette index past the palette is black.
void RowToBgra(const Decoder& d, const uint8_t* p, uint8_t* out) {
    const uint8_t* end = out + 4 * size_t(d.width);
    for (; out < end; out += 4, p += d.samples) {
        switch (d.colour) {
        case 2: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255; break;
        case 3: {
            const uint8_t* entry = d.palette[p[0]];
            out[0] = entry[2], out[1] = entry[1], out[2] = entry[0];
            out[3] = d.paletteAlpha ? entry[3] : 255;
            break;
        }
        case 6: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3]; break;
        default: out[0] = out[1] = out[2] = p[0], out[3] = 255; break;
        }
    }
}

bool FinishRow(Decoder& d) {
    const int filter = d.row[0];
    if (filter > 4) {
        return false;
    }
    Unfilter(d.row.data() + 1, d.prior.data() + 1, d.row.size() - 1, size_t(d.samples), filter);
    if (d.output != nullptr) {
        RowToBgra(d, d.row.data() + 1, d.bgra.data());
        WriteOutput(*d.output, d.bgra.data(), d.bgra.size());
    }
    std::swap(d.row, d.prior);
    d.filled = 0;
    ++d.rowsDone;
    return true;
}

// stb_image's checks of the zlib header: a multiple of 31, no preset dictionary, deflate.
bool ZlibHeaderOk(const uint8_t* header) {
    return (header[0] * 256 + header[1]) % 31 == 0 && (header[1] & 32) == 0 && (header[0] & 15) == 8;
}

// Inflates compressed bytes into rows; what follows the last row is inflated and dropped,
// and bytes after the stream's end are ignored, as stb_image does.
bool Inflate(Decoder& d, const uint8_t* data, size_t size) {
    for (; size > 0 && d.zlibHeaderSeen < 2; ++data, --size) {
        d.zlibHeader[d.zlibHeaderSeen++] = *data;
        if (d.zlibHeaderSeen == 2 && !ZlibHeaderOk(d.zlibHeader)) {
            return false;
        }
    }
    d.zlib.next_in = const_cast<uint8_t*>(data);
    d.zlib.avail_in = uInt(size);
    uint8_t spare[4096];
    while (d.zlib.avail_in > 0 && !d.zlibEnded) {
        const bool inRows = d.rowsDone < d.height;
        uint8_t* target = inRows ? d.row.data() + d.filled : spare;
        const size_t room = inRows ? d.row.size() - d.filled : sizeof spare;
        d.zlib.next_out = target;
        d.zlib.avail_out = uInt(room);
        const uInt before = d.zlib.avail_in;
        const int result = inflate(&d.zlib, Z_NO_FLUSH);
        const size_t produced = room - d.zlib.avail_out;
        const bool stuck = produced == 0 && d.zlib.avail_in == before;
        if (result == Z_STREAM_END) {
            d.zlibEnded = true;
        } else if ((result != Z_OK && result != Z_BUF_ERROR) || stuck) {
            return false;
        }
        d.filled += inRows ? produced : 0;
        if (inRows && d.filled == d.row.size() && !FinishRow(d)) {
            return false;
        }
    }
    return true;
}

// The header decides: only the plain kinds are decoded here.
bool ReadHeader(Decoder& d, const uint8_t* h) {
    d.width = BigEndian(h);
    d.height = BigEndian(h + 4);
    d.colour = h[9];
    const int samples[7] = {1, 0, 3, 1, 2, 0, 4};
    if (h[8] != 8 || d.colour > 6 || samples[d.colour] == 0 || h[10] != 0 || h[11] != 0 || h[12] != 0 || d.width == 0 ||
        d.height == 0 || d.width > kMaxSide || d.height > kMaxSide) {
        return false;
    }
    d.samples = samples[d.colour];
    const uint32_t perPixel = d.colour == 3 ? 4 : uint32_t(d.samples);
    if (kMaxBytes / d.width / perPixel < d.height) {
        return false;
    }
    d.row.assign(1 + size_t(d.width) * size_t(d.samples), 0);
    d.prior.assign(d.row.size(), 0);
    d.bgra.assign(d.output != nullptr ? 4 * size_t(d.width) : 0, 0);
    d.zlibReady = inflateInit2(&d.zlib, -MAX_WBITS) == Z_OK;
    return d.zlibReady;
}

bool ReadPalette(Decoder& d, const uint8_t* data, uint32_t length) {
    if (d.seenData || length > 256 * 3 || length % 3 != 0) {
        return false;
    }
    d.paletteSize = length / 3;
    for (uint32_t i = 0; i < d.paletteSize; ++i) {
        std::memcpy(d.palette[i], data + 3 * i, 3);
        d.palette[i][3] = 255;
    }
    return true;
}

// Transparency of a palette only; for other kinds stb_image works it out.
bool ReadTransparency(Decoder& d, const uint8_t* data, uint32_t length) {
    if (d.colour != 3 || d.seenData || d.paletteSize == 0 || length > d.paletteSize) {
        return false;
    }
    for (uint32_t i = 0; i < length; ++i) {
        d.palette[i][3] = data[i];
    }
    d.paletteAlpha = true;
    return true;
}

enum class Step { next, end, notPlain, broken };

// Image data is streamed in pieces; the small chunks before it are read whole.
Step ReadData(Decoder& d, uint32_t length) {
    if (d.colour == 3 && d.paletteSize == 0) {
        return Step::notPlain;
    }
    d.seenData = true;
    uint8_t piece[65536];
    while (length > 0) {
        const size_t count = length < sizeof piece ? length : sizeof piece;
        if (std::fread(piece, 1, count, d.file) != count || !Inflate(d, piece, count)) {
            return Step::broken;
        }
        length -= uint32_t(count);
    }
    return Step::next;
}

Step ReadSmallChunk(Decoder& d, uint32_t type, uint32_t length, bool first) {
    std::vector<uint8_t> data(length <= 256 * 3 ? length : 0);
    if (data.size() != length || std::fread(data.data(), 1, length, d.file) != length) {
        return Step::notPlain;
    }
    const bool ok = type == ChunkType("IHDR")   ? first && length == 13 && ReadHeader(d, data.data())
                    : type == ChunkType("PLTE") ? ReadPalette(d, data.data(), length)
                                                : ReadTransparency(d, data.data(), length);
    return ok ? Step::next : Step::notPlain;
}

Step ReadChunk(Decoder& d, bool first) {
    uint8_t head[8];
    if (std::fread(head, 1, 8, d.file) != 8) {
        return d.seenData ? Step::broken : Step::notPlain;
    }
    const uint32_t length = BigEndian(head);
    const uint32_t type = BigEndian(head + 4);
    Step step = Step::next;
    if (length > 0x7FFFFFFFu || (first && type != ChunkType("IHDR"))) {
        return Step::notPlain;
    } else if (type == ChunkType("IDAT")) {
        step = ReadData(d, length);
    } else if (type == ChunkType("IEND")) {
        step = d.seenData ? Step::end : Step::notPlain;
    } else if (type == ChunkType("IHDR") || type == ChunkType("PLTE") || type == ChunkType("tRNS")) {
        step = ReadSmallChunk(d, type, length, first);
    } else if ((type & (1u << 29)) == 0) {
        // An unknown critical chunk, CgBI among them: stb_image's call.
        return Step::notPlain;
    } else {
        std::fseek(d.file, long(length), SEEK_CUR);
    }
    // Every chunk ends with its CRC; a file cut there is cut all the same.
    uint8_t crc[4];
    if (step != Step::notPlain && step != Step::broken && std::fread(crc, 1, 4, d.file) != 4) {
        return d.seenData ? Step::broken : Step::notPlain;
    }
    return step;
}

}  // namespace

PngRows DecodePngRows(std::FILE* file, OutputFile* output, int& width, int& height) {
    Decoder d;
    d.file = file;
    d.output = output;
    uint8_t signature[8];
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(signature, 1, 8, file) != 8 ||
        std::memcmp(signature, kSignature, 8) != 0) {
        return PngRows::notPlain;
    }
    for (bool first = true;; first = false) {
        const Step step = ReadChunk(d, first);
        if (step == Step::notPlain) {
            return PngRows::notPlain;
        }
        if (step == Step::broken) {
            return PngRows::broken;
        }
        if (step == Step::end) {
            break;
        }
    }
    width = int(d.width);
    height = int(d.height);
    return d.rowsDone == d.height && d.zlibEnded ? PngRows::done : PngRows::broken;
}
