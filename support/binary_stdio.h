// Standard streams that carry binary bytes: no line-end or end-of-file translation. Every
// program that reads or writes a command stream on them calls these first.
#pragma once

// Standard input: 0D 0A stays two bytes and 1A does not end the input.
void UseBinaryStandardInput();
// Standard output: 0A leaves as one byte, not as 0D 0A.
void UseBinaryStandardOutput();
