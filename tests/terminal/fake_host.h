// What the fake window seam saw, for the unit tests to inspect and reset.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct FakeHostRecord {
    uint64_t windowHandle = 0x0A0D1A0102030405;  // holds 0D 0A and 1A: must travel as bytes
    std::vector<std::pair<uint16_t, uint16_t>> resizes;
    std::vector<std::string> debugTexts;
};

extern FakeHostRecord FakeHost;
