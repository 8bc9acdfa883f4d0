/* qv_fork_hopper FILE GENERATIONS LIFETIME_MS
 *
 * A process that will not sit still: every 1 to 5 ms it forks, the parent exits and the child
 * calls setsid, so it leaves its process group, its session and its parent over and over.
 * No scan of /proc sees it reliably (each generation lives a few milliseconds), so FILE tells
 * on it: every generation shares a lock on FILE (held while any of them lives) and writes its
 * pid at the start of FILE. It stops by itself after GENERATIONS generations or LIFETIME_MS
 * milliseconds, so a test that fails leaves no storm behind. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

static long long NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* The pid in a fixed width, so a shorter one leaves no digits of a longer one behind. */
static void WritePid(int fd)
{
    char text[16];
    snprintf(text, sizeof text, "%-14ld\n", (long)getpid());
    if (pwrite(fd, text, 15, 0) != 15) {
        _exit(1);
    }
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: qv_fork_hopper FILE GENERATIONS LIFETIME_MS\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || flock(fd, LOCK_SH) != 0) {
        perror(argv[1]);
        return 1;
    }
    const long generations = strtol(argv[2], NULL, 10);
    const long long end = NowMs() + strtol(argv[3], NULL, 10);
    for (long g = 0; g < generations && NowMs() < end; ++g) {
        WritePid(fd);
        const struct timespec pause = {0, (1 + g % 5) * 1000000L};
        nanosleep(&pause, NULL);
        const pid_t child = fork();
        if (child != 0) {
            /* The parent goes (also when the fork failed); the child carries on alone. */
            _exit(child < 0 ? 1 : 0);
        }
        setsid();
    }
    return 0;
}
