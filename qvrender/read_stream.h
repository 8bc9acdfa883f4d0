// Reads a command stream (a file, or standard input for "-") chunk by chunk, so memory stays
// at one chunk whatever the stream's size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

using ChunkSink = std::function<void(const uint8_t* bytes, size_t count)>;

// Hands every chunk to take, in order. Returns 0, or -1 with a one-line reason in error when
// the stream cannot be opened or read.
int ReadStream(const std::string& path, const ChunkSink& take, std::string& error);
