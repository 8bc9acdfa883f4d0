/*
 * Runs qvrender through the shell and collects its exit status and both output streams by way of
 * stdout.txt and stderr.txt in the working folder. QvrenderPath must be set before the first run.
 * Each run overwrites those two files, so runs sharing a folder must follow one another.
 */
#include "qvrender_program.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "run_program.h"

std::string QvrenderPath;

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // The temporary stream closes at the end of this statement, so a program started next finds
    // the whole file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadFile(path);
    std::string text(bytes.begin(), bytes.end());
    // Wine's console programs may end lines with CR LF.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

Outcome Qvrender(const std::string& arguments, const std::string& input)
{
    std::string line = QvrenderPath + " " + arguments + " >stdout.txt 2>stderr.txt";
    if (!input.empty()) {
        line += " <" + input;
    }
    Outcome run;
    run.status = RunCommandLine(line);
    run.out = ReadText("stdout.txt");
    run.err = ReadText("stderr.txt");
    return run;
}
