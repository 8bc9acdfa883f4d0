// qvrender writing to what is not a plain file (Linux): devices and FIFOs are written in
// place and stay what they are, symbolic links are written through, and a huge picture is
// encoded without a second copy of it in memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qvrender_run.h"

namespace fs = std::filesystem;

namespace {

const Bytes kBlue = Cat({ColorCmd(0xFF0000FF), Cmd(0x06), Bytes{0x20, 0, 1, 0xB9, 0x01}});

bool IsCharacterDevice(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Drains a FIFO on a thread while qvrender writes it. The reader's own idle writer keeps the
// FIFO from reporting its end before qvrender opens it, and closing that writer ends the
// read even when qvrender never opened the FIFO at all, so a wrong run cannot hang the test.
class FifoReader {
public:
    explicit FifoReader(const std::string& path)
    {
        readEnd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        idleWriter = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        thread = std::thread([this] { Drain(); });
    }

    // Everything written to the FIFO, once the writer has finished.
    Bytes Finish()
    {
        close(idleWriter);
        thread.join();
        close(readEnd);
        return bytes;
    }

private:
    void Drain()
    {
        uint8_t chunk[65536];
        for (;;) {
            pollfd wait{readEnd, POLLIN, 0};
            poll(&wait, 1, 1000);
            const ssize_t count = read(readEnd, chunk, sizeof chunk);
            if (count == 0 || (count < 0 && errno != EAGAIN)) {
                return;
            }
            if (count > 0) {
                bytes.insert(bytes.end(), chunk, chunk + count);
            }
        }
    }

    int readEnd = -1;
    int idleWriter = -1;
    std::thread thread;
    Bytes bytes;
};

TEST(QvrenderNonRegularOutputs, FifosAreWrittenInPlaceAndStayFifos)
{
    FreshFolder("fifo");
    WriteFile("fifo/blue.bin", kBlue);
    struct Case {
        const char* what;
        std::string arguments;
        size_t minimumSize;  // a WAV's exact size; a PNG's header at least
    };
    const Case cases[] = {
        {"picture", "-s 3x2 fifo/blue.bin fifo/pipe", 8},
        {"sound", "-a fifo/pipe -t 0.01 -s 3x2 fifo/blue.bin fifo/out.png", 44 + 2 * 441},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkfifo("fifo/pipe", 0600), 0);
        FifoReader reader("fifo/pipe");
        const Outcome run = Qvrender(c.arguments);
        const Bytes got = reader.Finish();
        EXPECT_EQ(run.status, 0) << run.err;
        struct stat info {};
        EXPECT_TRUE(lstat("fifo/pipe", &info) == 0 && S_ISFIFO(info.st_mode));
        EXPECT_GE(got.size(), c.minimumSize);
        if (c.minimumSize == 8) {
            WriteFile("fifo/got.png", got);
            EXPECT_EQ(ReadPng("fifo/got.png").rgb, std::vector<uint32_t>(6, 0x0000FFu));
        } else {
            EXPECT_EQ(got.size(), c.minimumSize);
        }
        fs::remove_all("fifo/pipe");
        fs::remove("fifo/got.png");
        fs::remove("fifo/out.png");
        EXPECT_EQ(FilesIn("fifo"), std::vector<std::string>{"blue.bin"}) << "a temporary was left";
    }
}

// Nodes of the machine's null and full devices made in the test's folder, so that a wrong run
// replaces only these and never the machine's own /dev/null or /dev/full.
TEST(QvrenderNonRegularOutputs, DevicesAreWrittenInPlaceAndAFullOneFailsTheRun)
{
    FreshFolder("dev");
    if (mknod("dev/full", S_IFCHR | 0666, makedev(1, 7)) != 0 ||
        mknod("dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "making device nodes needs root";
    }
    WriteFile("blue.bin", kBlue);
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"-s 3x2 blue.bin dev/full", 1},
        {"-s 3x2 -a dev/full blue.bin out.png", 1},
        {"-s 3x2 blue.bin dev/null", 0},
        {"-s 3x2 -a dev/null blue.bin dev/null", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        fs::remove("out.png");
        const Outcome run = Qvrender(c.arguments);
        EXPECT_TRUE(IsCharacterDevice("dev/full")) << "the full device was replaced";
        EXPECT_TRUE(IsCharacterDevice("dev/null")) << "the null device was replaced";
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0) {
            EXPECT_EQ(run.err, "qvrender: cannot write 'dev/full': No space left on device\n");
            EXPECT_FALSE(fs::exists("out.png")) << "a failed run committed its picture";
        }
        EXPECT_EQ(FilesIn("dev"), (std::vector<std::string>{"full", "null"}));
    }
}

