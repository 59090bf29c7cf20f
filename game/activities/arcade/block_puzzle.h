// Activity 6, the block rotation puzzle: boards of square blocks, one after the other. A tap turns a
// block a quarter turn clockwise; once the hidden path joins the start piece under the grid to the
// end piece over it, a small figure walks it to a second figure and the next board grows in.
#pragma once

#include <vector>

#include "activities/frame/activity_frame.h"
#include "eng/sprite.h"

class View6 : public ActivityFrame {
public:
    // The rows of the board table: a board added there is played, counted and tested with no
    // other edit.
    static const int kBoards;
    static constexpr float kCellPitch = 122.f;
    static constexpr uint8_t kTurnable = 255;
    static constexpr uint8_t kFixed = 254;
    static constexpr uint8_t kStartOrEnd = 253;
    static constexpr int kFillerType = 5;

    // One path cell: the cell number and the angles (clockwise degrees) at which it joins its
    // neighbours; `second` is -1 when only one angle joins.
    struct PathCell {
        int cell;
        int angle;
        int second;
    };
    // One board: cells are numbered from 1, row by row from the top-left.
    struct Board {
        int columns;
        int rows;
        eng::Vec2 origin;            // where cell 1 stands
        std::vector<int> types;      // block type of cells 1..N
        std::vector<PathCell> path;  // ascending by cell
        std::vector<int> walk;       // start cell first, end piece's slot (N + 1) last
        int cells() const { return columns * rows; }
        int startCell() const { return walk.front(); }
        int endCell() const { return walk[walk.size() - 2]; }
        eng::Vec2 cellPosition(int cell) const;
    };
    static const Board& board(int b);  // 1..kBoards

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View6"; }

    // The solve test of the current board, once a quarter turn has finished.
    void checkStatus();
    void AllTouchSet() { locked_ = false; }

    // ---- read-only views, for tests ----
    int currentBoard() const;
    bool contentLocked() const { return locked_; }
    int walkStep() const { return walkStep_; }
    // Slot 0 the start piece, 1..N the cells, N + 1 the end piece.
    eng::Sprite* slot(int b, int s) const { return slots_.at(size_t(b - 1)).at(size_t(s)); }
    int slotCount(int b) const { return int(slots_.at(size_t(b - 1)).size()); }
    eng::Sprite* walker() const { return walker_; }
    eng::Sprite* goal() const { return goal_; }
    eng::Sprite* veil() const { return veil_; }

protected:
    View6() = default;
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchBegan(const eng::Touch& touch) override;

private:
    void buildBoard(int b);
    void enterBoard(int b);
    void exitBoard(int b);
    void walkOneStep();
    void afterExit();
    void turn(eng::Sprite* block);
    void shake(eng::Sprite* piece, bool sideways);
    void clearLockAfter(double seconds);

    bool locked_ = false;
    int walkStep_ = 0;
    std::vector<std::vector<eng::Sprite*>> slots_;  // by board
    eng::Sprite* veil_ = nullptr;
    eng::Sprite* walker_ = nullptr;
    eng::Sprite* goal_ = nullptr;
};
