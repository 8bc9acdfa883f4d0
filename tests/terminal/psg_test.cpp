// The mixer, checked sample by sample against hand-computed values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "audio/psg.h"
#include "stream/graphics_state.h"
#include "quorvane_protocol.h"

namespace {

// Drives the mixer through the global channels, pitch, master volume and noise seed, then compares
// the samples it returns and the state it leaves behind with values worked out by hand. Each test
// sets tones, mixes a number of frames and reads the buffer, the phases or the seed. Phases and
// seed carry over from one mix to the next, so loops over cases call SetUp again before each case.
// At 441 Hz and pitch 256 the phase moves 0.01 per sample, which most expected numbers build on.
class PsgMixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (PsgChannel& channel : Channels) {
            ResetPsgChannel(channel);
        }
        // Pitch 256 leaves the frequency as it is; 512 doubles the phase step.
        Graphics.pitch.store(256);
        Graphics.masterVolume.store(100);
        NoiseSeed.store(67);
    }

    // The state is global, so it goes back to rest for whatever test runs next in this process.
    void TearDown() override { SetUp(); }

    // Leaves the phase alone, so a test may set it beforehand or change the tone in the middle of
    // a wave.
    static void Tone(int index, uint8_t waveform, uint16_t frequency, int32_t volume = 100)
    {
        Channels[index].waveform.store(waveform);
        Channels[index].frequency.store(frequency);
        Channels[index].volume.store(volume);
    }

    static std::vector<int16_t> Mix(uint32_t frames)
    {
        // The filler is a value the tests never expect, so a frame the mixer skips shows up even
        // where silence is due.
        std::vector<int16_t> out(frames, 12345);
        PsgMix(out.data(), frames);
        return out;
    }

    static std::vector<float> Phases()
    {
        std::vector<float> phases;
        for (PsgChannel& channel : Channels) {
            phases.push_back(channel.phase.load());
        }
        return phases;
    }
};

// Lengths of the runs of equal samples, the last (possibly cut) run left out.
std::vector<int> RunLengths(const std::vector<int16_t>& samples)
{
    std::vector<int> runs;
    int length = 1;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i] == samples[i - 1]) {
            ++length;
        } else {
            runs.push_back(length);
            length = 1;
        }
    }
    return runs;
}

// The noise value the generator gives after seed, and the next seed, written out by hand.
float NoiseAfter(uint32_t& seed)
{
    // The unsigned product wraps modulo 2^32, which the generator relies on. From seed 67 the next
    // seed is 16869882, its upper bits give r = 257, and the result is about -0.984.
    seed = seed * 214013u + 2531011u;
    const int r = int((seed >> 16) & 0x7FFF);
    return float(r) / 32767.0f * 2.0f - 1.0f;
}

TEST_F(PsgMixTest, SquareAt441HzAlternatesInRunsSetByThePitch)
{
    struct Case {
        uint16_t pitch;
        std::vector<int> firstRuns;
    };
    // At pitch 512 the step is 0.02: the 25th sample reaches 0.5 and is already low, so the first
    // run is 24. Rounding in the summed phase decides on which side of an edge a step lands; at
    // pitch 256 exact sums would make the first run 49, not 50.
    const Case cases[] = {
        {256, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}},
        {512, {24, 26, 25, 25, 25, 25, 25, 25, 25, 25}},
    };
    for (const Case& c : cases) {
        SetUp();
        Graphics.pitch.store(c.pitch);
        Tone(0, WAVE_SQUARE, 441);
        const std::vector<int16_t> out = Mix(600);
        SCOPED_TRACE(c.pitch);
        EXPECT_EQ(out[0], 8000);
        for (int16_t sample : out) {
            ASSERT_TRUE(sample == 8000 || sample == -8000) << sample;
        }
        std::vector<int> runs = RunLengths(out);
        // 600 samples hold more than ten full runs. If the mixer gave fewer, resize would pad with
        // zeros and the comparison would fail.
        runs.resize(c.firstRuns.size());
        EXPECT_EQ(runs, c.firstRuns);
    }
}

TEST_F(PsgMixTest, PhaseAdvancesBeforeTheWaveformIsRead)
{
    struct Case {
        uint8_t waveform;
        int16_t first;
    };
    // With the phase at 0.01 the triangle gives (1 - 4 x 0.01) x 8000 = 7680 and the saw (2 x 0.01
    // - 1) x 8000 = -7840. Reading before advancing would give 8000 and -8000.
    const Case cases[] = {
        {WAVE_SQUARE, 8000},
        {WAVE_TRIANGLE, 7680},
        {WAVE_SAW, -7840},
    };
    for (const Case& c : cases) {
        SetUp();
        Tone(0, c.waveform, 441);
        EXPECT_EQ(Mix(1)[0], c.first) << int(c.waveform);
    }
}

