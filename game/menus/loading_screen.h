// The screen between two activities: an interstitial, a bar that fills in about ten seconds, and a
// strip of the ten level thumbnails, least played first. A full bar counts a play of LEVEL_NO and
// opens the next activity; a tap on a thumbnail opens that level at once instead.
#pragma once

#include <array>

#include "eng/input.h"
#include "eng/progress_bar.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/widgets.h"
#include "menus/level_buttons.h"

class LoadingScreen : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    static eng::Ref<LoadingScreen> create();
    const char* className() const override { return "LoadingScreen"; }

    // Row geometry of the strip, in design units.
    static constexpr eng::Size kCell{252.94f, 407.4f};
    static constexpr eng::Size kListView{768.f, 377.f};
    static constexpr float kButtonScale = 0.85f;
    static constexpr double kFillStep = 0.1;

    // Shows the text and starts the 0.1 s filling steps.
    void progressbar_fill_start();
    // One filling step; the one that finds the bar full prepares the hand-over.
    void progress_done();
    // Opens what follows LEVEL_NO once the bar is full.
    void ReplaceScreen();
    // The thumbnails' tap handler: acts on the end of the first accepted tap.
    void OnButtonClick(eng::Widget* button, eng::WidgetTouch type);

    // ---- read-only views, for tests ----
    eng::ProgressBar* progressBar() const { return bar_; }
    eng::Sprite* progressFrame() const { return frame_; }
    eng::Sprite* loadingText() const { return text_; }
    eng::Sprite* dot(int i) const { return dots_.at(size_t(i)); }
    eng::ScrollList* list() const { return list_; }
    const LevelButtons& levelButtons() const { return buttons_; }
    eng::Vec2 slot(int i) const { return slots_.at(size_t(i)); }
    eng::Sprite* moreButton() const { return more_; }
    eng::Sprite* sponsorButton() const { return sponsor_; }
    eng::Sprite* adIcon() const { return adIcon_; }
    bool levelChosen() const { return levelChosen_; }
    bool reviewAsked() const { return reviewAsked_; }

private:
    void init();
    bool touchBegan(const eng::Touch& touch);
    void buildStrip();

    eng::Sprite* background_ = nullptr;
    eng::Sprite* frame_ = nullptr;
    eng::ProgressBar* bar_ = nullptr;
    eng::Sprite* text_ = nullptr;
    std::array<eng::Sprite*, 3> dots_{};
    eng::ScrollList* list_ = nullptr;
    LevelButtons buttons_;
    PerLevel<eng::Vec2> slots_{};
    eng::Sprite* more_ = nullptr;
    eng::Sprite* sponsor_ = nullptr;
    eng::Sprite* adIcon_ = nullptr;
    bool levelChosen_ = false;
    bool reviewAsked_ = false;
};
