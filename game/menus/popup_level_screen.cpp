/*
 * Lays the level thumbnails out in a scrolling grid over a dimmed background and offers two ways
 * out, choosing a level or closing. init pauses all sounds, and each way out resumes them, hides
 * the icon ad and brings the top banner back. The enabled flags of the list and the close button
 * serve as the lock between the two exits. Thumbnails and close are widgets with their own
 * callbacks, while the more-games and sponsor sprites are handled in touchBegan.
 */
#include "menus/popup_level_screen.h"

#include "bridge/ad_sponsor.h"
#include "bridge/kestro.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "eng/texture.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/persistent_keys.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(PopupLevelScreen);

using eng::Vec2;

namespace {

// The grid: three columns of cells, as many rows as the levels fill, the first row near the top of
// the content.
constexpr int kColumns = 3;
// Division rounded up: ten levels give (10 + 2) / 3 = 4 rows, the last holding one thumbnail.
constexpr int kRows = (kLevelCount + kColumns - 1) / kColumns;
constexpr float kCellWidth = 91.95f;
constexpr float kCellHeight = 224.07f;
constexpr Vec2 kListPosition{364.f, 516.f};
constexpr eng::Size kListView{768.f, 691.f};
// Four rows make 4 x 224.07 = 896.28 of height against a view of 691, so about 205 units are left
// to scroll.
constexpr eng::Size kListContent{kCellWidth, kRows* kCellHeight};
constexpr float kButtonScale = 0.65f;
constexpr NewTagPlacement kNewTag{{68.f, 240.f}, 1.f, 0};

// The knob runs down its track as the list scrolls: 643 at the top end, 363 at the bottom.
constexpr float kKnobTop = 643.f;
// The track's 280 units spread over 100 percent.
constexpr double kKnobTravelPerPercent = 2.8;
constexpr float kKnobLow = 339.f, kKnobLowRest = 340.f;
constexpr float kKnobHigh = 647.f, kKnobHighRest = 646.f;

// The more-games button is busy one step lower than the other buttons, for its 0.7 s press.
constexpr ButtonStates kMoreStates{kButtonStates.ready, 253};

}  // namespace

eng::Ref<eng::Scene> PopupLevelScreen::createScene() {
    auto layer = create();
    return eng::wrapInScene(layer.get());
}

eng::Ref<PopupLevelScreen> PopupLevelScreen::create() {
    eng::Ref<PopupLevelScreen> layer(new PopupLevelScreen());
    layer->init();
    return layer;
}

// Columns stand two cell widths apart, at x 200.1, 384 and 567.9, and rows go downwards from
// 896.28 - 112.035 - 10 = 774.245. Level 5 has index 4, so it gets column 1 and row 1: (384,
// 550.175). Level 10 gets column 0 and row 3: (200.1, 102.035).
PerLevel<Vec2> PopupLevelScreen::gridPositions() {
    const float columns[kColumns] = {384.f - 2 * kCellWidth, 384.f, 384.f + 2 * kCellWidth};
    const float firstRow = kRows * kCellHeight - kCellHeight / 2 - 10.f;
    PerLevel<Vec2> at{};
    for (int k = 1; k <= kLevelCount; ++k)
        at[size_t(k - 1)] =
            Vec2(columns[(k - 1) % kColumns], firstRow - float((k - 1) / kColumns) * kCellHeight);
    return at;
}

float PopupLevelScreen::knobY(double percent) {
    // Halfway, 50 percent gives 643 - 140 = 503. A little overshoot is let through: 105 percent
    // gives 349, while 110 would give 335 and is put back to 340. At the top, -2 percent gives
    // 648.6 and becomes 646.
    float y = float(double(kKnobTop) - kKnobTravelPerPercent * percent);
    if (y <= kKnobLow) y = kKnobLowRest;
    if (y >= kKnobHigh) y = kKnobHighRest;
    return y;
}

