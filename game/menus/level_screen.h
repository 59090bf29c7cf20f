// The level list: the ten level thumbnails in two columns inside a vertical scroll list framed by a
// panel, with a knob beside it that follows the scrolling. The list glides from its bottom end to
// its top on entry and is closed to touches until the glide is over; a tap on a thumbnail counts a
// play of that level and opens its activity.
#pragma once

#include "eng/input.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/widgets.h"
#include "menus/level_buttons.h"

class LevelScreen : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    static eng::Ref<LevelScreen> create();
    const char* className() const override { return "LevelScreen"; }

    // One cell of the list, the visible window and the scrolled area (two cells a row, as many rows
    // as the levels fill).
    static constexpr eng::Size kCell{140.f, 407.4f};
    static constexpr eng::Size kView{768.f, 850.f};
    static constexpr int kRows = (kLevelCount + 1) / 2;
    static constexpr eng::Size kContent{140.f, kRows * 407.4f};
    // The entry: a pause, then the glide to the top; the list opens when the glide ends.
    static constexpr double kGlideDelay = 0.5;
    static constexpr double kGlideSeconds = 2.0;
    // The knob's travel: y 487 at 0 % (top end), 3.1 lower per percent, held inside (175, 487).
    static constexpr double kKnobTop = 487.0;
    static constexpr double kKnobPerPercent = 3.1;
    static constexpr float kKnobFloor = 175.f;
    static constexpr float kKnobCeiling = 487.f;

    // Where level k (1..10) sits in the list's content: two columns, five rows, level 1 top left.
    static eng::Vec2 buttonPosition(int level);

    // The thumbnails' tap handler: on a tap that ends on a thumbnail, the first one only.
    void OnButtonClick(eng::Widget* button, eng::WidgetTouch event);
    // The list's scroll listener: puts the knob where the scrolling is.
    void color_testScroll(eng::ScrollList* list, eng::ScrollEvent event);

    // Read-only views for tests.
    eng::ScrollList* list() const { return list_; }
    eng::Sprite* knob() const { return knob_; }
    eng::Sprite* frame() const { return frame_; }
    const LevelButtons& thumbnails() const { return buttons_; }
    bool levelChosen() const { return levelChosen_; }

private:
    void init();
    void buildList();
    void onBackKey();

    eng::Sprite* background_ = nullptr;
    eng::Sprite* frame_ = nullptr;
    eng::Sprite* knob_ = nullptr;
    eng::ScrollList* list_ = nullptr;
    LevelButtons buttons_;
    eng::Size cellSize_, viewSize_, contentSize_;
    bool levelChosen_ = false;
};
