/*
 * Shows a filling bar above a strip of level buttons, and moves on either when the bar is full or
 * when a button is tapped. The bar runs as a chain: the frame's half-second action leads to
 * progressbar_fill_start(), which schedules progress_done() repeatedly, and the last of those
 * calls schedules ReplaceScreen(). A tap goes through OnButtonClick() and opens its level a frame
 * later. Both ways read their target from the global LEVEL_NO, which a tap sets first. The play
 * counts are loaded before the strip is built, since its order depends on them.
 */
#include "menus/loading_screen.h"

#include "bridge/ad_sponsor.h"
#include "bridge/kestro.h"
#include "bridge/kestro_native_jni.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/persistent_keys.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(LoadingScreen);

using eng::Vec2;

namespace {

constexpr const char* kFillKey = "progress_done";
constexpr const char* kFillStartKey = "progressbar_fill_start";
constexpr const char* kHandOverKey = "ReplaceScreen";
constexpr const char* kTapSound = "Tap Button.mp3";

constexpr Vec2 kBarAt{384, 306};
constexpr Vec2 kListAt{384, 40};
constexpr float kSlotY = 218.5f;   // half the view height, plus 30
constexpr float kFirstY = 203.7f;  // half the inner container's height
constexpr float kReviewAbove = 50.f;
constexpr float kDotGap = 25.f;
constexpr Vec2 kMoreAt{702, 405};
constexpr Vec2 kSponsorAt{104, 405};
constexpr int kSponsorZ = 12;
constexpr int kAdIconZ = 10;
constexpr Vec2 kAdIconAt{384, 405};

}  // namespace

eng::Ref<eng::Scene> LoadingScreen::createScene() {
    auto layer = create();
    return eng::wrapInScene(layer.get());
}

eng::Ref<LoadingScreen> LoadingScreen::create() {
    eng::Ref<LoadingScreen> layer(new LoadingScreen());
    layer->init();
    return layer;
}

