#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// As many links as a system follows before it calls it a loop.
constexpr int kMaxLinkHops = 40;

std::string Reason(const std::string& what, const std::string& path, int code)
{
    return what + " '" + path + "': " + std::strerror(code);
}

// A name beside the output that no other run picks, so two runs never share a temporary.
std::string TemporaryName(const std::string& path)
{
    std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
    return path + suffix;
}

bool IsLink(const fs::path& path)
{
    std::error_code ignored;
    return fs::is_symlink(fs::symlink_status(path, ignored));
}

// The file a name stands for: each link's target, relative to the link's folder, until a name
// that is not a link. Returns false for a loop of links.
bool FollowLinks(const std::string& path, std::string& target)
{
    fs::path name(path);
    for (int hop = 0; hop < kMaxLinkHops && IsLink(name); ++hop) {
        std::error_code code;
        const fs::path link = fs::read_symlink(name, code);
        if (code) {
            break;
        }
        name = link.is_absolute() ? link : name.parent_path() / link;
    }
    target = name.string();
    return !IsLink(name);
}

int OpenFailed(OutputFile& output, int code, std::string& error)
{
    error = Reason("cannot write", output.path, code != 0 ? code : EIO);
    return -1;
}

// Writes a special file in place; there is nothing to rename and nothing to remove.
int OpenDirect(OutputFile& output, std::string& error)
{
    output.tempPath.clear();
    errno = 0;
    output.file = std::fopen(output.target.c_str(), "wb");
    return output.file == nullptr ? OpenFailed(output, errno, error) : 0;
}

// A file the user may not write is refused rather than replaced behind its back; the probe
// neither truncates nor creates. The replacement keeps the file's permissions.
int OpenReplacement(OutputFile& output, const fs::file_status& existing, std::string& error)
{
    const bool exists = fs::is_regular_file(existing);
    if (exists) {
        errno = 0;
        std::FILE* probe = std::fopen(output.target.c_str(), "r+b");
        if (probe == nullptr) {
            return OpenFailed(output, errno, error);
        }
        std::fclose(probe);
    }
    output.tempPath = TemporaryName(output.target);
    errno = 0;
    output.file = std::fopen(output.tempPath.c_str(), "wb");
    if (output.file == nullptr) {
        output.tempPath.clear();
        return OpenFailed(output, errno, error);
    }
    if (exists) {
        std::error_code ignored;
        fs::permissions(output.tempPath, existing.permissions(), ignored);
    }
    return 0;
}

}  // namespace

int OpenOutput(OutputFile& output, const std::string& path, std::string& error)
{
    output.path = path;
    output.failed = false;
    output.errorCode = 0;
    if (!FollowLinks(path, output.target)) {
        return OpenFailed(output, ELOOP, error);
    }
    std::error_code code;
    const fs::file_status status = fs::status(output.target, code);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return OpenDirect(output, error);
    }
    return OpenReplacement(output, status, error);
}

void WriteOutput(OutputFile& output, const void* bytes, size_t count)
{
    // Nothing to write may come with no buffer at all, which fwrite must not be given.
    if (output.file == nullptr || output.failed || count == 0) {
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
    if (!failed && (std::fflush(output.file) != 0 || std::ferror(output.file))) {
        failed = true;
        code = errno;
    }
    // The close can be the first to see a full disk; it must not pass unnoticed.
    if (std::fclose(output.file) != 0 && !failed) {
        failed = true;
        code = errno;
    }
    output.file = nullptr;
    if (failed) {
        error = Reason("cannot write", output.path, code != 0 ? code : EIO);
        return -1;
    }
    return 0;
}

int CommitOutput(OutputFile& output, std::string& error)
{
    if (output.tempPath.empty()) {
        return 0;
    }
    std::error_code code;
    // Replaces an existing file in one step on both targets.
    fs::rename(output.tempPath, output.target, code);
    if (code) {
        error = "cannot write '" + output.path + "': " + code.message();
        return -1;
    }
    output.tempPath.clear();
    return 0;
}

void DiscardOutput(OutputFile& output)
{
    if (output.file != nullptr) {
        std::fclose(output.file);
        output.file = nullptr;
    }
    if (!output.tempPath.empty()) {
        std::error_code ignored;
        fs::remove(output.tempPath, ignored);
        output.tempPath.clear();
    }
}
