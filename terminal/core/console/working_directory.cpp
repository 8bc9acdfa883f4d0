#include "console/working_directory.h"

#include "log/log.h"
#include "seams/files.h"

PathPieces WorkingDirectory;

namespace {

char Separator()
{
    return HostPathFlavour() == PathFlavour::Windows ? '\\' : '/';
}

// The diagnostic log on the host's standard output, byte for byte.
void LogPiece(const std::string& piece)
{
    const std::string line = "dir=" + piece + "\n";
    LogBytes(line.data(), line.size());
}

}  // namespace

void SetWorkingDirectory(const std::string& text)
{
    WorkingDirectory = SplitPath(text);
}

std::string DirectoryText()
{
    return JoinPath(WorkingDirectory);
}

PathPieces SplitPath(const std::string& text)
{
    PathPieces pieces;
    size_t start = 0;
    for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', start)) {
        pieces.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

namespace {

// A lone drive component ("C:") names a drive's current directory, not its root.
bool IsDriveComponent(const std::string& piece)
{
    return piece.size() == 2 && piece[1] == ':';
}

}  // namespace

std::string JoinPath(const PathPieces& components)
{
    // A lone root component is what "cd .." leaves at the top; it must still name the root:
    // one empty component on POSIX, a drive letter on Windows.
    if (components.size() == 1) {
        if (HostPathFlavour() == PathFlavour::Posix && components[0].empty()) {
            return "/";
        }
        if (HostPathFlavour() == PathFlavour::Windows && IsDriveComponent(components[0])) {
            return components[0] + "\\";
        }
    }
    std::string joined;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) {
            joined += Separator();
        }
        joined += components[i];
    }
    return joined;
}

int ChangeDirectory(const PathPieces& pieces)
{
    PathPieces candidate = WorkingDirectory;
    for (const std::string& piece : pieces) {
        if (piece == "..") {
            if (!candidate.empty()) {
                candidate.pop_back();
            }
        } else if (piece != ".") {
            LogPiece(piece);
            candidate.push_back(piece);
        }
    }
    if (candidate.empty() || !IsDirectory(JoinPath(candidate))) {
        return -1;
    }
    WorkingDirectory = std::move(candidate);
    return 0;
}

int ReplaceDirectory(const PathPieces& pieces)
{
    if (pieces.empty() || !IsDirectory(JoinPath(pieces))) {
        return -1;
    }
    WorkingDirectory = pieces;
    return 0;
}
