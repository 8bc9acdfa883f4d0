// Everything a command stream can change, taken whole so that two runs can be compared: the
// unit tests and the fuzz target both judge cut streams against uncut ones with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/psg.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/graphics_state.h"
#include "stream/interpreter.h"

struct StoredBitmap {
    uint32_t id;
    uint16_t width, height;
    std::vector<uint8_t> pixels;

    bool operator==(const StoredBitmap&) const = default;
};

struct StreamOutcome {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    int16_t penX, penY;
    uint16_t masterVolume, pitch;
    uint32_t displayScale, drawColor, selectedBitmap;
    std::vector<int> channels;  // waveform, frequency, volume of each
    std::vector<StoredBitmap> bitmaps;
    size_t pending;

    bool operator==(const StreamOutcome&) const = default;
};

inline StreamOutcome ObserveStream()
{
    StreamOutcome o{Frame.width,
                    Frame.height,
                    {},
                    Graphics.penX,
                    Graphics.penY,
                    Graphics.masterVolume.load(),
                    Graphics.pitch.load(),
                    Graphics.displayScale,
                    Graphics.drawColor,
                    Graphics.selectedBitmap,
                    {},
                    {},
                    PendingCommandBytes()};
    o.pixels.assign(Frame.pixels, Frame.pixels + size_t(Frame.width) * size_t(Frame.height));
    for (const PsgChannel& channel : Channels) {
        o.channels.push_back(channel.waveform.load());
        o.channels.push_back(channel.frequency.load());
        o.channels.push_back(channel.volume.load());
    }
    // Ids travel in one byte.
    for (uint32_t id = 0; id < 256; ++id) {
        if (const Bitmap* bitmap = FindBitmap(id)) {
            o.bitmaps.push_back({id, bitmap->width, bitmap->height, bitmap->pixels});
        }
    }
    return o;
}
