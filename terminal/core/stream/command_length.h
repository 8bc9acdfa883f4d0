// How long each command is, and how its little-endian fields read.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes the command whose opcode is at p occupies, or 0 while fewer than the bytes that
// give its length have arrived (available counts from p). A byte that is no opcode is 1.
// OP_LOAD_BITMAP's size is a 64-bit product, so 65535 x 65535 cannot wrap.
uint64_t CommandLength(const uint8_t* p, size_t available);

// Little-endian fields of a command, p at the field's first byte.
inline uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline int16_t ReadI16(const uint8_t* p)
{
    return int16_t(ReadU16(p));
}

inline uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
