// The command line of qvrender.
#pragma once
#include <cstdint>
#include <string>

struct RenderOptions {
    int32_t width = 800;
    int32_t height = 400;
    std::string audioPath;  // empty: no sound is rendered
    double seconds = 1.0;
    uint32_t seed = 67;
    std::string streamPath;  // "-" reads standard input
    std::string outputPath;
    bool help = false;
    bool version = false;
};

// The longest sound qvrender renders: an hour keeps the WAV well below its 4 GiB limit.
constexpr double kMaxAudioSeconds = 3600.0;

// Fills options from argv. Returns 0, or -1 with a one-line reason in error.
int ParseOptions(int argc, char** argv, RenderOptions& options, std::string& error);

extern const char* const kUsage;
