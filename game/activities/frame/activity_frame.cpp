#include "activities/frame/activity_frame.h"

#include <string>

#include "bridge/kestro.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/scene_flow.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

namespace {

constexpr const char* kButtonSound = "Other button.mp3";
// The Game button's idle bounce, and its move to a new place, so both can be told apart from
// its press pulse.
constexpr int kGameBounceTag = 0x6a4d;

}  // namespace

ActivityFrame::ActivityFrame(ActivityFrameOptions options) : options_(std::move(options)) {}

eng::Ref<eng::Scene> ActivityFrame::sceneOf(ActivityFrame* fresh) {
    eng::Ref<ActivityFrame> layer(fresh);
    layer->setUpActivity();
    return eng::wrapInScene(layer.get());
}

void ActivityFrame::setUpActivity() {
    // A reward listener registered by an earlier screen must not outlive it.
    Kestro::removeKestroRewardListener();

    addKeyListener(eng::KeyListener{nullptr, [this](int code) { onKeyReleased(code); }});
    eng::TouchListener touch;
    touch.swallow = true;
    touch.onBegan = [this](const eng::Touch& t) {
        frameTouchBegan(t);
        return true;
    };
    touch.onMoved = [this](const eng::Touch& t) { onActivityTouchMoved(t); };
    touch.onEnded = [this](const eng::Touch& t) { onActivityTouchEnded(t); };
    // A cancelled touch ends like a lifted finger, so a tool in hand is never left stranded.
    touch.onCancelled = [this](const eng::Touch& t) { onActivityTouchEnded(t); };
    addTouchListener(touch);

    applyLayoutCompensation(this);

    if (options_.runsBannerHeight) {
        GameApplication::GetBannerHeight(this);
        runAction(eng::repeatForever(eng::sequence(
            eng::delay(1.0), eng::callFunc([this] { GameApplication::GetBannerHeight(this); }))));
    }

    background_ = createBackground();
    closeSmall_ = Gen.GetSprite(this, 1.0f, "CloseNormal.png", kHiddenPosition, kProbeZ);
    closeLarge_ = Gen.GetSprite(this, 3.0f, "CloseNormal.png", kHiddenPosition, kProbeZ);
    createHeader();

    buildContent();
}

eng::Vec2 ActivityFrame::place(const FramePlace& override, eng::Vec2 portrait, eng::Vec2 landscape) const {
    if (isLandscape()) return override.landscape.value_or(landscape);
    return override.portrait.value_or(portrait);
}

void ActivityFrame::createHeader() {
    const float tool = float(ToolPosI5);
    const float btn = float(BtnPosI5);

    level_ = Gen.GetSprite(this, 1.0f, "UI_Level.png",
                           place(options_.level, {60.f, tool + 960.f}, {60.f - btn, 700.f}), kHeaderZ);
    const eng::Vec2 morePos =
        IS_MORE ? place(options_.more, {170.f, tool + 960.f}, {170.f - btn, 700.f}) : kHiddenPosition;
    more_ = Gen.GetSprite(this, 1.0f, "UI_MoreGames.png", morePos, kHeaderZ);
    next_ = Gen.GetSprite(this, 1.0f, "UI_Next.png", kHiddenPosition, kHeaderZ);
    gameHome_ = place(options_.game, {60.f, btn + 850.f}, {60.f, btn + 850.f});
    game_ = Gen.GetSprite(this, 1.0f, "UI_GameBtn.png", gameHome_, kHeaderZ);

    more_->runAction(idleBounce());
    startGameBounce();
}

void ActivityFrame::startGameBounce() {
    eng::Action* bounce = game_->runAction(idleBounce(eng::jumpTo(1.0, gameHome_, 5.f, 2)));
    bounce->setTag(kGameBounceTag);
}

void ActivityFrame::moveHeaderBy(eng::Vec2 by, double seconds) {
    level_->runAction(eng::moveBy(seconds, by));
    more_->runAction(eng::moveBy(seconds, by));
    // The bounce would pull the button back to where it was: it stops (at full size, where a
    // squash may have left it) and starts again on the new place once the button is there.
    while (game_->getActionByTag(kGameBounceTag) != nullptr) game_->stopActionByTag(kGameBounceTag);
    game_->setScale(1.f);
    gameHome_ = gameHome_ + by;
    eng::Action* move = game_->runAction(
        eng::sequence(eng::moveTo(seconds, gameHome_), eng::callFunc([this] { startGameBounce(); })));
    move->setTag(kGameBounceTag);
}

