// Asset file names with a number in them: "V5CowSnd%i.mp3" and 2 make "V5CowSnd2.mp3".
#pragma once

#include <string>

// `format` holds one integer conversion; the name is cut at 63 characters.
std::string numbered(const char* format, int n);
