// pixconv: decodes a picture with stb_image and writes it as raw ARGB.
#include "pixconv.h"

#include <filesystem>
#include <system_error>

#include <stb_image.h>

bool writeRaw(FILE* out, const uint8_t* rgba, int width, int height, int channels) {
    size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = rgba + 4 * i;
        fputc(p[2], out);
        fputc(p[1], out);
        fputc(p[0], out);
        fputc(channels == 4 ? p[3] : 255, out);
    }
    return ferror(out) == 0;
}

// Only a file this run created or truncated goes; a device such as /dev/full stays.
static void removePartial(const char* path) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) std::filesystem::remove(path, error);
}

int pixconvRun(int argc, char** argv) {
    if (argc != 3) {
        printf("error: bad arguments.\n");
        printf("usage: %s inputFile outputFile\n", argc > 0 ? argv[0] : "pixconv");
        return -1;
    }
    int width = 0, height = 0, channels = 0;
    uint8_t* rgba = stbi_load(argv[1], &width, &height, &channels, 4);
    if (!rgba) {
        printf("error: failed to properly load image.\n");
        return -1;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        printf("error: failed to prepare output file.\n");
        stbi_image_free(rgba);
        return -1;
    }
    // A full disk shows at the write or only at the close: either leaves a short file.
    bool written = writeRaw(out, rgba, width, height, channels);
    bool closed = fclose(out) == 0;
    stbi_image_free(rgba);
    if (!written || !closed) {
        printf("error: failed to write output file.\n");
        removePartial(argv[2]);
        return -1;
    }
    return 0;
}
