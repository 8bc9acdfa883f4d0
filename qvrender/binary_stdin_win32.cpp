#include "binary_stdin.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

// The C run-time opens stdin in text mode: 0D 0A would become 0A and 1A would end the file.
void UseBinaryStandardInput()
{
    _setmode(_fileno(stdin), _O_BINARY);
}
