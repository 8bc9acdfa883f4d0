// A picture cut short, whatever its format and wherever the cut, gives the load error and no
// output, even where stb_image itself would fill in the missing part and report success.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include "pixconv_run.h"

namespace {

// Two 4 x 4 frames made by an ordinary encoder: a global palette, a graphics control and a
// looping extension, a second frame with a palette of its own, then the trailer. stb_image
// reads only up to the end of the first frame.
const Bytes kTwoFrameGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45,
    0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x02,
    0x04, 0x84, 0x8f, 0x09, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x04, 0x00, 0x80, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x02, 0x04, 0x84, 0x8f, 0x09, 0x05, 0x00, 0x3b,
};

void appendBytes(void* context, void* data, int size) {
    Bytes& out = *static_cast<Bytes*>(context);
    out.insert(out.end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

struct Format {
    const char* name;
    Bytes file;
    size_t outputSize;
};

std::vector<Format> formats() {
    // 6 x 4 RGB with every byte different, so no cut lands on a run of equal bytes.
    Bytes pixels(6 * 4 * 3);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = Bytes::value_type(i * 7 + 1);
    std::vector<Format> list = {{"gif", kTwoFrameGif, 4 * 4 * 4}};
    Bytes png, bmp, tga, jpg;
    stbi_write_png_to_func(appendBytes, &png, 6, 4, 3, pixels.data(), 0);
    stbi_write_bmp_to_func(appendBytes, &bmp, 6, 4, 3, pixels.data());
    stbi_write_tga_to_func(appendBytes, &tga, 6, 4, 3, pixels.data());
    stbi_write_jpg_to_func(appendBytes, &jpg, 6, 4, 3, pixels.data(), 90);
    list.push_back({"png", png, 6 * 4 * 4});
    list.push_back({"bmp", bmp, 6 * 4 * 4});
    list.push_back({"tga", tga, 6 * 4 * 4});
    list.push_back({"jpeg", jpg, 6 * 4 * 4});
    Bytes ppm = {'P', '6', '\n', '6', ' ', '4', '\n', '2', '5', '5', '\n'};
    ppm.insert(ppm.end(), pixels.begin(), pixels.end());
    list.push_back({"ppm", ppm, 6 * 4 * 4});
    return list;
}

}  // namespace

TEST(Truncated, EveryCutOfEveryFormatIsALoadError) {
    const std::string picture = scratch("whole_or_cut"), raw = scratch("cut.raw");
    for (const Format& format : formats()) {
        writeFile(picture, format.file);
        std::string printed;
        ASSERT_EQ(run({"pixconv", picture, raw}, printed), 0) << format.name << " whole: " << printed;
        ASSERT_EQ(readFile(raw).size(), format.outputSize) << format.name;
        remove(raw.c_str());
        for (size_t cut = 1; cut < format.file.size(); cut++) {
            writeFile(picture, Bytes(format.file.begin(), format.file.begin() + long(cut)));
            EXPECT_EQ(run({"pixconv", picture, raw}, printed), -1) << format.name << " cut at " << cut;
            EXPECT_EQ(printed, "error: failed to properly load image.\n") << format.name << " cut at " << cut;
            EXPECT_FALSE(exists(raw)) << format.name << " cut at " << cut;
            remove(raw.c_str());
        }
    }
    remove(picture.c_str());
}
