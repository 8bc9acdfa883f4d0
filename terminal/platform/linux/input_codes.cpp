#include "input_codes.h"

#include "quorvane_protocol.h"

#include <SDL2/SDL_keyboard.h>

namespace {

struct KeyCode {
    SDL_Keycode sdl;
    uint16_t virtualKey;
};

// Keys whose Windows code does not follow from the character they type. The punctuation
// codes are those of the US layout, which is also where Windows assigns them.
constexpr KeyCode kKeyCodes[] = {
    {SDLK_BACKSPACE, 0x08},   {SDLK_TAB, 0x09},       {SDLK_RETURN, 0x0D},       {SDLK_KP_ENTER, 0x0D},
    {SDLK_LSHIFT, 0x10},      {SDLK_RSHIFT, 0x10},    {SDLK_LCTRL, 0x11},        {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},        {SDLK_RALT, 0x12},      {SDLK_PAUSE, 0x13},        {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B},      {SDLK_SPACE, 0x20},     {SDLK_PAGEUP, 0x21},       {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},         {SDLK_HOME, 0x24},      {SDLK_LEFT, 0x25},         {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},       {SDLK_DOWN, 0x28},      {SDLK_PRINTSCREEN, 0x2C},  {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},      {SDLK_LGUI, 0x5B},      {SDLK_RGUI, 0x5C},         {SDLK_APPLICATION, 0x5D},
    {SDLK_KP_0, 0x60},        {SDLK_KP_1, 0x61},      {SDLK_KP_2, 0x62},         {SDLK_KP_3, 0x63},
    {SDLK_KP_4, 0x64},        {SDLK_KP_5, 0x65},      {SDLK_KP_6, 0x66},         {SDLK_KP_7, 0x67},
    {SDLK_KP_8, 0x68},        {SDLK_KP_9, 0x69},      {SDLK_KP_MULTIPLY, 0x6A},  {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, 0x6D},    {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F},    {SDLK_NUMLOCKCLEAR, 0x90},
    {SDLK_SCROLLLOCK, 0x91},  {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB},       {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},       {SDLK_PERIOD, 0xBE},    {SDLK_SLASH, 0xBF},        {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

// F1-F12 and F13-F24 are two runs in SDL but one in Windows (0x70-0x87).
uint16_t FunctionKey(SDL_Keycode key)
{
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return uint16_t(0x70 + (key - SDLK_F1));
    }
    if (key >= SDLK_F13 && key <= SDLK_F24) {
        return uint16_t(0x7C + (key - SDLK_F13));
    }
    return 0;
}

// Length of the sequence a UTF-8 lead byte starts, and its payload bits; 0 for a byte that
// cannot start one.
int SequenceLength(unsigned char lead, uint32_t& bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        bits = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        bits = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

// Decodes the sequence at text; returns its length, or 0 when it is malformed (then the
// caller moves on by one byte). Overlong forms, surrogates and values past 0x10FFFF count as
// malformed.
int DecodeOne(const unsigned char* text, uint32_t& codePoint)
{
    uint32_t value = 0;
    const int length = SequenceLength(text[0], value);
    if (length == 0) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // The terminating NUL is no continuation byte, so a cut sequence stops here.
        if ((text[i] & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (text[i] & 0x3F);
    }
    constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return length;
}

bool IsTyped(uint32_t codePoint)
{
    return codePoint >= 0x20 && codePoint != 0x7F && codePoint <= 0xFFFF;
}

}  // namespace

uint16_t VirtualKey(int32_t sdlKeycode)
{
    // Letters and digits are their upper-case ASCII codes; SDL's letter keys are lower case.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
        return uint16_t(sdlKeycode - SDLK_a + 'A');
    }
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
        return uint16_t(sdlKeycode);
    }
    for (const KeyCode& entry : kKeyCodes) {
        if (entry.sdl == sdlKeycode) {
            return entry.virtualKey;
        }
    }
    return FunctionKey(sdlKeycode);
}

uint8_t WireModifiers(uint16_t sdlKeymod)
{
    uint8_t modifiers = 0;
    if (sdlKeymod & KMOD_SHIFT) {
        modifiers |= MODIFIER_SHIFT;
    }
    if (sdlKeymod & KMOD_CTRL) {
        modifiers |= MODIFIER_CTRL;
    }
    if (sdlKeymod & KMOD_ALT) {
        modifiers |= MODIFIER_ALT;
    }
    return modifiers;
}

std::vector<uint16_t> TypedCodePoints(const char* utf8)
{
    std::vector<uint16_t> typed;
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    while (*text != 0) {
        uint32_t codePoint = 0;
        const int length = DecodeOne(text, codePoint);
        if (length == 0) {
            ++text;
            continue;
        }
        if (IsTyped(codePoint)) {
            typed.push_back(uint16_t(codePoint));
        }
        text += length;
    }
    return typed;
}
