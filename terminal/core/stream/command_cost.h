// What a complete command costs, estimated from its operands without running it, so a pass
// knows when to look at the clock. About one unit per pixel written or byte copied.
#pragma once
#include <cstdint>

uint64_t CommandCost(const uint8_t* p);
