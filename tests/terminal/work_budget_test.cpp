// The budgeted pass: it stops when the budget is spent, the next pass goes on with the same
// commands in the same order, and the picture, state and log end up as one whole pass leaves
// them, also with large loads staged outside the buffer and the stream cut anywhere.
#include <gtest/gtest.h>

#include <string>

#include "command_stream.h"
#include "stream/command_buffer.h"
#include "stream_outcome.h"
#include "ticking_clock.h"

namespace {

struct Snapshot {
    StreamOutcome state;
    std::string log;

    bool operator==(const Snapshot&) const = default;
};

// Drawing of every kind, a resize, a scale, sound logs, and an id blitted, reloaded with other
// pixels of the same size and blitted again: a pass that ran a load early would show it.
Bytes Scene(int k)
{
    const uint32_t a = 0xFF000000u | uint32_t(k * 0x10203);
    const std::vector<uint32_t> pixelsA(36, a), pixelsB(36, ~a);
    return Cat({ColorCmd(a), Cmd(OP_CLEAR), Cmd(OP_SELECT_BITMAP, {3}), LoadCmd(6, 6, pixelsA),
                Cmd16(OP_MOVE, 2 + k, 2), Cmd(OP_BLIT), LoadCmd(6, 6, pixelsB), Cmd16(OP_MOVE, 20, 2 + k), Cmd(OP_BLIT),
                ColorCmd(~a), Cmd16(OP_LINE, 60 - k, 40), Cmd16(OP_RECT, 5, 5 + k), Cmd16(OP_ELLIPSE, 4 + k, 3),
                TextCmd("ab\ncd"), ToneCmd(uint8_t(k % 4), 1, uint16_t(440 + k)), Cmd16(OP_RESIZE, 50 + k, 40),
                Cmd16(OP_LINE, -100, 300), Cmd(OP_SCALE, {uint8_t(1 + k % 2)})});
}

Bytes Scenes()
{
    Bytes out;
    for (int k = 0; k < 5; ++k) {
        Append(out, {Scene(k)});
    }
    return out;
}

Snapshot WholePass(const Bytes& stream)
{
    CommandStreamTest::StartFresh();
    testing::internal::CaptureStdout();
    RunPass(stream);
    return {ObserveStream(), testing::internal::GetCapturedStdout()};
}

}  // namespace

class WorkBudgetTest : public CommandStreamTest {
protected:
    void TearDown() override
    {
        SetStagedLoadFrom(kStagedLoadFrom);
        CommandStreamTest::TearDown();
    }
};

TEST_F(WorkBudgetTest, BudgetedPassesGoOnWhereTheLastStoppedAndEndAsOnePass)
{
    const Bytes stream = Scenes();
    const Snapshot whole = WholePass(stream);
    ASSERT_EQ(whole.state.width, 54);
    struct Case {
        int64_t budgetMs;
        size_t piece;      // bytes fed before each pass; 0: the whole stream at once
        size_t stageFrom;  // pixel bytes from which loads arriving in pieces are staged
    };
    const Case cases[] = {
        {1, 0, kStagedLoadFrom}, {3, 0, kStagedLoadFrom}, {1, 7, kStagedLoadFrom}, {1, 7, 8}, {2, 50, 8}, {1, 3, 8},
    };
    // A reading after every command: a pass runs exactly as many commands as its budget has ms.
    TickingClockScope clock(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.budgetMs << " ms, pieces of " << c.piece << ", staged from "
                                        << c.stageFrom);
        StartFresh();
        SetStagedLoadFrom(c.stageFrom);
        testing::internal::CaptureStdout();
        const size_t piece = c.piece == 0 ? stream.size() : c.piece;
        int stops = 0;
        auto pass = [&] {
            int64_t budget = c.budgetMs * 1'000'000;
            InterpretCommandsWithin(budget);
            stops += CommandsWaiting() ? 1 : 0;
        };
        for (size_t start = 0; start < stream.size(); start += piece) {
            Feed(Bytes(stream.begin() + ptrdiff_t(start),
                       stream.begin() + ptrdiff_t(std::min(start + piece, stream.size()))));
            pass();
        }
        for (int more = 0; CommandsWaiting() && more < 10000; ++more) {
            pass();
        }
        const Snapshot split{ObserveStream(), testing::internal::GetCapturedStdout()};
        EXPECT_GT(stops, 0) << "the budget never stopped a pass";
        EXPECT_TRUE(split == whole);
    }
}

TEST_F(WorkBudgetTest, AFloodOfClearsStopsAtTheBudgetAndTheNextPassGoesOn)
{
    TickingClockScope clock(kWorkCheckInterval);
    const size_t clears = 100000;
    RunPass(ColorCmd(0xFF112233));
    Feed(Bytes(clears, OP_CLEAR));
    int64_t budget = 8'000'000;
    InterpretCommandsWithin(budget);
    const size_t firstPass = clears - PendingCommandBytes();
    EXPECT_GT(firstPass, 0u);
    EXPECT_LT(firstPass, clears / 100);
    EXPECT_EQ(budget, 0);
    EXPECT_EQ(PixelAt(0, 0), 0xFF112233u);

    // A spent budget runs nothing; a fresh one as much again.
    InterpretCommandsWithin(budget);
    EXPECT_EQ(clears - PendingCommandBytes(), firstPass);
    budget = 8'000'000;
    InterpretCommandsWithin(budget);
    EXPECT_EQ(clears - PendingCommandBytes(), 2 * firstPass);
}

