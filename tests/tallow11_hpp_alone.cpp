// The C++ header compiles on its own: it brings every declaration it uses.
#include "tallow11/tallow11.hpp"
