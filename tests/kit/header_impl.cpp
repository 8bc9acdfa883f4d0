// The kit's implementation compiled as C++: the C test links against it through extern "C".
#define QUORVANE_IMPLEMENTATION
#include "quorvane.h"
