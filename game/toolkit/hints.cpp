// Hint animations: a pointing sprite that shows the child what to do, looping until cleared.
#include <utility>
#include <vector>

#include "eng/action.h"
#include "toolkit/generator_class2.h"

namespace {

// Sets the pace of the moves timed by distance, so long and short paths look equally fast.
constexpr double kUnitsPerSecond = 600.0;

// From (0, 0) to (360, 480) is 600 units, which takes 1 second. Equal points give 0.
double travelTime(eng::Vec2 from, eng::Vec2 to) { return from.distance(to) / kUnitsPerSecond; }

// The hint starts at kHiddenPosition and appears only when its loop places it, so a delayed hint
// stays out of sight. With keepImageAnchor the anchor argument is ignored. An earlier hint under
// the same tag is left in place.
eng::Sprite* makeHint(eng::Node* parent, const char* image, eng::Vec2 anchor, bool keepImageAnchor, int tag) {
    eng::Ref<eng::Sprite> hint = eng::Sprite::create(image);
    if (!keepImageAnchor) hint->setAnchorPoint(anchor);
    parent->addChild(hint.get(), GeneratorClass2::kHintZ, tag);
    hint->setScale(1.0f);
    hint->setPosition(kHiddenPosition);
    return hint.get();
}

// Starts the endless loop on the hint, after stopping whatever it ran before.
void startLoop(eng::Node* hint, eng::ActionPtr cycle) {
    hint->stopAllActions();
    hint->runAction(eng::repeatForever(std::move(cycle)));
}

// A pause of `delay`, then the loop. The loop is built only when the pause is over, inside the
// callback, so stopping the hint's actions there cannot cut the loop itself.
void startLoopAfter(eng::Node* hint, double delay, std::function<eng::ActionPtr()> makeCycle) {
    // The callback holds a plain pointer to the hint, but it runs as the hint's own action, so
    // stopping those actions also drops a loop that has not started yet.
    hint->stopAllActions();
    hint->runAction(eng::sequence(eng::delay(delay), eng::callFunc([hint, makeCycle = std::move(makeCycle)] {
                                      startLoop(hint, makeCycle());
                                  })));
}

// Placing the hint in every cycle brings it in from the hidden position. It ends at scale 1, so
// cycles join without a jump; one lasts 0.8 s with the pause and 0.6 s without.
eng::ActionPtr scalePulse(eng::Vec2 pos, float peak, bool withPause) {
    std::vector<eng::ActionPtr> parts;
    parts.push_back(eng::place(pos));
    parts.push_back(eng::scaleTo(0.3, peak));
    parts.push_back(eng::scaleTo(0.3, 1.0f));
    if (withPause) parts.push_back(eng::delay(0.2));
    return eng::sequence(std::move(parts));
}

}  // namespace

// The move takes 0.8 s whatever the distance, unlike the tag form; with the pause a cycle lasts
// 1.1 s.
eng::Sprite* GeneratorClass2::SetMoveInstruction(eng::Node* parent, eng::Vec2 from, eng::Vec2 to,
                                                 double delay) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* hint = makeHint(parent, "Indication.png", {0.2f, 0.9f}, false, kHintTag);
    startLoopAfter(hint, delay, [from, to] {
        return eng::sequence(eng::place(from), eng::moveTo(0.8, to), eng::delay(0.3));
    });
    return hint;
}

// Starts at once, timed by distance: a path of 300 units takes 0.5 s, and with the pause a cycle
// lasts 0.8 s.
eng::Sprite* GeneratorClass2::SetMoveInstruction(eng::Node* parent, eng::Vec2 from, eng::Vec2 to, int tag) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* hint = makeHint(parent, "Indication.png", {0.1f, 0.9f}, false, tag);
    startLoop(hint, eng::sequence(eng::place(from), eng::moveTo(travelTime(from, to), to), eng::delay(0.3)));
    return hint;
}

