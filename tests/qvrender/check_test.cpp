// The stream checker: each kind of finding at its offset, however the stream is cut into
// reads, and the bitmap bounds followed load by load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check.h"
#include "stream_bytes.h"

namespace {

using Findings = std::vector<std::pair<uint64_t, std::string>>;

// Collects what the checker reports, in the order it is reported. The sink holds this object's
// address, so a Checker must stay where it was built: a copy's sink would still fill the first
// one's list.
struct Checker {
    StreamCheck check;
    Findings found;

    Checker()
    {
        check.sink = [this](const Finding& f) { found.emplace_back(f.offset, f.message); };
    }
};

// The stream handed over in pieces of the given sizes (the rest in one piece), then ended.
Findings CheckInPieces(const Bytes& stream, const std::vector<size_t>& pieces)
{
    Checker checker;
    size_t at = 0;
    for (size_t size : pieces) {
        // A piece larger than what is left shrinks to the rest, so the sizes may add up to more
        // than the stream without reading past its end.
        size = std::min(size, stream.size() - at);
        CheckBytes(checker.check, stream.data() + at, size);
        at += size;
    }
    // The rest may be 0 bytes, as for an empty stream or when the pieces already covered
    // everything.
    CheckBytes(checker.check, stream.data() + at, stream.size() - at);
    // A command cut short is known as such only once the stream has ended, so those findings need
    // this call before the list is returned.
    EndCheck(checker.check);
    return checker.found;
}

Findings CheckAll(const Bytes& stream)
{
    return CheckInPieces(stream, {});
}

// A stream with the complete list of findings it must give; an empty list means nothing may be
// reported.
struct Case {
    const char* what;
    Bytes stream;
    Findings expected;
};

// Built on the first call and shared by the test that hands each stream over whole and the one
// that cuts it up, so a new entry is covered by both.
const std::vector<Case>& Cases()
{
    // Offsets count from the stream's first byte. A text's characters start 5 bytes after its
    // opcode: in "A\tB..." the A is at 5 and the tab at 6. In the stray print, "debug:" fills 0 to
    // 5, and the space at 6 takes "x=10" as its operands, so the channel is 'x' (120) and the
    // waveform '=' (61). The line end at 11 then takes the next four bytes, 12 to 15, which are
    // OP_RECT and three of its operand bytes, and the last 00 is left over at 16.
    static const std::vector<Case> cases = {
        {"every command well formed",
         Cat({Cmd(OP_HELLO),
              Cmd(OP_RESET),
              Cmd(OP_SELECT_BITMAP, {7}),
              LoadCmd(1, 1, {0x20202020}),
              Cmd(OP_CLEAR),
              Cmd16(OP_RESIZE, 10, 10),
              Cmd(OP_SCALE, {1}),
              ColorCmd(0xFF000000),
              Cmd16(OP_MOVE, -3, 4),
              Cmd16(OP_AUDIO_MASTER, 100, 256),
              Cmd16(OP_LINE, 5, 5),
              Cmd16(OP_RECT, 2, 2),
              Cmd16(OP_ELLIPSE, 3, 3),
              Cmd(OP_BLIT),
              TextCmd(" ~\nA\x7F"),
              ToneCmd(3, WAVE_NOISE, 440),
              Cmd(OP_VOLUME, {3, 100}),
              Cmd(OP_FRAME_BEGIN),
              Cmd(OP_FRAME_END),
              Cmd(OP_INPUT_ON),
              Cmd(OP_INPUT_OFF)}),
         {}},
        {"an empty stream", {}, {}},
        {"the hello byte after the start", {OP_CLEAR, OP_HELLO}, {{1, "1 byte that is no command, skipped: 01 \".\""}}},
        {"bytes around the opcode ranges, in runs",
         {0x00, 0x02, OP_CLEAR, 0x0C, 0x0F, 0x22, 0x2F, 0x34, 0xFF},
         {{0, "2 bytes that are no command, skipped: 00 02 \"..\""},
          {3,
           "6 bytes that are no command, skipped: 0C 0F 22 2F 34 FF \".."
           "\"/4.\""}}},
        // A stray debug print: its space is OP_TONE, its line end OP_MOVE eating the next bytes.
        {"a stray print in front of a rectangle",
         Cat({Bytes{'d', 'e', 'b', 'u', 'g', ':', ' ', 'x', '=', '1', '0', '\n'}, Cmd16(OP_RECT, 10, 10)}),
         {{0, "6 bytes that are no command, skipped: 64 65 62 75 67 3A \"debug:\""},
          {6, "OP_TONE channel 120 is above 3: ignored"},
          {6, "OP_TONE waveform 61 is above 4: silent"},
          {16, "1 byte that is no command, skipped: 00 \".\""}}},
        {"channels and waveforms out of range",
         Cat({ToneCmd(4, WAVE_SQUARE, 440), ToneCmd(0, 5, 440), Cmd(OP_VOLUME, {255, 50})}),
         {{0, "OP_TONE channel 4 is above 3: ignored"},
          {5, "OP_TONE waveform 5 is above 4: silent"},
          {10, "OP_VOLUME channel 255 is above 3: ignored"}}},
        {"a scale of 0", Cat({Cmd(OP_SCALE, {2}), Cmd(OP_SCALE, {0})}), {{2, "OP_SCALE 0 is taken as 1"}}},
        {"text bytes the font leaves blank",
         TextCmd("A\tB\x80\x81\x7F\n\x1F"),
         {{6, "1 OP_TEXT byte drawn as a blank cell: 09 \".\""},
          {8, "2 OP_TEXT bytes drawn as blank cells: 80 81 \"..\""},
          {12, "1 OP_TEXT byte drawn as a blank cell: 1F \".\""}}},
        // Only the first 16 bytes of a long run are spelled out.
        {"a long run of blank text bytes",
         TextCmd(std::string(20, '\x04') + "A"),
         {{5,
           "20 OP_TEXT bytes drawn as blank cells: 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 "
           "04 ... \"................\" ..."}}},
        // Payload bytes are never read as commands, whatever their values.
        {"opcodes inside a text and a bitmap",
         Cat({TextCmd("\x06\x20"), LoadCmd(1, 1, {0x00FF0320})}),
         {{5, "1 OP_TEXT byte drawn as a blank cell: 06 \".\""}}},
        {"a fixed-size command cut short",
         Cat({Cmd(OP_CLEAR), Bytes{OP_RECT, 5, 0, 5}}),
         {{1, "OP_RECT cut short by the end of the stream after 4 of 5 bytes: not run"}}},
        {"a text cut before its length",
         {OP_TEXT, 0, 0, 3},
         {{0, "OP_TEXT cut short by the end of the stream after 4 bytes: not run"}}},
        {"a bitmap cut inside its pixels",
         {OP_LOAD_BITMAP, 1, 0, 1, 0, 0, 0},
         {{0, "OP_LOAD_BITMAP cut short by the end of the stream after 7 of 9 bytes: not run"}}},
        // 5 + 8192 * 8192 * 4 is the bound plus the header: the header counts.
        {"a bitmap longer than the command buffer's bound",
         Cmd16(OP_LOAD_BITMAP, 8192, 8192),
         {{0,
           "OP_LOAD_BITMAP of 8192x8192 is 268435461 bytes, above the command buffer's bound "
           "of 268435456: dropped"},
          {0,
           "OP_LOAD_BITMAP cut short by the end of the stream after 5 of 268435461 bytes: "
           "not run"}}},
    };
    return cases;
}

TEST(StreamCheck, FindsEachMistakeAtItsOffset)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so a missing, extra or reordered finding fails as well as a
        // wrong offset or message.
        EXPECT_EQ(CheckAll(c.stream), c.expected);
    }
}

