// Running qvrender and reading its files back, for every qvrender test program.
#include "qvrender_run.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "run_program.h"

namespace fs = std::filesystem;

std::string QvrenderPath;

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Binary mode keeps a 0A byte from becoming 0D 0A on Windows, which would shift a stream's
    // offsets.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadFile(path);
    std::string text(bytes.begin(), bytes.end());
    // Wine's console programs may end lines with CR LF.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace

Outcome Qvrender(const std::string& arguments, const std::string& input)
{
    // Both outputs go to fixed names in the working folder, so two runs there must not overlap.
    std::string line = QvrenderPath + " " + arguments + " >stdout.txt 2>stderr.txt";
    if (!input.empty()) {
        line += " <" + input;
    }
    Outcome run;
    run.status = RunCommandLine(line);
    run.out = ReadText("stdout.txt");
    run.err = ReadText("stderr.txt");
    return run;
}

Picture ReadPng(const std::string& path)
{
    Picture picture;
    int channels = 0;
    // The last argument makes the pixels three bytes each, while channels still receives the
    // file's own count, which the check below relies on.
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (data == nullptr) {
        // Marks the test as failed but lets it go on, with rgb left empty.
        ADD_FAILURE() << "cannot read " << path;
        return picture;
    }
    EXPECT_EQ(channels, 3) << "the PNG must be RGB without alpha";
    const size_t count = size_t(picture.width) * size_t(picture.height);
    for (size_t i = 0; i < count; ++i) {
        // Packed as 0xRRGGBB: the bytes 00 00 FF become 0x0000FF, pure blue.
        picture.rgb.push_back(uint32_t(data[3 * i]) << 16 | uint32_t(data[3 * i + 1]) << 8 | data[3 * i + 2]);
    }
    stbi_image_free(data);
    return picture;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void FreshFolder(const std::string& folder)
{
    // Does nothing when the folder is absent. The next call makes one level only, so a nested
    // folder needs its parent first.
    fs::remove_all(folder);
    fs::create_directory(folder);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // qvrender sits beside this program.
    QvrenderPath = (fs::path(argv[0]).parent_path() / ("qvrender" QV_EXE_SUFFIX)).string();
    // Runs last, since every Qvrender call builds its command line from the path set above.
    return RUN_ALL_TESTS();
}
