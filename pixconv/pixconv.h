// pixconv: picture file in, raw ARGB file out (pixels only, bytes B, G, R, A, rows top down).
#pragma once

// The whole program: arguments, messages on standard output, and the exit status (0 or -1).
int pixconvRun(int argc, char** argv);
