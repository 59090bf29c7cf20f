/*
 * Builds the title screen out of sprites that animate themselves in, and answers taps on them from
 * a single touch handler. Each entry is a sequence that moves the sprite into place, marks it
 * ready and then idles forever. A sprite's opacity doubles as its state, so touchBegan reads and
 * changes the same value that the sequences set at their end. The global MUSIC holds the sound
 * setting, and the layout is shifted by ToolPosI5, which must be set before this screen is built.
 */
#include "menus/main_screen.h"

#include "bridge/ad_sponsor.h"
#include "bridge/kestro.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "eng/input.h"
#include "menus/hero_cycle.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(MainScreen);

using eng::Vec2;

namespace {

constexpr const char* kSoundOn = "MSSoundOn.png";
constexpr const char* kSoundOff = "MSSoundOff.png";

// Wrapped in an action so that the sound setting is looked at when the button starts to move, not
// when the sequence is built.
eng::ActionPtr entrySound() {
    return eng::callFunc([] { playIfSoundOn("entry_sfx.mp3"); });
}

// Buttons that use this are created 600 below their resting place: play starts at -450 and ends at
// 150, before the ToolPosI5 shift.
eng::ActionPtr rise() { return eng::easeBackOut(eng::moveBy(0.7, Vec2(0, 600))); }

}  // namespace

eng::Ref<eng::Scene> MainScreen::createScene() {
    auto layer = create();
    return eng::wrapInScene(layer.get());
}

eng::Ref<MainScreen> MainScreen::create() {
    eng::Ref<MainScreen> layer(new MainScreen());
    layer->init();
    return layer;
}

void MainScreen::init() {
    eng::TouchListener touch;
    touch.swallow = true;
    touch.onBegan = [this](const eng::Touch& t) { return touchBegan(t); };
    touch.onEnded = [this](const eng::Touch&) { ++touches_; };
    addTouchListener(touch);
    eng::KeyListener keys;
    keys.onReleased = [](int code) {
        if (isBackKey(code)) endApplication();
    };
    addKeyListener(keys);

    applyLayoutCompensation(this);

    const bool landscape = WinSize.width > WinSize.height;
    background_ = Gen.GetSprite(this, 1.0f, "MSBG.png", landscape ? Vec2(512, 384) : Vec2(384, 512));

    hero_ = Gen.GetSpineAnimation(this, 1.0f, kHeroSkeleton, Vec2(360, 260), kHeroStartClip);
    runHeroCycle(this, hero_);

    title_ = Gen.GetSprite(this, 1.0f, "MSTitle.png", Vec2(384, float(ToolPosI5 + 1550)));
    title_->setAnchorPoint(Vec2(0.5f, 0.8f));
    // The title falls from 1550 to 950 (plus ToolPosI5) and takes taps after 0.5 + 1.0 + 1.0 = 2.5
    // s. The swing of 5, -10 and 5 degrees sums to zero, so it doesn't drift. The endless part has
    // to come last, since nothing after it would run.
    title_->runAction(eng::sequence(
        eng::delay(0.5), eng::easeBounceOut(eng::moveBy(1.0, Vec2(0, -600))),
        eng::callFunc([] { playOnce("TitleVoice1.mp3"); }), eng::delay(1.0), becomeReady(kTitleButtonStates),
        eng::repeatForever(
            eng::sequence(eng::rotateBy(1.0, 5.f), eng::rotateBy(2.0, -10.f), eng::rotateBy(1.0, 5.f)))));

    buildButtons();
}