TEST_F(WorkBudgetTest, ALargeLoadInPiecesIsStagedAndReusesItsStorage)
{
    SetStagedLoadFrom(64);
    const std::vector<uint32_t> red(16 * 16, 0xFFFF0000), blue(16 * 16, 0xFF0000FF);
    const Bytes loadRed = LoadCmd(16, 16, red);
    testing::internal::CaptureStdout();
    RunPass(Cat({Cmd(OP_SELECT_BITMAP, {4}), loadRed}));
    ASSERT_NE(FindBitmap(4), nullptr);

    // A blit, then the header and half of a new load: the pixels wait outside the buffer.
    const Bytes loadBlue = LoadCmd(16, 16, blue);
    const size_t half = 5 + 512;
    Feed(Cat({Cmd(OP_BLIT), Bytes(loadBlue.begin(), loadBlue.begin() + half)}));
    EXPECT_EQ(PendingCommandBytes(), 1 + half);
    EXPECT_EQ(CommandByteCount(), 1 + 5u);
    InterpretCommands();
    EXPECT_EQ(PixelAt(0, 0), 0xFFFF0000u);
    Feed(Bytes(loadBlue.begin() + half, loadBlue.end()));
    RunPass(Cmd(OP_BLIT));
    EXPECT_EQ(PixelAt(0, 0), 0xFF0000FFu);
    EXPECT_EQ(PendingCommandBytes(), 0u);

    // Staged reloads of one size trade two storages: the third lands where the first did.
    const uint8_t* first = FindBitmap(4)->pixels.data();
    for (const Bytes* load : {&loadRed, &loadBlue}) {
        Feed(Bytes(load->begin(), load->begin() + 100));
        RunPass(Bytes(load->begin() + 100, load->end()));
    }
    EXPECT_EQ(FindBitmap(4)->pixels.data(), first);
    EXPECT_EQ(FindBitmap(4)->pixels, Bytes(loadBlue.begin() + 5, loadBlue.end()));
    testing::internal::GetCapturedStdout();
}

// Past the storage reserved at once, a staged load grows as its bytes come.
TEST_F(WorkBudgetTest, AStagedLoadLargerThanItsFirstReserveArrivesWhole)
{
    std::vector<uint32_t> words(1600 * 1400);
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = uint32_t(i * 2654435761u);
    }
    const Bytes load = LoadCmd(1600, 1400, words);
    testing::internal::CaptureStdout();
    for (size_t start = 0; start < load.size(); start += 65534) {
        Feed(Bytes(load.begin() + ptrdiff_t(start), load.begin() + ptrdiff_t(std::min(start + 65534, load.size()))));
        EXPECT_LE(CommandByteCount(), 5u);
    }
    InterpretCommands();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(FindBitmap(0), nullptr);
    EXPECT_TRUE(FindBitmap(0)->pixels == Bytes(load.begin() + 5, load.end()));
    EXPECT_EQ(PendingCommandBytes(), 0u);
}

TEST_F(WorkBudgetTest, TheIntakeTakesOnlyWhatItCanBufferWithoutAPassOfItsOwn)
{
    SetCommandBufferBound(64);
    EXPECT_EQ(CommandIntakeRoom(), 64u);
    Feed(Bytes{OP_MOVE, 1});
    EXPECT_EQ(CommandIntakeRoom(), 62u);
    Feed(Cat({Bytes{0, 2, 0}, Cmd(OP_CLEAR), Bytes{OP_MOVE}}));
    EXPECT_EQ(CommandIntakeRoom(), 57u);
    InterpretCommands();
    EXPECT_EQ(CommandIntakeRoom(), 63u);
    EXPECT_EQ(Graphics.penY, 2);

    // Behind by the backlog: nothing more until a pass catches up.
    SetCommandBufferBound(kCommandBufferBound);
    Feed(Bytes(kIntakeBacklog, OP_SCALE + 0x40));
    EXPECT_EQ(CommandIntakeRoom(), 0u);
    InterpretCommands();
    EXPECT_EQ(CommandIntakeRoom(), kCommandBufferBound);
}

TEST_F(WorkBudgetTest, BufferMemoryIsGivenBackOnlyAfterStayingUnused)
{
    const size_t burst = size_t{8} << 20;
    RunPass(Bytes(burst, 0x40));
    const size_t held = CommandBufferCapacity();
    EXPECT_GE(held, burst);
    // In use now and then: kept.
    for (uint32_t frame = 1; frame <= 2 * kCommandBufferIdleFrames; ++frame) {
        if (frame % (kCommandBufferIdleFrames / 2) == 0) {
            RunPass(Bytes(held / 2, 0x40));
        }
        ReleaseIdleCommandMemory();
    }
    EXPECT_EQ(CommandBufferCapacity(), held);
    for (uint32_t frame = 1; frame < kCommandBufferIdleFrames; ++frame) {
        ReleaseIdleCommandMemory();
    }
    EXPECT_EQ(CommandBufferCapacity(), held);
    Feed(Bytes{OP_MOVE, 1, 0});
    ReleaseIdleCommandMemory();
    EXPECT_LE(CommandBufferCapacity(), size_t{1} << 20);
    RunPass(Bytes{2, 0});
    EXPECT_EQ(Graphics.penX, 1);
    EXPECT_EQ(Graphics.penY, 2);
}
