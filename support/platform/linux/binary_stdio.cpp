#include "binary_stdio.h"

// POSIX streams never translate bytes.
void UseBinaryStandardInput() {}

void UseBinaryStandardOutput() {}