void MainScreen::buildButtons() {
    const float low = float(-ToolPosI5);
    play_ = Gen.GetSprite(this, 1.0f, "MSPlayBtn.png", Vec2(384, -450 + low));
    more_ = Gen.GetSprite(this, 1.0f, "MSMoreBtn.png", Vec2(150, -510 + low));
    sound_ = Gen.GetSprite(this, 1.0f, MUSIC == 1.0f ? kSoundOn : kSoundOff, Vec2(620, -510 + low));

    // Ready after 1.5 + 0.7 = 2.2 s, the last of the three buttons.
    play_->runAction(
        eng::sequence(eng::delay(1.5), entrySound(), rise(), becomeReady(kTitleButtonStates),
                      eng::repeatForever(eng::sequence(eng::easeElasticOut(eng::scaleTo(0.5, 0.9f), 0.3f),
                                                       eng::scaleTo(0.5, 1.0f)))));
    // Ready itself after 0.5 + 0.7 = 1.2 s, but its tap also asks for a ready play button, so it
    // first reacts at about 2.2 s.
    sound_->runAction(eng::sequence(
        eng::delay(0.5), entrySound(), eng::spawn(rise(), eng::rotateBy(0.7, 360.f)),
        becomeReady(kTitleButtonStates),
        eng::repeatForever(eng::sequence(eng::jumpBy(1.0, Vec2(0, 0), 35.f, 2), eng::delay(1.0)))));
    more_->runAction(eng::sequence(
        eng::delay(1.0), entrySound(), eng::spawn(rise(), eng::rotateBy(0.7, 360.f)),
        becomeReady(kTitleButtonStates),
        eng::repeatForever(eng::sequence(eng::rotateBy(0.5, 10.f), eng::rotateBy(0.5, -10.f)))));

    sponsor_ = Gen.GetSprite(this, 1.0f, "YoutubeButton.png", Vec2(1120, float(300 - ToolPosI5)), 12);
    sponsor_->setScale(0.5f);
    // Slides in from x 1120 to 620. It has no ready state, so a tap counts even while it moves.
    sponsor_->runAction(
        eng::sequence(eng::easeBackOut(eng::moveBy(0.7, Vec2(-500, 0))),
                      eng::repeatForever(eng::sequence(eng::scaleTo(0.5, 0.6f), eng::scaleTo(0.5, 0.5f)))));

    adIcon_ = Gen.GetSprite(this, 1.0f, "AD_icon.png", kHiddenPosition, 10);
    adIcon_->runAction(eng::repeatForever(eng::sequence(eng::scaleTo(0.5, 1.0f), eng::scaleTo(0.5, 1.02f))));
    // Asked once, while the screen is built; an ad that loads later isn't picked up here.
    if (Kestro::isIconADLoaded()) {
        adIcon_->setPosition(-366, 188);
        // The icon travels from x -366 to 134, and the ad is shown at that same x once it has
        // arrived, one second after the start.
        adIcon_->runAction(eng::sequence(eng::delay(0.5), eng::moveBy(0.5, Vec2(500, 0)),
                                         eng::callFunc([] { Kestro::showIconAd(134, 257, 100, 85); })));
    } else {
        Kestro::hideIconAd();
    }
}

bool MainScreen::touchBegan(const eng::Touch& t) {
    const Vec2 p = convertToNodeSpace(t.location);
    // A busy play button means the screen is about to be left, so every other tap is swallowed
    // until then.
    if (play_->getOpacity() == kTitleButtonStates.busy) return true;

    if (hits(sponsor_, p)) {
        playOnce("Tap Button.mp3");
        AdSponsor::showVideoSponsorAds();
        return true;
    }
    if (hits(play_, p) && isButtonReady(play_, kTitleButtonStates)) {
        Gen.PlayCompPar(play_, Gen.GetCenter(play_), false);
        claimButton(play_, kTitleButtonStates);
        // No becomeReady follows the pulse: play stays busy, which keeps a second tap from
        // navigating again.
        play_->runAction(eng::sequence(pressPulse(), eng::callFunc([] {
                                           Kestro::hideIconAd();
                                           navigate(Route::CharacterChoiceFromTitle);
                                       })));
        return true;
    }
    if (hits(sound_, p) && isButtonReady(play_, kTitleButtonStates) &&
        isButtonReady(sound_, kTitleButtonStates)) {
        playOnce("Other button.mp3");
        claimButton(sound_, kTitleButtonStates);
        sound_->runAction(eng::sequence(pressPulse(), becomeReady(kTitleButtonStates)));
        toggleSound();
        return true;
    }
    // The hit test comes first so that a tap elsewhere doesn't claim the button. The result of
    // claimButton serves as the ready test.
    if (hits(more_, p) && claimButton(more_, kTitleButtonStates)) {
        more_->runAction(eng::sequence(pressPulse(), becomeReady(kTitleButtonStates)));
        playOnce("Tap Button.mp3");
        Kestro::showMoreApps();
        return true;
    }
    if (hits(title_, p) && isButtonReady(title_, kTitleButtonStates)) {
        playOnce("Other button.mp3");
        claimButton(title_, kTitleButtonStates);
        playOnce("TitleVoice2.mp3");
        auto hop = [] {
            return eng::sequence(eng::spawn(eng::scaleTo(0.2, 1.1f), eng::jumpBy(0.2, Vec2(0, 20), 10.f, 1)),
                                 eng::easeSineOut(eng::spawn(eng::scaleTo(0.2, 1.0f),
                                                             eng::jumpBy(0.2, Vec2(0, -20), 10.f, 1))));
        };
        // Each hop goes 20 up and 20 down, so the title lands where it was. Two hops of 0.4 s, the
        // pause and the fade make 1.9 s; the fade's target is the ready opacity, which opens the
        // title to taps again.
        title_->runAction(eng::sequence(eng::repeat(hop(), 2), eng::delay(1.0),
                                        eng::fadeTo(0.1, kTitleButtonStates.ready)));
        return true;
    }
    return true;
}

void MainScreen::toggleSound() {
    // Anything other than exactly 1 counts as off, the same test that picks the image in
    // buildButtons. Switching off stops all sounds instead of pausing them, so switching on has to
    // start the music anew.
    if (MUSIC != 1.0f) {
        MUSIC = 1.0f;
        sound_->setImage(kSoundOn);
        GameApplication::startBackgroundMusic();
    } else {
        MUSIC = 0.0f;
        sound_->setImage(kSoundOff);
        eng::Audio::get().stopAll();
    }
}
