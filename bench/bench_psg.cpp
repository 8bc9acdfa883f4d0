// The mixer with all four channels sounding, against the hard limit of an audio callback: the
// real time the samples it makes will last. time_per_audio_second is the share of it used.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/psg.h"
#include "stream/graphics_state.h"
#include "quorvane_protocol.h"

namespace {

void SoundAllChannels()
{
    const uint8_t waveforms[kPsgChannels] = {WAVE_SQUARE, WAVE_TRIANGLE, WAVE_SAW, WAVE_NOISE};
    const uint16_t frequencies[kPsgChannels] = {441, 660, 1234, 1000};
    for (int i = 0; i < kPsgChannels; ++i) {
        ResetPsgChannel(Channels[i]);
        Channels[i].waveform.store(waveforms[i]);
        Channels[i].frequency.store(frequencies[i]);
        Channels[i].volume.store(80);
    }
    ResetGraphicsFields();
}

void BM_PsgMixFourChannels(benchmark::State& state)
{
    SoundAllChannels();
    const uint32_t frames = uint32_t(state.range(0));
    std::vector<int16_t> out(frames);
    for (auto _ : state) {
        PsgMix(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double samples = double(state.iterations()) * frames;
    // Inverted rate counters print time per unit: per sample, and per second of sound made,
    // the latter being the fraction of real time the mixer uses (1 would be the limit).
    const auto perUnit = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
    state.counters["time_per_sample"] = benchmark::Counter(samples, perUnit);
    state.counters["time_per_audio_second"] = benchmark::Counter(samples / kSampleRate, perUnit);
}

// 512 frames is a typical device period (11.6 ms); 64 shows the per-call overhead.
BENCHMARK(BM_PsgMixFourChannels)->Arg(64)->Arg(512)->UseRealTime();

}  // namespace
