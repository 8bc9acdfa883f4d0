// Events for the program that listens: turned into records in the program's terms and sent
// at once as far as its pipe takes them; the frame sends the rest (SendQueuedEvents).
#include "input/input_events.h"

#include <algorithm>

#include "console/command_lifecycle.h"
#include "input/event_queue.h"
#include "raster/framebuffer.h"
#include "stream/graphics_state.h"
#include "quorvane_protocol.h"

namespace {

// Ctrl+C: with the key's code 'C' and Ctrl held, or as the character it types.
constexpr uint16_t kKeyC = 'C';
constexpr uint32_t kCtrlC = 3;

// The C of a Ctrl+C went to the terminal, so its release does too, even after Ctrl's.
bool interruptKeyHeld = false;

int16_t Clamp16(int64_t value)
{
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

int64_t Scale()
{
    return std::max<uint32_t>(Graphics.displayScale, 1);
}

// Window pixels to drawing-area pixels; rounded down, so -1 stays outside at every scale.
int16_t ToDrawingArea(int32_t windowPixels)
{
    const int64_t scale = Scale();
    const int64_t v = windowPixels;
    return Clamp16(v >= 0 ? v / scale : -((-v + scale - 1) / scale));
}

void Report(uint8_t type, uint8_t modifiers, uint16_t code, int16_t x = 0, int16_t y = 0)
{
    if (!InputEventsOn()) {
        return;
    }
    QueueEvent({type, modifiers, code, x, y});
    SendQueuedEvents();
}

bool IsInterrupt(uint16_t virtualKey, uint8_t modifiers)
{
    return virtualKey == kKeyC && (modifiers & MODIFIER_CTRL) != 0;
}

}  // namespace

void KeyDownEvent(uint16_t virtualKey, uint8_t modifiers)
{
    if (IsInterrupt(virtualKey, modifiers)) {
        interruptKeyHeld = true;
        return;
    }
    Report(EVENT_KEY_DOWN, modifiers, virtualKey);
}

void KeyUpEvent(uint16_t virtualKey, uint8_t modifiers)
{
    if (virtualKey == kKeyC && interruptKeyHeld) {
        interruptKeyHeld = false;
        return;
    }
    if (!IsInterrupt(virtualKey, modifiers)) {
        Report(EVENT_KEY_UP, modifiers, virtualKey);
    }
}

void TextEvent(uint32_t codePoint, uint8_t modifiers)
{
    if (codePoint != kCtrlC && codePoint <= 0xFFFF) {
        Report(EVENT_TEXT, modifiers, uint16_t(codePoint));
    }
}

void PointerMovedEvent(int32_t windowX, int32_t windowY, uint16_t heldButtons, uint8_t modifiers)
{
    Report(EVENT_POINTER_MOVED, modifiers, heldButtons, ToDrawingArea(windowX), ToDrawingArea(windowY));
}

void ButtonEvent(bool down, uint16_t button, int32_t windowX, int32_t windowY, uint8_t modifiers)
{
    Report(down ? EVENT_BUTTON_DOWN : EVENT_BUTTON_UP, modifiers, button, ToDrawingArea(windowX),
           ToDrawingArea(windowY));
}

void WheelEvent(int32_t steps, uint8_t modifiers)
{
    Report(EVENT_WHEEL, modifiers, 0, 0, Clamp16(steps));
}

void FocusEvent(bool gained)
{
    Report(EVENT_FOCUS, 0, gained ? 1 : 0);
}

void ResizedEvent()
{
    const SourceSize area = PresentedSource(Frame, uint32_t(Scale()));
    Report(EVENT_RESIZED, 0, 0, Clamp16(area.width), Clamp16(area.height));
}

void FramePresented()
{
    Report(EVENT_FRAME_PRESENTED, 0, uint16_t(FrameCounter));
}
