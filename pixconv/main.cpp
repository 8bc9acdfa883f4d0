// pixconv inputFile outputFile
#include "pixconv.h"

int main(int argc, char** argv) { return pixconvRun(argc, argv); }
