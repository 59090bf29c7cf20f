// The first scene: the hero over a background and a progress bar that fills slowly while no
// interstitial is ready and fast once one is, then hands over to the title screen.
#pragma once

#include "eng/label.h"
#include "eng/progress_bar.h"
#include "eng/scene.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"

class LoadingScreenStart : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    static eng::Ref<LoadingScreenStart> create();
    const char* className() const override { return "LoadingScreenStart"; }

    // Read-only views for tests.
    int progressCount() const { return count_; }
    eng::ProgressBar* progressBar() const { return bar_; }
    eng::Label* percentLabel() const { return label_; }
    eng::SkeletonNode* hero() const { return hero_; }
    bool fastFill() const { return fast_; }

    static constexpr double kSlowTick = 0.6;
    static constexpr double kFastTick = 0.05;
    static constexpr double kReadyCheck = 1.0;

private:
    void init();
    void startFillTimers();
    void readinessCheck();
    void fillTick();
    void finish();

    eng::Size visible_;
    eng::Sprite* background_ = nullptr;
    eng::SkeletonNode* hero_ = nullptr;
    eng::Sprite* cloud_ = nullptr;
    eng::Sprite* barFrame_ = nullptr;
    eng::ProgressBar* bar_ = nullptr;
    eng::Label* label_ = nullptr;
    eng::Sprite* dots_ = nullptr;
    int count_ = 0;
    bool fast_ = false;
};
