#include "input_codes.h"

#include "quorvane_protocol.h"

#include <windows.h>

uint16_t VirtualKey(uintptr_t wParam)
{
    return wParam >= 1 && wParam <= 0xFE ? uint16_t(wParam) : 0;
}

uint8_t WireModifiers()
{
    // The high bit of GetKeyState: held when the message now being handled was sent.
    const auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    return uint8_t((held(VK_SHIFT) ? MODIFIER_SHIFT : 0) | (held(VK_CONTROL) ? MODIFIER_CTRL : 0) |
                   (held(VK_MENU) ? MODIFIER_ALT : 0));
}

uint16_t TypedCodePoint(uintptr_t wParam)
{
    const bool control = wParam < 0x20 || wParam == 0x7F;
    const bool surrogate = wParam >= 0xD800 && wParam <= 0xDFFF;
    return control || surrogate || wParam > 0xFFFF ? 0 : uint16_t(wParam);
}