void PopupLevelScreen::init() {
    if (iPhone5) {
        ToolPosI5 = 120;
        BtnPosI5 = 120;
        applyPopupLayoutCompensation(this);
    } else {
        ToolPosI5 = 0;
        BtnPosI5 = 0;
    }
    // Paused, not stopped, so that the sounds can go on when the popup is left.
    eng::Audio::get().pauseAll();
    Kestro::hideBannerAds();
    loadLevelValues();

    // Kept in a member because the delayed opening of a chosen level runs as an action on this
    // sprite.
    background_ = Gen.GetSprite(this, 1.0f, "AdPopupBg.png", Vec2(384, 512));
    // Partly transparent black, so the background shows through but darker.
    Gen.GetSprite(this, 1.0f, "BlackBg.png", Vec2(384, 512))->setOpacity(100);
    Gen.GetSprite(this, 1.0f, "PASN_Popup.png", Vec2(375, 510));
    Gen.GetSprite(this, 1.0f, "New_Level-Scroll_Panal.png", Vec2(691, 493));
    knob_ = Gen.GetSprite(this, 1.0f, "New_Level-Scroll_Button.png", Vec2(692, kKnobTop));

    auto list = eng::ScrollList::create();
    list_ = list.get();
    list_->setDirection(eng::ScrollDirection::Vertical);
    list_->setPosition(kListPosition);
    list_->setViewSize(kListView);
    list_->setInnerContainerSize(kListContent);
    list_->setBounceEnabled(true);
    // Keeps the knob in step with the list, whose own scroll bar is switched off below.
    list_->addEventListener([this](eng::ScrollList* l, eng::ScrollEvent e) { btnmove(l, e); });
    list_->setAnchorPoint(Vec2(0.5f, 0.5f));
    list_->setScrollBarEnabled(false);

    LevelButtonsLayout layout;
    layout.container = list_;
    layout.buttonScale = kButtonScale;
    layout.positions = gridPositions();
    layout.order = LevelButtonOrder::ByPlayCount;
    layout.newTag = kNewTag;
    layout.onTap = [this](eng::Widget* b, eng::WidgetTouch t) { OnButtonClick(b, t); };
    // The builder orders the buttons into their first positions, which are the slots.
    buttons_ = buildLevelButtons(layout);
    addChild(list_);

    auto close = eng::Button::create("UI_Close.png", "UI_Close.png");
    close_ = close.get();
    close_->setPosition(Vec2(703, 843));
    addChild(close_);
    close_->addTouchEventListener(
        [this](eng::Widget* b, eng::WidgetTouch t) { CloseButton_OnButtonClick(b, t); });

    more_ = Gen.GetSprite(this, 1.0f, "UI_MoreGames.png", Vec2(110, 50));
    more_->setScale(1.f, 1.f);

    sponsor_ = Gen.GetSprite(this, 0.6f, "YoutubeButton.png", Vec2(384, float(ToolPosI5 + 850)));
    sponsor_->runAction(eng::sequence(
        eng::scaleTo(0.5, 0.6f), eng::repeatForever(eng::sequence(
                                     eng::scaleTo(0.3, 0.7f), eng::scaleTo(0.3, 0.6f), eng::delay(2.0)))));

    adIcon_ = Gen.GetSprite(this, 1.0f, "AD_icon.png", kHiddenPosition, 10);
    adIcon_->runAction(eng::repeatForever(eng::sequence(eng::scaleTo(0.5, 1.0f), eng::scaleTo(0.5, 1.02f))));
    // Unlike the title screen, the icon doesn't slide in: sprite and ad are shown at once, both at
    // x 640.
    if (Kestro::isIconADLoaded()) {
        adIcon_->setPosition(Vec2(640, 50));
        Kestro::showIconAd(640, 146, 100, 82);
    } else {
        Kestro::hideIconAd();
    }

    eng::TouchListener touch;
    touch.swallow = true;
    touch.onBegan = [this](const eng::Touch& t) { return touchBegan(t); };
    addTouchListener(touch);

    // Images neither the paused activity nor this popup shows are let go. Only now, once the
    // popup holds what it shows: released first, a cache still holding the previews would have to
    // decode them all again.
    eng::TextureCache::get().releaseUnused();
}

void PopupLevelScreen::btnmove(eng::ScrollList* list, eng::ScrollEvent) {
    // Just y follows the list; x stays on the track. The kind of event doesn't matter, since the
    // position is read afresh each time.
    knob_->setPosition(Vec2(knob_->getPosition().x, knobY(list->getScrolledPercentVertical())));
}

void PopupLevelScreen::closeTheWaysOut() {
    list_->setEnabled(false);
    close_->setEnabled(false);
}

void PopupLevelScreen::OnButtonClick(eng::Widget* button, eng::WidgetTouch type) {
    // Only the lifted finger counts, and only while the list is enabled. During the half second
    // before the level opens, a second thumbnail therefore adds no play and doesn't change
    // LEVEL_NO.
    if (type != eng::WidgetTouch::Ended || !list_->isEnabled()) return;
    const int n = button->getTag();
    eng::Audio::get().resumeAll();
    incrementLevelPlayCount(n);
    // Read back after the increment, so the shared table holds the new count; the other way round
    // it would lag one play behind.
    LevelValue[n] = levelPlayCount(n);
    LEVEL_NO = n;
    closeTheWaysOut();
    // Into the layer's own space: the layer is squeezed, and the burst belongs on the thumbnail.
    Gen.PlayCompPar(this, convertToNodeSpace(button->convertToWorldSpace(Gen.GetCenter(button))), false);
    // The action gets its own copies of the pointer and the number, because the locals are gone
    // when it runs.
    eng::Sprite* icon = adIcon_;
    // The wait leaves the burst half a second on screen. The icon ad is taken away before the
    // interstitial is asked for, and opening the level comes last.
    background_->runAction(eng::sequence(eng::delay(0.5), eng::callFunc([icon, n] {
                                             Kestro::hideIconAd();
                                             icon->setPosition(kHiddenPosition);
                                             Kestro::showInterstitialAds();
                                             Kestro::showBannerAdsTop();
                                             openLevel(n, 0.f);
                                         })));
}

// Closing counts no play and leaves LEVEL_NO alone, so the paused activity's level stays the
// current one. There is no burst to wait for, so it navigates at once.
void PopupLevelScreen::CloseButton_OnButtonClick(eng::Widget*, eng::WidgetTouch type) {
    if (type != eng::WidgetTouch::Ended || !close_->isEnabled()) return;
    closeTheWaysOut();
    eng::Audio::get().resumeAll();
    Kestro::hideIconAd();
    adIcon_->setPosition(kHiddenPosition);
    Kestro::showBannerAdsTop();
    navigate(Route::ActivityFromPopupClose);
}

bool PopupLevelScreen::touchBegan(const eng::Touch& t) {
    const Vec2 p = convertToNodeSpace(t.location);
    // Claiming comes after the hit test, so a tap elsewhere leaves the button ready. Further taps
    // during the press fail the claim and don't open the page twice.
    if (hits(more_, p) && claimButton(more_, kMoreStates)) {
        more_->runAction(eng::sequence(pressPulse(), becomeReady(kMoreStates)));
        playOnce("Tap Button.mp3");
        Kestro::showMoreApps();
    }
    if (hits(sponsor_, p)) {
        playOnce("Tap Button.mp3");
        AdSponsor::showVideoSponsorAds();
    }
    // The touch is claimed whether or not it hit a sprite.
    return true;
}
