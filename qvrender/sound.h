// The mixer's output after the pass, as a WAV file: 16-bit mono PCM at 44100 Hz.
#pragma once
#include <cstdint>

#include "output_file.h"

// Runs PsgMix for frames samples and writes header and samples to output.
void WriteSound(OutputFile& output, uint32_t frames);
