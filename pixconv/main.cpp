// pixconv inputFile outputFile
#include "pixconv.h"
#include "program_info.h"

namespace {

const char* const kUsage =
    "usage: pixconv inputFile outputFile\n"
    "Converts a picture (PNG, JPEG, BMP, GIF, TGA, ...) into raw pixels for OP_LOAD_BITMAP:\n"
    "4 bytes per pixel (blue, green, red, alpha), rows top to bottom, no header; alpha is 255\n"
    "when the picture has none.\n";

}  // namespace

int main(int argc, char** argv) {
    // Asked before pixconvRun, which wants exactly two arguments and would answer a lone option
    // with its usage error and -1.
    if (AnswersInfoOption(argc, argv, "pixconv", kUsage)) {
        return 0;
    }
    // A failure's -1 reaches a POSIX shell as 255.
    return pixconvRun(argc, argv);
}
