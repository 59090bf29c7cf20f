/*
 * Gives each test a clean process-wide state and afterwards reads what happened from the recorded
 * trace. SetUp prepares the engine's singletons and the game's globals, then ends in setSurface,
 * which builds the driver and runs the display set-up. A test goes on through startScreen for a
 * single screen or through launch for the real start sequence. The query methods all filter the
 * same trace lines through events(), so clearTrace affects every one of them except the log lines.
 * Because the singletons outlive the fixture, TearDown has to undo each piece.
 */
#include "game_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "bridge/desktop_host.h"
#include "eng/assets.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/random.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"

void GameTest::SetUp() {
    // The sink captures its own shared pointer rather than this, so the vector stays alive for as
    // long as the sink does.
    auto logs = logs_;
    eng::setLogSink([logs](eng::LogPriority, std::string_view tag, std::string_view message) {
        logs->push_back(std::string(tag) + ": " + std::string(message));
    });

    eng::Assets::setRoot(FLORIMBO_ASSET_DIR);

    // mkdtemp replaces the six trailing X characters in place, so it needs a writable string and
    // the result is read back from the same one.
    std::string pattern = (std::filesystem::temp_directory_path() / "florimbo-game-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir_ = pattern;
    // Without this, values from an earlier test in the same process could remain beside the new,
    // empty folder.
    eng::Store::get().clearMemory();
    eng::Store::get().open(dataDir_);

    eng::Trace::get().open(dataDir_ + "/trace.jsonl");
    eng::Trace::get().clear();
    // Opening the silent device again costs tens of milliseconds; once per process is enough.
    static const bool audioReady = [] {
        eng::Audio::get().init(true);
        return true;
    }();
    (void)audioReady;
    eng::Random::shared().seed(kSeed);
    // Must come before setSurface, whose display set-up fills several of these globals.
    resetGlobalsForTests();
    installDesktopHost(DesktopHostOptions{});

    setSurface(eng::Size(768, 1024));
}

void GameTest::TearDown() {
    // The application goes first, while audio and trace are still usable, because its destruction
    // stops and releases the sounds.
    GameApplication::destroy();
    driver.reset();
    eng::Director::get().reset();
    eng::Audio::get().stopAll();
    eng::Audio::get().uncacheAll();
    eng::Trace::get().close();
    eng::Trace::get().clear();
    eng::Store::get().clearMemory();
    uninstallDesktopHost();
    resetGlobalsForTests();
    eng::setLogSink(nullptr);
    std::error_code ec;
    // The folder is still unknown if SetUp failed to create it. The error code form keeps a failed
    // removal from throwing.
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
}

void GameTest::setSurface(eng::Size pixels) {
    // The old driver is destroyed before the new one is built; the assignment alone would let both
    // exist for a moment.
    driver.reset();
    driver = std::make_unique<eng::HeadlessDriver>(pixels);
    // Has to precede setUpDisplay, which reads the platform.
    eng::Director::get().setPlatform(eng::Platform::Android);
    GameApplication::setUpDisplay();
}

eng::Scene* GameTest::startScreen(std::string_view className, double maxSeconds) {
    eng::Ref<eng::Scene> scene = makeScreen(className);
    if (!scene) return nullptr;
    // Waits for this very scene: a screen of the same name may already be on top.
    const eng::Scene* wanted = scene.get();
    eng::Director& director = eng::Director::get();
    if (director.getRunningScene() == nullptr) {
        director.runWithScene(std::move(scene));
    } else {
        director.replaceScene(std::move(scene));
    }
    // Stepping is bounded by maxSeconds, so a screen that never reaches the top gives null instead
    // of hanging the test.
    if (!driver->runUntil([&] { return driver->scene() == wanted; }, maxSeconds)) return nullptr;
    return driver->scene();
}

eng::Program* GameTest::launch(const florimbo::StartOptions& opts) {
    eng::Program* program = florimbo::nativeMain(opts);
    // The driver gets the program before the launch, so its background and foreground calls can
    // reach it. The result of onLaunch is not passed on.
    driver->setProgram(program);
    if (program != nullptr) program->onLaunch();
    return program;
}

eng::Node* GameTest::image(std::string_view file) const { return driver->firstByImage(file); }

std::vector<eng::Node*> GameTest::images(std::string_view file) const { return driver->byImage(file); }

std::vector<nlohmann::json> GameTest::events(std::string_view ev) const {
    std::vector<nlohmann::json> out;
    for (const std::string& line : eng::Trace::get().lines()) {
        // With exceptions turned off, a line that cannot be parsed yields a discarded value, which
        // the next line skips.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) continue;
        if (j.value("ev", std::string()) == ev) out.push_back(std::move(j));
    }
    return out;
}

std::vector<std::string> GameTest::soundsPlayed() const {
    std::vector<std::string> files;
    for (const auto& e : events("sound")) {
        if (e.value("op", std::string()) == "play") files.push_back(e.value("file", std::string()));
    }
    return files;
}

std::vector<std::string> GameTest::hostMethods() const {
    std::vector<std::string> methods;
    for (const auto& e : events("host")) methods.push_back(e.value("method", std::string()));
    return methods;
}

std::vector<std::string> GameTest::sceneChanges() const {
    std::vector<std::string> changes;
    for (const auto& e : events("scene")) {
        changes.push_back(e.value("op", std::string()) + " " + e.value("name", std::string()));
    }
    return changes;
}

void GameTest::clearTrace() { eng::Trace::get().clear(); }
