#include "binary_stdio.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

// The C run-time opens the standard streams in text mode: 0D 0A would become 0A on the way
// in, 0A would become 0D 0A on the way out, and 1A would end the input.
void UseBinaryStandardInput()
{
    _setmode(_fileno(stdin), _O_BINARY);
}

void UseBinaryStandardOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
}
