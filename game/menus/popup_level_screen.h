// The level popup, pushed over an activity by its Game button: the sounds paused, the ten level
// thumbnails in three columns ordered by play count, close, more games and the sponsor video.
// Choosing a level celebrates at its thumbnail and half a second later replaces the popup by that
// level's activity; close pops back to the paused activity.
#pragma once

#include "eng/input.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/widgets.h"
#include "menus/level_buttons.h"

class PopupLevelScreen : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    static eng::Ref<PopupLevelScreen> create();
    const char* className() const override { return "PopupLevelScreen"; }

    // Where level k is first placed (the slots P0..P9), in the list's inner container.
    static PerLevel<eng::Vec2> gridPositions();
    // The knob's y for a vertical scroll percentage, clamped to the track.
    static float knobY(double percent);

    void OnButtonClick(eng::Widget* button, eng::WidgetTouch type);
    void CloseButton_OnButtonClick(eng::Widget* button, eng::WidgetTouch type);
    void btnmove(eng::ScrollList* list, eng::ScrollEvent event);

    // Read-only views for tests.
    eng::ScrollList* list() const { return list_; }
    const LevelButtons& buttons() const { return buttons_; }
    eng::Button* closeButton() const { return close_; }
    eng::Sprite* knob() const { return knob_; }
    eng::Sprite* moreButton() const { return more_; }
    eng::Sprite* sponsorButton() const { return sponsor_; }
    eng::Sprite* adIcon() const { return adIcon_; }
    eng::Sprite* background() const { return background_; }

private:
    void init();
    bool touchBegan(const eng::Touch& t);
    // Both ways out disable the list and the close button first, so only one of them acts.
    void closeTheWaysOut();

    eng::Sprite* background_ = nullptr;
    eng::Sprite* knob_ = nullptr;
    eng::ScrollList* list_ = nullptr;
    LevelButtons buttons_;
    eng::Button* close_ = nullptr;
    eng::Sprite* more_ = nullptr;
    eng::Sprite* sponsor_ = nullptr;
    eng::Sprite* adIcon_ = nullptr;
};
