// The playback device: SDL2 audio at 44100 Hz, signed 16-bit, mono; SDL converts to the
// hardware's format on its own thread, which calls PsgMix.
#include "audio/psg.h"
#include "backend.h"

#include <SDL2/SDL.h>

namespace {

// About 10 ms per buffer, so a tone starts within a frame or two of its command.
constexpr Uint16 kBufferFrames = 512;

SDL_AudioDeviceID Device = 0;
// The buffer SDL granted, in frames. Volatile: only tests/e2e/measure_host.py reads it, via gdb.
volatile uint32_t ObtainedFrames = 0;

void MixCallback(void*, Uint8* stream, int length)
{
    PsgMix(reinterpret_cast<int16_t*>(stream), uint32_t(length) / sizeof(int16_t));
}

}  // namespace

bool OpenAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferFrames;
    wanted.callback = MixCallback;
    SDL_AudioSpec obtained{};
    // No allowed changes: the callback always sees 44100 Hz mono s16 and SDL converts.
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (Device == 0) {
        return false;
    }
    ObtainedFrames = obtained.samples;
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void CloseAudio()
{
    if (Device != 0) {
        SDL_CloseAudioDevice(Device);
        Device = 0;
    }
}
