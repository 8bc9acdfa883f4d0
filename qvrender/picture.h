// What the window would show, as a PNG: the framebuffer's presented region magnified to the
// framebuffer's full size by the display scale, 8-bit RGB, alpha dropped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Encodes Frame as presented at Graphics.displayScale. Black where nothing is presented (no
// pixel array, or a scale larger than a side). Returns 0, or -1 with the reason in error.
int EncodePresentedPicture(std::vector<uint8_t>& png, std::string& error);
