// The title screen: the hero, the title, play / more games / sound buttons, the sponsor-video
// button and the icon ad. Its buttons are ready at opacity 254 and busy at 253.
#pragma once

#include "eng/input.h"
#include "eng/scene.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"

class MainScreen : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    static eng::Ref<MainScreen> create();
    const char* className() const override { return "MainScreen"; }

    // Read-only views for tests.
    eng::Sprite* title() const { return title_; }
    eng::Sprite* playButton() const { return play_; }
    eng::Sprite* moreButton() const { return more_; }
    eng::Sprite* soundButton() const { return sound_; }
    eng::Sprite* sponsorButton() const { return sponsor_; }
    eng::Sprite* adIcon() const { return adIcon_; }

private:
    void init();
    void buildButtons();
    bool touchBegan(const eng::Touch& t);
    void toggleSound();

    eng::Sprite* background_ = nullptr;
    eng::SkeletonNode* hero_ = nullptr;
    eng::Sprite* title_ = nullptr;
    eng::Sprite* play_ = nullptr;
    eng::Sprite* more_ = nullptr;
    eng::Sprite* sound_ = nullptr;
    eng::Sprite* sponsor_ = nullptr;
    eng::Sprite* adIcon_ = nullptr;
    int touches_ = 0;
};
