// The Linux host's translation of SDL keys, modifiers and text into the codes a Windows
// program would read for the same keys.
#include "input_codes.h"

#include "quorvane_protocol.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What Windows reports for each key (its VK_* values), written out as numbers.
struct KeyCase {
    const char* name;
    SDL_Keycode sdl;
    // Zero stands for a key without a code, so the host has nothing to report for it.
    uint16_t windows;
};

// Left and right Shift, Ctrl and Alt each fold into one code, and both Enter keys give 0x0D. F13
// is tested apart from F12 because SDL's key codes jump between them while the Windows codes run
// on: F24 is 0x7C + 11 = 0x87. The 0xE9 row keeps a letter outside a to z from passing through as
// if its character value were a key code.
const KeyCase kKeys[] = {
    {"a is upper-case A", SDLK_a, 0x41},
    {"z", SDLK_z, 0x5A},
    {"0", SDLK_0, 0x30},
    {"9", SDLK_9, 0x39},
    {"Enter", SDLK_RETURN, 0x0D},
    {"keypad Enter is Enter", SDLK_KP_ENTER, 0x0D},
    {"Escape", SDLK_ESCAPE, 0x1B},
    {"Space", SDLK_SPACE, 0x20},
    {"Backspace", SDLK_BACKSPACE, 0x08},
    {"Tab", SDLK_TAB, 0x09},
    {"Left", SDLK_LEFT, 0x25},
    {"Up", SDLK_UP, 0x26},
    {"Right", SDLK_RIGHT, 0x27},
    {"Down", SDLK_DOWN, 0x28},
    {"F1", SDLK_F1, 0x70},
    {"F12", SDLK_F12, 0x7B},
    {"F13 continues the run", SDLK_F13, 0x7C},
    {"F24", SDLK_F24, 0x87},
    {"left Shift", SDLK_LSHIFT, 0x10},
    {"right Shift", SDLK_RSHIFT, 0x10},
    {"left Ctrl", SDLK_LCTRL, 0x11},
    {"right Ctrl", SDLK_RCTRL, 0x11},
    {"left Alt", SDLK_LALT, 0x12},
    {"right Alt", SDLK_RALT, 0x12},
    {"Insert", SDLK_INSERT, 0x2D},
    {"Delete", SDLK_DELETE, 0x2E},
    {"Home", SDLK_HOME, 0x24},
    {"End", SDLK_END, 0x23},
    {"Page Up", SDLK_PAGEUP, 0x21},
    {"Page Down", SDLK_PAGEDOWN, 0x22},
    {"keypad 5", SDLK_KP_5, 0x65},
    {"comma", SDLK_COMMA, 0xBC},
    {"slash", SDLK_SLASH, 0xBF},
    {"no such key", SDLK_UNKNOWN, 0},
    {"a media key Windows names differently", SDLK_AUDIOPLAY, 0},
    {"a Latin-1 letter of another layout", 0xE9, 0},
};

TEST(VirtualKey, SdlKeysGiveTheWindowsCodes)
{
    for (const KeyCase& key : kKeys) {
        EXPECT_EQ(VirtualKey(key.sdl), key.windows) << key.name;
    }
}

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT hold the left and the right bit together, so that row also
// checks that two held keys of a kind set one wire bit.
TEST(WireModifiers, LeftAndRightCountAliasAndLocksAreIgnored)
{
    const struct {
        uint16_t sdl;
        uint8_t wire;
    } cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LSHIFT, MODIFIER_SHIFT},
        {KMOD_RSHIFT, MODIFIER_SHIFT},
        {KMOD_LCTRL | KMOD_RALT, MODIFIER_CTRL | MODIFIER_ALT},
        {KMOD_SHIFT | KMOD_CTRL | KMOD_ALT, MODIFIER_SHIFT | MODIFIER_CTRL | MODIFIER_ALT},
        {KMOD_NUM | KMOD_CAPS | KMOD_GUI | KMOD_MODE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WireModifiers(c.sdl), c.wire) << "SDL modifiers 0x" << std::hex << c.sdl;
    }
}

// Bad bytes must vanish without taking the next good character along, hence the trailing "a" in
// the malformed rows. C0 AF and E0 80 AF would both decode to 0x2F, ED A0 80 to 0xD800 and F4 90
// 80 80 to 0x110000. The literals are split before "a" and "b" because a hex escape would swallow
// them as further digits.
TEST(TypedCodePoints, DecodesUtf8AndKeepsOnlyTypedCharactersUpTo0xFFFF)
{
    const struct {
        const char* name;
        std::string utf8;
        std::vector<uint16_t> typed;
    } cases[] = {
        {"ASCII", "Az ~", {'A', 'z', ' ', '~'}},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
        {"the last code point reported", "\xEF\xBF\xBD", {0xFFFD}},
        {"beyond 0xFFFF is left out",
         "a\xF0\x9F\x98\x80"
         "b",
         {'a', 'b'}},
        {"control characters are keys, not text",
         "\t\r\x7F"
         "x",
         {'x'}},
        {"a lone continuation byte",
         "\x80"
         "a",
         {'a'}},
        {"an overlong slash",
         "\xC0\xAF"
         "a",
         {'a'}},
        {"an overlong three-byte form",
         "\xE0\x80\xAF"
         "a",
         {'a'}},
        {"an encoded surrogate",
         "\xED\xA0\x80"
         "a",
         {'a'}},
        {"past 0x10FFFF",
         "\xF4\x90\x80\x80"
         "a",
         {'a'}},
        {"a sequence cut by the next character",
         "\xE2\x82"
         "a",
         {'a'}},
        {"a sequence cut by the end", "a\xE2\x82", {'a'}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        // The decoder gets no length, so in the row cut by the end the terminating null is what
        // stops the sequence.
        EXPECT_EQ(TypedCodePoints(c.utf8.c_str()), c.typed) << c.name;
    }
}

}  // namespace
