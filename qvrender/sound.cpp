#include "sound.h"

#include "audio/psg.h"

namespace {

// Little-endian whatever the machine, as the RIFF format wants.
uint8_t* PutU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        *p++ = uint8_t(value >> (8 * i));
    }
    return p;
}

uint8_t* PutU16(uint8_t* p, uint16_t value)
{
    *p++ = uint8_t(value);
    *p++ = uint8_t(value >> 8);
    return p;
}

uint8_t* PutTag(uint8_t* p, const char* tag)
{
    for (int i = 0; i < 4; ++i) {
        *p++ = uint8_t(tag[i]);
    }
    return p;
}

}  // namespace

void WriteSound(OutputFile& output, uint32_t frames)
{
    const uint32_t dataBytes = frames * 2;
    uint8_t header[44];
    uint8_t* p = PutTag(header, "RIFF");
    p = PutU32(p, 36 + dataBytes);
    p = PutTag(p, "WAVE");
    p = PutTag(p, "fmt ");
    p = PutU32(p, 16);
    p = PutU16(p, 1);  // PCM
    p = PutU16(p, 1);  // mono
    p = PutU32(p, kSampleRate);
    p = PutU32(p, kSampleRate * 2);  // bytes per second
    p = PutU16(p, 2);                // bytes per frame
    p = PutU16(p, 16);               // bits per sample
    p = PutTag(p, "data");
    PutU32(p, dataBytes);
    WriteOutput(output, header, sizeof header);

    // A block at a time, as the audio device would ask, so an hour needs no hour of memory.
    int16_t block[4096];
    uint8_t bytes[sizeof block];
    while (frames > 0) {
        const uint32_t n = frames < 4096 ? frames : 4096;
        PsgMix(block, n);
        for (uint32_t i = 0; i < n; ++i) {
            PutU16(bytes + 2 * i, uint16_t(block[i]));
        }
        WriteOutput(output, bytes, 2 * size_t(n));
        frames -= n;
    }
}