// Each leg is timed by its own length, so the speed holds through b. Legs of 300 and 600 units
// take 0.5 s and 1 s, making a cycle of 1.8 s with the pauses.
eng::Sprite* GeneratorClass2::SetDoubleMoveInstruction(eng::Node* parent, eng::Vec2 a, eng::Vec2 b,
                                                       eng::Vec2 c, double delay) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* hint = makeHint(parent, "Indication.png", {0.2f, 0.9f}, false, kHintTag);
    startLoopAfter(hint, delay, [a, b, c] {
        return eng::sequence(eng::place(a), eng::delay(0.1), eng::moveTo(travelTime(a, b), b),
                             eng::moveTo(travelTime(b, c), c), eng::delay(0.2));
    });
    return hint;
}

eng::Sprite* GeneratorClass2::SetScaleInstruction(eng::Node* parent, eng::Vec2 pos, double delay) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* hint = makeHint(parent, "Indication.png", {0.1f, 0.9f}, false, kHintTag);
    startLoopAfter(hint, delay, [pos] { return scalePulse(pos, 1.1f, true); });
    return hint;
}

eng::Sprite* GeneratorClass2::SetScaleInstruction(eng::Node* parent, eng::Vec2 pos, int tag) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* hint = makeHint(parent, "Indication.png", {0.1f, 0.9f}, false, tag);
    startLoop(hint, scalePulse(pos, 1.1f, true));
    return hint;
}

eng::Sprite* GeneratorClass2::SetArrowInstruction(eng::Node* parent, eng::Vec2 pos, int tag, double delay) {
    if (parent == nullptr) return nullptr;
    // An anchor below 0 lies under the picture, so the arrow floats above pos by a fifth of its
    // height.
    eng::Sprite* hint = makeHint(parent, "arrowHint.png", {0.5f, -0.2f}, false, tag);
    hint->setOpacity(0);
    hint->stopAllActions();
    hint->runAction(
        eng::sequence(eng::delay(delay), eng::fadeIn(0.2), eng::callFunc([hint, pos] {
                          // The two moves cancel out, 15 down and 15 up, and placing it again each
                          // 0.9 s cycle keeps errors from adding up.
                          startLoop(hint, eng::sequence(eng::place(pos), eng::moveBy(0.4, {0.f, -15.f}),
                                                        eng::moveBy(0.3, {0.f, 15.f}), eng::delay(0.2)));
                      })));
    return hint;
}

eng::Sprite* GeneratorClass2::SetRoundInstruction(eng::Node* parent, eng::Vec2 pos, int tag) {
    if (parent == nullptr) return nullptr;
    // The empty anchor goes unused because the image keeps its own.
    eng::Sprite* hint = makeHint(parent, "CS_1902020_CMN_UT_RedRoundHint.png", {}, true, tag);
    startLoop(hint, scalePulse(pos, 1.2f, false));
    return hint;
}

eng::Sprite* GeneratorClass2::SetJumpInstruction(eng::Node* parent, eng::Vec2 pos, double delay) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* hint = makeHint(parent, "IndicationA.png", {0.5f, 1.0f}, false, kHintTag);
    startLoopAfter(hint, delay, [pos] {
        // The jump ends where it starts, so the hint hops twice on the spot, 25 units high, and
        // then rests for 0.5 s.
        return eng::sequence(eng::place(pos), eng::jumpTo(0.4, pos, 25.f, 2), eng::delay(0.5));
    });
    return hint;
}

void GeneratorClass2::ClearInstruction(eng::Node* parent) { ClearInstruction(parent, kHintTag); }

// Only one hint goes per call. The pointer its Set method returned must not be used afterwards
// unless something else holds the hint.
void GeneratorClass2::ClearInstruction(eng::Node* parent, int tag) {
    if (parent == nullptr) return;
    if (eng::Node* hint = parent->getChildByTag(tag)) {
        hint->stopAllActions();
        hint->removeFromParent();
    }
}

// Reaches only hints under kHintTag, not those given a tag of their own. The hint stays attached
// with its actions, so show_indication can bring it back.
void GeneratorClass2::hide_indication(eng::Node* parent) {
    if (parent == nullptr) return;
    if (eng::Node* hint = parent->getChildByTag(kHintTag)) hint->setVisible(false);
}

void GeneratorClass2::show_indication(eng::Node* parent) {
    if (parent == nullptr) return;
    if (eng::Node* hint = parent->getChildByTag(kHintTag)) hint->setVisible(true);
}
