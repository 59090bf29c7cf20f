// The ten levels: their numbers, the activity screen each opens and a short name for people and
// tools. Everything that counts, lists or walks the levels reads this table.
#pragma once

#include <array>
#include <string_view>

struct Level {
    int number;               // LEVEL_NO, 1..kLevelCount
    std::string_view screen;  // the activity's class name, as the scene flow and traces know it
    std::string_view name;    // the activity's file and tool name
};

inline constexpr std::array<Level, 10> kLevels = {{
    {1, "View1", "bath"},
    {2, "View2", "make_up"},
    {3, "View3", "dress_up"},
    {4, "View4", "swing"},
    {5, "View5", "garden"},
    {6, "View6", "block_puzzle"},
    {7, "View7", "pot_jumps"},
    {8, "View8", "vine_jumping"},
    {9, "View9B2", "board_jumping"},
    {10, "View10", "snake_jumping"},
}};

inline constexpr int kLevelCount = static_cast<int>(kLevels.size());
inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = kLevelCount;
// LEVEL_NO after the last level's Next: the loading screen then leads back to the level list.
inline constexpr int kAfterLastLevel = kLastLevel + 1;

constexpr bool isLevel(int levelNo) { return levelNo >= kFirstLevel && levelNo <= kLastLevel; }

// The level's row; only for a number that isLevel.
constexpr const Level& levelInfo(int levelNo) { return kLevels[static_cast<size_t>(levelNo - kFirstLevel)]; }

// The level whose activity is that screen, or 0.
constexpr int levelOfScreen(std::string_view screen) {
    for (const Level& l : kLevels)
        if (l.screen == screen) return l.number;
    return 0;
}

static_assert(
    [] {
        for (int n = kFirstLevel; n <= kLastLevel; ++n)
            if (levelInfo(n).number != n) return false;
        return true;
    }(),
    "levels are numbered 1.. in table order");
