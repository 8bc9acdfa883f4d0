// Renders a command stream without a window: the picture the terminal would show after the
// program that wrote the stream has ended, and optionally the sound it leaves playing.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/psg.h"
#include "check.h"
#include "options.h"
#include "output_file.h"
#include "picture.h"
#include "quorvane_version.h"
#include "read_stream.h"
#include "raster/framebuffer.h"
#include "sound.h"
#include "stream/interpreter.h"

namespace {

int Fail(const std::string& reason)
{
    std::fprintf(stderr, "qvrender: %s\n", reason.c_str());
    return 1;
}

// Feeds the stream to the interpreter a chunk at a time, a pass after each chunk. That is the
// same as one pass over the whole stream: a command runs once all its bytes are in, in stream
// order, whichever pass it falls in (the terminal splits streams across frames the same way),
// and memory stays at a chunk plus the one command still waiting for its bytes, which the
// interpreter bounds.
int InterpretStream(const std::string& path, std::string& error)
{
    // What is left at the end is an incomplete command: discarded, as when a program ends
    // mid-command. A synchronized frame whose end never came runs as far as it came.
    const int result = ReadStream(
        path,
        [](const uint8_t* bytes, size_t count) {
            AppendCommandBytes(bytes, count);
            InterpretCommands();
        },
        error);
    EndCommandStream();
    InterpretCommands();
    return result;
}

// Both files are complete under temporary names before either takes its real name.
int WriteOutputs(const RenderOptions& options, OutputFile& picture, OutputFile& sound, std::string& error)
{
    if (OpenOutput(picture, options.outputPath, error) != 0 || WritePresentedPicture(picture, error) != 0 ||
        CloseOutput(picture, error) != 0) {
        return -1;
    }
    if (!options.audioPath.empty()) {
        if (OpenOutput(sound, options.audioPath, error) != 0) {
            return -1;
        }
        WriteSound(sound, uint32_t(std::llround(options.seconds * kSampleRate)));
        if (CloseOutput(sound, error) != 0) {
            return -1;
        }
    }
    if (CommitOutput(picture, error) != 0) {
        return -1;
    }
    return options.audioPath.empty() ? 0 : CommitOutput(sound, error);
}

}  // namespace

int main(int argc, char** argv)
{
    if (IsCheckCommand(argc, argv)) {
        return RunCheckCommand(argc, argv);
    }
    RenderOptions options;
    std::string error;
    if (ParseOptions(argc, argv, options, error) != 0) {
        return Fail(error);
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::puts("qvrender " QUORVANE_VERSION);
        return 0;
    }
    if (CreateHeapFramebuffer(options.width, options.height) != 0) {
        return Fail("out of memory for a framebuffer of " + std::to_string(options.width) + "x" +
                    std::to_string(options.height));
    }
    // The terminal's state after its start-up reset; the seed as the host would have set it.
    ResetGraphicsState();
    NoiseSeed.store(options.seed);
    if (InterpretStream(options.streamPath, error) != 0) {
        return Fail(error);
    }
    OutputFile picture;
    OutputFile sound;
    if (WriteOutputs(options, picture, sound, error) != 0) {
        DiscardOutput(picture);
        DiscardOutput(sound);
        return Fail(error);
    }
    return 0;
}
