// A window system that answers from settable values, for the connection's unit tests.
#pragma once
#include <cstdint>

struct FakeWindowRecord {
    uint64_t askedWindow = 0;  // the handle of the last query
    unsigned dpi = 96;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool qDown = false;
};

extern FakeWindowRecord FakeWindow;
