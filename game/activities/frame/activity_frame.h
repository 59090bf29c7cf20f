// The frame every activity is built on: root-layer set-up, the four header buttons, the Back key,
// the banner room, the completion celebration and the Next reveal. Activities derive from it,
// say how they differ through ActivityFrameOptions and add their own content.
#pragma once

#include <functional>
#include <optional>

#include "eng/action.h"
#include "eng/input.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "toolkit/buttons.h"

// A position that may differ by orientation; unset sides keep the frame's own.
struct FramePlace {
    std::optional<eng::Vec2> portrait;
    std::optional<eng::Vec2> landscape;
};

// How one activity departs from the common frame. The default is the common frame.
struct ActivityFrameOptions {
    // The board-jumping game keeps its layer out of the banner room.
    bool runsBannerHeight = true;
    FramePlace level;
    FramePlace more;
    FramePlace game;
    // Where the reveal puts Next.
    FramePlace nextReveal;
    // The reveal keeps the x of nextReveal but puts Next on the Level button's row as it is then
    // (the board game scrolls its header with its camera).
    bool nextRevealOnLevelRow = false;
    // Portrait y of the first two celebration particle systems, before ToolPosI5 is added.
    float celebrationTopY = 1024.f;
    // Runs first when the header Next is pressed (the garden stops its flute tune).
    std::function<void()> onNextPressed;
    // The header Next never shows (the snake game has its own in its result popup).
    bool hideHeaderNext = false;
};

class ActivityFrame : public eng::Layer {
public:
    static constexpr int kHeaderZ = 8;
    static constexpr int kCelebrationZ = 500;
    static constexpr int kProbeZ = -200;

    // The celebration: a cheer, the level-complete sound and three particle bursts on this layer.
    void runCompletionCelebration();
    // Brings Next onto the header row, ready, beating for ever.
    void revealNext();
    // Moves Level, More and Game together by `by` over `seconds` (a camera that scrolls the
    // layer keeps them on the screen this way). The Game button's idle hop, which lands on its
    // place, lands on the new place from then on.
    void moveHeaderBy(eng::Vec2 by, double seconds);

    // ---- read-only views, for the activity and for tests ----
    eng::Sprite* background() const { return background_; }
    eng::Sprite* levelButton() const { return level_; }
    eng::Sprite* moreButton() const { return more_; }
    eng::Sprite* nextButton() const { return next_; }
    eng::Sprite* gameButton() const { return game_; }
    // The two hidden "CloseNormal.png" sprites (scale 1 and 3).
    eng::Sprite* closeNormalSmall() const { return closeSmall_; }
    eng::Sprite* closeNormalLarge() const { return closeLarge_; }
    bool backGuard() const { return backGuard_; }

protected:
    explicit ActivityFrame(ActivityFrameOptions options = {});

    // Every activity's scene factory: the new layer set up once, in a new scene.
    static eng::Ref<eng::Scene> sceneOf(ActivityFrame* fresh);

    // The activity's background sprite, attached to this layer (it also carries the Back-key timer).
    virtual eng::Sprite* createBackground() = 0;
    // Everything the activity shows besides the frame.
    virtual void buildContent() = 0;
    // Touches the frame did not take. Every touch is claimed, so moves and ends of every touch
    // arrive, including those that began on a header button.
    virtual void onActivityTouchBegan(const eng::Touch& touch) {}
    virtual void onActivityTouchMoved(const eng::Touch& touch) {}
    virtual void onActivityTouchEnded(const eng::Touch& touch) {}

private:
    // The whole creation, in its order; sceneOf calls it once after construction.
    void setUpActivity();
    void frameTouchBegan(const eng::Touch& touch);
    void onKeyReleased(int code);
    void createHeader();
    eng::Vec2 place(const FramePlace& override, eng::Vec2 portrait, eng::Vec2 landscape) const;
    void startGameBounce();

    ActivityFrameOptions options_;
    eng::Sprite* background_ = nullptr;
    eng::Sprite* closeSmall_ = nullptr;
    eng::Sprite* closeLarge_ = nullptr;
    eng::Sprite* level_ = nullptr;
    eng::Sprite* more_ = nullptr;
    eng::Sprite* next_ = nullptr;
    eng::Sprite* game_ = nullptr;
    eng::Vec2 gameHome_;
    bool backGuard_ = false;
};
