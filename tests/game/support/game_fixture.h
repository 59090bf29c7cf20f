// GameTest: the shared fixture of every game test (tests/game/*.cpp).
//
// Each test starts like a fresh launch on Android with a 768 x 1024 pixel surface:
//   - assets come from the generated pack (FLORIMBO_ASSET_DIR);
//   - the store is opened in a new, empty temporary folder (removed afterwards);
//   - audio is silent; the globals hold their initial values (resetGlobalsForTests);
//   - the trace is recorded in memory (and to a file in the temp folder), starting empty;
//   - the shared random generator is seeded with kSeed;
//   - a headless driver runs at 768 x 1024, the platform is Android, and the display part of the
//     start sequence has run: WinSize = ResolutionSize = 768 x 1024, design size 768 x 1024,
//     iPhone5 true, BtnPosI5 = ToolPosI5 = 130. No music is playing and no scene runs yet;
//   - the desktop stand-in answers the host calls (installDesktopHost with default options: an
//     interstitial is ready 3 s after SetUp, banner height 0). Re-install it with other options
//     in a test to change the answers (bridge/desktop_host.h); it is removed in TearDown.
//
// Helpers:
//   startScreen("MainScreen")  builds the registered screen, runs it (replacing any running one,
//                              no transition) and steps until it is on top; null if it never is.
//   launch(opts)               the whole start sequence instead: nativeMain + onLaunch (music and
//                              first scene); the driver's background()/foreground() reach it.
//   setSurface({1024, 768})    a new driver at that surface size and the display set-up again.
//   driver                     the eng::HeadlessDriver: frames(n), seconds(s), runUntil(...),
//                              tap/press/move/release/drag in design coordinates, keyBack().
//   image("x.png") / images()  sprites of the running scene showing that file.
//   events("sound")            the trace events of that kind, parsed (nlohmann::json objects).
//   soundsPlayed()             files of the sound "play" events, in order.
//   hostMethods()              "method" of each host event, in order.
//   sceneChanges()             "op name" of each scene event, e.g. "replace MainScreen".
//   logLines()                 every log line since SetUp as "tag: message".
//   clearTrace()               forget the events so far.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "eng/geometry.h"
#include "eng/headless.h"
#include "eng/node.h"
#include "eng/scene.h"
#include "florimbo.h"

class GameTest : public ::testing::Test {
public:
    static constexpr uint64_t kSeed = 20240611;

protected:
    void SetUp() override;
    void TearDown() override;

    eng::Scene* startScreen(std::string_view className, double maxSeconds = 2.0);
    eng::Program* launch(const florimbo::StartOptions& opts = {});
    void setSurface(eng::Size pixels);

    eng::Node* image(std::string_view file) const;
    std::vector<eng::Node*> images(std::string_view file) const;

    std::vector<nlohmann::json> events(std::string_view ev) const;
    std::vector<std::string> soundsPlayed() const;
    std::vector<std::string> hostMethods() const;
    std::vector<std::string> sceneChanges() const;
    const std::vector<std::string>& logLines() const { return *logs_; }
    void clearTrace();

    // The folder the store writes to in this test.
    const std::string& dataDir() const { return dataDir_; }

    std::unique_ptr<eng::HeadlessDriver> driver;

private:
    std::string dataDir_;
    std::shared_ptr<std::vector<std::string>> logs_ = std::make_shared<std::vector<std::string>>();
};
