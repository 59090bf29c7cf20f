#include "shell/game_application.h"

#include <cmath>
#include <memory>

#include "bridge/kestro.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/texture.h"
#include "eng/trace.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"

namespace {

constexpr const char* kTag = "florimbo";
constexpr float kCompensation = 0.8f;
constexpr float kMaxBannerShare = 1.f / 6.f;  // of the screen's height

// The owner of the one application object. Function-local, and built only after the engine
// singletons the destructor needs, so those outlive it at process exit.
std::unique_ptr<GameApplication>& owner() {
    eng::Trace::get();
    eng::Audio::get();
    static std::unique_ptr<GameApplication> app;
    return app;
}

}  // namespace

GameApplication* GameApplication::create(std::string firstScreen, SceneFactory firstScene) {
    auto& app = owner();
    // Destroy the old one first: its destructor stops all audio, which must not hit the new one.
    app.reset();
    app.reset(new GameApplication(std::move(firstScreen), firstScene));
    return app.get();
}

GameApplication* GameApplication::instance() { return owner().get(); }

void GameApplication::destroy() { owner().reset(); }

GameApplication::GameApplication(std::string firstScreen, SceneFactory firstScene)
    : firstScreen_(firstScreen.empty() ? std::string(kFirstScreen) : std::move(firstScreen)),
      firstScene_(firstScene) {}

GameApplication::~GameApplication() {
    eng::Director::get().setSceneDropHandler(nullptr);
    eng::Audio::get().stopAll();
    eng::Audio::get().uncacheAll();
}

bool GameApplication::onLaunch() {
    // Images stay cached while a screen shows them and go with the last screen that did: the
    // activities' art together is several times what one screen needs.
    // Decoded sounds go the same way; their lengths stay known.
    eng::Director::get().setSceneDropHandler([] {
        eng::TextureCache::get().releaseUnused();
        eng::Audio::get().releaseUnused();
    });
    setUpDisplay();
    startBackgroundMusic();
    // Only a first screen that does not exist (a wrong --start name) makes the launch fail.
    return runFirstScreen();
}

void GameApplication::onBackground() {
    eng::Director::get().stopAnimation();
    eng::Audio::get().pauseAll();
}

void GameApplication::onForeground() {
    eng::Director::get().startAnimation();
    eng::Audio::get().resumeAll();
}

void GameApplication::setUpDisplay() {
    eng::Director& director = eng::Director::get();
    director.setWindowTitle("Florimbo");
    director.setFrameInterval(1.0f / 60.0f);

    // Read before the design size exists: the surface size in device pixels.
    WinSize = director.getVisibleSize();
    ResolutionSize = WinSize;
    Device_Resosultion_Height = ResolutionSize.height;

    if (WinSize.width > WinSize.height) {
        director.setDesignSize(eng::Size(1024, 768));
    } else if (WinSize.width < WinSize.height) {
        director.setDesignSize(eng::Size(768, 1024));
    }
    // A square surface keeps its own size as the design space.

    const eng::Platform platform = director.getPlatform();
    if (platform == eng::Platform::Android) {
        iPhone5 = true;
        BtnPosI5 = 130;
        ToolPosI5 = 130;
    }
}

void GameApplication::startBackgroundMusic() { eng::Audio::get().playMusic(kBackgroundMusic, true, MUSIC); }

bool GameApplication::runFirstScreen() {
    if (firstScene_) {
        eng::Ref<eng::Scene> scene = firstScene_();
        if (!scene) return false;
        eng::Director::get().runWithScene(std::move(scene));
        return true;
    }
    if (!hasScreen(firstScreen_)) {
        eng::logf(eng::LogPriority::Warn, kTag, "first screen \"%s\" does not exist; nothing to run",
                  firstScreen_.c_str());
        return false;
    }
    eng::Ref<eng::Scene> scene = makeScreen(firstScreen_);
    if (!scene) return false;
    eng::Director::get().runWithScene(std::move(scene));
    return true;
}

void GameApplication::GetBannerHeight(eng::Node* layer) {
    if (layer == nullptr) return;
    const double scaleY = layer->getScaleY();
    if (scaleY < 0.8 || scaleY > 0.81) return;

    layer->setAnchorPoint(eng::Vec2(0.5f, 0.0f));
    layer->setPositionY(100.f);

    const int bannerPixels = Kestro::getBannerHeight();
    // No surface height recorded (no launch yet): the share is unknown, so keep the scale.
    if (!(Device_Resosultion_Height > 0.f) || !std::isfinite(Device_Resosultion_Height)) return;
    float share = static_cast<float>(bannerPixels) / Device_Resosultion_Height;
    // A negative banner, or one that would leave the screen no height (or turn it upside down),
    // is not a banner the SDK can show: keep the scale, as while no banner is known.
    if (bannerPixels < 0 || !(layer->getScaleY() - share > 0.f)) return;
    // The height is the host's word, and a banner is at most about a sixth of a portrait screen:
    // a taller answer gets that much room, so the activity keeps the rest of the screen instead
    // of being squashed to a strip.
    if (share > kMaxBannerShare) {
        eng::logf(eng::LogPriority::Warn, kTag,
                  "banner height %d px is %.0f%% of the %.0f px screen; keeping %.0f%% for it", bannerPixels,
                  100.0 * share, static_cast<double>(Device_Resosultion_Height), 100.0 * kMaxBannerShare);
        share = kMaxBannerShare;
    }
    layer->setScaleY(layer->getScaleY() - share);
}

void applyLayoutCompensation(eng::Node* rootLayer) { applyLayoutCompensation(rootLayer, WinSize); }

void applyLayoutCompensation(eng::Node* rootLayer, eng::Size visible) {
    if (rootLayer == nullptr || !iPhone5) return;
    if (visible.width > visible.height) {
        rootLayer->setScaleX(kCompensation);
    } else {
        rootLayer->setScaleY(kCompensation);
    }
}

void applyPopupLayoutCompensation(eng::Node* rootLayer) {
    if (rootLayer == nullptr || !iPhone5) return;
    rootLayer->setScaleY(kCompensation);
}
