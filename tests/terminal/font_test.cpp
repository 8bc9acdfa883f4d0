/*
 * Checks GlyphTable as data, then DrawGlyph and DrawString by the pixels and pen position they
 * leave. Row and Set decode the table for both parts, so the literal rows in kGiven are what ties
 * that decoding to known shapes, and CellShows then compares the screen with it. Where a test
 * fills the frame with red first, PixelsNot(kRed) gives the pixels that were written, clear ones
 * included, because a cell's clear pixels become 0.
 */
#include "framebuffer_fixture.h"

#include "raster/font.h"
#include "raster/raster.h"

#include <string>

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

uint16_t Row(int code, int row)
{
    // A glyph takes 40 bytes, two per row with the high byte first, so row 3 of code 65 starts at
    // 40 * 65 + 6 = 2606.
    return uint16_t(GlyphTable[40 * code + 2 * row] << 8 | GlyphTable[40 * code + 2 * row + 1]);
}

bool Set(int code, int row, int column)
{
    // Column 0 is the top bit: 0x0C00 has bits 11 and 10 set, which are columns 4 and 5.
    return (Row(code, row) >> (15 - column)) & 1;
}

// First and last rows with any pixel; {20, -1} for an empty glyph.
std::pair<int, int> InkRows(int code)
{
    std::pair<int, int> rows{20, -1};
    for (int r = 0; r < kGlyphHeight; ++r) {
        if (Row(code, r) != 0) {
            rows.first = std::min(rows.first, r);
            rows.second = r;
        }
    }
    return rows;
}

bool IsDescender(int code)
{
    return std::string("gjpqy").find(char(code)) != std::string::npos;
}

struct GivenGlyph {
    int code;
    // Rows left out of an initialiser are zero, so code 33, given as 16 values, also requires rows
    // 16 to 19 to be empty.
    uint16_t rows[20];
};

// The reference glyphs, exactly as they must be.
const GivenGlyph kGiven[] = {
    {32, {}},
    {33, {0, 0, 0, 0, 0x0C00, 0x1E00, 0x1E00, 0x1E00, 0x1E00, 0x1E00, 0x0C00, 0x0C00, 0x0C00, 0, 0x0C00, 0x0C00}},
    {48, {0, 0, 0, 0, 0x1E00, 0x3F00, 0x7380, 0x6180, 0x6180, 0x6D80, 0x6D80, 0x6180, 0x6180, 0x7380, 0x3F00, 0x1E00}},
    {65, {0, 0, 0, 0, 0x0C00, 0x1E00, 0x3300, 0x6180, 0x6180, 0x6180, 0x6180, 0x7F80, 0x7F80, 0x6180, 0x6180, 0x6180}},
    {95, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F80, 0x7F80, 0}},
    {103, {0,      0,      0,      0,      0,      0,      0,      0x1E00, 0x3F00, 0x7380,
           0x6180, 0x6180, 0x6180, 0x7380, 0x3F80, 0x1D80, 0x0180, 0x0380, 0x3F00, 0x3E00}},
    {127, {0, 0, 0, 0, 0, 0x0800, 0x1C00, 0x3E00, 0x7700, 0x7700, 0xE380, 0xE380, 0xE380, 0xFF80, 0xFF80}},
};