// The program reads in chunks: a command, a run or a text split anywhere reads the same.
TEST(StreamCheck, FindingsDoNotDependOnWhereReadsEnd)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Cuts run from 1 to size - 1, so both pieces hold at least one byte; an empty stream
        // skips the loop. ASSERT stops at the first bad cut instead of repeating one mistake for
        // the cuts after it.
        for (size_t cut = 1; cut < c.stream.size(); ++cut) {
            ASSERT_EQ(CheckInPieces(c.stream, {cut}), c.expected) << "cut at " << cut;
        }
        // Single bytes leave a boundary at every position at once, which a single cut cannot do: a
        // command's header and operands then arrive over many calls.
        ASSERT_EQ(CheckInPieces(c.stream, std::vector<size_t>(c.stream.size(), 1)), c.expected) << "byte by byte";
    }
}

// One OP_LOAD_BITMAP and the id it goes into; the pixel data is width * height * 4 bytes.
struct Load {
    int id;  // -1: OP_RESET instead of OP_SELECT_BITMAP in front of the load
    uint16_t width;
    uint16_t height;
};

// The loads, each with all its pixels (zero), handed over as a program writes them.
Findings CheckLoads(const std::vector<Load>& loads, std::vector<uint64_t>& offsets)
{
    Checker checker;
    // One 1 MiB block of zeros is handed over again and again, so a 200 MiB load never has to be
    // held in memory here.
    const Bytes zeros(size_t(1) << 20, 0);
    uint64_t offset = 0;
    for (const Load& load : loads) {
        // OP_RESET takes one byte and OP_SELECT_BITMAP two, which is why the load's offset below
        // is worked out from this command's size.
        const Bytes choose = load.id < 0 ? Cmd(OP_RESET) : Cmd(OP_SELECT_BITMAP, {uint8_t(load.id)});
        const Bytes header = Cat({choose, Cmd16(OP_LOAD_BITMAP, load.width, load.height)});
        CheckBytes(checker.check, header.data(), header.size());
        // A finding carries the offset of the load's own opcode, not of the command in front of
        // it. With an id chosen, the first load is at 2; after its 5-byte header and 209715200
        // pixel bytes, a second one is at 209715209. One offset is appended for each load, so the
        // caller passes an empty list.
        offsets.push_back(offset + choose.size());
        offset += header.size();
        // Widened before multiplying so that the size is worked out in 64 bits; a load with a zero
        // side sends no pixels.
        for (uint64_t left = uint64_t(load.width) * load.height * 4; left > 0;) {
            const size_t take = size_t(std::min<uint64_t>(left, zeros.size()));
            CheckBytes(checker.check, zeros.data(), take);
            left -= take;
            offset += take;
        }
    }
    EndCheck(checker.check);
    return checker.found;
}

