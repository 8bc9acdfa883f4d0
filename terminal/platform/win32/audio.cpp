// The audio device on Win32: a waveOut stream of 44100 Hz mono signed 16-bit samples. The
// device only signals an event when a buffer has played; a feeder thread of ours refills it
// with PsgMix and queues it again, so a few short buffers are always waiting.
#include "audio/psg.h"
#include "backend.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

namespace {

// 10 ms each: a new tone is heard within a few of them.
constexpr uint32_t kBufferFrames = 441;
constexpr int kBufferCount = 4;

struct WaveOutput {
    HWAVEOUT device;
    HANDLE bufferDone;  // auto-reset; set by the device after each buffer and on open
    WAVEHDR headers[kBufferCount];
    int16_t samples[kBufferCount][kBufferFrames];
    std::atomic<bool> stopping;
    std::thread feeder;
};

WaveOutput Audio{};

void QueueBuffer(WAVEHDR& header, int16_t* samples)
{
    PsgMix(samples, kBufferFrames);
    waveOutWrite(Audio.device, &header, sizeof(header));
}

// The device clears WHDR_DONE on the driver's side; read it fresh every time.
bool BufferPlayed(const WAVEHDR& header)
{
    return (static_cast<const volatile DWORD&>(header.dwFlags) & WHDR_DONE) != 0;
}

void FeedDevice()
{
    for (int i = 0; i < kBufferCount; ++i) {
        QueueBuffer(Audio.headers[i], Audio.samples[i]);
    }
    while (!Audio.stopping.load()) {
        WaitForSingleObject(Audio.bufferDone, INFINITE);
        for (int i = 0; i < kBufferCount && !Audio.stopping.load(); ++i) {
            if (BufferPlayed(Audio.headers[i])) {
                QueueBuffer(Audio.headers[i], Audio.samples[i]);
            }
        }
    }
}

void PrepareHeaders()
{
    for (int i = 0; i < kBufferCount; ++i) {
        WAVEHDR& header = Audio.headers[i];
        header = WAVEHDR{};
        header.lpData = reinterpret_cast<LPSTR>(Audio.samples[i]);
        header.dwBufferLength = sizeof(Audio.samples[i]);
        waveOutPrepareHeader(Audio.device, &header, sizeof(header));
    }
}

void ReleaseDevice()
{
    // Marks every queued buffer done, so each can be unprepared.
    waveOutReset(Audio.device);
    for (WAVEHDR& header : Audio.headers) {
        waveOutUnprepareHeader(Audio.device, &header, sizeof(header));
    }
    waveOutClose(Audio.device);
    Audio.device = nullptr;
    CloseHandle(Audio.bufferDone);
    Audio.bufferDone = nullptr;
}

}  // namespace

bool OpenAudio()
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = format.nChannels * format.wBitsPerSample / 8;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

    Audio.bufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (Audio.bufferDone == nullptr) {
        return false;
    }
    // The wave mapper converts to whatever the real device wants.
    if (waveOutOpen(&Audio.device, WAVE_MAPPER, &format, DWORD_PTR(Audio.bufferDone), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        CloseHandle(Audio.bufferDone);
        Audio.bufferDone = nullptr;
        return false;
    }
    PrepareHeaders();
    Audio.stopping.store(false);
    try {
        Audio.feeder = std::thread(FeedDevice);
    } catch (const std::system_error&) {
        ReleaseDevice();
        return false;
    }
    return true;
}

void CloseAudio()
{
    if (Audio.device == nullptr) {
        return;
    }
    Audio.stopping.store(true);
    SetEvent(Audio.bufferDone);
    Audio.feeder.join();
    ReleaseDevice();
}
