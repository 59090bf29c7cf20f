// The play-through writers, one source each (NAME_gen.cpp writes NAME.script, and is run as
// `playthrough_gen NAME`). Each activity's player reads the game's own state from its screen and
// taps as that state asks, so the same player plays the activity alone and inside the whole road.
#pragma once

#include <cstdio>

#include "eng/headless.h"
#include "eng/node.h"
#include "eng/scene.h"
#include "recorder.h"
#include "writer_session.h"

namespace playgen {

struct Writer {
    const char* name;  // the subcommand and the script's file name without ".script"
    unsigned long seed;
    int character;  // 0 when the script is for no particular character
    int (*write)(const WriterOptions& o);
};

int writeBathPlaythrough(const WriterOptions& o);
int writePuzzlePlaythrough(const WriterOptions& o);
int writePotsPlaythrough(const WriterOptions& o);
int writeVinesPlaythrough(const WriterOptions& o);
int writeBoardsPlaythrough(const WriterOptions& o);
int writeSnakesPlaythrough(const WriterOptions& o);
int writeWholeRoad(const WriterOptions& o);

// Each player starts at any frame before its screen comes (or on it) and plays the activity to
// where its own script ends; false with a message on stderr when the game does not go that way.
bool playBath(Recorder& rec);
bool playPuzzle(Recorder& rec);
bool playPots(Recorder& rec);
bool playVines(Recorder& rec);
bool playBoards(Recorder& rec);
bool playSnakes(Recorder& rec);

// The running scene's screen object, when it is a T.
template <class T>
T* runningScreen(const eng::HeadlessDriver& drv) {
    eng::Scene* s = drv.scene();
    if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<T*>(s->getChildren()[0].get());
}

// Steps until a T runs (at most `maxSeconds`); null with a message naming `what` when none comes.
template <class T>
T* awaitScreen(Recorder& rec, const char* what, double maxSeconds = 60.0) {
    T* screen = nullptr;
    rec.until([&] { return (screen = runningScreen<T>(rec.driver())) != nullptr; }, maxSeconds);
    if (screen == nullptr) std::fprintf(stderr, "playthrough_gen: %s did not come\n", what);
    return screen;
}

// The middle of a node's box, in the screen's design points.
inline eng::Vec2 onScreen(const eng::Node* n) {
    const eng::Rect box = n->getBoundingBox();
    const eng::Vec2 mid{box.midX(), box.midY()};
    return n->getParent() != nullptr ? n->getParent()->convertToWorldSpace(mid) : mid;
}

}  // namespace playgen
