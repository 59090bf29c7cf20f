// The whole bath for one character, done by drags as a child does them: the tub tapped in the
// first room, then each step's tool taken from the panel to where the step's hint leads and
// rubbed there, a point to either side a move, until the game counts the step done. The soap and
// the bubble shower go from bubble to bubble, each until the game shows it up or washed off; a
// pour, the honey and the cucumber slices are let go once the game has taken them.
#include <string>

#include "activities/care/bath.h"
#include "toolkit/generator_class2.h"
#include "writers.h"

namespace playgen {

namespace {

constexpr int kGlide = 8;        // moves from the panel to the work point
constexpr int kBubbleGlide = 4;  // moves from one bubble to the next
constexpr int kMaxStrokes = 2000;

bool fail(const std::string& why) {
    std::fprintf(stderr, "playthrough_gen: bath: %s\n", why.c_str());
    return false;
}

class Bath {
public:
    Bath(Recorder& rec, View1& game) : rec_(rec), game_(game) {}

    bool play() {
        rec_.comment("The first room: the doors open, the hint comes.");
        rec_.seconds(2.2);
        rec_.screenshot("bath_1_first_room.png");
        if (!rec_.until([&] { return !game_.contentLocked(); }, 10.0))
            return fail("the first room stays locked");
        rec_.comment("Tap the small tub: the zoom, the doors, the bathroom.");
        rec_.tap(onScreen(game_.firstTub()));
        for (int step = 1; step < View1::kSteps; ++step) {
            if (!playStep(step)) return fail("step " + std::to_string(step) + " was not done");
        }
        rec_.comment("The celebration; Next comes 4 s later.");
        if (!rec_.until([&] { return game_.nextButton()->getPosition() != kHiddenPosition; }, 10.0))
            return fail("Next never came");
        rec_.seconds(0.5);
        rec_.screenshot("bath_4_finished.png");
        rec_.flush();
        return true;
    }

private:
    eng::Vec2 screen(eng::Vec2 layerPoint) const { return game_.convertToWorldSpace(layerPoint); }

    // The finger's place, on the layer, that brings the step's probe onto `target`.
    static eng::Vec2 fingerFor(int step, eng::Vec2 target) { return target - View1::probeOffset(step); }

    bool readyToPick() const { return !game_.contentLocked() && !game_.returning(); }

    void glide(eng::Vec2 to, int moves) {
        const eng::Vec2 from = at_;
        for (int i = 1; i <= moves; ++i) {
            at_ = from + (to - from) * (float(i) / float(moves));
            moveTo(at_);
        }
        at_ = to;
    }

    void moveTo(eng::Vec2 p) {
        ++moves_;
        rec_.move(p);
        if (shotAt_ > 0 && moves_ == shotAt_) rec_.screenshot(shotName_);
    }

    // Strokes of a point to either side of where the finger is, until done() or the game has
    // taken the tool; false when neither came.
    bool strokeUntil(const std::function<bool()>& done, int step) {
        for (int i = 0; i < kMaxStrokes; ++i) {
            if (done() || !game_.toolInHand(step)) return true;
            moveTo(at_ + eng::Vec2(i % 2 == 0 ? -1.f : 1.f, 0.f));
        }
        return done();
    }

    void pressOn(eng::Vec2 screenPoint) {
        at_ = screenPoint;
        moves_ = 0;
        rec_.press(at_);
    }

    bool playStep(int step) {
        // A step may want its tool more than once (two honey pours, two slices): it is over when
        // the game opens the next one.
        for (int pick = 0;; ++pick) {
            // After the last step the bath is complete and stays locked.
            const bool open = rec_.until(
                [&] {
                    return (readyToPick() && game_.currentStep() >= step) ||
                           game_.currentStep() == View1::kSteps;
                },
                15.0);
            if (!open) return false;
            if (game_.currentStep() > step) break;
            if (pick == 4) return false;
            const eng::Sprite* tool = game_.pickUpTarget(step);
            if (tool == nullptr) return false;
            rec_.comment("Step " + std::to_string(step) + (pick > 0 ? ", again." : "."));
            shotAt_ = 0;
            if (step == 1) {
                shotAt_ = 126;
                shotName_ = "bath_2_soap_in_hand.png";
            } else if (step == 2) {
                shotAt_ = 220;
                shotName_ = "bath_2a_shower_on_the_bubbles.png";
            } else if (step == 3) {
                shotAt_ = 96;
                shotName_ = "bath_2b_towel.png";
            }
            pressOn(onScreen(tool));
            if (step == 1 || step == 2) {
                if (!overTheBubbles(step)) return false;
            } else {
                glide(screen(fingerFor(step, game_.hintTarget(step))), kGlide);
                if (step == 4) {
                    rec_.seconds(2.0);
                    rec_.screenshot("bath_3_milk_pour.png");
                }
                if (!strokeUntil([&] { return game_.stepDone(step); }, step)) return false;
            }
            rec_.release(at_);
        }
        if (step == 16) rec_.screenshot("bath_3b_cucumber_on_the_eyes.png");
        return true;
    }

    // The soap brings every bubble up, the shower washes every bubble off, one after the other.
    bool overTheBubbles(int step) {
        for (int i = 0; i < game_.bubbleCount(); ++i) {
            const eng::Sprite* b = game_.bubble(i);
            auto done = [&] { return step == 1 ? b->getOpacity() == 255 : b->getTag() == 1; };
            if (done()) continue;
            glide(screen(fingerFor(step, b->getPosition())), kBubbleGlide);
            if (!strokeUntil(
                    [&] {
                        if (step == 1 && !dumped_ && i == game_.bubbleCount() / 3 && b->getOpacity() > 0) {
                            dumped_ = true;
                            rec_.dump("bath_2_soap_in_hand.json");
                        }
                        return done();
                    },
                    step))
                return false;
        }
        if (step == 1) {
            rec_.comment("Every bubble is up; the soap goes back from the finger.");
            rec_.dump("bath_2b_soap_done.json");
        }
        return game_.stepDone(step);
    }

    Recorder& rec_;
    View1& game_;
    eng::Vec2 at_;  // the finger, on the screen
    int moves_ = 0;
    int shotAt_ = 0;  // the move of this drag that a screenshot follows
    std::string shotName_;
    bool dumped_ = false;
};

}  // namespace

bool playBath(Recorder& rec) {
    View1* game = awaitScreen<View1>(rec, "the bath (View1)");
    return game != nullptr && Bath(rec, *game).play();
}

int writeBathPlaythrough(const WriterOptions& o) {
    Script s;
    s.file = o.character == 2 ? "bath_playthrough_character_2.script" : "bath_playthrough.script";
    s.args = "--start View1 --character " + std::to_string(o.character) + " --seed " + std::to_string(o.seed);
    s.header = {"The whole bath for character " + std::to_string(o.character) +
                ", done by drags as a child plays it; points are screen design points:"};
    s.writtenBy = "playthrough_gen bath_playthrough --character " + std::to_string(o.character) + " --seed " +
                  std::to_string(o.seed);
    return writeScript(o, s, playBath);
}

}  // namespace playgen
