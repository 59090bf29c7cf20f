/*
 * Sets up the level picker in init() and then runs from callbacks: scrolling moves the knob, a tap
 * opens a level, the back key leaves. init() loads the play counts before buildList(), because the
 * thumbnails' builder reads them, and starts the entry glide once list_ exists. A tap passes its
 * choice through the global LEVEL_NO to an action that runs a frame later. levelChosen_ guards the
 * time between and is cleared when nothing opened.
 */
#include "menus/level_screen.h"

#include "bridge/kestro.h"
#include "bridge/kestro_native_jni.h"
#include "eng/action.h"
#include "eng/director.h"
#include "eng/log.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/persistent_keys.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/generator_class2.h"

FLORIMBO_SCREEN(LevelScreen);

using eng::Vec2;

namespace {

constexpr const char* kTag = "florimbo";
constexpr Vec2 kFrameAt{390.f, 240.f};
constexpr Vec2 kTrackAt{704.f, 332.f};
constexpr Vec2 kKnobAt{705.f, 487.f};
constexpr Vec2 kListAt{374.f, 245.f};
constexpr float kButtonScale = 1.1f;
constexpr float kColumnGap = 20.f;
constexpr NewTagPlacement kNewTag{Vec2(55.f, 240.f), 0.7f, 3};

}  // namespace

eng::Ref<eng::Scene> LevelScreen::createScene() {
    auto layer = create();
    return eng::wrapInScene(layer.get());
}

eng::Ref<LevelScreen> LevelScreen::create() {
    eng::Ref<LevelScreen> layer(new LevelScreen());
    layer->init();
    return layer;
}

// Levels 1 and 2 share row 0, 3 and 4 row 1; odd levels go left. The columns are spread about the
// middle of the view (768 / 2 = 384), not of the content, which is one cell wide: x is 224 or 544.
// y grows upwards, so row 0 sits half a cell below the content's top, at 2037 - 203.7 = 1833.3,
// and row 4 at 203.7.
Vec2 LevelScreen::buttonPosition(int level) {
    const int row = (level - 1) / 2;
    const bool left = level % 2 == 1;
    const float half = kView.width / 2;
    const float x = left ? half - kCell.width - kColumnGap : half + kCell.width + kColumnGap;
    const float top = kContent.height - kCell.height / 2;
    return {x, top - float(row) * kCell.height};
}

void LevelScreen::init() {
    // A reward listener registered by an earlier screen must not outlive it.
    Kestro::removeKestroRewardListener();
    eng::KeyListener keys;
    keys.onReleased = [this](int code) {
        if (isBackKey(code)) onBackKey();
    };
    addKeyListener(keys);
    // Every touch the thumbnails and the list leave ends here, so nothing below the screen sees it.
    eng::TouchListener touch;
    touch.swallow = true;
    touch.onBegan = [](const eng::Touch&) { return true; };
    addTouchListener(touch);

    loadLevelValues();

    applyLayoutCompensation(this);

    const eng::Size visible = eng::Director::get().getVisibleSize();
    background_ = Gen.GetSprite(this, 1.0f, "LSBG1.png", Vec2(visible.width / 2, visible.height / 2));
    frame_ = Gen.GetSprite(this, 1.0f, "Level_Popup.png", kFrameAt);
    Gen.GetSprite(this, 1.0f, "New_Level-Scroll_Panal.png", kTrackAt);
    knob_ = Gen.GetSprite(this, 1.0f, "New_Level-Scroll_Button.png", kKnobAt);

    // buildList() reads the view and content sizes from these members, so they are set before that
    // call.
    cellSize_ = kCell;
    viewSize_ = kView;
    contentSize_ = kContent;

    buildList();

    // The child watches the list glide up to level 1 before it can be touched.
    eng::ScrollList* list = list_;
    // The glide starts after 0.5 s and takes 2 s, so touches open at 2.5 s. The second delay has
    // to match the scroll time, or the list would open in mid-glide.
    background_->runAction(eng::sequence(eng::delay(kGlideDelay), eng::callFunc([list] {
                                             list->scrollToTop(float(kGlideSeconds), true);
                                             Kestro::showRectangleBanner(1);
                                         }),
                                         eng::delay(kGlideSeconds),
                                         eng::callFunc([list] { list->setEnabled(true); })));
}