void LoadingScreen::init() {
    Kestro::removeKestroRewardListener();
    // Back does nothing here; the listener only keeps the key from reaching anything else.
    eng::KeyListener keys;
    keys.onReleased = [](int) {};
    addKeyListener(keys);
    eng::TouchListener touch;
    touch.swallow = true;
    touch.onBegan = [this](const eng::Touch& t) { return touchBegan(t); };
    addTouchListener(touch);

    Kestro::hideBannerAds();
    Kestro::showInterstitialAds();
    Kestro::hideRectangleBanner();
    Kestro::removeKestroRewardListener();

    applyLayoutCompensation(this);

    background_ = Gen.GetSprite(this, 1.f, "LoadingBG.png", Vec2(384, 512));

    // The frame moves onto its own place: the move is only the half-second wait before filling.
    auto frame = eng::Sprite::create("load_progress_back.png");
    frame_ = frame.get();
    frame_->setPosition(kBarAt);
    frame_->setScale(1.f);
    addChild(frame_);
    frame_->runAction(eng::sequence(eng::easeBackInOut(eng::moveTo(0.5, kBarAt)), eng::callFunc([this] {
                                        scheduleOnce([this](float) { progressbar_fill_start(); }, 0.f,
                                                     kFillStartKey);
                                    })));

    auto bar = eng::ProgressBar::create("load_Progress_Bar_Up.png");
    bar_ = bar.get();
    bar_->setPosition(kBarAt);
    // The midpoint pins the bar's left edge, and the change rate of (1, 0) lets the percentage
    // alter the width while the height stays whole.
    bar_->setMidpoint(Vec2(0.f, 0.5f));
    bar_->setBarChangeRate(Vec2(1.f, 0.f));
    bar_->setPercentage(0.f);
    addChild(bar_);

    // One offset lowers the text and the dots together, so they keep their places relative to each
    // other.
    const float t = float(ToolPosI5);
    text_ = Gen.GetSprite(this, 1.f, "LoadingTxt1.png", Vec2(310, 355 - t));

    Vec2 at{470, 340 - t};
    for (eng::Sprite*& dot : dots_) {
        auto d = eng::Sprite::create("LoadingDot.png");
        dot = d.get();
        dot->setScale(1.f);
        dot->setPosition(at);
        addChild(dot);
        at.x += kDotGap;
    }

    background_->runAction(
        eng::sequence(eng::delay(0.5), eng::callFunc([] { Kestro::showRectangleBanner(1); })));
    // The dots come one by one and go together, every 1.4 s.
    auto showDot = [this](int i) { return eng::callFunc([this, i] { dots_[size_t(i)]->setVisible(true); }); };
    // Within a round the dots turn visible at 0.5, 0.8 and 1.1 s and are hidden at 1.4 s. The
    // hiding loop covers the whole of dots_, but the showing steps name indices 0 to 2, so a
    // different number of dots needs a change here too.
    background_->runAction(
        eng::repeatForever(eng::sequence(eng::delay(0.5), showDot(0), eng::delay(0.3), showDot(1),
                                         eng::delay(0.3), showDot(2), eng::delay(0.3), eng::callFunc([this] {
                                             for (eng::Sprite* d : dots_) d->setVisible(false);
                                         }))));

    loadLevelValues();
    buildStrip();

    auto more = eng::Sprite::create("UI_MoreGames.png");
    more_ = more.get();
    more_->setPosition(kMoreAt);
    more_->setScale(1.f, 1.f);
    addChild(more_);

    auto sponsor = eng::Sprite::create("YoutubeButton.png");
    sponsor_ = sponsor.get();
    sponsor_->setPosition(kSponsorAt);
    addChild(sponsor_, kSponsorZ);
    sponsor_->setScale(0.5f);
    sponsor_->runAction(eng::repeatForever(eng::sequence(eng::scaleTo(0.5, 0.6f), eng::scaleTo(0.5, 0.5f))));

    auto icon = eng::Sprite::create("AD_icon.png");
    adIcon_ = icon.get();
    // The icon starts in the hidden position and pulses there; it moves into view if an icon ad is
    // loaded, and the ad itself is requested half a second later.
    adIcon_->setPosition(kHiddenPosition);
    adIcon_->setScale(1.f);
    addChild(adIcon_, kAdIconZ);
    adIcon_->runAction(eng::repeatForever(eng::sequence(eng::scaleTo(0.5, 1.f), eng::scaleTo(0.5, 1.02f))));
    if (Kestro::isIconADLoaded()) {
        adIcon_->setPosition(kAdIconAt);
        adIcon_->runAction(
            eng::sequence(eng::delay(0.5), eng::callFunc([] { Kestro::showIconAd(384, 431, 100, 85); })));
    } else {
        Kestro::hideIconAd();
    }
}

void LoadingScreen::buildStrip() {
    // Slot i is the centre of cell i: half a cell in from the left, plus i cell widths. With the
    // content kLevelCount cells wide, the last slot lies half a cell before its right edge.
    for (size_t i = 0; i < slots_.size(); ++i)
        slots_[i] = Vec2(kCell.width / 2 + kCell.width * float(i), kSlotY);

    auto list = eng::ScrollList::create();
    list_ = list.get();
    list_->setDirection(eng::ScrollDirection::Horizontal);
    list_->setPosition(kListAt);
    list_->setScale(1.f);
    list_->setViewSize(kListView);
    list_->setInnerContainerSize(eng::Size(kCell.width * kLevelCount, kCell.height));
    list_->setBounceEnabled(true);
    list_->setScrollBarEnabled(false);
    // Nothing can be picked until the strip has glided in.
    list_->setEnabled(false);
    list_->jumpToRight();
    list_->setAnchorPoint(Vec2(0.5f, 0.5f));

    LevelButtonsLayout layout;
    layout.container = list_;
    layout.buttonScale = kButtonScale;
    // These places are provisional: placeByPlayCount() below moves the buttons to slots_, 14.8
    // higher (218.5 against 203.7). The layout keeps its default level order, so the builder
    // itself sorts nothing.
    for (size_t i = 0; i < layout.positions.size(); ++i) layout.positions[i] = Vec2(slots_[i].x, kFirstY);
    layout.newTag = {Vec2(60, 240), 0.8f, 0};
    layout.onTap = [this](eng::Widget* button, eng::WidgetTouch type) { OnButtonClick(button, type); };
    buttons_ = buildLevelButtons(layout);

    addChild(list_);
    // From the most-played end to the least-played one, then usable.
    runAction(eng::sequence(eng::delay(0.5), eng::callFunc([this] { list_->scrollToLeft(2.f, true); }),
                            eng::delay(2.0), eng::callFunc([this] { list_->setEnabled(true); })));
    // With counts of 2, 0 and 1 for levels 1 to 3 and 5 for the others, the slots from the left
    // hold levels 2, 3, 1, 4, 5 and so on. It runs in the same call as the building, so no frame
    // shows the buttons at their first places.
    placeByPlayCount(buttons_, slots_);
}

