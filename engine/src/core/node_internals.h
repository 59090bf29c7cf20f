// What a node keeps for the director: its actions, timers, every-frame update flag and input
// listeners. Entries are only marked dead while they may be running and swept afterwards, so
// a callback can stop, unschedule or remove anything, its own node included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/action.h"
#include "eng/input.h"
#include "eng/node.h"

namespace eng {

namespace detail {
// Serial of the frame in progress (or of the last one, between frames). Work started with a
// stamp first advances in a frame with a greater serial.
uint64_t frameStamp();
// Keeps a removed node alive until the frame in progress ends, so code still running on it or
// on its former parent (a child's callback removing its own parent) stays safe. Outside a
// frame it does nothing.
void keepUntilFrameEnd(Node* n);
// True from the moment a requested scene change will take the running scene off the stack
// until the change is applied: what that scene scheduled stops running at once, so nothing it
// left pending (a delayed host call, a sound) acts after it asked to leave.
bool runningSceneLeaving();
// At most this many cycles of a repeat, or whole intervals of a timer, per frame.
inline constexpr int kMaxCyclesPerFrame = 10000;
// Sums of frame times drift below round figures, and times given as float (0.6f is
// 0.60000002) lie just above them; a time this close still counts as reached. A microsecond
// (plus a millionth of the span) is far below a frame.
inline bool reached(double elapsed, double target) {
    return target < 1e300 && elapsed + 1e-6 * (1.0 + target) >= target;
}
}  // namespace detail

struct ActionSlot {
    ActionPtr action;
    uint64_t stamp = 0;
    bool dead = false;
    bool cancelled = false;  // what Action::cancelled() reads
};

struct TimerSlot {
    std::string key;
    Node::TimerCallback cb;
    double interval = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;
    uint64_t firesLeft = 1;
    bool forever = false;
    bool waitingDelay = false;
    uint64_t stamp = 0;
    bool dead = false;
};

struct TouchRec {
    TouchListener l;
    Node* owner = nullptr;  // null for fixed-priority listeners
    bool alive = true;
    int priority = 0;
    int id = 0;
};

struct KeyRec {
    KeyListener l;
    Node* owner = nullptr;
    bool alive = true;
};

struct NodeInternals {
    // A node's own record; Node keeps it private, so only engine sources reach it.
    static NodeInternals& of(Node& n) { return *n.internals_; }
    static const NodeInternals& of(const Node& n) { return *n.internals_; }

    std::vector<std::unique_ptr<ActionSlot>> actions;
    std::vector<std::unique_ptr<TimerSlot>> timers;
    std::vector<std::shared_ptr<TouchRec>> touch;
    std::vector<std::shared_ptr<KeyRec>> keys;
    bool update = false;
    uint64_t updateStamp = 0;
    int actionDepth = 0;
    int timerDepth = 0;
    bool actionsDirty = false;
    bool timersDirty = false;

    bool hasWork() const { return !actions.empty() || !timers.empty() || update; }
    void sweepActions();
    void sweepTimers();
    // One frame of this node's actions and timers (the director checks pause and scene).
    void stepActions(Node* self, double dt, uint64_t serial);
    void runTimers(Node* self, double dt, uint64_t serial);
};

}  // namespace eng