class FontTest : public FramebufferTest {
protected:
    // True when the cell at (x, y) shows code opaquely in colour, as far as it is inside.
    static ::testing::AssertionResult CellShows(int x, int y, int code, uint32_t colour)
    {
        // The loops stop at the right and bottom edges only, so x and y must not be negative.
        for (int r = 0; r < kGlyphHeight && y + r < Frame.height; ++r) {
            for (int k = 0; k < kGlyphWidth && x + k < Frame.width; ++k) {
                const uint32_t want = Set(code, r, k) ? colour : 0u;
                if (PixelAt(x + k, y + r) != want) {
                    return ::testing::AssertionFailure() << "code " << code << " row " << r << " column " << k;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    static void DrawText(int16_t x, int16_t y, const std::string& text)
    {
        // DrawString starts at the pen and leaves it after the text, so each call here sets a
        // fresh start. The length is passed as 16 bits, which limits text to 65535 bytes.
        Graphics.penX = x;
        Graphics.penY = y;
        DrawString(reinterpret_cast<const uint8_t*>(text.data()), uint16_t(text.size()));
    }
};

}  // namespace

TEST(FontTable, GivenGlyphsAreExact)
{
    for (const GivenGlyph& glyph : kGiven) {
        for (int r = 0; r < kGlyphHeight; ++r) {
            EXPECT_EQ(Row(glyph.code, r), glyph.rows[r]) << "code " << glyph.code << " row " << r;
        }
    }
}

TEST(FontTable, LayoutRulesHoldForEveryEntry)
{
    for (int code = 0; code < 128; ++code) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        for (int r = 0; r < kGlyphHeight; ++r) {
            // The ten columns fill bits 15 to 6, and the mask covers the six bits below them.
            EXPECT_EQ(Row(code, r) & 0x003F, 0) << "unused low bits, row " << r;
            if (code < 32) {
                EXPECT_EQ(Row(code, r), 0) << "control codes are never drawn, row " << r;
            }
            // Row 0 in every glyph; rows 1 and 2 in all of ours.
            if (r <= 2) {
                EXPECT_EQ(Row(code, r), 0) << "row " << r;
            }
            // Only the house reaches into the separating columns.
            if (code != 127) {
                EXPECT_FALSE(Set(code, r, 0) || Set(code, r, 9)) << "separating column, row " << r;
            }
        }
    }
}

TEST(FontTable, PrintableGlyphsHaveInkAndTwoPixelStrokes)
{
    for (int code = 33; code < 128; ++code) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        // An empty glyph gives {20, -1}, so the comparison fails exactly when no row has ink.
        EXPECT_LE(InkRows(code).first, InkRows(code).second) << "empty glyph";
        if (code == 127) {
            continue;  // the house has a one-pixel apex
        }
        for (int r = 0; r < kGlyphHeight; ++r) {
            // Columns 0 and 9 are held clear by the layout test, so 1 to 8 covers all ink, and
            // both neighbours stay inside the cell. Only sideways neighbours count; a pixel above
            // or below does not help.
            for (int k = 1; k <= 8; ++k) {
                if (Set(code, r, k)) {
                    EXPECT_TRUE(Set(code, r, k - 1) || Set(code, r, k + 1))
                        << "lone pixel at row " << r << " column " << k;
                }
            }
        }
    }
}

TEST(FontTable, LettersAndDigitsSitOnTheGrid)
{
    // The range also spans the punctuation between the digits and the two alphabets, which is
    // skipped below.
    for (int code = '0'; code <= 'z'; ++code) {
        const bool capital = code >= 'A' && code <= 'Z';
        const bool digit = code >= '0' && code <= '9';
        const bool small = code >= 'a' && code <= 'z';
        if (!capital && !digit && !small) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "'" << char(code) << "'");
        const auto [top, bottom] = InkRows(code);
        if (capital || digit) {
            EXPECT_EQ(top, 4);
            EXPECT_EQ(bottom, 15);
        } else {
            // x-height at row 7, ascenders and dots of i and j from row 4.
            EXPECT_TRUE(top == 4 || top == 7) << "top row " << top;
            // The given 'g' shows the descender case: its ink runs from row 7 to row 19.
            EXPECT_EQ(bottom, IsDescender(code) ? 19 : 15);
        }
    }
}

TEST_F(FontTest, GlyphCellIsOpaque)
{
    FillFramebuffer(kRed);
    DrawGlyph(3, 2, 'A', kGreen);
    EXPECT_TRUE(CellShows(3, 2, 'A', kGreen));
    // Around the cell the red stays; inside, the clear pixels are black, not red.
    EXPECT_EQ(PixelsNot(kRed).size(), size_t(kGlyphWidth * kGlyphHeight));
    EXPECT_EQ(PixelAt(3, 2), 0u);

    // Drawn over the 'A', the space must wipe its green pixels, since a space has no ink but still
    // writes its whole cell.
    DrawGlyph(3, 2, ' ', kGreen);
    EXPECT_TRUE(CellShows(3, 2, ' ', kGreen));
}

TEST_F(FontTest, CellsStraddlingTheRightOrBottomEdgeAreCut)
{
    FillFramebuffer(kRed);
    // With a width of 32 the cell starts at x = 29 and keeps columns 0 to 2. Code 127 has ink
    // there in rows 10 to 12, so the strip that is left shows both ink and clear pixels.
    DrawGlyph(Frame.width - 3, 0, 127, kGreen);
    EXPECT_TRUE(CellShows(Frame.width - 3, 0, 127, kGreen));
    // Exactly three columns of twenty rows, and nothing wrapped into the next row's start.
    EXPECT_EQ(PixelsNot(kRed).size(), size_t(3 * kGlyphHeight));

    FillFramebuffer(kRed);
    DrawGlyph(0, Frame.height - 1, 'W', kGreen);
    // Only row 0 of the glyph fits, on y = 23. That row is empty in the table, so the ten pixels
    // turn to 0 and none is green.
    EXPECT_EQ(PixelsNot(kRed),
              (PixelSet{{0, 23}, {1, 23}, {2, 23}, {3, 23}, {4, 23}, {5, 23}, {6, 23}, {7, 23}, {8, 23}, {9, 23}}));
    EXPECT_EQ(PixelAt(0, 23), 0u);
}

TEST_F(FontTest, CellWithOriginOutsideIsSkippedWhole)
{
    // The cells at {-9, 5} and {5, -19} would still reach the frame with their last column or row,
    // yet nothing may be drawn. The last x is the lowest int, written as a subtraction because
    // 2147483648 does not fit an int.
    const std::pair<int, int> origins[] = {{-1, 0}, {0, -1}, {32, 0}, {0, 24}, {-9, 5}, {5, -19}, {-2147483647 - 1, 0}};
    FillFramebuffer(kRed);
    for (const auto& [x, y] : origins) {
        DrawGlyph(x, y, 'M', kGreen);
    }
    EXPECT_EQ(PixelsNot(kRed), PixelSet{});
}

