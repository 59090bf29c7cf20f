// The ten level buttons with their live previews, shared by every screen that lets the player pick
// a level (the level list, the level popup, the loading screen's strip and the ad popup). A screen
// passes where the buttons go and how they are laid out; the builder makes the buttons, their
// number plates, name banners, previews and new tags, and can order them by play count.
//
// Randomness comes from the shared generator in a fixed order (the outfit number first, then per
// button its banner delay and, for the puzzle preview, its blocks), so a seed gives the same
// screen. The previews keep moving through their own actions until the screen goes away.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "eng/geometry.h"
#include "eng/sprite.h"
#include "eng/widgets.h"
#include "shell/levels.h"

namespace eng {
class SkeletonNode;
class ParticleSystem;
}  // namespace eng

// Per level, in level order: index k - 1 holds level k.
template <class T>
using PerLevel = std::array<T, kLevelCount>;

// Where a screen puts the new tag on each button (button space, before the button's scale).
struct NewTagPlacement {
    eng::Vec2 position;
    float scale = 1.f;
    int z = 0;
};

enum class LevelButtonOrder {
    LevelOrder,   // the buttons stay where they were first placed
    ByPlayCount,  // least played first: the i-th level of playCountOrder() goes to slot i
};

struct LevelButtonsLayout {
    // The buttons go into a scroll list's inner container (or, for any other node, onto it).
    eng::Node* container = nullptr;
    float buttonScale = 1.f;
    // First position of each button, in the container's space.
    PerLevel<eng::Vec2> positions{};
    LevelButtonOrder order = LevelButtonOrder::LevelOrder;
    // Slots P0..P9 for ByPlayCount; unset, the first positions serve as the slots.
    std::optional<PerLevel<eng::Vec2>> slots;
    NewTagPlacement newTag;
    // Attached to each button; the tag of the sender is its level number.
    eng::Widget::TouchEventFn onTap;
};

// The nodes of one level's button that a screen or a test may need.
struct LevelThumbnail {
    eng::Button* button = nullptr;  // tag = level number
    eng::Sprite* plate = nullptr;   // "LSLvl%i.png"
    eng::Sprite* banner = nullptr;  // the name banner
    eng::Sprite* name = nullptr;    // the level name inside the banner
    eng::Sprite* newTag = nullptr;
    // Every node of the preview, in creation order (holders first, then what they hold).
    std::vector<eng::Node*> preview;
};

// What a build made. The pointers are non-owning: the nodes belong to the container's tree.
struct LevelButtons {
    int outfit = 0;  // the random outfit number R (1..5) of this build
    PerLevel<LevelThumbnail> levels{};
    // Nodes the previews' own callbacks act on.
    std::array<eng::Sprite*, 16> puzzleBlocks{};  // level 6, in creation order
    eng::SkeletonNode* miniSkeleton = nullptr;    // level 9
    std::array<eng::Sprite*, 5> snakes{};         // level 10, in creation order
    // Levels in the order their buttons took (level order, or by play count).
    PerLevel<int> order{};

    LevelThumbnail& level(int k) { return levels.at(size_t(k - 1)); }
    const LevelThumbnail& level(int k) const { return levels.at(size_t(k - 1)); }
    eng::Button* button(int k) const { return level(k).button; }
};

// Builds the ten buttons into layout.container, for k = 1 to 10, reading RSCENENO and LevelValue
// (which the screen has reloaded from the store before), and applies the order.
LevelButtons buildLevelButtons(const LevelButtonsLayout& layout);

// The levels ordered by play count, least played first; equal counts keep level order.
// counts[k - 1] is the count of level k.
PerLevel<int> playCountOrder(std::span<const int, kLevelCount> counts);
// The same from LevelValue[1..10].
PerLevel<int> playCountOrder();

// Moves the button of the i-th level of playCountOrder() to slots[i]; records the order.
void placeByPlayCount(LevelButtons& buttons, const PerLevel<eng::Vec2>& slots);
