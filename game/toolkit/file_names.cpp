/*
 * Formats into a fixed buffer with snprintf, which cuts instead of overrunning.
 */
#include "toolkit/file_names.h"

#include <cstdio>

std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
