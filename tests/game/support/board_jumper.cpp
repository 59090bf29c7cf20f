#include "board_jumper.h"

#include <cmath>

#include "activities/arcade/board_jumping.h"

namespace board_jumper {

namespace {

constexpr float kPtm = View9B2::kPointsPerMetre;
// The pot should be this long above the board's top before the board's edge comes under it.
constexpr double kMargin = 0.04;

float gravity() { return -View9B2::kGravityY * View9B2::kHeavy * kPtm; }

float jumpSpeed(const View9B2& game) {
    return (game.boardsMade() > View9B2::kHighJumpAfter ? View9B2::kHighJumpSpeed : View9B2::kJumpSpeed) *
           kPtm;
}

}  // namespace

float highestRise(const View9B2& game) {
    const float v = jumpSpeed(game);
    return v * v / (2.f * gravity());
}

std::optional<Plan> planJump(const View9B2& game) {
    if (game.boardBodies().empty()) return std::nullopt;
    const b2Body* board = game.boardBodies().back();
    const eng::Sprite* image = View9B2::imageOf(board);
    const float vx = board->GetLinearVelocity().x * kPtm;
    if (image == nullptr || vx == 0.f) return std::nullopt;

    const eng::Vec2 pot = game.pot()->getPosition();
    const eng::Vec2 at = image->getPosition();
    const eng::Size size = image->getContentSize();
    const float skin = View9B2::kPolygonRadius * kPtm;
    const float potRadius = View9B2::kPotRadius * kPtm;
    const float speed = std::abs(vx);
    // How far the board's centre, and its leading edge, still have to go to reach the pot.
    const float toCentre = (pot.x - at.x) * (vx > 0.f ? 1.f : -1.f);
    const float toEdge = toCentre - size.width / 2.f - skin - potRadius;
    if (toEdge < 0.f) return std::nullopt;

    Plan plan;
    plan.rise = (at.y + size.height / 2.f + skin) - (pot.y - potRadius);
    const float v = jumpSpeed(game);
    const float g = gravity();
    const float disc = v * v - 2.f * g * plan.rise;
    if (disc <= 0.f) return std::nullopt;
    // After a jump the pot is above the board's top from `up` to `down` seconds.
    const double up = (v - std::sqrt(disc)) / g;
    const double down = (v + std::sqrt(disc)) / g;
    const double edgeIn = toEdge / speed;
    const double centreIn = toCentre / speed;

    // Land on the middle of the board, unless the pot would not be over the board's top by the
    // time its edge comes: then jump just early enough for that.
    double s = centreIn - down;
    if (edgeIn - (s + up) < kMargin) s = edgeIn - up - kMargin;
    // Where the pot comes down, measured from the board's middle: it must still be on the board.
    const double landingOff = (s + down - centreIn) * speed;
    if (std::abs(landingOff) > size.width / 2.f - potRadius / 2.f) return std::nullopt;
    plan.tapIn = s;
    plan.clearance = edgeIn - (s + up);
    return plan;
}

}  // namespace board_jumper
