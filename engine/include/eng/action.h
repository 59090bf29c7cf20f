// Actions: behaviour over time run on a node. Build them with the factories below and hand them
// to Node::runAction, which owns them.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "eng/geometry.h"

namespace eng {

class Node;
class Action;
using ActionPtr = std::unique_ptr<Action>;

inline constexpr double kForever = std::numeric_limits<double>::infinity();

class Action {
public:
    virtual ~Action() = default;
    // Binds to the target and takes the start values (a repeat calls it again for each cycle).
    virtual void start(Node* target);
    // Advances by dt seconds; returns the time left over once the action has finished
    // (0 or more), or a negative number while it still runs.
    virtual double step(double dt) = 0;
    // Progress form, used by eases, sequences, spawns and repeats: t from 0 to 1 (eases may
    // overshoot). Infinite actions ignore it.
    virtual void update(double t);
    virtual void stop();
    virtual bool isDone() const = 0;
    // Seconds; kForever for repeat-forever.
    virtual double duration() const = 0;

    Node* target() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // Set when the action is stopped from outside (for example from one of its own callbacks),
    // so compound actions stop running their remaining parts at once.
    bool cancelled() const { return cancelled_ != nullptr && *cancelled_; }
    void setCancelFlag(const bool* flag) { cancelled_ = flag; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
    const bool* cancelled_ = nullptr;
};

// ---- interval actions (a negative or NaN duration counts as 0) ----
ActionPtr delay(double seconds);
ActionPtr moveBy(double d, Vec2 delta);
ActionPtr moveTo(double d, Vec2 pos);
// x moves linearly; the height h*4f(1-f) is added, f the fraction inside the current hop.
ActionPtr jumpBy(double d, Vec2 delta, float height, int jumps);
ActionPtr jumpTo(double d, Vec2 pos, float height, int jumps);
ActionPtr scaleTo(double d, float s);
ActionPtr scaleTo(double d, float sx, float sy);
ActionPtr scaleBy(double d, float s);
ActionPtr scaleBy(double d, float sx, float sy);
ActionPtr rotateBy(double d, float degrees);
ActionPtr rotateTo(double d, float degrees);  // the short way
ActionPtr fadeIn(double d);                   // to 255
ActionPtr fadeOut(double d);                  // to 0
ActionPtr fadeTo(double d, uint8_t opacity);

ActionPtr sequence(std::vector<ActionPtr> parts);
ActionPtr spawn(std::vector<ActionPtr> parts);  // lasts as long as its longest part
ActionPtr repeat(ActionPtr inner, unsigned times);
ActionPtr repeatForever(ActionPtr inner);

template <class... A>
ActionPtr sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.reserve(1 + sizeof...(rest));
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return sequence(std::move(v));
}
template <class... A>
ActionPtr spawn(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.reserve(1 + sizeof...(rest));
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return spawn(std::move(v));
}

// ---- instant actions ----
ActionPtr place(Vec2 pos);
ActionPtr show();
ActionPtr hide();
ActionPtr callFunc(std::function<void()> fn);
ActionPtr removeSelf();

// ---- eases: remap the progress of an interval action ----
ActionPtr easeSineIn(ActionPtr a);
ActionPtr easeSineOut(ActionPtr a);
ActionPtr easeSineInOut(ActionPtr a);
ActionPtr easeBackIn(ActionPtr a);  // overshoot 1.70158
ActionPtr easeBackOut(ActionPtr a);
ActionPtr easeBackInOut(ActionPtr a);
ActionPtr easeBounceIn(ActionPtr a);
ActionPtr easeBounceOut(ActionPtr a);
ActionPtr easeBounceInOut(ActionPtr a);
ActionPtr easeElasticIn(ActionPtr a, float period = 0.3f);
ActionPtr easeElasticOut(ActionPtr a, float period = 0.3f);
ActionPtr easeElasticInOut(ActionPtr a, float period = 0.3f);
ActionPtr easeExponentialIn(ActionPtr a);
ActionPtr easeExponentialOut(ActionPtr a);
ActionPtr easeExponentialInOut(ActionPtr a);
// The scroll lists' own easing (quadratic-out with an attenuation factor).
ActionPtr easeScroll(ActionPtr a, float attenuation = 1.f);

// The ease curves themselves, for tests and widgets.
namespace ease {
double sineIn(double t);
double sineOut(double t);
double sineInOut(double t);
double backIn(double t);
double backOut(double t);
double backInOut(double t);
double bounceIn(double t);
double bounceOut(double t);
double bounceInOut(double t);
double elasticIn(double t, double period);
double elasticOut(double t, double period);
double elasticInOut(double t, double period);
double expoIn(double t);
double expoOut(double t);
double expoInOut(double t);
}  // namespace ease

}  // namespace eng