TEST(StreamCheck, FollowsTheBitmapStoreLoadByLoad)
{
    // 8192 x 6400 is 200 MiB: two fit the 512 MiB store, a third does not.
    const std::string refused = " refused: the bitmaps would hold 629145600 bytes, above their bound of 536870912";
    // refusedLoads holds indexes into loads, counted from 0, and message is the finding expected
    // for each of them; with no refused loads it is unused.
    struct Scenario {
        const char* what;
        std::vector<Load> loads;
        std::vector<size_t> refusedLoads;
        std::string message;
    };
    // The sums behind the cases, in MiB: a third load of 200 would make 600, the 629145600 bytes
    // in the message. 8192 x 3584 is 112, and 200 + 200 + 112 is exactly 512, which is still kept.
    // After the refused load, 8192 x 3200 adds 100 to the 400 held and fits. Reloading one id
    // never holds more than 200.
    const Scenario scenarios[] = {
        {"a third id over the bound",
         {{1, 8192, 6400}, {2, 8192, 6400}, {3, 8192, 6400}},
         {2},
         "OP_LOAD_BITMAP of 8192x6400 into id 3" + refused},
        {"one id reloaded: the old pixels go", {{1, 8192, 6400}, {1, 8192, 6400}, {1, 8192, 6400}}, {}, ""},
        {"a reset selects id 0",
         {{1, 8192, 6400}, {2, 8192, 6400}, {-1, 8192, 6400}},
         {2},
         "OP_LOAD_BITMAP of 8192x6400 into id 0" + refused},
        {"a refused load adds nothing",
         {{1, 8192, 6400}, {2, 8192, 6400}, {3, 8192, 6400}, {3, 8192, 3200}},
         {2},
         "OP_LOAD_BITMAP of 8192x6400 into id 3" + refused},
        {"exactly the bound is kept", {{1, 8192, 6400}, {2, 8192, 6400}, {3, 8192, 3584}}, {}, ""},
        // 16383 x 4096 x 4 + 5 is just under the command bound.
        {"the longest load the command buffer takes", {{1, 16383, 4096}}, {}, ""},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        std::vector<uint64_t> offsets;
        const Findings found = CheckLoads(s.loads, offsets);
        Findings expected;
        // The offsets come from the stream as it was sent, so no large number has to be written
        // out by hand. Loads not listed here must give no finding at all.
        for (size_t index : s.refusedLoads) {
            expected.emplace_back(offsets[index], s.message);
        }
        EXPECT_EQ(found, expected);
    }
}

}  // namespace
