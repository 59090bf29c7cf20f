// A player for the board game who taps at the right moment: from where the newest board is, how
// wide it is and how fast it comes, it works out when a jump lands the pot on it. It reads only
// what is on the screen (positions and sizes in points, the board's speed), never a recorded
// timing, so it keeps playing whatever boards the random draws bring.
#pragma once

#include <optional>

class View9B2;

namespace board_jumper {

struct Plan {
    double tapIn = 0;      // seconds from now until the jump should start
    double clearance = 0;  // seconds the pot is already above the board when its edge arrives
    float rise = 0;        // points from the pot's bottom up to the board's top
};

// The jump onto the newest board, when that board is still sliding towards the pot and a jump
// can reach it; nullopt otherwise.
std::optional<Plan> planJump(const View9B2& game);

// Pot bottom to board top, in points, that a jump at the game's current speed can just reach.
float highestRise(const View9B2& game);

}  // namespace board_jumper
