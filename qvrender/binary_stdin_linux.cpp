#include "binary_stdin.h"

// POSIX streams never translate bytes.
void UseBinaryStandardInput()
{
}
