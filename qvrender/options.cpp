/*
 * Parses argv from left to right into a RenderOptions. ParseOptions runs the loop and collects the
 * two file names, while TakeOption handles the options that carry a value and passes the text to
 * parsers that accept it whole or not at all. The first problem ends the parse with one line in
 * error. Options taken before it stay changed, so the result is meaningful only after a return of
 * 0.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "raster/framebuffer.h"

const char* const kUsage =
    "usage: qvrender [-s WIDTHxHEIGHT] [-a AUDIO.wav] [-t SECONDS] [--seed N] STREAM OUTPUT.png\n"
    "       qvrender --check STREAM\n"
    "       qvrender --help | --version\n"
    "Draws a command stream (\"-\" reads standard input) into OUTPUT.png as the terminal would\n"
    "show it, optionally with the sound left playing; --check lists what in the stream the\n"
    "terminal would skip, ignore, cut or refuse, one line each with its byte offset.\n";

namespace {

// Decimal digits only (no sign, no spaces), at most max.
bool ParseUnsigned(const char* text, uint64_t max, uint64_t& value)
{
    // Without this test an empty text would pass the loop and count as 0, as the height in "800x"
    // would.
    if (*text == '\0') {
        return false;
    }
    value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        value = value * 10 + uint64_t(*c - '0');
        // Testing after each digit also prevents overflow: value is at most max before a step, so
        // with UINT32_MAX it reaches 42949672959 at worst, which fits 64 bits.
        if (value > max) {
            return false;
        }
    }
    return true;
}

bool ParseSize(const char* text, int32_t& width, int32_t& height)
{
    // The split is at the first x, so "8x4x2" leaves "4x2" as the height, which fails on its
    // second x.
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) {
        return false;
    }
    const std::string left(text, x);
    uint64_t w = 0;
    uint64_t h = 0;
    if (!ParseUnsigned(left.c_str(), kMaxFramebufferSide, w) || !ParseUnsigned(x + 1, kMaxFramebufferSide, h) ||
        w == 0 || h == 0) {
        return false;
    }
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

bool ParseSeconds(const char* text, double& seconds)
{
    char* end = nullptr;
    // strtod reports a range error through errno but does not clear it on success, so an old value
    // would reject a good number.
    errno = 0;
    const double value = std::strtod(text, &end);
    // strtod skips leading spaces and takes "inf"/"nan": none of that is a duration.
    if (end == text || *end != '\0' || errno != 0 || *text == ' ' || !std::isfinite(value) || value < 0.0 ||
        value > kMaxAudioSeconds) {
        return false;
    }
    seconds = value;
    return true;
}

// Applies the option at argv[i] (its value at argv[i + 1]); false with error set when bad.
bool TakeOption(const std::string& name, const char* value, RenderOptions& options, std::string& error)
{
    if (value == nullptr) {
        error = "option " + name + " needs a value";
        return false;
    }
    uint64_t seed = 0;
    bool good = true;
    if (name == "-s") {
        good = ParseSize(value, options.width, options.height);
    } else if (name == "-a") {
        options.audioPath = value;
        // An empty audioPath means that no sound is rendered, so an empty name is refused instead
        // of silently dropping the request.
        good = !options.audioPath.empty();
    } else if (name == "-t") {
        good = ParseSeconds(value, options.seconds);
    } else if (name == "--seed") {
        // The limit makes the narrowing to 32 bits lossless for an accepted seed.
        good = ParseUnsigned(value, UINT32_MAX, seed);
        options.seed = uint32_t(seed);
    }
    if (!good) {
        error = "bad value '" + std::string(value) + "' for " + name;
    }
    return good;
}

}  // namespace

int ParseOptions(int argc, char** argv, RenderOptions& options, std::string& error)
{
    std::string positional[2];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help and version end the parse at once, so missing file names are no error, but a bad
        // argument before them still is.
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return 0;
        }
        if (arg == "--version") {
            options.version = true;
            return 0;
        }
        if (arg == "-s" || arg == "-a" || arg == "-t" || arg == "--seed") {
            if (!TakeOption(arg, i + 1 < argc ? argv[i + 1] : nullptr, options, error)) {
                return -1;
            }
            // Steps over the value, which is taken even when it starts with a dash: "-s --help" is
            // a bad size, not a call for help.
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" has size 1, so it misses this branch and becomes a file name.
            error = "unknown option '" + arg + "'";
            return -1;
        } else if (count == 2) {
            error = "unexpected argument '" + arg + "'";
            return -1;
        } else if (arg.empty()) {
            error = "empty file name";
            return -1;
        } else {
            positional[count++] = arg;
        }
    }
    if (count < 2) {
        error = count == 0 ? "missing STREAM and OUTPUT.png" : "missing OUTPUT.png";
        return -1;
    }
    options.streamPath = positional[0];
    options.outputPath = positional[1];
    return 0;
}
