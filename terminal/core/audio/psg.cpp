#include "audio/psg.h"

#include <cmath>

#include "stream/graphics_state.h"
#include "quorvane_protocol.h"

PsgChannel Channels[kPsgChannels] = {
    {0, 100, 0, 0.0f},
    {0, 100, 0, 0.0f},
    {0, 100, 0, 0.0f},
    {0, 100, 0, 0.0f},
};

std::atomic<uint32_t> NoiseSeed{67};

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Truncates toward zero like a plain cast, but saturates instead of leaving the int32 range
// (a cast out of range is undefined); NaN cannot reach it, every input here is finite.
int32_t TruncateSaturated(float x)
{
    if (x >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (x <= -2147483648.0f) {
        return INT32_MIN;
    }
    return int32_t(x);
}

// Next value of the shared noise generator in [-1, +1]; only the mixer writes the seed.
float NextNoise()
{
    const uint32_t seed = NoiseSeed.load(kRelaxed) * 214013u + 2531011u;
    NoiseSeed.store(seed, kRelaxed);
    const float q = float((seed >> 16) & 0x7FFF) / 32767.0f;
    return (q + q) - 1.0f;
}

float WaveValue(uint8_t waveform, float p)
{
    switch (waveform) {
    case WAVE_SQUARE: return p < 0.5f ? 1.0f : -1.0f;
    case WAVE_TRIANGLE: return std::fabs(p - 0.5f) * 4.0f - 1.0f;
    case WAVE_SAW: return (p + p) - 1.0f;
    case WAVE_NOISE:
        // One fresh value per sample; the phase plays no part.
        return NextNoise();
    default: return 0.0f;
    }
}

// Advances the channel's phase and returns its contribution to the sample; 0 when it rests.
int32_t MixChannel(PsgChannel& channel, float pitch)
{
    const uint16_t frequency = channel.frequency.load(kRelaxed);
    const int32_t volume = channel.volume.load(kRelaxed);
    if (frequency == 0 || volume == 0) {
        return 0;
    }
    const float increment = ((pitch * 0.00390625f) * float(frequency)) / 44100.0f;
    float phase = channel.phase.load(kRelaxed) + increment;
    // Fold with floor, not one subtraction: an increment of 1.0 or more (44100 Hz and up at
    // pitch 256) would otherwise leave the phase above 1 and the waveforms outside [-1, +1].
    // Below 2.0 this is exactly the single subtraction.
    if (phase >= 1.0f) {
        phase -= std::floor(phase);
    }
    channel.phase.store(phase, kRelaxed);
    const float w = WaveValue(channel.waveform.load(kRelaxed), phase);
    return TruncateSaturated((float(volume) / 100.0f) * (w * 8000.0f));
}

int16_t MixSample()
{
    const uint16_t pitch = Graphics.pitch.load(kRelaxed);
    if (pitch == 0) {
        return 0;
    }
    // Wider than the 32 bits a sum of 0..255 volumes needs, so no volume value can overflow it.
    int64_t sum = 0;
    for (PsgChannel& channel : Channels) {
        sum += MixChannel(channel, float(pitch));
    }
    const float master = float(Graphics.masterVolume.load(kRelaxed)) / 100.0f;
    const int32_t sample = TruncateSaturated(master * float(sum));
    if (sample > 32767) {
        return 32767;
    }
    if (sample < -32768) {
        return -32768;
    }
    return int16_t(sample);
}

}  // namespace

void PsgMix(int16_t* out, uint32_t frames)
{
    // Every field is read afresh per sample, so a change is heard from the next sample on.
    for (uint32_t i = 0; i < frames; ++i) {
        out[i] = MixSample();
    }
}

void ResetPsgChannel(PsgChannel& channel)
{
    // Frequency first: the mixer skips the channel from then on, whatever it reads of the rest.
    channel.frequency.store(0, kRelaxed);
    channel.waveform.store(WAVE_SILENT, kRelaxed);
    channel.phase.store(0.0f, kRelaxed);
    channel.volume.store(100, kRelaxed);
}
