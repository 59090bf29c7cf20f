/*
 * Runs a counter from 0 to 100 and leaves for the title when it gets there. init builds the
 * picture and lets the bar's frame slide in; the end of that slide starts two keyed timers, one
 * that advances the counter and one that polls for an interstitial. The poll can swap the first
 * timer for a faster one, but the counting stays in fillTick, which calls finish at 100. count_
 * carries the progress across that swap.
 */
#include "menus/loading_screen_start.h"

#include <cstdio>

#include "bridge/ad_sponsor.h"
#include "bridge/kestro.h"
#include "eng/action.h"
#include "eng/director.h"
#include "eng/input.h"
#include "eng/sprite_actions.h"
#include "menus/hero_cycle.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/persistent_keys.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/generator_class2.h"

FLORIMBO_SCREEN(LoadingScreenStart);

namespace {
constexpr const char* kTickKey = "fillTick";
constexpr const char* kCheckKey = "readyCheck";
}  // namespace

eng::Ref<eng::Scene> LoadingScreenStart::createScene() {
    auto layer = create();
    return eng::wrapInScene(layer.get());
}

eng::Ref<LoadingScreenStart> LoadingScreenStart::create() {
    eng::Ref<LoadingScreenStart> layer(new LoadingScreenStart());
    layer->init();
    return layer;
}

void LoadingScreenStart::init() {
    Kestro::removeKestroRewardListener();
    visible_ = eng::Director::get().getVisibleSize();

    // Touches are only swallowed here; nothing on this screen reacts to them, and there is no
    // key listener, so Back does nothing.
    eng::TouchListener touch;
    touch.swallow = true;
    touch.onBegan = [](const eng::Touch&) { return true; };
    addTouchListener(touch);

    // Both branches write the two shared offsets, so a value set earlier can't linger. The title
    // screen reads ToolPosI5 for its own layout.
    if (iPhone5) {
        ToolPosI5 = 120;
        BtnPosI5 = 120;
        applyLayoutCompensation(this, visible_);
    } else {
        ToolPosI5 = 0;
        BtnPosI5 = 0;
    }

    const bool landscape = WinSize.width > WinSize.height;
    background_ =
        Gen.GetSprite(this, 1.0f, "LoadingBG.png", landscape ? eng::Vec2(512, 384) : eng::Vec2(384, 512));

    hero_ = Gen.GetSpineAnimation(this, 1.0f, kHeroSkeleton, eng::Vec2(395, 145), kHeroStartClip);
    runHeroCycle(this, hero_);
    if (hero_ != nullptr) {
        // The moon and the group behind the hero belong to other screens.
        for (const char* slot : {"Moon", "Group-1"}) {
            // The colour is read first and written back with just its alpha changed, so the slot's
            // other channels stay as they were.
            eng::Color4F c = hero_->getSlotColor(slot);
            c.a = 0.f;
            hero_->setSlotColor(slot, c);
        }
    }

    cloud_ = Gen.GetSprite(this, 1.0f, "LoadingCloud.png", eng::Vec2(384, 325));

    barFrame_ = Gen.GetSprite(this, 1.0f, "load_progress_back.png", eng::Vec2(-512, -104));
    // Nothing is counted during the 0.5 s slide. It ends at (384, 146), the spot where the bar
    // itself is placed below.
    barFrame_->runAction(eng::sequence(eng::easeBackInOut(eng::moveTo(0.5, eng::Vec2(384, 146))),
                                       eng::callFunc([this] { startFillTimers(); })));

    auto bar = eng::ProgressBar::create("load_Progress_Bar_Up.png");
    bar_ = bar.get();
    bar_->setPosition(384, 146);
    bar_->setMidpoint(eng::Vec2(0.f, 0.5f));
    bar_->setBarChangeRate(eng::Vec2(1.f, 0.f));
    bar_->setPercentage(0.f);
    addChild(bar_);

    auto label = eng::Label::createWithTTF("0 %", "ARCO for OSX.ttf", 50.f);
    label_ = label.get();
    label_->setPosition(384, 190);
    // Invisible until the first tick, so "0 %" is never seen.
    label_->setScale(0.f);
    label_->setTextColor(eng::Color4B{255, 255, 255, 255});
    label_->enableOutline(eng::Color4B{120, 73, 44, 255}, 2);
    addChild(label_);

    auto dots = eng::Sprite::create("load_loading_ani_1.png");
    dots_ = dots.get();
    dots_->setPosition(400, 55);
    dots_->setScale(1.f, 1.f);
    addChild(dots_);
    dots_->runAction(eng::repeatForever(eng::frameAnimation(
        {"load_loading_ani_1.png", "load_loading_ani_2.png", "load_loading_ani_3.png"}, 0.2)));
}

void LoadingScreenStart::startFillTimers() {
    // At this pace alone the bar would need 100 x 0.6 = 60 s.
    schedule([this](float) { fillTick(); }, kTickKey, float(kSlowTick));
    schedule([this](float) { readinessCheck(); }, kCheckKey, float(kReadyCheck));
}

void LoadingScreenStart::readinessCheck() {
    if (!Kestro::isInterstitalADLoaded()) return;
    fast_ = true;
    // The check removes itself, so the switch to the fast pace happens once.
    unschedule(kCheckKey);
    unschedule(kTickKey);
    // Same key and an untouched count_, so the bar goes on from where it stood: at 40, the other
    // 60 steps take 60 x 0.05 = 3 s instead of 36 s.
    schedule([this](float) { fillTick(); }, kTickKey, float(kFastTick));
}

void LoadingScreenStart::fillTick() {
    if (count_ >= 100) return;  // the hand-over is already under way
    bar_->setVisible(true);
    ++count_;
    bar_->setPercentage(float(count_));
    label_->setVisible(true);
    label_->setScale(1.f);
    char text[16];
    // The longest text, "100 %", takes six bytes with its terminator, so 16 are enough.
    std::snprintf(text, sizeof text, "%d %%", count_);
    label_->setString(text);
    if (count_ >= 100) finish();
}

void LoadingScreenStart::finish() {
    // Both timers stop before the hand-over; a check left running could still schedule the fast
    // timer again.
    unschedule(kTickKey);
    unschedule(kCheckKey);
    label_->runAction(eng::scaleTo(0.5, 0.f));
    label_->setVisible(false);
    AdSponsor::AppOpenMethod();
    applyLaunchCountRule();
    navigate(Route::TitleFromStartLoading);
}
