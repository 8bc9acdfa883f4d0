// Exact 64 x 64 -> 128-bit arithmetic in two halves, so the core needs no compiler extension.
#pragma once
#include <cstdint>

struct Wide {
    uint64_t high;
    uint64_t low;
};

inline Wide Multiply(uint64_t a, uint64_t b)
{
    const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const uint64_t lowLow = aLow * bLow;
    const uint64_t middle = (lowLow >> 32) + (aHigh * bLow & 0xFFFFFFFFu) + aLow * bHigh;
    const uint64_t high = aHigh * bHigh + (aHigh * bLow >> 32) + (middle >> 32);
    return {high, (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

inline bool AtMost(Wide a, Wide b)
{
    return a.high != b.high ? a.high < b.high : a.low <= b.low;
}

// floor((a * b + c) / q) for q > 0 when the result fits 64 bits. Products within 64 bits take
// one native division; wider ones a bitwise long division.
inline uint64_t MulAddDiv(uint64_t a, uint64_t b, uint64_t c, uint64_t q)
{
    Wide n = Multiply(a, b);
    n.low += c;
    n.high += n.low < c ? 1 : 0;
    if (n.high == 0) {
        return n.low / q;
    }
    uint64_t remainder = n.high;
    uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        // The remainder stays below q; doubling it may pass 2^64, and then it is surely >= q.
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((n.low >> bit) & 1u);
        quotient <<= 1;
        if (carry || remainder >= q) {
            remainder -= q;
            quotient |= 1;
        }
    }
    return quotient;
}
