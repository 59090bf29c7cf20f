// The play counts and the launch marker kept across runs.
#include <string>

#include "eng/store.h"
#include "shell/globals.h"
#include "shell/persistent_keys.h"
#include "support/game_fixture.h"

namespace {

using StoreKeysTest = GameTest;

// A new run: memory forgotten, the same save file read again.
void relaunch(const std::string& dir) {
    // The values in memory are dropped before the file is opened, so whatever is read afterwards
    // must have come from the save file. Resetting the globals completes the picture of a new
    // process.
    eng::Store::get().clearMemory();
    eng::Store::get().open(dir);
    resetGlobalsForTests();
}

TEST_F(StoreKeysTest, PlayCountGoesUpByOneEachStartAndSurvivesARun) {
    EXPECT_EQ(levelPlayCount(3), 0);
    EXPECT_EQ(incrementLevelPlayCount(3), 1);
    EXPECT_EQ(incrementLevelPlayCount(3), 2);
    EXPECT_EQ(levelPlayCount(3), 2);
    EXPECT_EQ(levelPlayCount(4), 0);

    const auto writes = events("store");
    // Three reads and two increments were made, but only the increments may write.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].value("key", ""), "LevelPlay3");
    EXPECT_EQ(writes[1].value("key", ""), "LevelPlay3");

    relaunch(dataDir());
    EXPECT_EQ(levelPlayCount(3), 2);
    EXPECT_EQ(incrementLevelPlayCount(3), 3);
}

TEST_F(StoreKeysTest, LevelsWithoutAKeyAreNeverWritten) {
    // 0 and 11 are the direct neighbours of the valid range 1 to 10; the other two lie further
    // out.
    for (int level : {0, 11, -1, 100}) {
        EXPECT_EQ(incrementLevelPlayCount(level), 0);
        EXPECT_EQ(levelPlayCount(level), 0);
    }
    EXPECT_TRUE(events("store").empty());
}

TEST_F(StoreKeysTest, CountAtTheTopOfTheRangeDoesNotWrap) {
    // One more would overflow a signed 32-bit integer, so the count has to stay at its maximum.
    eng::Store::get().setInt("LevelPlay10", INT32_MAX);
    EXPECT_EQ(incrementLevelPlayCount(10), INT32_MAX);
}

TEST_F(StoreKeysTest, LevelValuesCopyTheStoredCounts) {
    // A different value for each level, so a copy shifted by one index would be noticed.
    for (int n = 1; n <= 10; ++n) eng::Store::get().setInt("LevelPlay" + std::to_string(n), n * 10);
    eng::Store::get().setInt("LevelPlay11", 99);  // not a level: never read
    loadLevelValues();
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(LevelValue[n], n * 10) << n;
    EXPECT_EQ(LevelValue[0], 0);
    for (int n = 11; n < 20; ++n) EXPECT_EQ(LevelValue[n], 0) << n;
}

TEST_F(StoreKeysTest, FirstLaunchMarksTheKeyLaterLaunchesMayAskForAReview) {
    applyLaunchCountRule();
    // The first run only leaves the marker; the flag turns true in later runs, which find the
    // marker in the file.
    EXPECT_FALSE(RateUsManage);
    EXPECT_TRUE(eng::Store::get().getBool("FirstTimeRateUs"));
    const auto writes = events("store");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value("key", ""), "FirstTimeRateUs");

    relaunch(dataDir());
    // Removes the first run's write, so the empty trace below speaks for the second run alone.
    clearTrace();
    applyLaunchCountRule();
    EXPECT_TRUE(RateUsManage);
    EXPECT_TRUE(events("store").empty());  // nothing more to write

    relaunch(dataDir());
    applyLaunchCountRule();
    EXPECT_TRUE(RateUsManage);
}

}  // namespace
