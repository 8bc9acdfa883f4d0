// pixconv: decodes a picture and writes it as raw ARGB. A plain PNG is converted a row at a
// time; every other picture is decoded whole by stb_image and converted in place. The output
// appears only once every byte is written: a failure leaves an earlier output and the input
// as they were.
#include "pixconv.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <stb_image.h>

#include "output_file.h"
#include "png_rows.h"
#include "whole_picture.h"

namespace {

enum class Outcome { done, loadFailed, prepareFailed, writeFailed };

const char* Message(Outcome outcome) {
    switch (outcome) {
    case Outcome::loadFailed: return "error: failed to properly load image.\n";
    case Outcome::prepareFailed: return "error: failed to prepare output file.\n";
    case Outcome::writeFailed: return "error: failed to write output file.\n";
    default: return "";
    }
}

// R, G, B, A to B, G, R, A within the decoded block; alpha is kept only from four channels.
void ToBgraInPlace(uint8_t* pixels, size_t count, bool keepAlpha) {
    for (uint8_t* p = pixels; p < pixels + 4 * count; p += 4) {
        const uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
        p[3] = keepAlpha ? p[3] : 255;
    }
}

// A full disk shows at the write or only at the close; the rename comes after both.
Outcome Finish(OutputFile& output) {
    std::string reason;
    if (CloseOutput(output, reason) != 0 || CommitOutput(output, reason) != 0) {
        DiscardOutput(output);
        return Outcome::writeFailed;
    }
    return Outcome::done;
}

// The first pass only checks that the PNG decodes, so a broken one touches no output.
Outcome ConvertPlainPng(std::FILE* input, const char* outputPath) {
    OutputFile output;
    std::string reason;
    int width = 0, height = 0;
    if (OpenOutput(output, outputPath, reason) != 0) {
        return Outcome::prepareFailed;
    }
    if (DecodePngRows(input, &output, width, height) != PngRows::done) {
        DiscardOutput(output);
        return Outcome::loadFailed;
    }
    return Finish(output);
}

Outcome ConvertWhole(std::FILE* input, const char* outputPath) {
    int width = 0, height = 0, channels = 0;
    uint8_t* pixels = LoadWholePicture(input, width, height, channels);
    if (pixels == nullptr) {
        return Outcome::loadFailed;
    }
    OutputFile output;
    std::string reason;
    if (OpenOutput(output, outputPath, reason) != 0) {
        stbi_image_free(pixels);
        return Outcome::prepareFailed;
    }
    const size_t count = size_t(width) * size_t(height);
    ToBgraInPlace(pixels, count, channels == 4);
    WriteOutput(output, pixels, 4 * count);
    stbi_image_free(pixels);
    return Finish(output);
}

// Both passes start again from the beginning: a pipe is first copied to a temporary file.
std::FILE* OpenSeekable(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr || std::fseek(file, 0, SEEK_SET) == 0) {
        return file;
    }
    std::FILE* copy = std::tmpfile();
    char block[65536];
    for (size_t count; copy != nullptr && (count = std::fread(block, 1, sizeof block, file)) > 0;) {
        if (std::fwrite(block, 1, count, copy) != count) {
            std::fclose(copy);
            copy = nullptr;
        }
    }
    std::fclose(file);
    return copy;
}

Outcome Convert(const char* inputPath, const char* outputPath) {
    std::FILE* input = OpenSeekable(inputPath);
    if (input == nullptr) {
        return Outcome::loadFailed;
    }
    int width = 0, height = 0;
    Outcome outcome = Outcome::loadFailed;
    switch (DecodePngRows(input, nullptr, width, height)) {
    case PngRows::done: outcome = ConvertPlainPng(input, outputPath); break;
    case PngRows::notPlain: outcome = ConvertWhole(input, outputPath); break;
    case PngRows::broken: break;
    }
    std::fclose(input);
    return outcome;
}

}  // namespace

int pixconvRun(int argc, char** argv) {
    if (argc != 3) {
        printf("error: bad arguments.\n");
        printf("usage: %s inputFile outputFile\n", argc > 0 ? argv[0] : "pixconv");
        return -1;
    }
    const Outcome outcome = Convert(argv[1], argv[2]);
    std::fputs(Message(outcome), stdout);
    return outcome == Outcome::done ? 0 : -1;
}
