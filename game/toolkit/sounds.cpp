#include "toolkit/sounds.h"

#include "eng/audio.h"
#include "shell/globals.h"

int playOnce(std::string_view file) { return eng::Audio::get().play(file, false, MUSIC); }

int playLooping(std::string_view file) { return eng::Audio::get().play(file, true, MUSIC); }
