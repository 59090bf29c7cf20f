// The result popup of the arcade games: a dim backdrop and a board on the activity layer, both at
// z-order 5, with Replay, More and Next on the board. Each game fills the board with its own
// pictures and texts, opens and closes it with its own timing, and decides what the buttons do;
// this holds what they share: the build, the grow and shrink actions, the hit test in the board's
// own space and the press feedback.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "eng/action.h"
#include "eng/label.h"
#include "eng/sprite.h"

class ResultPopup {
public:
    enum class Button { None, Replay, More, Next };

    static constexpr int kZ = 5;
    static constexpr eng::Vec2 kCentre{384.f, 512.f};
    static constexpr const char* kBackdropImage = "BlackBg.png";
    static constexpr const char* kBoardImage = "V7PopB.png";
    static constexpr const char* kZoomIn = "ZoomIn2.mp3";
    static constexpr const char* kZoomOut = "ZoomOut1.mp3";
    // Where the instruction label of the games with an instruction popup sits on the board.
    static constexpr eng::Vec2 kInstructionPlace{201.f, 225.f};

    // Button places on the board.
    struct ButtonPlaces {
        eng::Vec2 replay;
        eng::Vec2 more;
        eng::Vec2 next;
    };
    // In a row under the board's picture (the pot game, board jumping).
    static constexpr ButtonPlaces kRow{{120.f, 120.f}, {210.f, 120.f}, {300.f, 120.f}};
    // More raised between Replay and Next (vines, snakes).
    static constexpr ButtonPlaces kRaisedMore{{140.f, 130.f}, {210.f, 200.f}, {280.f, 130.f}};

    struct Options {
        ButtonPlaces buttons = kRow;
        // 0 keeps the buttons hidden until showButtons() (the games that open with an instruction).
        float buttonScale = 1.f;
        // The games that guard their buttons by the board's opacity start it at 254.
        uint8_t boardOpacity = 255;
        eng::Vec2 at = kCentre;
        // The buttons' z on the board: 1 keeps them over pictures added to the board later.
        int buttonZ = 0;
    };

    // How one opening runs: the backdrop waits and fades in; the board waits, plays its sound and
    // grows; with `readyAtEnd` the board then turns ready (opacity 255); `then` runs last.
    struct Opening {
        double backdropWait = 0.0;
        double backdropFade = 0.5;
        double boardWait = 0.0;
        const char* sound = kZoomOut;
        bool readyAtEnd = false;
        std::function<void()> then;
    };

    ResultPopup() = default;
    // Adds the backdrop (opacity 0), then the board (scale 0), both to `layer` at z 5 and at
    // `options.at`, then Replay, More and Next on the board, in that order.
    static ResultPopup build(eng::Node* layer, const Options& options);

    bool built() const { return board_ != nullptr; }
    eng::Sprite* backdrop() const { return backdrop_; }
    eng::Sprite* board() const { return board_; }
    eng::Sprite* replayButton() const { return replay_; }
    eng::Sprite* moreButton() const { return more_; }
    eng::Sprite* nextButton() const { return next_; }
    // Null for Button::None.
    eng::Sprite* button(Button b) const;

    // ---- the board's own content ----
    // An image on the board at z 0.
    eng::Sprite* addImage(std::string_view file, eng::Vec2 pos, float scale = 1.f) const;
    // "V7PopAn.png", turning 10 degrees a second for ever.
    eng::Sprite* addSunburst(eng::Vec2 pos, float scale = 1.f) const;
    // White 40-point Arial lines, centred, with the red outline, the pink glow and a hard shadow,
    // at kInstructionPlace, z 5.
    eng::Label* addInstructionLabel(std::string_view text) const;
    void setButtonsScale(float scale) const;
    void showButtons() const { setButtonsScale(1.f); }

    // ---- timing ----
    // Wait, play `sound` once at the sound volume, scale to 1 over 0.5 s with a back-out ease.
    static eng::ActionPtr grow(double wait, std::string_view sound);
    // Wait, play `sound`, scale to 0 over 0.5 s with a back-in ease.
    static eng::ActionPtr shrink(double wait, std::string_view sound);
    // Wait, then fade the backdrop in or out.
    static eng::ActionPtr dimIn(double wait, double fade);
    static eng::ActionPtr dimOut(double wait, double fade);
    // Runs the backdrop and board actions of an opening.
    void open(Opening opening) const;
    // The instruction the games with one open with: after 1 s the backdrop dims and the board grows
    // ("ZoomIn2.mp3"); 5 s later both go ("ZoomOut1.mp3"), and `then` runs.
    void showInstruction(std::function<void()> then) const;

    // ---- touches ----
    // The button under a world point, tested Next, Replay, More in the board's own space. None
    // while the board or that button is shrunk to nothing.
    Button hit(eng::Vec2 worldPoint) const;
    // "Other button.mp3" and the press pulse on the button.
    void pressFeedback(Button b) const;
    // More on any result popup: the more-games page, the button sound and the pulse.
    void pressMore() const;

private:
    eng::Sprite* backdrop_ = nullptr;
    eng::Sprite* board_ = nullptr;
    eng::Sprite* replay_ = nullptr;
    eng::Sprite* more_ = nullptr;
    eng::Sprite* next_ = nullptr;
};
