// Every kind of PNG gives the bytes stb_image decodes from it: the plain kinds go through
// pixconv's row-at-a-time reader, the rest through stb_image itself.
#include <gtest/gtest.h>

#include <zlib.h>

#include <stb_image.h>

#include "pixconv_run.h"

namespace {

void putBigEndian(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(Bytes::value_type(value >> shift));
}

void putChunk(Bytes& png, const char* type, const Bytes& data) {
    putBigEndian(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBigEndian(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

struct Kind {
    const char* name;
    int depth, colour, interlace;
    Bytes palette, transparency;
    int idatPieces;  // the compressed stream split over this many chunks
};

// Width 5 and height 4; each row's bytes are arbitrary and its filter type cycles through
// all five, so every filter is undone on data that is not all zero. Bytes per row as the
// header makes them; an interlaced picture gets more rows than its seven passes need.
Bytes makePng(const Kind& k) {
    const uint32_t width = 5, height = 4;
    const int samples[7] = {1, 0, 3, 1, 2, 0, 4};
    const size_t rowBytes = (size_t(width) * size_t(samples[k.colour]) * size_t(k.depth) + 7) / 8;
    const size_t rows = k.interlace ? 15 : height;  // Adam7 rows of a 5 x 4 picture, upper bound
    Bytes raw;
    for (size_t y = 0; y < rows; y++) {
        // Palette rows are left unfiltered and their indices inside the palette: stb_image
        // reads an index past the palette from memory it never set. Interlaced rows are
        // shorter than full ones, so there every byte is a valid filter type wherever a row
        // starts.
        raw.push_back(Bytes::value_type(k.colour == 3 ? 0 : y % 5));
        for (size_t x = 0; x < rowBytes; x++) {
            const unsigned value = unsigned(y * 37 + x * 11 + 3);
            const unsigned bound = k.interlace ? 5 : k.colour == 3 && k.depth == 8 ? 4 : 256;
            raw.push_back(Bytes::value_type(value % bound));
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    packed.resize(size);

    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    for (int b : {k.depth, k.colour, 0, 0, k.interlace}) header.push_back(Bytes::value_type(b));
    putChunk(png, "IHDR", header);
    putChunk(png, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    if (!k.palette.empty()) putChunk(png, "PLTE", k.palette);
    if (!k.transparency.empty()) putChunk(png, "tRNS", k.transparency);
    const size_t piece = packed.size() / size_t(k.idatPieces) + 1;
    for (size_t at = 0; at < packed.size(); at += piece) {
        putChunk(png, "IDAT", Bytes(packed.begin() + at, packed.begin() + std::min(at + piece, packed.size())));
    }
    putChunk(png, "IEND", {});
    return png;
}

// What pixconv must write: stb_image's pixels as B, G, R, A, alpha only from four channels.
Bytes expectedRaw(const Bytes& png) {
    int width = 0, height = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 4);
    Bytes raw;
    if (!rgba) return raw;
    for (int i = 0; i < width * height; i++) {
        const unsigned char* p = rgba + 4 * i;
        raw.insert(raw.end(), {p[2], p[1], p[0], Bytes::value_type(channels == 4 ? p[3] : 255)});
    }
    stbi_image_free(rgba);
    return raw;
}

}  // namespace

TEST(PngKinds, EveryKindGivesStbImagesPixels) {
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7};
    const Kind kinds[] = {
        {"grey", 8, 0, 0, {}, {}, 1},
        {"rgb in three data chunks", 8, 2, 0, {}, {}, 3},
        {"palette", 8, 3, 0, palette, {}, 1},
        {"palette with transparency", 8, 3, 0, palette, {0, 128}, 1},
        {"grey and alpha", 8, 4, 0, {}, {}, 1},
        {"rgba in many data chunks", 8, 6, 0, {}, {}, 7},
        {"rgb with a suggested palette", 8, 2, 0, palette, {}, 1},
        // Not plain: stb_image decodes these.
        {"16-bit rgba", 16, 6, 0, {}, {}, 1},
        {"4-bit grey", 4, 0, 0, {}, {}, 1},
        {"2-bit palette", 2, 3, 0, palette, {}, 1},
        {"rgb with a transparent colour", 8, 2, 0, {}, {0, 3, 0, 14, 0, 25}, 1},
        {"interlaced rgb", 8, 2, 1, {}, {}, 1},
    };
    const std::string png = scratch("kind.png"), raw = scratch("kind.raw");
    for (const Kind& k : kinds) {
        const Bytes bytes = makePng(k);
        const Bytes expected = expectedRaw(bytes);
        ASSERT_EQ(expected.size(), 5u * 4u * 4u) << k.name << ": stb_image must decode the fixture";
        writeFile(png, bytes);
        std::string printed;
        EXPECT_EQ(run({"pixconv", png, raw}, printed), 0) << k.name;
        EXPECT_EQ(printed, "") << k.name;
        EXPECT_EQ(readFile(raw), expected) << k.name;
    }
    remove(png.c_str());
    remove(raw.c_str());
}

TEST(PngKinds, CorruptPlainPngsGiveTheLoadErrorAndNoOutput) {
    struct Case {
        const char* name;
        size_t at;  // offset from the start of the compressed stream's first chunk data
        Bytes bytes;
    };
    const Bytes good = makePng({"rgb", 8, 2, 0, {}, {}, 1});
    size_t data = 0;
    for (size_t i = 8; i + 8 <= good.size(); i++) {
        if (Bytes(good.begin() + i, good.begin() + i + 4) == Bytes{'I', 'D', 'A', 'T'}) data = i + 4;
    }
    ASSERT_NE(data, 0u);
    const Case cases[] = {
        {"zlib header not a multiple of 31", 1, {0x9D}},
        {"preset dictionary", 1, {0xBB}},
        {"reserved block type", 2, {0x07}},
    };
    const std::string png = scratch("corrupt.png"), raw = scratch("corrupt.raw");
    for (const Case& c : cases) {
        Bytes bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(data + c.at));
        writeFile(png, bytes);
        remove(raw.c_str());
        std::string printed;
        EXPECT_EQ(run({"pixconv", png, raw}, printed), -1) << c.name;
        EXPECT_EQ(printed, "error: failed to properly load image.\n") << c.name;
        EXPECT_FALSE(exists(raw)) << c.name;
    }
    remove(png.c_str());
}
