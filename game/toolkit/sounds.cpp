/*
 * Plays through the shared audio object, passing MUSIC as it stands at the call.
 */
#include "toolkit/sounds.h"

#include "eng/audio.h"
#include "shell/globals.h"

int playOnce(std::string_view file) { return eng::Audio::get().play(file, false, MUSIC); }

void playIfSoundOn(std::string_view file) {
    // Any value other than exactly 1 plays nothing.
    if (MUSIC == 1.0f) playOnce(file);
}

int playLooping(std::string_view file) { return eng::Audio::get().play(file, true, MUSIC); }