namespace {

// A parked button (Next before its reveal, More without more games) is far off the screen, but a
// touch that lands there must still not press it. The idle hop moves More a little around its
// parking place, so anything out in that corner counts as parked.
bool hitsButton(const eng::Node* button, eng::Vec2 p) {
    const eng::Vec2 at = button->getPosition();
    const bool parked = at.x >= kHiddenPosition.x / 2 && at.y >= kHiddenPosition.y / 2;
    return !parked && hits(button, p);
}

}  // namespace

void ActivityFrame::frameTouchBegan(const eng::Touch& touch) {
    if (!isButtonReady(level_) || !isButtonReady(game_) || !isButtonReady(next_)) return;

    const eng::Vec2 p = convertToNodeSpace(touch.location);

    if (hitsButton(more_, p)) {
        playOnce(kButtonSound);
        more_->runAction(pressPulse());
        Kestro::showMoreApps();
        return;
    }
    if (hitsButton(game_, p)) {
        claimButton(game_);
        playOnce(kButtonSound);
        navigate(Route::LevelPopupFromActivity);
        // Runs once the popup is closed and this layer resumes; the fade-in makes it ready again.
        game_->runAction(eng::sequence(pressPulse(), eng::fadeIn(0.0)));
        return;
    }
    if (hitsButton(level_, p)) {
        playOnce(kButtonSound);
        claimButton(level_);
        level_->runAction(pressPulse());
        navigate(Route::AdPopupFromActivity);
        eng::Sprite* level = level_;
        level_->runAction(eng::sequence(eng::delay(0.2), eng::callFunc([level] { setButtonReady(level); })));
        return;
    }
    if (hitsButton(next_, p)) {
        if (options_.onNextPressed) options_.onNextPressed();
        playOnce(kButtonSound);
        claimButton(next_);
        next_->runAction(pressPulse());
        LEVEL_NO += 1;
        // Next stays busy: this activity is replaced.
        navigate(Route::LoadingFromActivityNext);
        return;
    }
    onActivityTouchBegan(touch);
}

void ActivityFrame::onKeyReleased(int code) {
    if (!isBackKey(code) || backGuard_) return;
    backGuard_ = true;
    // The popup resumes the sounds when it closes.
    eng::Audio::get().pauseAll();
    navigate(Route::AdPopupFromActivity);
    // The pause only runs while this activity is on top again, so the guard clears 0.3 s after
    // the popup closes.
    background_->runAction(eng::sequence(eng::delay(0.3), eng::callFunc([this] { backGuard_ = false; })));
}

void ActivityFrame::runCompletionCelebration() {
    playOnce(eng::Random::shared().intIn(1, 2) == 2 ? "vac_snd_9.mp3" : "vac_snd_8.mp3");
    playOnce("Level Complete particle.mp3");

    const eng::Vec2 top = isLandscape() ? eng::Vec2(512.f, 768.f)
                                        : eng::Vec2(384.f, float(ToolPosI5) + options_.celebrationTopY);
    const eng::Vec2 middle(WinSize.width / 2.f, WinSize.height / 2.f);
    for (int i = 1; i <= 3; ++i) {
        auto burst = eng::ParticleSystem::create("PhaseCompPar" + std::to_string(i) + ".plist");
        burst->setPosition(i < 3 ? top : middle);
        addChild(burst.get(), kCelebrationZ);
    }
}

void ActivityFrame::revealNext() {
    if (options_.hideHeaderNext) return;
    eng::Vec2 pos =
        place(options_.nextReveal, {700.f, float(ToolPosI5) + 960.f}, {float(BtnPosI5) + 960.f, 700.f});
    if (options_.nextRevealOnLevelRow) pos.y = level_->getPositionY();
    next_->setPosition(pos);
    setButtonReady(next_);
    next_->runAction(eng::repeatForever(pressPulse()));
}
