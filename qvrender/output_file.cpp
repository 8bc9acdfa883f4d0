/*
 * Writes a file under a temporary name and renames it when complete. The order is OpenOutput, any
 * number of WriteOutput calls, CloseOutput, then CommitOutput, with DiscardOutput as the way out
 * after a failure. The OutputFile carries the state between them: a failed write is only recorded
 * there, so writers need not test each call, and CloseOutput turns it into an error.
 */
#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

std::string Reason(const std::string& what, const std::string& path, int code)
{
    return what + " '" + path + "': " + std::strerror(code);
}

// A name beside the output that no other run picks, so two runs never share a temporary.
std::string TemporaryName(const std::string& path)
{
    std::random_device random;
    char suffix[32];
    // A dot, eight digits and ".tmp" make 13 characters, so the suffix fits its buffer.
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
    return path + suffix;
}

}  // namespace

int OpenOutput(OutputFile& output, const std::string& path, std::string& error)
{
    output.path = path;
    output.tempPath = TemporaryName(path);
    output.failed = false;
    output.errorCode = 0;
    errno = 0;
    output.file = std::fopen(output.tempPath.c_str(), "wb");
    if (output.file == nullptr) {
        error = Reason("cannot write", path, errno);
        return -1;
    }
    return 0;
}

void WriteOutput(OutputFile& output, const void* bytes, size_t count)
{
    // Stopping after the first failure keeps its errno from being overwritten by later ones.
    if (output.file == nullptr || output.failed) {
        return;
    }
    errno = 0;
    if (std::fwrite(bytes, 1, count, output.file) != count) {
        output.failed = true;
        output.errorCode = errno;
    }
}

int CloseOutput(OutputFile& output, std::string& error)
{
    bool failed = output.failed;
    int code = output.errorCode;
    errno = 0;
    // Skipped after a failed write, so the first error is the one reported. The file must be open
    // here, as null is not tested for.
    if (!failed && (std::fflush(output.file) != 0 || std::ferror(output.file))) {
        failed = true;
        code = errno;
    }
    // The close can be the first to see a full disk; it must not pass unnoticed.
    if (std::fclose(output.file) != 0 && !failed) {
        failed = true;
        code = errno;
    }
    // fclose ends the stream even when it fails, so the pointer is dropped either way and
    // DiscardOutput will not close it again.
    output.file = nullptr;
    if (failed) {
        error = Reason("cannot write", output.path, code != 0 ? code : EIO);
        return -1;
    }
    return 0;
}

int CommitOutput(OutputFile& output, std::string& error)
{
    std::error_code code;
    // Replaces an existing file in one step on both targets.
    std::filesystem::rename(output.tempPath, output.path, code);
    if (code) {
        error = "cannot write '" + output.path + "': " + code.message();
        return -1;
    }
    // With the name cleared, a later DiscardOutput has nothing to remove; after a failed rename it
    // still does.
    output.tempPath.clear();
    return 0;
}

void DiscardOutput(OutputFile& output)
{
    // Closed before the removal, because Windows does not delete a file that is still open this
    // way.
    if (output.file != nullptr) {
        std::fclose(output.file);
        output.file = nullptr;
    }
    if (!output.tempPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(output.tempPath, ignored);
        output.tempPath.clear();
    }
}
