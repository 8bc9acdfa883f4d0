// The demos against a stand-in terminal: pipes to the program, a real 800 x 600 X window on a
// private Xvfb server whose id is the reply, Q pressed through xdotool. Skips without Xvfb.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros (None, Bool, Status) that its headers would trip on.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<unsigned char>;

namespace {

struct XServer {
    pid_t pid = 0;
    std::string name;  // ":57"
    Display* display = nullptr;
};

XServer server;

bool onPath(const char* program) {
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Starts Xvfb on the first display number that is free, waiting until it answers.
bool startServer() {
    for (int number = 57; number < 100; number++) {
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(lock.c_str(), F_OK) == 0) continue;
        std::string name = ":" + std::to_string(number);
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1), dup2(null, 2);
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int tries = 0; tries < 100; tries++) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // lost the number to someone else
            if (Display* d = XOpenDisplay(name.c_str())) {
                server = {pid, name, d};
                return true;
            }
            pause(100);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return false;
}

struct Client {
    pid_t pid = 0;
    int toChild = -1;    // its standard input
    int fromChild = -1;  // its standard output
};

// Starts `program` in `folder` on our display with both pipes, as the terminal does.
Client startClient(const std::string& program, const std::string& folder) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0), dup2(out[1], 1);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("DISPLAY", server.name.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]), close(out[1]);
    return {pid, in[1], out[0]};
}

// Reads exactly n bytes, waiting at most timeoutMs in all.
Bytes readExactly(int fd, size_t n, int timeoutMs = 5000) {
    Bytes bytes(n);
    size_t got = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got < n && std::chrono::steady_clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t r = read(fd, bytes.data() + got, n - got);
        if (r <= 0) break;
        got += size_t(r);
    }
    bytes.resize(got);
    return bytes;
}

// Waits for the client's end while draining its output (a full pipe would block its frame
// loop before the next key poll). Returns the wait status, or -1 on timeout.
int waitForExit(const Client& c, int timeoutMs = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char sink[4096];
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(c.pid, &status, WNOHANG) == c.pid) return status;
        pollfd p = {c.fromChild, POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && read(c.fromChild, sink, sizeof sink) <= 0) pause(10);
    }
    return -1;
}

void stopClient(Client& c) {
    int status = 0;
    if (c.pid > 0 && waitpid(c.pid, &status, WNOHANG) == 0) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, &status, 0);
    }
    close(c.toChild), close(c.fromChild);
    c = {};
}

void xdotool(const std::string& args) {
    std::string command = "DISPLAY=" + server.name + " xdotool " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class DemoUnderXvfb : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (onPath("Xvfb") && onPath("xdotool")) startServer();
    }
    static void TearDownTestSuite() {
        if (!server.pid) return;
        XCloseDisplay(server.display);
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
        server = {};
    }
    void SetUp() override {
        if (!server.display) GTEST_SKIP() << "Xvfb or xdotool is not installed, or did not start";
        signal(SIGPIPE, SIG_IGN);
        window = XCreateSimpleWindow(server.display, DefaultRootWindow(server.display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(server.display, window);
        XSync(server.display, False);
    }
    void TearDown() override {
        stopClient(client);
        if (!window) return;
        XDestroyWindow(server.display, window);
        XSync(server.display, False);
    }
    // Handshake as the terminal does it: the hello byte, then the window id, 8 bytes LE.
    void connect(const char* program) {
        client = startClient(std::string(QV_BIN_DIR) + "/" + program, QV_BIN_DIR);
        ASSERT_GT(client.pid, 0);
        ASSERT_EQ(readExactly(client.fromChild, 1), Bytes{0x01});
        unsigned char reply[8];
        for (int k = 0; k < 8; k++) reply[k] = (uint64_t(window) >> (8 * k)) & 0xFF;
        ASSERT_EQ(write(client.toChild, reply, 8), 8);
    }
    // Holds Q down until the client has ended, and returns how it ended.
    int quitWithQ() {
        xdotool("keydown q");
        int status = waitForExit(client);
        xdotool("keyup q");
        return status;
    }

    Window window = 0;
    Client client;
};

TEST_F(DemoUnderXvfb, WireframeFramesFollowTheWindowAndQEndsIt) {
    connect("wireframe");
    // One frame and the start of the next: the frame is exactly 481 bytes.
    Bytes first = readExactly(client.fromChild, 481 + 6);
    ASSERT_EQ(first.size(), 487u);
    const Bytes head = {0x09, 0x00, 0x00, 0x00, 0xFF, 0x06, 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x1E, 0x01,
                        0x65, 0x01, 0x10, 0x02, 0x02, 0x65, 0x01, 0x0A, 0x02, 0x02, 0x65, 0x01, 0x10, 0x90,
                        0x01, 0xE9, 0x01, 0x0A, 0x90, 0x01, 0xE9, 0x01, 0x10, 0x1E, 0x01, 0x65, 0x01};
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 41), head);
    EXPECT_EQ(Bytes(first.begin() + 426, first.begin() + 431), (Bytes{0x0A, 0x40, 0x01, 0x1C, 0x02}));
    EXPECT_EQ(Bytes(first.begin() + 481, first.end()), (Bytes{0x09, 0x00, 0x00, 0x00, 0xFF, 0x06}));
    readExactly(client.fromChild, 481 - 6);

    // A narrower window moves the title to x -30 within a few frames.
    XResizeWindow(server.display, window, 100, 600);
    XSync(server.display, False);
    bool moved = false;
    for (int f = 0; f < 30 && !moved; f++) {
        Bytes frame = readExactly(client.fromChild, 481);
        ASSERT_EQ(frame.size(), 481u);
        moved = Bytes(frame.begin() + 426, frame.begin() + 431) == Bytes{0x0A, 0xE2, 0xFF, 0x1C, 0x02};
    }
    EXPECT_TRUE(moved) << "the title never followed the window to width 100";

    int status = quitWithQ();
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DemoUnderXvfb, BouncingUploadsTheIconThenDrawsAndQEndsIt) {
    connect("bouncing");
    Bytes icon;
    FILE* f = fopen(QV_BIN_DIR "/icon.raw", "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = fgetc(f)) != EOF;) icon.push_back((unsigned char)c);
    fclose(f);
    ASSERT_EQ(icon.size(), 16384u);

    Bytes load = readExactly(client.fromChild, 5 + 16384);
    ASSERT_EQ(load.size(), 5u + 16384u);
    EXPECT_EQ(Bytes(load.begin(), load.begin() + 5), (Bytes{0x05, 0x40, 0x00, 0x40, 0x00}));
    EXPECT_TRUE(Bytes(load.begin() + 5, load.end()) == icon) << "the pixels are not icon.raw's";

    // The first frame never beeps: 533 bytes, then the next frame's clear.
    Bytes first = readExactly(client.fromChild, 533 + 6);
    ASSERT_EQ(first.size(), 539u);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 6), (Bytes{0x09, 0x00, 0x00, 0x00, 0xFF, 0x06}));
    const std::string caption = "Bouncing Logo\nPress 'Q' to exit.";
    EXPECT_EQ(std::string(first.begin() + 533 - 32, first.begin() + 533), caption);
    EXPECT_EQ(Bytes(first.begin() + 533, first.end()), (Bytes{0x09, 0x00, 0x00, 0x00, 0xFF, 0x06}));

    int status = quitWithQ();
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
