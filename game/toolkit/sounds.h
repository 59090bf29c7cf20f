// The game's sound effects: played once at the sound switch's volume.
#pragma once

#include <string_view>

// Plays the file once at volume MUSIC and answers its sound id.
int playOnce(std::string_view file);
