// Builds command streams byte by byte, the way a client writes them: for the unit tests, the
// qvrender tests and the benchmarks alike, so all of them speak the same wire layout.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "quorvane_protocol.h"

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline Bytes Cmd(uint8_t opcode, std::initializer_list<uint8_t> rest = {})
{
    Bytes out{opcode};
    out.insert(out.end(), rest);
    return out;
}

// An opcode followed by two 16-bit fields (move, line, rect, ellipse, resize, audio master).
inline Bytes Cmd16(uint8_t opcode, int first, int second)
{
    Bytes out{opcode};
    PutU16(out, uint16_t(first));
    PutU16(out, uint16_t(second));
    return out;
}

inline Bytes ColorCmd(uint32_t argb)
{
    return Cmd(OP_COLOR, {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)});
}

inline Bytes ToneCmd(uint8_t channel, uint8_t waveform, uint16_t frequency)
{
    Bytes out{OP_TONE, channel, waveform};
    PutU16(out, frequency);
    return out;
}

// Pixel words as they travel: each little-endian, B, G, R, A.
inline Bytes LoadCmd(uint16_t width, uint16_t height, const std::vector<uint32_t>& pixels)
{
    Bytes out = Cmd16(OP_LOAD_BITMAP, width, height);
    for (uint32_t word : pixels) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(uint8_t(word >> shift));
        }
    }
    return out;
}

inline Bytes TextCmd(const std::string& text)
{
    Bytes out{OP_TEXT, 0, 0};
    PutU16(out, uint16_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Adds the parts to the end of a stream being built up.
inline void Append(Bytes& out, std::initializer_list<Bytes> parts)
{
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    Append(out, parts);
    return out;
}
