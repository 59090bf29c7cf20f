// The application object: start-up, display set-up, background and foreground, and the two layout
// helpers every screen runs on its root layer.
#pragma once

#include <string>

#include "eng/director.h"
#include "eng/node.h"
#include "eng/scene.h"

// What the rendering surface is asked for before it is created.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int multisampling = 0;
};

class GameApplication : public eng::Program {
public:
    // The one application object lives in a static owner; creating a new one destroys the one
    // before. `firstScreen` names the screen class run at launch ("" = the start loading screen).
    // `firstScene`, when set, is run at launch instead of any screen.
    using SceneFactory = eng::Ref<eng::Scene> (*)();
    static GameApplication* create(std::string firstScreen = {}, SceneFactory firstScene = nullptr);
    static GameApplication* instance();
    // Destroys the current object, if any (stops and releases all audio).
    static void destroy();

    ~GameApplication() override;

    static ContextAttributes contextAttributes() { return {}; }

    // The start sequence: display set-up, background music, first scene. False only when the
    // first screen does not exist (the sequence still ran up to it).
    bool onLaunch() override;
    // Stops the frame loop, then pauses every playing sound.
    void onBackground() override;
    // Restarts the frame loop, then resumes exactly the sounds that were paused.
    void onForeground() override;

    // The start sequence in its three pieces, for the fixture and the program.
    // Window title, frame interval, WinSize/ResolutionSize/Device_Resosultion_Height, the
    // design size by orientation and the platform offsets.
    static void setUpDisplay();
    static void startBackgroundMusic();
    // Runs the first screen without a transition; false (with a log line) when it does not exist.
    bool runFirstScreen();

    const std::string& firstScreen() const { return firstScreen_; }

    // Banner room: a root layer that carries exactly the portrait compensation (Y scale 0.8) is
    // anchored on its bottom edge, lifted to y 100 and shrunk by the banner's share of the
    // screen height (a negative banner, or one leaving no height, keeps the scale). Any other
    // layer is left alone.
    static void GetBannerHeight(eng::Node* layer);

private:
    GameApplication(std::string firstScreen, SceneFactory firstScene);
    std::string firstScreen_;
    SceneFactory firstScene_ = nullptr;
};

inline constexpr const char* kFirstScreen = "LoadingScreenStart";
inline constexpr const char* kBackgroundMusic = "BGMusic.mp3";

// Layout compensation of a screen's root layer: with iPhone5 on, Y scale 0.8 in portrait and X
// scale 0.8 in landscape (orientation from WinSize, or from the given visible size).
void applyLayoutCompensation(eng::Node* rootLayer);
void applyLayoutCompensation(eng::Node* rootLayer, eng::Size visible);
// The level popup's variant: with iPhone5 on, always Y scale 0.8.
void applyPopupLayoutCompensation(eng::Node* rootLayer);
