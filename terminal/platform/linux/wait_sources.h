// What the wait between frames watches on Linux, from the files that own it.
#pragma once
#include "seams/child.h"

// The X connection's descriptor (window.cpp); -1 when SDL does not tell it.
int WindowConnectionFd();

// The terminal's read end of one of the child's streams (child.cpp); -1 when closed.
int ChildPipeFd(ChildStream stream);
