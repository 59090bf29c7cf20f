// The monkey's random input: what a child (or a cat on the tablet) does to whatever is on screen.
// Each call looks at the running scene as the scene dump shows it and answers the next event as
// runner script lines, so every event can be logged and replayed with --script exactly.
//
// Taps and the start of drags go mostly to the nodes on screen (visible, not transparent, inside
// the screen, smaller than a backdrop), the rest to random points; there are also swipes, long
// presses, double taps, the Back key, trips to the background (some with a finger down), plain
// waits, and now and then the app killed and started again. Every event ends with a short wait.
// The stream has its own generator: the game's shared one is never drawn from.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "eng/geometry.h"

namespace app {

class MonkeyStream {
public:
    // The same seed and first screen give the same stream; other first screens get other streams.
    MonkeyStream(uint64_t seed, std::string_view firstScreen);

    // `scene` is the running scene's entry of a dump ({"name", "paused", "root"}), `screen` the
    // design size (taps land inside it). Lines use whole design units and seconds in hundredths.
    std::vector<std::string> next(const nlohmann::ordered_json& scene, eng::Size screen);

    // The boxes taps aim at, [minX, minY, maxX, maxY] clipped to the screen (exposed for tests).
    static std::vector<eng::Rect> targets(const nlohmann::ordered_json& root, eng::Size screen);

private:
    int intIn(int lo, int hi);
    eng::Vec2 pointIn(const eng::Rect& r);
    eng::Vec2 anywhere(eng::Size screen);
    std::string seconds(int loHundredths, int hiHundredths);

    std::mt19937_64 gen_;
};

}  // namespace app
