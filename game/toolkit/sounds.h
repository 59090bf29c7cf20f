// The game's sounds, at the sound switch's volume: effects played once, tunes that loop.
#pragma once

#include <string_view>

// Plays the file once at volume MUSIC and answers its sound id.
int playOnce(std::string_view file);
// Plays the file once, but only while the sound is on: the entry and exit sounds that screens skip
// when it is off.
void playIfSoundOn(std::string_view file);
// Plays the file looping at volume MUSIC and answers its sound id (stop it by that id).
int playLooping(std::string_view file);
