#include "menus/character_selection.h"

#include <string>

#include "bridge/ad_sponsor.h"
#include "bridge/kestro.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(CharacterSelection);

using eng::Vec2;

namespace {

constexpr eng::Size kPageSize{768.f, 630.f};
constexpr Vec2 kPageViewAt{0.f, 50.f};
constexpr Vec2 kCharacterAt{384.f, 315.f};
constexpr int kHeaderZ = 8;
constexpr int kAdIconZ = 10;
constexpr int kSponsorZ = 12;
constexpr double kSlideDelay = 0.5;
constexpr double kSlideSeconds = 0.5;
constexpr double kHomeDelay = 0.2;

eng::ActionPtr pulseForever(float low, float high) {
    return eng::repeatForever(eng::sequence(eng::scaleTo(0.5, high), eng::scaleTo(0.5, low)));
}

// A pause, a springy slide, then full opacity at once.
eng::ActionPtr slideIn(Vec2 by) {
    return eng::sequence(eng::delay(kSlideDelay), eng::easeBackOut(eng::moveBy(kSlideSeconds, by)),
                         eng::fadeIn(0.0));
}

}  // namespace

eng::Ref<eng::Scene> CharacterSelection::createScene() {
    auto layer = create();
    return eng::wrapInScene(layer.get());
}

eng::Ref<CharacterSelection> CharacterSelection::create() {
    eng::Ref<CharacterSelection> layer(new CharacterSelection());
    layer->init();
    return layer;
}

eng::Button* CharacterSelection::character(int n) const {
    if (n < 1 || n > kCharacters) return nullptr;
    return characters_[size_t(n - 1)];
}

void CharacterSelection::init() {
    // A reward listener registered by an earlier screen must not outlive it.
    Kestro::removeKestroRewardListener();
    eng::KeyListener keys;
    keys.onReleased = [this](int code) {
        if (isBackKey(code)) onBackKey();
    };
    addKeyListener(keys);
    // Asked before the page view: the home and more-games buttons hang over its top edge, and a
    // finger on their lower half must still press them. Touches that hit no button of this
    // layer are not claimed, so they go on to the characters and the page view.
    eng::TouchListener touch;
    touch.swallow = true;
    touch.beforeChildren = true;
    touch.onBegan = [this](const eng::Touch& t) { return touchBegan(t); };
    touch.onEnded = [this](const eng::Touch&) { ++touches_; };
    addTouchListener(touch);

    applyLayoutCompensation(this);

    Kestro::showRectangleBanner(1);

    background_ = Gen.GetSprite(this, 1.0f, "V10BGB.png", designCentre());

    buildPages();
    buildButtons();
}

void CharacterSelection::buildPages() {
    auto created = eng::PageView::create();
    pages_ = created.get();
    pages_->setDirection(eng::ScrollDirection::Horizontal);
    pages_->setContentSize(kPageSize);
    pages_->setPosition(kPageViewAt);
    pages_->setBounceEnabled(true);
    pages_->setEnabled(false);

    for (int i = 1; i <= kCharacters; ++i) {
        auto page = eng::Node::create();
        page->setContentSize(kPageSize);
        auto button = eng::Button::create("CSV_Char" + std::to_string(i) + ".png");
        button->setPressedZoom(false);
        button->setPosition(kCharacterAt);
        button->setScale(1.0f);
        button->setTag(i);
        button->addTouchEventListener(
            [this](eng::Widget* sender, eng::WidgetTouch type) { onCharacterTouch(sender, type); });
        page->addChild(button.get());
        characters_[size_t(i - 1)] = button.get();
        pages_->insertPage(page.get(), i - 1);
    }

    addChild(pages_);
    // The child watches the three looks glide past, third to first, before the view opens.
    pages_->setCurrentPageIndex(kCharacters - 1);
    eng::PageView* view = pages_;
    pages_->runAction(eng::sequence(eng::delay(kGlideStart),
                                    eng::callFunc([view] { view->scrollToPage(0, float(kGlideSeconds)); }),
                                    eng::delay(kGlideSeconds), eng::delay(kAfterGlide),
                                    eng::callFunc([view] { view->setEnabled(true); })));
}