void LoadingScreen::progressbar_fill_start() {
    text_->setVisible(true);
    schedule([this](float) { progress_done(); }, kFillKey, float(kFillStep));
}

void LoadingScreen::progress_done() {
    // Each call below 100 adds one percent: starting from 0, 100 calls fill the bar, and the 101st
    // finds it full and goes on to the closing steps.
    const float p = bar_->getPercentage();
    // First passes at 51, as the comparison is strict and uses the value before the step. Later
    // calls test again, so RateUsManage may still turn true during the fill; reviewAsked_ keeps it
    // to one request.
    if (p > kReviewAbove && RateUsManage && !reviewAsked_) {
        reviewAsked_ = true;
        AdSponsor::RateGame();
    }
    if (p < 100.f) {
        bar_->setPercentage(p + 1.f);
        return;
    }
    text_->setVisible(false);
    // The dot cycle goes on over the background, but with no opacity its dots no longer show.
    for (eng::Sprite* d : dots_) {
        d->stopAllActions();
        d->setVisible(false);
        d->setOpacity(0);
    }
    // ReplaceScreen() runs on a later tick, after this function has returned, so the play is
    // counted before the screen is left. Unscheduling the fill keeps a further step from counting
    // it again.
    scheduleOnce([this](float) { ReplaceScreen(); }, 0.f, kHandOverKey);
    unschedule(kFillKey);
    if (LEVEL_NO >= kFirstLevel && LEVEL_NO <= kLastLevel) incrementLevelPlayCount(LEVEL_NO);
}

void LoadingScreen::ReplaceScreen() {
    // With 0 there is no level to open: the screen stays, and returning first leaves the ads as
    // they are.
    if (LEVEL_NO == 0) return;
    KestroNativeJNI::hideNativeAds();
    Kestro::hideRectangleBanner();
    Kestro::hideIconAd();
    Kestro::showBannerAdsTop();
    openAfterLoading(LEVEL_NO);  // logs and stays for a value that names nothing to open
}

void LoadingScreen::OnButtonClick(eng::Widget* button, eng::WidgetTouch type) {
    if (type != eng::WidgetTouch::Ended || levelChosen_ || button == nullptr) return;
    const int n = button->getTag();
    // Tested before n serves as an index into LevelValue, and before levelChosen_ is set, so a tag
    // out of range does not block later taps.
    if (n < kFirstLevel || n > kLastLevel) return;
    levelChosen_ = true;
    incrementLevelPlayCount(n);
    LevelValue[n] = levelPlayCount(n);
    KestroNativeJNI::hideNativeAds();
    Kestro::hideRectangleBanner();
    Kestro::hideIconAd();
    Kestro::showInterstitialAds();
    Kestro::showBannerAdsTop();
    LEVEL_NO = n;
    buttons_.button(1)->runAction(
        eng::sequence(eng::delay(0.0), eng::callFunc([] { openLevel(LEVEL_NO, 0.f); })));
}

// Returns true whether or not a button was hit; with swallow set in init(), the touch then goes no
// further. The location is converted because both sprites are placed in this layer's space.
bool LoadingScreen::touchBegan(const eng::Touch& touch) {
    const Vec2 p = convertToNodeSpace(touch.location);
    if (hits(sponsor_, p)) {
        playOnce(kTapSound);
        AdSponsor::showVideoSponsorAds();
    } else if (hits(more_, p)) {
        playOnce(kTapSound);
        Kestro::showMoreApps();
        more_->runAction(eng::sequence(eng::scaleTo(0.1, 0.9f), eng::scaleTo(0.1, 1.f)));
    }
    return true;
}
