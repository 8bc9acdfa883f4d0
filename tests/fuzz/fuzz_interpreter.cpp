// Arbitrary command streams, cut into arbitrary pieces, through the interpreter.
// Input: a byte choosing the buffer bound, a byte choosing from which size loads arriving in
// pieces are staged, a byte choosing the work budget of a pass, up to 16 piece lengths of 0 to
// 63 (the low bits of each byte say whether a pass runs after the piece, and whether it is
// budgeted), then the stream itself.
// Checked: no crash, hang or sanitizer report; the buffer never above its bound; and the
// pieces, with passes stopped by the budget anywhere, give exactly what the whole stream in one
// piece gives under the same bound, once the stream's end has released a frame left open.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "seams/child.h"
#include "seams/window.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/graphics_state.h"
#include "stream/interpreter.h"
#include "stream_outcome.h"
#include "ticking_clock.h"

// The window seam, local to this program: resizes are clamped so that a fuzzed OP_RESIZE
// cannot ask for a gigabyte framebuffer. Defining every seam function here keeps the
// headless host's object out of the link.
constexpr int32_t kFuzzMaxSide = 96;

void ResizeWindow(uint16_t width, uint16_t height)
{
    CreateHeapFramebuffer(std::min<int32_t>(width, kFuzzMaxSide), std::min<int32_t>(height, kFuzzMaxSide));
}

uint64_t WindowHandle()
{
    return 0;
}

void DebugText(const char*) {}

// The child seam's one call the stream can reach (OP_INPUT_ON, OP_INPUT_OFF): no program
// reads events here.
int64_t WriteChildInputNow(const uint8_t*, uint32_t)
{
    return -1;
}

namespace {

void StartFresh(size_t bound, size_t stageFrom)
{
    CreateHeapFramebuffer(40, 30);
    ResetGraphicsState();
    ClearBitmapStore();
    SetCommandBufferBound(bound);
    SetStagedLoadFrom(stageFrom);
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_interpreter: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The interpreter logs every tone and bitmap on stdout; libFuzzer reports on stderr.
    Check(std::freopen("/dev/null", "w", stdout) != nullptr, "cannot silence stdout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const uint8_t boundChoice = input.ConsumeIntegral<uint8_t>();
    // Half the inputs run with a tiny bound (a 3 x 3 bitmap already exceeds it), so dropping
    // and making room happen often in short inputs.
    const size_t bound = boundChoice < 128 ? kCommandBufferBound : 5 + size_t(boundChoice % 32);
    // Tiny pixel counts, so that short inputs stage their loads.
    const size_t stageFrom = input.ConsumeIntegral<uint8_t>() % 32;
    // Each reading of the clock is a millisecond and comes after every command: a budgeted
    // pass runs one to four commands.
    const int64_t budget = 1'000'000 * (1 + input.ConsumeIntegral<uint8_t>() % 4);
    // Short pieces: cuts inside headers and pixel data are what matters.
    std::vector<uint8_t> pieces(input.ConsumeIntegralInRange<size_t>(0, 16));
    for (uint8_t& piece : pieces) {
        piece = input.ConsumeIntegral<uint8_t>();
    }
    const std::vector<uint8_t> stream = input.ConsumeRemainingBytes<uint8_t>();

    StartFresh(bound, stageFrom);
    size_t start = 0;
    {
        TickingClockScope clock(1);
        for (size_t k = 0; k <= pieces.size() && start <= stream.size(); ++k) {
            const size_t length = k < pieces.size() ? std::min<size_t>(pieces[k] >> 2, stream.size() - start)
                                                    : stream.size() - start;
            AppendCommandBytes(stream.data() + start, length);
            Check(PendingCommandBytes() <= bound, "buffer above its bound");
            if (k < pieces.size() && (pieces[k] & 2) != 0) {
                int64_t left = budget;
                InterpretCommandsWithin(left);
            } else if (k == pieces.size() || (pieces[k] & 1) != 0) {
                InterpretCommands();
            }
            start += length;
        }
        // The program's end: a synchronized frame still waiting for its end runs now.
        EndCommandStream();
        InterpretCommands();
        Check(!FramePartlyRun() && !CommandsWaiting(), "commands left after the end");
    }
    const StreamOutcome pieced = ObserveStream();

    // Where a command is cut, where a budget stopped a pass, whether loads were staged, whether
    // the bound forced passes or broke a frame must not matter.
    StartFresh(bound, kStagedLoadFrom);
    AppendCommandBytes(stream.data(), stream.size());
    InterpretCommands();
    EndCommandStream();
    InterpretCommands();
    Check(ObserveStream() == pieced, "pieces and the whole stream differ");

    // What a program's end does; nothing may be left behind.
    ResetGraphicsState();
    ClearBitmapStore();
    Check(PendingCommandBytes() == 0, "reset left bytes in the buffer");
    return 0;
}
