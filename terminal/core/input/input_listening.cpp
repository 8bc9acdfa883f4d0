// Whether the running program listens. Apart from the host's calls, so that the interpreter,
// which turns listening on and off, needs nothing of the console.
#include "input/event_queue.h"
#include "input/input_events.h"

namespace {

bool listening = false;

}  // namespace

void StartInputEvents()
{
    listening = true;
}

void StopInputEvents()
{
    listening = false;
    DiscardQueuedEvents();
}

void EndInputEvents()
{
    listening = false;
    ResetEventQueue();
}

bool InputEventsOn()
{
    return listening;
}
