// pixconv in-process: bytes of small pictures of every channel count, messages and statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stb_image_write.h>

#include "pixconv_run.h"

// Runs pixconv's whole logic in-process on small PNGs written by stb_image_write, and compares the
// output file, the printed text and the status. Success means status 0, nothing printed and four
// bytes per pixel in the order blue, green, red, alpha; failure means -1 and an exact message.
// Files live under scratch names and are removed at the end of the test that made them.
TEST(Pixconv, WritesBlueGreenRedAlphaInRowOrder) {
    struct Case {
        const char* name;
        int width, height, channels;
        Bytes source;  // as stored in the PNG: channels bytes per pixel
        Bytes raw;
    };
    // Alpha survives only from four channels; the others get 255. So 10, 20, 30 becomes 1E 14 0A
    // FF, and one grey value fills all three colours. In the 3 x 2 picture the red values 1 to 6
    // number the pixels, so flipped or reordered rows show.
    const Case cases[] = {
        {"red with alpha", 1, 1, 4, {255, 0, 0, 255}, {0x00, 0x00, 0xFF, 0xFF}},
        {"half transparent", 1, 1, 4, {1, 2, 3, 128}, {3, 2, 1, 128}},
        {"no alpha", 2, 1, 3, {10, 20, 30, 40, 50, 60}, {0x1E, 0x14, 0x0A, 0xFF, 0x3C, 0x32, 0x28, 0xFF}},
        {"grey", 2, 1, 1, {7, 200}, {7, 7, 7, 255, 200, 200, 200, 255}},
        {"grey and alpha loses alpha", 1, 1, 2, {90, 10}, {90, 90, 90, 255}},
        {"3 x 2 top row first",
         3,
         2,
         3,
         {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0},
         {0, 0, 1, 255, 0, 0, 2, 255, 0, 0, 3, 255, 0, 0, 4, 255, 0, 0, 5, 255, 0, 0, 6, 255}},
    };
    const std::string png = scratch("in.png"), raw = scratch("out.raw");
    for (const Case& c : cases) {
        // The final 0 is the stride: rows follow one another without padding.
        ASSERT_TRUE(stbi_write_png(png.c_str(), c.width, c.height, c.channels, c.source.data(), 0)) << c.name;
        std::string printed;
        EXPECT_EQ(run({"pixconv", png, raw}, printed), 0) << c.name;
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_EQ(readFile(raw), c.raw) << c.name;
    }
    remove(png.c_str());
    remove(raw.c_str());
}

TEST(Pixconv, LogoSizedPictureGivesOneLogo) {
    const std::string png = scratch("logo.png"), raw = scratch("logo.raw");
    Bytes pixels(64 * 64 * 3);
    for (size_t k = 0; k < pixels.size(); k++) pixels[k] = Bytes::value_type(k * 13);
    ASSERT_TRUE(stbi_write_png(png.c_str(), 64, 64, 3, pixels.data(), 0));
    std::string printed;
    ASSERT_EQ(run({"pixconv", png, raw}, printed), 0);
    Bytes out = readFile(raw);
    // 64 * 64 pixels of 4 bytes.
    ASSERT_EQ(out.size(), 16384u);
    // Last pixel: bottom-right, channels swapped, opaque.
    const size_t last = pixels.size() - 3;
    // The source bytes are k * 13 modulo 256, so the last pixel at 12285 is 217, 230, 243 and must
    // come out as 243, 230, 217, 255.
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{pixels[last + 2], pixels[last + 1], pixels[last], 255}));
    remove(png.c_str());
    remove(raw.c_str());
}

TEST(Pixconv, WrongArgumentCountPrintsUsage) {
    // The first string is the program's name, so these are calls with 0, 1 and 3 arguments, on
    // both sides of the 2 it needs.
    const std::vector<std::vector<std::string>> calls = {
        {"./pixconv"}, {"./pixconv", "a.png"}, {"./pixconv", "a.png", "b.raw", "c"}};
    for (const auto& call : calls) {
        std::string printed;
        EXPECT_EQ(run(call, printed), -1) << call.size() - 1 << " arguments";
        EXPECT_EQ(printed, "error: bad arguments.\nusage: ./pixconv inputFile outputFile\n");
    }
}

TEST(Pixconv, FailuresSayWhyAndLeaveNoOutput) {
    // The name ends in .png but the content is plain words, so the failure has to come from
    // decoding.
    const std::string text = scratch("not_a_picture.png"), raw = scratch("never.raw");
    const std::string png = scratch("ok.png");
    FILE* f = fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("just some words, no picture\n", f);
    fclose(f);
    const unsigned char pixel[3] = {1, 2, 3};
    ASSERT_TRUE(stbi_write_png(png.c_str(), 1, 1, 3, pixel, 0));
    // A file left by an earlier run would make the checks for a missing output fail wrongly.
    remove(raw.c_str());

    std::string printed;
    EXPECT_EQ(run({"pixconv", text, raw}, printed), -1);
    EXPECT_EQ(printed, "error: failed to properly load image.\n");
    EXPECT_FALSE(exists(raw)) << "a failed decode must not create the output";

    // A file that cannot be opened gives the same message as one that cannot be decoded.
    EXPECT_EQ(run({"pixconv", scratch("missing.png"), raw}, printed), -1);
    EXPECT_EQ(printed, "error: failed to properly load image.\n");
    EXPECT_FALSE(exists(raw));

    // The folder does not exist, while the input is a valid picture, so only creating the output
    // can fail.
    const std::string unwritable = scratch("no_such_folder") + "/out.raw";
    EXPECT_EQ(run({"pixconv", png, unwritable}, printed), -1);
    EXPECT_EQ(printed, "error: failed to prepare output file.\n");
    EXPECT_FALSE(exists(unwritable));

    remove(text.c_str());
    remove(png.c_str());
}
