// Writes to the input of a child that never reads, for the child seam tests of both hosts.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "seams/child.h"

// Writes 64 KiB at a time until the pipe has refused three writes (or five seconds passed,
// which only a write that waited can cause): each must return at once, taking what fits and
// then nothing, and never fail.
inline void ExpectChildInputFillsWithoutWaiting()
{
    const std::vector<uint8_t> bytes(65536, 0x5A);
    int64_t total = 0;
    int refused = 0;
    const auto start = std::chrono::steady_clock::now();
    while (refused < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        const int64_t written = WriteChildInputNow(bytes.data(), uint32_t(bytes.size()));
        ASSERT_GE(written, 0);
        total += written;
        refused += written == 0 ? 1 : 0;
    }
    EXPECT_EQ(refused, 3) << "a write waited or the pipe never filled";
    EXPECT_GT(total, 0);
}
