/*
 * Picks out a line's first word and either runs a built-in on the spot or hands the line to
 * LaunchChild. Built-ins write their output straight to the console and finish within the call, so
 * ExecuteCommand raises PromptDue for them, which RunFrame answers with FinishCommand. The cd path
 * splits its argument into pieces and leaves the existence check and the update to the
 * working-directory functions.
 */
#include "console/shell.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/command_lifecycle.h"
#include "console/console_text.h"
#include "console/working_directory.h"
#include "seams/files.h"
#include "quorvane_protocol.h"

namespace {

// What isspace accepts in the C locale; spelled out so no locale can change it.
std::string_view TrimLeadingSpace(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\n\v\f\r");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

void AppendAbout()
{
    const bool windows = HostPathFlavour() == PathFlavour::Windows;
    AppendConsole("Quorvane Terminal Environment\n");
    AppendConsole(windows ? "  Version  : 1.0 [Windows AMD64-bit]\n" : "  Version  : 1.0 [Linux AMD64-bit]\n");
    AppendConsole("  Protocol : Quorvane I\n");
    AppendConsole("  Display  : 32-bit ARGB Dynamic Framebuffer\n");
    AppendConsole("  Audio    : 8-bit Unsigned (u8) / 4 PSG Channels\n");
    AppendConsole("  Shell    : about, cls, cd; other lines run as programs\n");
    AppendConsole(std::string("  Features : ") + kFeatures + " (" + kFeaturesVariable + ")\n");
    AppendConsole("  Build    : " __DATE__ " " __TIME__ "\n");
    AppendConsole("Any executable or batch file can be executed.\n");
    AppendConsole("ConPTY/ncurses applications are not supported.\n");
}

// Windows takes "X:..." as a drive path; POSIX takes "/..." as absolute.
bool IsAbsolute(std::string_view argument)
{
    if (HostPathFlavour() == PathFlavour::Windows) {
        return argument.size() >= 2 && argument[1] == ':';
    }
    return !argument.empty() && argument[0] == '/';
}

void ChangeDirectoryCommand(std::string_view trimmed)
{
    const size_t space = trimmed.find(' ');
    // An owned copy, since the separators may be rewritten below. Only leading space goes: "cd
    // my dir " yields "my dir ", so names with spaces need no quotes.
    std::string argument(space == std::string_view::npos ? std::string_view()
                                                         : TrimLeadingSpace(trimmed.substr(space + 1)));
    // A backslash is a separator only on Windows; on POSIX it is an ordinary file-name byte.
    if (HostPathFlavour() == PathFlavour::Windows) {
        std::replace(argument.begin(), argument.end(), '\\', '/');
    }
    if (argument.empty()) {
        AppendConsole(DirectoryText() + "\n");
        return;
    }
    const PathPieces pieces = SplitPath(argument);
    // From /home/me, "../src" drops "me" and appends "src", while "/src" replaces the whole list.
    // A refused path leaves the directory as it was.
    const int result = IsAbsolute(argument) ? ReplaceDirectory(pieces) : ChangeDirectory(pieces);
    if (result != 0) {
        AppendConsole("The system cannot find the path specified.\n");
    }
}

}  // namespace

void ExecuteCommand(const std::string& line)
{
    const std::string_view trimmed = TrimLeadingSpace(line);
    // The word ends at a space only and case counts, so "cd.." and "CLS" run as programs.
    const std::string_view word = trimmed.substr(0, trimmed.find(' '));
    if (word == "about") {
        AppendAbout();
    } else if (word == "cd") {
        ChangeDirectoryCommand(trimmed);
    } else if (word == "cls") {
        ClearConsole();
    } else {
        // The child gets the line as typed, leading space included; returning here leaves
        // PromptDue untouched.
        LaunchChild(line);
        return;
    }
    PromptDue = true;
}