TEST_F(FontTest, OnlyCodes32To127AreDrawn)
{
    const uint8_t skipped[] = {0x00, 0x0A, 0x0D, 0x1F, 0x80, 0xC9, 0xFF};
    FillFramebuffer(kRed);
    for (uint8_t code : skipped) {
        DrawGlyph(0, 0, code, kGreen);
    }
    EXPECT_EQ(PixelsNot(kRed), PixelSet{});

    DrawGlyph(0, 0, 0x7F, kGreen);
    EXPECT_TRUE(CellShows(0, 0, 0x7F, kGreen));
}

TEST_F(FontTest, LineBreakReturnsToTheStartOfThisText)
{
    UseFramebuffer(800, 400);
    FillFramebuffer(kRed);
    Graphics.drawColor = kGreen;
    DrawText(100, 50, "AB\nC");
    EXPECT_TRUE(CellShows(100, 50, 'A', kGreen));
    EXPECT_TRUE(CellShows(110, 50, 'B', kGreen));
    EXPECT_TRUE(CellShows(100, 70, 'C', kGreen));
    // Three cells of 200 pixels; the line break itself writes none.
    EXPECT_EQ(PixelsNot(kRed).size(), size_t(3 * kGlyphWidth * kGlyphHeight));
    EXPECT_EQ(Graphics.penX, 110);
    EXPECT_EQ(Graphics.penY, 70);

    // The next text continues at the pen; its break returns to where it began, not to 100.
    const std::string more = "D\nE";
    // Called directly, because DrawText would move the pen away from (110, 70), where the first
    // text ended.
    DrawString(reinterpret_cast<const uint8_t*>(more.data()), uint16_t(more.size()));
    EXPECT_TRUE(CellShows(110, 70, 'D', kGreen));
    EXPECT_TRUE(CellShows(110, 90, 'E', kGreen));
    EXPECT_EQ(Graphics.penX, 120);
    EXPECT_EQ(Graphics.penY, 90);
}

TEST_F(FontTest, PenAdvancesForEveryByteAndWrapsAt16Bits)
{
    struct PenCase {
        int16_t x, y;
        std::string text;
        int16_t endX, endY;
    };
    // Each byte except a line break adds 10 to x, and a break adds 20 to y. 32767 + 10 = 32777
    // wraps to 32777 - 65536 = -32759, and 32767 + 20 wraps to -32749. The three undrawn bytes of
    // the fifth case still move the pen to 30.
    const PenCase cases[] = {
        {32767, 0, "a", -32759, 0},  {32760, 5, "xy", -32756, 5},
        {0, 32767, "\n", 0, -32749}, {-32768, -32768, "\n\n", -32768, -32728},
        {0, 0, "\r\xC9\x01", 30, 0}, {0, 0, "", 0, 0},
    };
    for (const PenCase& c : cases) {
        DrawText(c.x, c.y, c.text);
        EXPECT_EQ(Graphics.penX, c.endX) << "text of " << c.text.size() << " from " << c.x << "," << c.y;
        EXPECT_EQ(Graphics.penY, c.endY) << "text of " << c.text.size() << " from " << c.x << "," << c.y;
    }
}

TEST_F(FontTest, TextIsCutAtTheEdgesButThePenGoesOn)
{
    UseFramebuffer(800, 400);
    Graphics.drawColor = kGreen;
    DrawText(0, 0, std::string(100, 'H'));
    EXPECT_EQ(Graphics.penX, 1000);
    // 800 / 10 = 80 cells fit, while the pen counts all 100.
    for (int i = 0; i < 80; ++i) {
        ASSERT_TRUE(CellShows(10 * i, 0, 'H', kGreen)) << "cell " << i;
    }

    // From x = -5 the first cell is skipped whole and the second lands at x = 5.
    UseFramebuffer(32, 24);
    FillFramebuffer(kRed);
    DrawText(-5, 0, "MN");
    // Both probes lie where the skipped 'M' would have reached, x = 0 to 4, so red there shows
    // that no part of it was drawn.
    EXPECT_EQ(PixelAt(0, 0), kRed);
    EXPECT_EQ(PixelAt(4, 10), kRed);
    // White is expected although green was set above, so this also relies on UseFramebuffer
    // putting the draw colour back.
    EXPECT_TRUE(CellShows(5, 0, 'N', 0xFFFFFFFF));
}

TEST_F(FontTest, CarriageReturnKeepsPixelsWhileSpaceBlanksThem)
{
    FillFramebuffer(kRed);
    DrawText(0, 0, "\r");
    // The carriage return moves the pen one cell but writes nothing, unlike the space below, which
    // sets 200 pixels to 0.
    EXPECT_EQ(PixelsNot(kRed), PixelSet{});
    EXPECT_EQ(Graphics.penX, 10);

    DrawText(0, 0, " ");
    // The colour passed here has no effect, as a space has no set pixels to compare with it.
    EXPECT_TRUE(CellShows(0, 0, ' ', kGreen));
    EXPECT_EQ(PixelsNot(kRed).size(), size_t(kGlyphWidth * kGlyphHeight));
}
