// What the window would show, as a PNG: the framebuffer's presented region magnified to the
// framebuffer's full size by the display scale, 8-bit RGB, alpha dropped.
#pragma once
#include <string>

#include "output_file.h"

// Writes Frame as presented at Graphics.displayScale to output, a row at a time, so the
// picture is never held twice. Black where nothing is presented (no pixel array, or a scale
// larger than a side). Returns 0, or -1 with the reason in error.
int WritePresentedPicture(OutputFile& output, std::string& error);
