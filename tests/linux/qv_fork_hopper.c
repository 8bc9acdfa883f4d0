/* qv_fork_hopper MARKER GENERATIONS LIFETIME_MS
 *
 * A process that will not sit still: every 1 to 5 ms it forks, the parent exits and the child
 * calls setsid, so it leaves its process group, its session and its parent over and over.
 * MARKER is any unique word; every generation keeps this argument vector, so a test finds
 * (and kills) all of them by it. It stops by itself after GENERATIONS generations or
 * LIFETIME_MS milliseconds from the first one, so a test that fails leaves no storm behind.
 * Writes its first pid and a newline to standard output. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long long NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: qv_fork_hopper MARKER GENERATIONS LIFETIME_MS\n");
        return 2;
    }
    const long generations = strtol(argv[2], NULL, 10);
    const long long end = NowMs() + strtol(argv[3], NULL, 10);
    printf("%ld\n", (long)getpid());
    fflush(stdout);
    for (long g = 0; g < generations && NowMs() < end; ++g) {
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
