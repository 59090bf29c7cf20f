/*
 * Builds a modal layer whose ways out share one gate. init pauses all audio, swaps the banner ads,
 * lays out the sprites and hands a disabled scroll list to buildLevelButtons, which fills it from
 * LevelValue. Sprite touches arrive in touchBegan, level taps in OnButtonClick and the Back key in
 * onKeyReleased. The state held in the opacity of background_ is the gate: Yes, No and Back claim
 * it before they navigate, and a chosen level marks it busy. The way out also settles the paused
 * audio: No, Back and a level resume it, while Yes drops it and starts the music afresh.
 */
#include "menus/ad_popup.h"

#include "bridge/ad_sponsor.h"
#include "bridge/kestro.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/persistent_keys.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(Ad_Popup);

using eng::Vec2;

namespace {

// The strip: one row of cells, as on the loading screen.
constexpr float kCellWidth = 252.94f;
constexpr float kCellHeight = 407.4f;
constexpr float kSlotY = 218.5f;
constexpr float kFirstY = 203.7f;
constexpr Vec2 kListPosition{384.f, 40.f};
constexpr eng::Size kListView{768.f, 377.f};
// Ten cells of 252.94 make the strip 2529.4 wide, and the 768 wide view shows about three of them
// at a time.
constexpr eng::Size kListContent{kLevelCount * kCellWidth, kCellHeight};
constexpr float kButtonScale = 0.85f;
// The tag is a child of the button and inherits its scale, so it is drawn at 0.85 x 0.8 = 0.68 of
// its art.
constexpr NewTagPlacement kNewTag{{60.f, 240.f}, 0.8f, 0};

constexpr const char* kButtonSound = "Other button.mp3";

// Every way back to the activity hides the popup's own ads and brings the top banner back.
void leaveAds() {
    Kestro::hideIconAd();
    Kestro::hideRectangleBanner();
    Kestro::showBannerAdsTop();
}

}  // namespace

eng::Ref<eng::Scene> Ad_Popup::createScene() {
    auto layer = create();
    return eng::wrapInScene(layer.get());
}

eng::Ref<Ad_Popup> Ad_Popup::create() {
    eng::Ref<Ad_Popup> layer(new Ad_Popup());
    layer->init();
    return layer;
}

// A slot is the centre of its cell: slot 0 is at x = 126.47 and slot 9 at 126.47 + 9 x 252.94 =
// 2402.93, half a cell short of the strip's right end.
PerLevel<Vec2> Ad_Popup::rowSlots() {
    PerLevel<Vec2> at{};
    for (int i = 0; i < kLevelCount; ++i)
        at[size_t(i)] = Vec2(kCellWidth / 2 + kCellWidth * float(i), kSlotY);
    return at;
}

void Ad_Popup::init() {
    eng::KeyListener keys;
    keys.onReleased = [this](int code) { onKeyReleased(code); };
    addKeyListener(keys);
    WinSize = eng::Director::get().getVisibleSize();
    eng::TouchListener touch;
    touch.swallow = true;
    touch.onBegan = [this](const eng::Touch& t) { return touchBegan(t); };
    addTouchListener(touch);

    eng::Audio::get().pauseAll();
    Kestro::hideBannerAds();
    runAction(eng::sequence(eng::delay(0.1), eng::callFunc([] { Kestro::showRectangleBanner(1); })));

    applyLayoutCompensation(this);

    const int t = ToolPosI5;
    // The division is done on integers before the cast, so an odd t loses its half: 45 gives 330 -
    // 22 = 308.
    const float low = float(330 - t / 2);
    background_ = Gen.GetSprite(this, 1.0f, "AdPopupBg.png", designCentre());
    yes_ = Gen.GetSprite(this, 1.0f, "AdPopupYes.png", Vec2(104, low));
    no_ = Gen.GetSprite(this, 1.0f, "AdPopupNo.png", Vec2(664, low));
    more_ = Gen.GetSprite(this, 1.0f, "AdPopupMoreGames.png", Vec2(384, low));
    message_ = Gen.GetSprite(this, 1.0f, "AdPopupText.png", Vec2(384, 430));

    sponsor_ = Gen.GetSprite(this, 0.7f, "YoutubeButton.png", Vec2(105, float(720 - t)));
    sponsor_->runAction(eng::repeatForever(
        eng::sequence(eng::spawn(eng::jumpBy(1.0, Vec2(0, 0), 5.f, 2),
                                 eng::sequence(eng::scaleTo(0.3, 0.6f, 0.7f), eng::scaleTo(0.3, 0.7f, 0.6f),
                                               eng::scaleTo(0.3, 0.7f))),
                      eng::delay(1.5))));

    Kestro::hideBannerAds();

    adIcon_ = Gen.GetSprite(this, 1.0f, "AD_icon.png", Vec2(2000, 2000), 10);
    adIcon_->runAction(eng::repeatForever(eng::sequence(eng::scaleTo(0.5, 1.0f), eng::scaleTo(0.5, 1.02f))));
    if (Kestro::isIconADLoaded()) {
        adIcon_->setPosition(Vec2(630, float(720 - t)));
        Kestro::showIconAd(630, 587, 100, 82);
    } else {
        Kestro::hideIconAd();
    }

    // Has to come before buildLevelButtons, which reads LevelValue both for the order of the strip
    // and to decide which buttons keep their New tag.
    loadLevelValues();

    auto list = eng::ScrollList::create();
    list_ = list.get();
    list_->setDirection(eng::ScrollDirection::Horizontal);
    list_->setPosition(kListPosition);
    list_->setScale(1.f);
    list_->setViewSize(kListView);
    list_->setInnerContainerSize(kListContent);
    list_->setBounceEnabled(true);
    list_->setScrollBarEnabled(false);
    // Dragging stays off until the opening glide is over: 0.5 s at rest on the right end, then a 2
    // s scroll to the left, so the strip is enabled after 2.5 s.
    list_->setEnabled(false);
    list_->jumpToRight();
    list_->setAnchorPoint(Vec2(0.5f, 0.5f));

    const PerLevel<Vec2> slots = rowSlots();
    LevelButtonsLayout layout;
    layout.container = list_;
    layout.buttonScale = kButtonScale;
    // These are only starting places: with ByPlayCount and slots given, buildLevelButtons moves
    // every button to the slot of its rank before it returns.
    for (int k = 1; k <= kLevelCount; ++k)
        layout.positions[size_t(k - 1)] = Vec2(slots[size_t(k - 1)].x, kFirstY);
    layout.order = LevelButtonOrder::ByPlayCount;
    layout.slots = slots;
    layout.newTag = kNewTag;
    layout.onTap = [this](eng::Widget* b, eng::WidgetTouch type) { OnButtonClick(b, type); };
    buttons_ = buildLevelButtons(layout);
    addChild(list_);

    eng::ScrollList* strip = list_;
    runAction(eng::sequence(eng::delay(0.5), eng::callFunc([strip] { strip->scrollToLeft(2.f, true); }),
                            eng::delay(2.0), eng::callFunc([strip] { strip->setEnabled(true); })));
}

