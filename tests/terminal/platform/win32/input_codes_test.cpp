// Which key messages and characters the Windows host reports: the same ones the Linux host
// reports for the same keys.
#include "input_codes.h"

#include "quorvane_protocol.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

TEST(VirtualKey, KeyMessagesKeepTheirCodeExceptTheKeyWithoutOne)
{
    const struct {
        uintptr_t wParam;
        uint16_t reported;
    } cases[] = {
        {'A', 'A'},   {0x0D, 0x0D}, {0x10, 0x10},
        {0x7B, 0x7B}, {0xFE, 0xFE}, {0xFF, 0},  // keys Windows knows no code for
        {0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKey(c.wParam), c.reported) << "wParam 0x" << std::hex << c.wParam;
    }
}

TEST(TypedCodePoint, ControlCharactersAndSurrogateHalvesAreNoText)
{
    const struct {
        const char* name;
        uintptr_t unit;
        uint16_t reported;
    } cases[] = {
        {"space", 0x20, 0x20},
        {"a letter", 'a', 'a'},
        {"a Latin-1 letter", 0xE9, 0xE9},
        {"the euro sign", 0x20AC, 0x20AC},
        {"the last code point", 0xFFFD, 0xFFFD},
        {"Enter's carriage return", 0x0D, 0},
        {"Escape", 0x1B, 0},
        {"Ctrl+A", 0x01, 0},
        {"Ctrl+Backspace's delete", 0x7F, 0},
        {"a high surrogate", 0xD83D, 0},
        {"a low surrogate", 0xDE00, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypedCodePoint(c.unit), c.reported) << c.name;
    }
}

// The thread's key state as a message of these keys would leave it; windows.h's own MOD_*
// values differ from the wire's, so a mix-up shows here.
TEST(WireModifiers, HeldKeysGiveTheWireBits)
{
    const struct {
        std::vector<int> held;
        uint8_t wire;
    } cases[] = {
        {{}, 0},
        {{VK_SHIFT}, MODIFIER_SHIFT},
        {{VK_CONTROL}, MODIFIER_CTRL},
        {{VK_MENU}, MODIFIER_ALT},
        {{VK_SHIFT, VK_CONTROL, VK_MENU}, MODIFIER_SHIFT | MODIFIER_CTRL | MODIFIER_ALT},
        {{VK_CAPITAL, VK_LWIN}, 0},
    };
    for (const auto& c : cases) {
        BYTE state[256] = {};
        for (int key : c.held) {
            state[key] = 0x80;
        }
        ASSERT_TRUE(SetKeyboardState(state));
        EXPECT_EQ(WireModifiers(), c.wire) << c.held.size() << " keys held";
    }
    BYTE none[256] = {};
    SetKeyboardState(none);
}

}  // namespace