TEST(QvrenderNonRegularOutputs, LinksAreWrittenThroughAndStayLinks)
{
    struct Case {
        const char* what;
        std::string linkTarget;  // as stored in the link, relative to links/
        std::string realFile;    // where the picture must land
        bool targetExists;
    };
    const Case cases[] = {
        {"relative link to a file", "../real/pic.png", "real/pic.png", true},
        {"absolute link to a file", fs::absolute("real/pic.png").string(), "real/pic.png", true},
        {"dangling link", "../real/new.png", "real/new.png", false},
        {"link to a link", "second.png", "real/pic.png", true},
    };
    WriteFile("blue.bin", kBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshFolder("links");
        FreshFolder("real");
        if (c.targetExists) {
            WriteFile(c.realFile, {'o', 'l', 'd'});
            chmod(c.realFile.c_str(), 0640);
        }
        fs::create_symlink("../real/pic.png", "links/second.png");
        fs::create_symlink(c.linkTarget, "links/pic.png");
        const Outcome run = Qvrender("-s 3x2 blue.bin links/pic.png");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(fs::is_symlink("links/pic.png"));
        EXPECT_EQ(fs::read_symlink("links/pic.png").string(), c.linkTarget);
        EXPECT_EQ(ReadPng(c.realFile).rgb, std::vector<uint32_t>(6, 0x0000FFu));
        if (c.targetExists) {
            EXPECT_EQ(fs::status(c.realFile).permissions() & fs::perms::all, fs::perms(0640))
                << "the replaced file's permissions must stay";
        }
        EXPECT_EQ(FilesIn("links"), (std::vector<std::string>{"pic.png", "second.png"}));
        EXPECT_EQ(FilesIn("real"), std::vector<std::string>{fs::path(c.realFile).filename().string()});
    }
}

TEST(QvrenderNonRegularOutputs, ALoopOfLinksFailsAndStaysALoop)
{
    FreshFolder("loop");
    WriteFile("blue.bin", kBlue);
    fs::create_symlink("b.png", "loop/a.png");
    fs::create_symlink("a.png", "loop/b.png");
    const Outcome run = Qvrender("-s 3x2 blue.bin loop/a.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qvrender: cannot write 'loop/a.png': Too many levels of symbolic links\n");
    EXPECT_TRUE(fs::is_symlink("loop/a.png"));
    EXPECT_EQ(FilesIn("loop"), (std::vector<std::string>{"a.png", "b.png"}));
}

// The largest framebuffer's picture must be encoded from the framebuffer itself, a few rows
// at a time: a whole second copy (or a whole filtered copy) would show as a peak of twice the
// framebuffer or more. The bound leaves half a framebuffer for everything else.
TEST(QvrenderNonRegularOutputs, AHugePictureNeedsNoSecondCopy)
{
    WriteFile("huge.bin", Cat({Cmd(0x01), Cmd16(0x07, 8192, 8192), Cmd(0x06)}));
    const Outcome run = Qvrender("huge.bin huge.png");
    ASSERT_EQ(run.status, 0) << run.err;
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    const long framebufferKiB = 8192L * 8192L * 4L / 1024L;
    EXPECT_LT(usage.ru_maxrss, framebufferKiB * 3 / 2) << "peak resident KiB";
    // Width and height from the header: decoding it here would cost this process the memory.
    const Bytes png = ReadFile("huge.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 24), (Bytes{0, 0, 0x20, 0, 0, 0, 0x20, 0}));
    fs::remove("huge.png");
}

}  // namespace
