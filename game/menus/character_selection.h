// The character choice: three looks of the hero on the pages of a horizontal page view, a home
// button back to the title, more games, the sponsor-video button, the icon ad and the rectangle
// banner. Tapping a character stores it in RSCENENO and opens the level list.
#pragma once

#include <array>

#include "eng/input.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/widgets.h"

class CharacterSelection : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    static eng::Ref<CharacterSelection> create();
    const char* className() const override { return "CharacterSelection"; }

    static constexpr int kCharacters = 3;
    // The page view stays closed to touches for this long: the glide from the third character
    // to the first and a pause after it.
    static constexpr double kGlideStart = 0.3;
    static constexpr double kGlideSeconds = 1.0;
    static constexpr double kAfterGlide = 1.0;

    // Read-only views for tests.
    eng::PageView* pageView() const { return pages_; }
    // Character 1..3 (null otherwise).
    eng::Button* character(int n) const;
    eng::Sprite* homeButton() const { return home_; }
    eng::Sprite* moreButton() const { return more_; }
    eng::Sprite* sponsorButton() const { return sponsor_; }
    eng::Sprite* adIcon() const { return adIcon_; }

private:
    void init();
    void buildPages();
    void buildButtons();
    bool touchBegan(const eng::Touch& t);
    void onCharacterTouch(eng::Widget* sender, eng::WidgetTouch type);
    void onBackKey();
    void pressHome();

    eng::Sprite* background_ = nullptr;
    eng::PageView* pages_ = nullptr;
    std::array<eng::Button*, kCharacters> characters_{};
    eng::Sprite* home_ = nullptr;
    eng::Sprite* more_ = nullptr;
    eng::Sprite* sponsor_ = nullptr;
    eng::Sprite* adIcon_ = nullptr;
    int touches_ = 0;
    bool chosen_ = false;  // a character was chosen: the screen is on its way out
};
