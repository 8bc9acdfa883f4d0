/* Standard output into a file and standard input from a pipe, so a test can see every byte
 * the kit writes and feed it replies and event records piece by piece. */
#ifndef STD_REDIRECT_H
#define STD_REDIRECT_H

#include <stddef.h>

/* Standard output from now on goes to the file at path (created or emptied). 0 or -1. */
int RedirectOutput(const char* path);
/* The bytes written to standard output since the previous call (at most capacity). */
size_t TakeOutput(unsigned char* bytes, size_t capacity);
/* A fresh pipe becomes standard input; the previous one is closed. 0 or -1. */
int NewInput(void);
/* Writes into the pipe behind standard input. */
void FeedInput(const void* bytes, size_t count);
/* Closes the writing end: standard input reaches its end once drained. */
void EndInput(void);
/* Sets QUORVANE_FEATURES, or removes it for NULL. */
void SetFeatures(const char* value);

#endif
