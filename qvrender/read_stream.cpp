/*
 * Pulls a file or standard input through one reused buffer, so a read error is reported only after
 * the sink has taken the earlier pieces.
 */
#include "read_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "binary_stdio.h"

int ReadStream(const std::string& path, const ChunkSink& take, std::string& error)
{
    const bool fromStdin = path == "-";
    std::FILE* stream = stdin;
    if (fromStdin) {
        UseBinaryStandardInput();
    } else {
        errno = 0;
        stream = std::fopen(path.c_str(), "rb");
        if (stream == nullptr) {
            error = "cannot read '" + path + "': " + std::strerror(errno);
            return -1;
        }
    }
    // 65536 bytes, overwritten by the next read, so the sink must not keep the pointer.
    std::vector<uint8_t> chunk(size_t(1) << 16);
    size_t count = 0;
    errno = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), stream)) > 0) {
        take(chunk.data(), count);
    }
    // A zero count means end or error alike; ferror tells them apart and must come before fclose.
    const bool failed = std::ferror(stream) != 0;
    const int code = errno;
    if (!fromStdin) {
        std::fclose(stream);
    }
    if (failed) {
        error = "cannot read '" + path + "': " + (code != 0 ? std::strerror(code) : "read error");
        return -1;
    }
    return 0;
}
