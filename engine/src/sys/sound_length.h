// How long a sound file plays, asked of its decoder without decoding its samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng::sound_length {

// Seconds of sound in the file, or nullopt with `why` filled in when it is no sound SDL_mixer
// reads or its length cannot be told. MP3s are counted exactly from their frame headers; other
// formats give what their header or index says. Needs SDL_mixer's device open.
std::optional<double> of(const std::vector<uint8_t>& bytes, std::string& why);

}  // namespace eng::sound_length
