// Activity 9, board jumping: a pot on the ground, boards sliding in from the sides one above the
// other, and a tap that makes the pot jump. A pot landing on a moving board stops it and the
// board drops with the pot onto the stack, so the pot climbs towards the flute boy at the top.
// The physics is Box2D's; the world belongs to this layer, which is also its contact listener.
#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "activities/frame/activity_frame.h"
#include "activities/frame/result_popup.h"
#include "eng/label.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"

class View9B2 : public ActivityFrame, public b2ContactListener {
public:
    static constexpr float kPointsPerMetre = 32.f;
    static constexpr float kGravityY = -10.f;  // metres per second squared
    // Gravity scale of the pot and of a board the pot has stopped.
    static constexpr float kHeavy = 3.125f;
    static constexpr float kPotRadius = 1.25f;  // metres: 40 points
    // The skin Box2D keeps around every polygon, in metres.
    static constexpr float kPolygonRadius = 0.01f;
    static constexpr float kBoardSpeed = 12.5f;      // metres per second: 400 points per second
    static constexpr float kBoardRise = 51.f;        // points between the heights of two boards in a row
    static constexpr float kJumpSpeed = 12.8125f;    // 410 points per second
    static constexpr float kHighJumpSpeed = 13.75f;  // 440 points per second, once more than
    static constexpr int kHighJumpAfter = 20;        // this many boards have come
    static constexpr int kLastBoard = 34;
    static constexpr int kBoardTag = 1;
    static constexpr int kPotTag = 2;
    static constexpr int kPopupZ = 5;
    static constexpr eng::Vec2 kPotStart{384.f, 0.f};

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View9B2"; }
    ~View9B2() override;

    // Makes the pot's body under the pot image.
    void defineBall();
    // A static box of half-size (width / 32, height / 32) metres centred at (x, y) points.
    void addWall(float width, float height, float x, float y);
    // Brings in the next board from a random side, or wins once the last board has come.
    void spwanPipe();
    // Ends the game as lost.
    void checkLevelFailed();
    // A pot touching a board stops the board and lets it fall onto the stack.
    void BeginContact(b2Contact* contact) override;
    void AllTouchSet();
    // One physics step, the images put on their bodies.
    void update(float dt) override;

    // ---- read-only views, for tests and tools ----
    // Worlds of this class alive in the process: each dies with its layer.
    static int worldsAlive();
    const b2World* world() const { return world_.get(); }
    int bodyCount() const { return world_ ? world_->GetBodyCount() : 0; }
    int boardsMade() const { return boardsMade_; }
    b2Body* potBody() const { return potBody_; }
    b2Body* groundBody() const { return groundBody_; }
    const std::vector<b2Body*>& boardBodies() const { return boards_; }
    eng::Sprite* pot() const { return pot_; }
    eng::SkeletonNode* figure() const { return figure_; }
    const ResultPopup& popup() const { return popup_; }
    eng::Sprite* backdrop() const { return popup_.backdrop(); }
    eng::Sprite* popupBoard() const { return popup_.board(); }
    eng::Label* instruction() const { return instruction_; }
    eng::Sprite* replayButton() const { return popup_.replayButton(); }
    eng::Sprite* popupMoreButton() const { return popup_.moreButton(); }
    eng::Sprite* popupNextButton() const { return popup_.nextButton(); }
    bool contentLocked() const { return locked_; }
    bool gameOver() const { return gameOver_; }
    bool won() const { return won_; }
    bool playing() const { return playing_; }
    // Physics steps skipped for a frame time that was not a number or not positive.
    int skippedSteps() const { return skippedSteps_; }
    // The image a body carries, or null.
    static eng::Sprite* imageOf(const b2Body* body);

protected:
    View9B2();
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchBegan(const eng::Touch& touch) override;

private:
    void buildPopup();
    void runIntro();
    void startPlay();
    void jump();
    void followWithCamera();
    void checkJump(eng::Vec2 from);
    void lose();
    void win();
    void popupTouched(const eng::Touch& touch);
    b2Body* createBoardBody(eng::Sprite* image, bool fromLeft);

    std::unique_ptr<b2World> world_;
    b2Body* potBody_ = nullptr;
    b2Body* groundBody_ = nullptr;
    std::vector<b2Body*> boards_;
    std::vector<b2BodyDef> boardDefs_;
    int boardsMade_ = 0;
    float cameraY_ = 0.f;

    eng::SkeletonNode* figure_ = nullptr;
    eng::Sprite* pot_ = nullptr;
    ResultPopup popup_;
    eng::Label* instruction_ = nullptr;
    std::vector<eng::Sprite*> resultPictures_;

    bool locked_ = true;
    bool gameOver_ = false;
    bool won_ = false;
    bool playing_ = false;
    int skippedSteps_ = 0;
};
