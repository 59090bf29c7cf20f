// The ad popup, pushed over an activity by its Level button or the Back key: the sounds paused, a
// message panel with Yes (the level list, music from its start), No (back to the activity) and
// More Games, a bouncing sponsor-video button, the icon ad and a strip of the ten level thumbnails
// ordered by play count. A rectangle banner shows while it is up.
#pragma once

#include "eng/input.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/widgets.h"
#include "menus/level_buttons.h"

class Ad_Popup : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    static eng::Ref<Ad_Popup> create();
    const char* className() const override { return "Ad_Popup"; }

    // Slot i of the strip (i = 0..9), in the list's inner container.
    static PerLevel<eng::Vec2> rowSlots();

    void OnButtonClick(eng::Widget* button, eng::WidgetTouch type);

    // Read-only views for tests.
    eng::Sprite* background() const { return background_; }
    eng::Sprite* yesButton() const { return yes_; }
    eng::Sprite* noButton() const { return no_; }
    eng::Sprite* moreButton() const { return more_; }
    eng::Sprite* message() const { return message_; }
    eng::Sprite* sponsorButton() const { return sponsor_; }
    eng::Sprite* adIcon() const { return adIcon_; }
    eng::ScrollList* list() const { return list_; }
    const LevelButtons& buttons() const { return buttons_; }
    bool levelChosen() const { return levelChosen_; }

private:
    void init();
    bool touchBegan(const eng::Touch& t);
    void onKeyReleased(int code);

    eng::Sprite* background_ = nullptr;
    eng::Sprite* yes_ = nullptr;
    eng::Sprite* no_ = nullptr;
    eng::Sprite* more_ = nullptr;
    eng::Sprite* message_ = nullptr;
    eng::Sprite* sponsor_ = nullptr;
    eng::Sprite* adIcon_ = nullptr;
    eng::ScrollList* list_ = nullptr;
    LevelButtons buttons_;
    bool levelChosen_ = false;
};