void LevelScreen::buildList() {
    // This reference keeps the list alive until addChild() at the end of the function; list_ is a
    // plain pointer and owns nothing.
    auto created = eng::ScrollList::create();
    list_ = created.get();
    list_->setDirection(eng::ScrollDirection::Vertical);
    list_->setPosition(kListAt);
    list_->setScale(1.0f);
    list_->setViewSize(viewSize_);
    list_->setInnerContainerSize(contentSize_);
    list_->setBounceEnabled(true);
    list_->setScrollBarEnabled(false);
    list_->addEventListener([this](eng::ScrollList* l, eng::ScrollEvent e) { color_testScroll(l, e); });
    list_->setAnchorPoint(Vec2(0.5f, 0.5f));
    list_->setEnabled(false);
    list_->jumpToBottom();

    LevelButtonsLayout layout;
    layout.container = list_;
    layout.buttonScale = kButtonScale;
    for (int k = 1; k <= kLevelCount; ++k) layout.positions[size_t(k - 1)] = buttonPosition(k);
    layout.order = LevelButtonOrder::LevelOrder;
    layout.newTag = kNewTag;
    layout.onTap = [this](eng::Widget* button, eng::WidgetTouch event) { OnButtonClick(button, event); };
    buttons_ = buildLevelButtons(layout);

    // Above the frame, the track and the knob.
    addChild(list_);
}

void LevelScreen::color_testScroll(eng::ScrollList* list, eng::ScrollEvent) {
    const double percent = list->getScrolledPercentVertical();
    // At 50 % this gives 487 - 155 = 332, the height the track is placed at. At 0 % it gives 487,
    // which the ceiling test turns into 486; at 100 % it gives 177, which passes unchanged, as the
    // floor test acts from about 100.7 %.
    float y = float(kKnobTop - kKnobPerPercent * percent);
    // Past the bottom end the knob stops just above the floor, past the top just under the ceiling.
    if (y <= kKnobFloor) y = kKnobFloor + 1;
    if (y >= kKnobCeiling) y = kKnobCeiling - 1;
    knob_->setPosition(knob_->getPositionX(), y);
}

void LevelScreen::OnButtonClick(eng::Widget* button, eng::WidgetTouch event) {
    // Set below and tested here, levelChosen_ drops further taps while an open is pending, so one
    // choice is not counted twice.
    if (event != eng::WidgetTouch::Ended || levelChosen_) return;
    const int level = button->getTag();
    levelChosen_ = true;

    incrementLevelPlayCount(level);
    if (level >= kFirstLevel && level <= kLastLevel) LevelValue[level] = levelPlayCount(level);

    KestroNativeJNI::hideNativeAds();
    Kestro::hideRectangleBanner();
    Kestro::showInterstitialAds();
    Kestro::showBannerAdsTop();

    LEVEL_NO = level;

    // Opened in the next frame, from whatever LEVEL_NO is then.
    LevelScreen* self = this;
    // The first button merely carries the action, whichever level was tapped. Waiting a frame lets
    // this touch callback finish before the screen holding the button is replaced.
    buttons_.button(1)->runAction(eng::sequence(eng::delay(0.0), eng::callFunc([self] {
                                                    if (openLevel(LEVEL_NO, 0.f)) return;
                                                    // Nothing opened: the list stays, so let the
                                                    // child pick again.
                                                    eng::logf(eng::LogPriority::Info, kTag,
                                                              "level list: level %d did not open", LEVEL_NO);
                                                    self->levelChosen_ = false;
                                                })));
}

void LevelScreen::onBackKey() {
    KestroNativeJNI::hideNativeAds();
    Kestro::hideRectangleBanner();
    navigate(Route::CharacterFromLevelListBack);
}
