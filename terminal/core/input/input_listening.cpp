// Whether the running program listens, and whether the host reports input at all. Apart from
// the host's calls, so that the interpreter, which turns listening on and off, needs nothing
// of the console.
#include "input/event_queue.h"
#include "input/input_events.h"

namespace {

bool listening = false;
// Synchronized frames are the core's own; input events need a host that reports its window's
// input, and a program told of them would otherwise wait for events that never come.
bool inputOffered = false;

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

void OfferInputEvents(bool offered)
{
    inputOffered = offered;
}

const char* OfferedFeatures()
{
    return inputOffered ? "sync input" : "sync";
}