TEST_F(PsgMixTest, VolumesAndMasterScaleThenClampTheSquareWave)
{
    struct Case {
        std::vector<int32_t> volumes;  // one square channel at 441 Hz per entry, all in phase
        uint16_t master;
        int16_t high;
        int16_t low;
    };
    // Volume and master are both percentages: 0.5 x 0.33 x 8000 = 1320. Four channels at 255 and
    // master 100 would reach 81600, so they clamp. A negative volume turns the wave over, which is
    // why the last case starts at the low limit.
    const Case cases[] = {
        {{100}, 100, 8000, -8000},
        {{50}, 33, 1320, -1320},
        {{100}, 200, 16000, -16000},
        {{255, 255, 255, 255}, 100, 32767, -32768},
        // Below the clamp the four channels add exactly: 4 x 2.55 x 8000 x 0.3.
        {{255, 255, 255, 255}, 30, 24480, -24480},
        {{100}, 0, 0, 0},
        // Volumes the stream cannot send still saturate instead of overflowing.
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, 65535, 32767, -32768},
        {{INT32_MIN}, 1, -32768, 32767},
    };
    for (const Case& c : cases) {
        SetUp();
        Graphics.masterVolume.store(c.master);
        for (size_t i = 0; i < c.volumes.size(); ++i) {
            Tone(int(i), WAVE_SQUARE, 441, c.volumes[i]);
        }
        const std::vector<int16_t> out = Mix(100);
        SCOPED_TRACE(testing::Message() << "master " << c.master << " volume " << c.volumes[0]);
        EXPECT_EQ(out[0], c.high);
        // Samples 49 and 50 sit on either side of the falling edge, and 99 is the last of the low
        // half.
        EXPECT_EQ(out[49], c.high);
        EXPECT_EQ(out[50], c.low);
        EXPECT_EQ(out[99], c.low);
    }
}

TEST_F(PsgMixTest, PitchZeroIsSilentAndFreezesPhasesAndSeed)
{
    Tone(0, WAVE_SQUARE, 441);
    Tone(1, WAVE_NOISE, 1000);
    // Moves phases and seed off their resting values first, so that freezing them can be told from
    // resetting them.
    Mix(7);
    const std::vector<float> phases = Phases();
    const uint32_t seed = NoiseSeed.load();
    Graphics.pitch.store(0);

    EXPECT_EQ(Mix(300), std::vector<int16_t>(300, 0));
    EXPECT_EQ(Phases(), phases);
    EXPECT_EQ(NoiseSeed.load(), seed);
}

TEST_F(PsgMixTest, MasterZeroIsSilentButChannelsRunOn)
{
    Tone(0, WAVE_SQUARE, 441);
    Tone(1, WAVE_NOISE, 1000);
    Graphics.masterVolume.store(0);

    EXPECT_EQ(Mix(30), std::vector<int16_t>(30, 0));
    EXPECT_FLOAT_EQ(Channels[0].phase.load(), 0.3f);
    uint32_t seed = 67;
    // One draw per sample for the single noise channel; the square wave takes none. Muting must
    // not stop the draws.
    for (int i = 0; i < 30; ++i) {
        NoiseAfter(seed);
    }
    EXPECT_EQ(NoiseSeed.load(), seed);
}

TEST_F(PsgMixTest, NoiseFollowsTheGeneratorAndChannelsDrawInOrder)
{
    struct Case {
        std::vector<int32_t> volumes;  // one noise channel per entry
    };
    const Case cases[] = {{{100}}, {{100, 50}}, {{0, 100, 0, 255}}};
    for (const Case& c : cases) {
        SetUp();
        for (size_t i = 0; i < c.volumes.size(); ++i) {
            // The frequencies differ widely yet do not enter the expected values. They start at 1
            // because a channel at frequency 0 does not sound.
            Tone(int(i), WAVE_NOISE, uint16_t(1 + i * 5000), c.volumes[i]);
        }
        const std::vector<int16_t> out = Mix(200);

        uint32_t seed = 67;
        for (size_t s = 0; s < out.size(); ++s) {
            int32_t expected = 0;
            for (int32_t volume : c.volumes) {
                // A channel at volume 0 takes no draw, so in the last case channels 1 and 3 share
                // the sequence between them.
                if (volume != 0) {
                    // Each channel is cut to a whole number before the sum. The first sample at
                    // volume 100 is about -7874.5 and becomes -7874.
                    expected += int32_t(float(volume) / 100.0f * (NoiseAfter(seed) * 8000.0f));
                }
            }
            expected = std::max(-32768, std::min(32767, expected));
            ASSERT_EQ(out[s], expected) << "sample " << s << " of " << c.volumes.size();
        }
        EXPECT_EQ(NoiseSeed.load(), seed);
    }
}

