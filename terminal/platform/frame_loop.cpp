// The frame loop both hosts run between start-up and tear-down.
#include "backend.h"
#include "frame/frame.h"
#include "input/input_events.h"

namespace {

// The picture changed, or the window system lost it; both are taken either way.
bool PresentDue()
{
    const bool changed = TakeFrameChanged();
    const bool lost = TakeRepaintRequest();
    return changed || lost;
}

}  // namespace

void RunFrameLoop(bool (*stopRequested)())
{
    // A close request or a stop ends the loop once its frame is done.
    bool running = true;
    while (running && !stopRequested()) {
        running = PassMessages();
        RunFrame();
        if (PresentDue()) {
            PresentFramebuffer();
            FramePresented();
        }
        running = running && WaitForNextFrame();
    }
}