bool Ad_Popup::touchBegan(const eng::Touch& touch) {
    const Vec2 p = convertToNodeSpace(touch.location);
    if (hits(sponsor_, p)) {
        playOnce("Tap Button.mp3");
        AdSponsor::showVideoSponsorAds();
        return true;
    }
    // The hit test must stay first. claimButton changes the button's state, so calling it for a
    // touch elsewhere would make More Games busy without a press.
    if (hits(more_, p) && claimButton(more_)) {
        playOnce(kButtonSound);
        more_->runAction(pressPulse());
        // 254 to 255 cannot be seen; what matters is that it is ready again only after 0.5 s, which
        // a rounded fade would reach half-way.
        more_->runAction(eng::sequence(eng::delay(0.5), becomeReady()));
        Kestro::showMoreApps();
        return true;
    }
    // Yes and No share the background's ready state; a chosen level or Back has already left.
    if (hits(yes_, p) && isButtonReady(background_)) {
        Kestro::hideIconAd();
        Kestro::hideRectangleBanner();
        Kestro::showInterstitialAds();
        claimButton(background_);
        yes_->runAction(pressPulse());
        eng::Audio& audio = eng::Audio::get();
        // The old sounds go before anything new starts: a stopAll placed later would also silence
        // the fresh music and the click.
        audio.uncacheAll();
        audio.stopAll();
        GameApplication::startBackgroundMusic();
        playOnce(kButtonSound);
        navigate(Route::LevelListFromAdPopupYes);
        return true;
    }
    if (hits(no_, p) && isButtonReady(background_)) {
        leaveAds();
        claimButton(background_);
        playOnce(kButtonSound);
        no_->runAction(eng::sequence(eng::scaleTo(0.1, 0.9f), eng::scaleTo(0.15, 1.0f)));
        eng::Audio::get().resumeAll();
        navigate(Route::ActivityFromAdPopupNo);
        return true;
    }
    // A touch that hits no button is claimed too, so with swallow set it goes no further than the
    // popup.
    return true;
}

void Ad_Popup::OnButtonClick(eng::Widget* button, eng::WidgetTouch type) {
    if (type != eng::WidgetTouch::Ended || levelChosen_) return;
    levelChosen_ = true;
    // The popup is on its way to the chosen level: Yes, No and Back must not take it elsewhere.
    background_->setOpacity(kButtonStates.busy);
    const int n = button->getTag();
    incrementLevelPlayCount(n);
    // Keeps the global copy in step with the count just raised, so the next strip built from
    // LevelValue ranks this level correctly and hides its New tag.
    LevelValue[n] = levelPlayCount(n);
    eng::Audio::get().resumeAll();
    Kestro::hideRectangleBanner();
    Kestro::hideIconAd();
    Kestro::showInterstitialAds();
    Kestro::showBannerAdsTop();
    LEVEL_NO = n;
    // Button 1 merely carries the timer, whichever level was tapped; the level opened is the
    // captured n. The 0.5 s wait ends with openLevel.
    buttons_.button(1)->runAction(eng::sequence(eng::delay(0.5), eng::callFunc([n] { openLevel(n, 0.f); })));
}

void Ad_Popup::onKeyReleased(int code) {
    // A second Back in the same frame, or Back after Yes, No or a level, would pop the activity
    // below as well.
    if (!isBackKey(code) || !claimButton(background_)) return;
    leaveAds();
    eng::Audio::get().resumeAll();
    navigate(Route::ActivityFromAdPopupNo);
}