void CharacterSelection::buildButtons() {
    const float row = float(BtnPosI5 + 560);
    home_ = Gen.GetSprite(this, 1.0f, "UI_Home.png", Vec2(-430, row), kHeaderZ);
    more_ = Gen.GetSprite(this, 1.0f, "UI_MoreGames.png", Vec2(1190, row), kHeaderZ);
    more_->runAction(idleBounce());

    sponsor_ = Gen.GetSprite(this, 1.0f, "YoutubeButton.png", Vec2(-406, float(110 - ToolPosI5)), kSponsorZ);
    sponsor_->setScale(0.5f);
    sponsor_->runAction(pulseForever(0.5f, 0.6f));

    adIcon_ = Gen.GetSprite(this, 1.0f, "AD_icon.png", kHiddenPosition, kAdIconZ);
    adIcon_->runAction(pulseForever(1.02f, 1.0f));
    if (Kestro::isIconADLoaded()) {
        adIcon_->setPosition(1180, float(110 - ToolPosI5));
        adIcon_->runAction(eng::sequence(eng::delay(0.5), eng::easeBackOut(eng::moveBy(0.5, Vec2(-500, 0))),
                                         eng::callFunc([] { Kestro::showIconAd(680, 98, 100, 85); })));
    } else {
        Kestro::hideIconAd();
    }

    sponsor_->runAction(slideIn(Vec2(500, 0)));
    home_->runAction(slideIn(Vec2(500, 0)));
    eng::Sprite* more = more_;
    more_->runAction(
        eng::sequence(slideIn(Vec2(-500, 0)), eng::callFunc([more] { more->runAction(idleBounce()); })));
}

bool CharacterSelection::touchBegan(const eng::Touch& t) {
    // Hit-tested in the layer's own space: the layer is scaled, its buttons are placed in it.
    const Vec2 p = convertToNodeSpace(t.location);
    // On the way home nothing else may start, the characters included.
    if (!isButtonReady(home_)) return true;

    if (hits(sponsor_, p)) {
        playOnce("Tap Button.mp3");
        AdSponsor::showVideoSponsorAds();
        return true;
    }
    if (hits(more_, p)) {
        playOnce("Other button.mp3");
        more_->runAction(pressPulse());
        Kestro::showMoreApps();
        return true;
    }
    if (hits(home_, p)) {
        pressHome();
        return true;
    }
    return false;
}

void CharacterSelection::pressHome() {
    playOnce("Other button.mp3");
    claimButton(home_);
    home_->runAction(pressPulse());
    eng::Sprite* icon = adIcon_;
    home_->runAction(eng::sequence(eng::delay(kHomeDelay), eng::callFunc([icon] {
                                       Kestro::hideRectangleBanner();
                                       Kestro::hideIconAd();
                                       icon->setPosition(kHiddenPosition);
                                       navigate(Route::TitleFromCharacterHome);
                                   })));
}

void CharacterSelection::onCharacterTouch(eng::Widget* sender, eng::WidgetTouch type) {
    // Only a tap that ends on the character chooses; a swipe cancels the button on its way.
    if (type != eng::WidgetTouch::Ended || chosen_) return;
    chosen_ = true;
    RSCENENO = sender->getTag();
    pages_->setEnabled(false);
    Kestro::hideIconAd();
    Kestro::hideRectangleBanner();
    navigate(Route::LevelListFromCharacter);
}

void CharacterSelection::onBackKey() {
    // A Back that lands in the frame of a choice would put the title over the level list.
    if (chosen_) return;
    Kestro::hideRectangleBanner();
    Kestro::hideIconAd();
    adIcon_->setPosition(kHiddenPosition);
    navigate(Route::TitleFromCharacterBack);
}