TEST_F(PsgMixTest, OnlyASoundingChannelMovesItsPhase)
{
    struct Case {
        uint8_t waveform;
        uint16_t frequency;
        int32_t volume;
        bool moves;
    };
    // A silent or unknown waveform still moves the phase; only a zero frequency or a zero volume
    // holds it. Ten steps of 0.01 end near 0.35, so a moving phase cannot come back to 0.25 by
    // chance.
    const Case cases[] = {
        {WAVE_SQUARE, 0, 100, false}, {WAVE_SQUARE, 441, 0, false}, {WAVE_SILENT, 441, 100, true},
        {200, 441, 100, true},        {WAVE_SAW, 441, 1, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Channels[0].phase.store(0.25f);
        Tone(0, c.waveform, c.frequency, c.volume);
        const std::vector<int16_t> out = Mix(10);
        SCOPED_TRACE(testing::Message() << int(c.waveform) << " " << c.frequency << " " << c.volume);
        EXPECT_EQ(Channels[0].phase.load() != 0.25f, c.moves);
        if (c.waveform == WAVE_SILENT || c.waveform == 200 || !c.moves) {
            EXPECT_EQ(out, std::vector<int16_t>(10, 0));
        }
        EXPECT_EQ(NoiseSeed.load(), 67u);
    }
}

TEST_F(PsgMixTest, ChangingTheToneKeepsThePhase)
{
    Tone(0, WAVE_SQUARE, 441);
    Mix(30);
    // Had the change reset the phase, the next sample would be -7840.
    Tone(0, WAVE_SAW, 441);
    // Phase 0.31 after the 31st step: 2 x 0.31 - 1 = -0.38.
    EXPECT_EQ(Mix(1)[0], -3040);
}

TEST_F(PsgMixTest, IncrementsOfOneOrMoreStayFiniteFoldedAndInRange)
{
    // 44100 Hz at pitch 256 steps by exactly 1.0. The largest pair steps by about 380, so taking 1
    // off once would not bring the phase back below 1.
    const uint16_t frequencies[] = {44100, 65535};
    const uint16_t pitches[] = {256, 65535};
    const uint8_t waveforms[] = {WAVE_SQUARE, WAVE_TRIANGLE, WAVE_SAW, WAVE_NOISE};
    for (uint16_t frequency : frequencies) {
        for (uint16_t pitch : pitches) {
            for (uint8_t waveform : waveforms) {
                SetUp();
                Graphics.pitch.store(pitch);
                Tone(0, waveform, frequency);
                const std::vector<int16_t> out = Mix(5000);
                SCOPED_TRACE(testing::Message()
                             << frequency << " Hz, pitch " << pitch << ", waveform " << int(waveform));
                const float phase = Channels[0].phase.load();
                EXPECT_TRUE(std::isfinite(phase));
                EXPECT_GE(phase, 0.0f);
                EXPECT_LT(phase, 1.0f);
                // One channel at volume 100 never leaves +-8000 while its wave stays in [-1, 1].
                for (int16_t sample : out) {
                    ASSERT_LE(std::abs(sample), 8000);
                }
            }
        }
    }
}

TEST_F(PsgMixTest, FortyFourThousandOneHundredHertzLandsOnTheSamePhaseEverySample)
{
    // An increment of exactly 1.0 folds back to the starting phase.
    Channels[0].phase.store(0.25f);
    Tone(0, WAVE_SAW, 44100);
    // The saw at 0.25 gives (2 x 0.25 - 1) x 8000 = -4000. The values are exact in binary, so the
    // phase can be compared without a tolerance.
    EXPECT_EQ(Mix(5), std::vector<int16_t>(5, -4000));
    EXPECT_EQ(Channels[0].phase.load(), 0.25f);
}

TEST_F(PsgMixTest, ZeroFramesWritesAndChangesNothing)
{
    // Both channels would sound, so even one stray step would change a phase or the seed.
    Tone(0, WAVE_SQUARE, 441);
    Tone(1, WAVE_NOISE, 441);
    int16_t out[2] = {111, 222};
    PsgMix(out, 0);
    EXPECT_EQ(out[0], 111);
    EXPECT_EQ(out[1], 222);
    EXPECT_EQ(Phases(), std::vector<float>(4, 0.0f));
    EXPECT_EQ(NoiseSeed.load(), 67u);
}

TEST_F(PsgMixTest, ResetChannelRestoresTheRestingValues)
{
    Tone(2, WAVE_NOISE, 999, 7);
    Channels[2].phase.store(0.75f);
    ResetPsgChannel(Channels[2]);
    EXPECT_EQ(Channels[2].waveform.load(), WAVE_SILENT);
    EXPECT_EQ(Channels[2].frequency.load(), 0);
    // The resting volume is full; silence at rest comes from the waveform and the zero frequency.
    EXPECT_EQ(Channels[2].volume.load(), 100);
    EXPECT_EQ(Channels[2].phase.load(), 0.0f);
}

}  // namespace
