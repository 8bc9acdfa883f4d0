/* The one place the kit's tests touch the platform: descriptors on POSIX, handles on Windows. */
#define _POSIX_C_SOURCE 200809L
#include "std_redirect.h"

#include <stdlib.h>

#ifdef _WIN32
#include <stdio.h>
#include <windows.h>

/* Puts a file behind standard output and a pipe behind standard input, once with Windows handles
   and once with POSIX descriptors. Output is read back through a second opening of the same file,
   whose own position remembers how far TakeOutput has come. These variables hold the test's ends,
   so RedirectOutput must run before TakeOutput, and NewInput before FeedInput. */
static HANDLE outputReader = INVALID_HANDLE_VALUE;
static HANDLE inputReader = NULL;
static HANDLE inputWriter = NULL;

/* The kit asks GetStdHandle at each write, so swapping the handle is enough. */
int RedirectOutput(const char* path) {
    /* The file is open for writing and reading at once, so each opening must allow the other's
       access or the second one fails. */
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE writer = CreateFileA(path, GENERIC_WRITE, share, NULL, CREATE_ALWAYS, 0, NULL);
    if (writer == INVALID_HANDLE_VALUE) return -1;
    outputReader = CreateFileA(path, GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
    if (outputReader == INVALID_HANDLE_VALUE) return -1;
    return SetStdHandle(STD_OUTPUT_HANDLE, writer) ? 0 : -1;
}

size_t TakeOutput(unsigned char* bytes, size_t capacity) {
    DWORD got = 0;
    size_t total = 0;
    /* At the end of a file ReadFile succeeds with 0 bytes, so the count ends the loop, not only
       the result. */
    while (total < capacity && ReadFile(outputReader, bytes + total, (DWORD)(capacity - total), &got, NULL) &&
           got > 0) {
        total += got;
    }
    return total;
}

int NewInput(void) {
    if (inputReader) CloseHandle(inputReader);
    EndInput();
    if (!CreatePipe(&inputReader, &inputWriter, NULL, 1 << 16)) return -1;
    return SetStdHandle(STD_INPUT_HANDLE, inputReader) ? 0 : -1;
}

void FeedInput(const void* bytes, size_t count) {
    DWORD written = 0;
    WriteFile(inputWriter, bytes, (DWORD)count, &written, NULL);
}

void EndInput(void) {
    if (inputWriter) CloseHandle(inputWriter);
    /* Cleared so that a second call does nothing: NewInput calls this even after a test has ended
       the input itself. */
    inputWriter = NULL;
}

/* getenv reads the C run-time's copy of the environment; an empty value removes the name. */
void SetFeatures(const char* value) {
    static char setting[256];
    snprintf(setting, sizeof setting, "QUORVANE_FEATURES=%s", value ? value : "");
    _putenv(setting);
}

#else
#include <fcntl.h>
#include <unistd.h>

static int outputReader = -1;
static int inputWriter = -1;

int RedirectOutput(const char* path) {
    int writer = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (writer < 0 || dup2(writer, 1) < 0) return -1;
    close(writer);
    /* Opened anew instead of duplicated, since duplicated descriptors share one position and each
       write would move the reader past its bytes. */
    outputReader = open(path, O_RDONLY);
    return outputReader < 0 ? -1 : 0;
}

size_t TakeOutput(unsigned char* bytes, size_t capacity) {
    size_t total = 0;
    ssize_t got;
    while (total < capacity && (got = read(outputReader, bytes + total, capacity - total)) > 0) {
        total += (size_t)got;
    }
    return total;
}

int NewInput(void) {
    int ends[2];
    EndInput();
    if (pipe(ends) != 0 || dup2(ends[0], 0) < 0) return -1;
    /* Descriptor 0 now keeps the reading end open, and dup2 has closed the previous pipe's. */
    close(ends[0]);
    inputWriter = ends[1];
    return 0;
}

void FeedInput(const void* bytes, size_t count) {
    /* A partial write would leave a test waiting for bytes that never come, so it stops the
       program at once. */
    if (write(inputWriter, bytes, count) != (ssize_t)count) abort();
}

void EndInput(void) {
    if (inputWriter >= 0) close(inputWriter);
    inputWriter = -1;
}

void SetFeatures(const char* value) {
    if (value) {
        setenv("QUORVANE_FEATURES", value, 1);
    } else {
        unsetenv("QUORVANE_FEATURES");
    }
}

#endif
