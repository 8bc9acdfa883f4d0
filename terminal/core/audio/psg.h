// Four-channel programmable sound generator, mixed to 44100 Hz mono signed 16-bit.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int kPsgChannels = 4;
constexpr int kSampleRate = 44100;

// Shared with the audio thread without locks: each field is written and read whole (relaxed).
struct PsgChannel {
    std::atomic<uint8_t> waveform;
    std::atomic<int32_t> volume;      // percent, 0..255 from the stream
    std::atomic<uint16_t> frequency;  // Hz at pitch 256
    std::atomic<float> phase;         // 0 <= phase < 1
};

extern PsgChannel Channels[kPsgChannels];

// The noise generator's state; 67 at process start, seeded from the clock by the host.
extern std::atomic<uint32_t> NoiseSeed;

// Writes frames samples to out. Runs on the audio thread: no locks, no allocation, no I/O.
void PsgMix(int16_t* out, uint32_t frames);

// Channel to waveform 0, frequency 0, phase 0, volume 100.
void ResetPsgChannel(PsgChannel& channel);
