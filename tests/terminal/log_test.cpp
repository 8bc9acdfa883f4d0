// The terminal's log: the per-frame bound with its "left out" line, and the writer queue that
// never waits for a reader that is behind.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "command_stream.h"
#include "log/log.h"
#include "log/log_writer.h"

namespace {

// Runs each frame's stream as one frame of the terminal would log it: the frame's start,
// then its commands; returns everything written, the start of one more frame included.
std::string LogOfFrames(uint32_t bound, const std::vector<Bytes>& frames)
{
    CommandStreamTest::StartFresh();
    BoundLogPerFrame(bound);
    StartLogFrame();
    testing::internal::CaptureStdout();
    for (const Bytes& frame : frames) {
        RunPass(frame);
        StartLogFrame();
    }
    BoundLogPerFrame(0);
    return testing::internal::GetCapturedStdout();
}

Bytes Tones(int count)
{
    Bytes stream;
    for (int i = 0; i < count; ++i) {
        stream = Cat({stream, ToneCmd(1, 2, uint16_t(100 + i))});
    }
    return stream;
}

std::string ToneLines(int first, int count)
{
    std::string lines;
    for (int i = first; i < first + count; ++i) {
        lines += "Channel 1 WAVEFORM 2 FREQ " + std::to_string(100 + i) + "\n";
    }
    return lines;
}

// An output that takes nothing until opened, like a pipe nobody reads; records what it took.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::string written;
};
Gate gate;

void GatedOutput(const char* bytes, size_t count)
{
    std::unique_lock<std::mutex> hold(gate.lock);
    gate.opened.wait(hold, [] { return gate.open; });
    gate.written.append(bytes, count);
}

void OpenGate()
{
    std::lock_guard<std::mutex> hold(gate.lock);
    gate.open = true;
    gate.opened.notify_all();
}

}  // namespace

TEST(Log, AFrameWritesItsBoundAndTheNextFrameSaysHowManyWereLeftOut)
{
    const Bytes load = LoadCmd(1, 1, {7});
    struct Case {
        const char* what;
        uint32_t bound;
        std::vector<Bytes> frames;
        std::string log;
    };
    const Case cases[] = {
        {"no bound", 0, {Tones(8)}, ToneLines(0, 8)},
        {"under the bound", 3, {Tones(3), Tones(2)}, ToneLines(0, 3) + ToneLines(0, 2)},
        {"over the bound, then a quiet frame", 3, {Tones(8), {}}, ToneLines(0, 3) + "5 log lines left out\n"},
        {"each frame counts afresh",
         2,
         {Tones(3), Tones(4)},
         ToneLines(0, 2) + "1 log lines left out\n" + ToneLines(0, 2) + "2 log lines left out\n"},
        // The load's line has no end of line: the report still stands on a line of its own.
        {"after a line without its end",
         1,
         {Cat({load, Tones(1)})},
         "Load Bitmap 0 WIDTH 1 HEIGHT 1 SIZE 4\n1 log lines left out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LogOfFrames(c.bound, c.frames), c.log);
    }
}

// A reader that takes nothing: handing over never waits, the queue stays bounded, what did
// not fit is counted and reported once the reader caught up, and what was taken arrives
// byte for byte in order.
TEST(Log, AReaderThatIsBehindNeverHoldsTheFrameUp)
{
    LogWriter* writer = StartLogWriter(GatedOutput);
    WriteLogThrough(writer);
    const std::string line = ToneLines(0, 1);
    std::string accepted;
    uint64_t refused = 0;
    for (size_t i = 0; i < 2 * kLogQueueBound / line.size(); ++i) {
        const uint64_t before = LogEntriesLeftOut();
        LogBytes(line.data(), line.size());
        if (LogEntriesLeftOut() == before) {
            accepted += line;
        } else {
            ++refused;
        }
    }
    // The queue, and the chunk the thread took before it blocked, which was a queue at most.
    EXPECT_LE(accepted.size(), 2 * kLogQueueBound);
    EXPECT_GT(refused, 0u);
    StartLogFrame();  // still full: the report waits, and the count with it
    EXPECT_EQ(LogEntriesLeftOut(), refused);

    OpenGate();
    ASSERT_TRUE(AwaitLogWritten(*writer, 5000));
    StartLogFrame();
    ASSERT_TRUE(AwaitLogWritten(*writer, 5000));
    WriteLogThrough(nullptr);
    EXPECT_EQ(LogEntriesLeftOut(), 0u);
    std::lock_guard<std::mutex> hold(gate.lock);
    EXPECT_TRUE(gate.written == accepted + std::to_string(refused) + " log lines left out\n");
}
