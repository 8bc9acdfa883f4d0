#include "whole_picture.h"

#include <cstring>

#include <stb_image.h>

namespace {

// stb_image fills what it cannot read with zeros and may report success: a read or a skip
// past the end is how a cut file shows.
struct Source {
    std::FILE* file;
    bool pastEnd;
};

int ReadBytes(void* user, char* data, int size) {
    Source& source = *static_cast<Source*>(user);
    const size_t count = std::fread(data, 1, size_t(size), source.file);
    if (count == 0 && size > 0) {
        source.pastEnd = true;
    }
    return int(count);
}

void SkipBytes(void* user, int count) {
    Source& source = *static_cast<Source*>(user);
    std::fseek(source.file, count, SEEK_CUR);
    // A seek past the end succeeds; the next read tells.
    if (std::fgetc(source.file) == EOF) {
        source.pastEnd = true;
    } else {
        std::fseek(source.file, -1, SEEK_CUR);
    }
}

int AtEnd(void* user) {
    std::FILE* file = static_cast<Source*>(user)->file;
    return std::feof(file) || std::ferror(file);
}

bool Skip(std::FILE* file, long count) { return std::fseek(file, count, SEEK_CUR) == 0; }

// Sub-blocks: a length byte, that many bytes, until a length of zero.
bool SkipSubBlocks(std::FILE* file) {
    for (int length; (length = std::fgetc(file)) != EOF;) {
        if (length == 0) {
            return true;
        }
        Skip(file, length);
    }
    return false;
}

// A colour table follows when the flags' top bit is set: 3 * 2^(size + 1) bytes.
bool SkipColourTable(std::FILE* file, int flags) { return (flags & 0x80) == 0 || Skip(file, 3L << ((flags & 7) + 1)); }

// stb_image stops after the first frame; the file is whole only when every block after it
// is there too, up to the trailer.
bool GifHasTrailer(std::FILE* file) {
    uint8_t screen[13];
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(screen, 1, 13, file) != 13 ||
        !SkipColourTable(file, screen[10])) {
        return false;
    }
    for (int block; (block = std::fgetc(file)) != EOF;) {
        if (block == 0x3B) {
            return true;
        }
        // An extension: its label, then sub-blocks. An image: its 9-byte descriptor, a colour
        // table, the LZW code size, then sub-blocks.
        uint8_t image[9];
        const bool whole = block == 0x21
                               ? std::fgetc(file) != EOF && SkipSubBlocks(file)
                               : block == 0x2C && std::fread(image, 1, 9, file) == 9 &&
                                     SkipColourTable(file, image[8]) && std::fgetc(file) != EOF && SkipSubBlocks(file);
        if (!whole) {
            return false;
        }
    }
    return false;
}

bool IsGif(std::FILE* file) {
    char magic[4] = {};
    return std::fseek(file, 0, SEEK_SET) == 0 && std::fread(magic, 1, 4, file) == 4 &&
           std::memcmp(magic, "GIF8", 4) == 0;
}

}  // namespace

uint8_t* LoadWholePicture(std::FILE* file, int& width, int& height, int& channels) {
    std::rewind(file);
    Source source{file, false};
    const stbi_io_callbacks callbacks{ReadBytes, SkipBytes, AtEnd};
    uint8_t* rgba = stbi_load_from_callbacks(&callbacks, &source, &width, &height, &channels, 4);
    // A header cut before its height can come back as a picture of no pixels.
    const bool empty = width <= 0 || height <= 0;
    if (rgba != nullptr && (source.pastEnd || empty || (IsGif(file) && !GifHasTrailer(file)))) {
        stbi_image_free(rgba);
        return nullptr;
    }
    return rgba;
}
