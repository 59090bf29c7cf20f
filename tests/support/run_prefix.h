// What a test puts before a program of this build that it starts through the shell: in a cross
// build the target CPU's emulator (nothing here runs an ARM program by itself), else nothing.
#pragma once

#include <string>

inline std::string runPrefix() {
#ifdef FLORIMBO_TEST_EMULATOR
    return FLORIMBO_TEST_EMULATOR " ";
#else
    return {};
#endif
}
