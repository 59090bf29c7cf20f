// The director: scene stack, frame step, design space, fade transitions and input delivery.
#include "eng/director.h"

#include <algorithm>
#include <cmath>

#include "core/node_internals.h"
#include "eng/log.h"
#include "eng/renderer.h"
#include "eng/trace.h"

namespace eng {

namespace {
// Never reset: stamps taken before a Director::reset stay in the past.
uint64_t g_serial = 0;
bool g_inStep = false;
bool g_runningSceneLeaving = false;
std::vector<Ref<Node>> g_graveyard;
}  // namespace

uint64_t detail::frameStamp() { return g_serial; }
bool detail::runningSceneLeaving() { return g_runningSceneLeaving; }

// Parks a reference to a node during a step, so raw pointers held further up the call stack stay
// valid until the outermost step empties the graveyard. Outside a step it does nothing, and the
// node lives only as long as its other references.
void detail::keepUntilFrameEnd(Node* n) {
    if (g_inStep && n) g_graveyard.emplace_back(n);
}

namespace {

// A node with something to run this frame. What it had when collected is all that can run:
// anything added during the frame carries this frame's stamp and waits for the next.
struct WorkItem {
    Ref<Node> node;
    NodeInternals* in;
    bool actions, update, timers;
};

struct DirectorState {
    enum class Op { Run, Replace, ReplaceAll, Push, Pop };
    struct Change {
        Op op;
        Ref<Scene> scene;
        float fade;
    };
    struct InputEvent {
        bool isKey = false;
        TouchPhase phase = TouchPhase::Began;
        Vec2 pixel;
        bool inDesign = false;  // `pixel` already holds a design point
        int code = 0;
        bool pressed = false;
    };

    // The back is the running scene. Scenes below it are not stepped, and are drawn only as the
    // outgoing side of a fade.
    std::vector<Ref<Scene>> stack;
    std::vector<Change> pending;
    bool ended = false;

    // Fade: `from` is kept only to be drawn while it fades out.
    bool inTransition = false;
    Ref<Scene> from;
    double fadeDuration = 0.0;
    double fadeElapsed = 0.0;

    Size surface{768.f, 1024.f};
    Size design;
    bool hasDesign = false;
    double frameInterval = 1.0 / 60.0;
    Platform platform = Platform::Android;
    std::string title;

    bool animating = true;
    double time = 0.0;
    uint64_t frame = 0;
    Renderer* renderer = nullptr;

    std::vector<InputEvent> input;
    std::vector<std::shared_ptr<TouchRec>> fixed;
    int nextListenerId = 1;
    bool touchActive = false;
    Touch touch;
    // Listeners whose onBegan accepted the current touch; later phases go to these alone. Records
    // are shared, so one stays valid here after its listener is removed, with alive telling the
    // difference.
    std::vector<std::shared_ptr<TouchRec>> claimed;

    std::vector<WorkItem> work;
    std::vector<std::pair<int, std::function<void(double)>>> observers;
    int nextObserverId = 1;
    // A scene left the stack or stopped fading out in this frame.
    bool sceneDropped = false;
    std::function<void()> onSceneDrop;

    Scene* top() const { return stack.empty() ? nullptr : stack.back().get(); }
};

}  // namespace

// Deriving from DirectorState lets the free helpers in the unnamed namespaces take a
// DirectorState& without naming Director::Impl.
struct Director::Impl : DirectorState {};

Director& Director::get() {
    static Director d;
    return d;
}

Director::Director() : impl_(std::make_unique<Impl>()) {}

// ---------------- helpers ----------------

namespace {

// Draw order: children with negative z, the node, the other children.
void collectDrawOrder(Node* n, std::vector<Node*>& out) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    // Stops at the first child with z of 0 or more, so it relies on the children being sorted by
    // z. With z values -1, 0, 2 the order is the -1 child, the node, then the 0 and 2 children.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(kids[i].get(), out);
    out.push_back(n);
    for (; i < kids.size(); ++i) collectDrawOrder(kids[i].get(), out);
}

// Touch order: the reverse of the drawing order, except that a node's before-children listeners
// come ahead of its whole subtree.
void collectTouchOrder(Node* n, std::vector<std::shared_ptr<TouchRec>>& out) {
    const auto& kids = n->getChildren();
    const auto& own = NodeInternals::of(*n).touch;
    for (const auto& r : own)
        if (r->l.beforeChildren) out.push_back(r);
    size_t firstFront = 0;
    while (firstFront < kids.size() && kids[firstFront]->getLocalZOrder() < 0) ++firstFront;
    for (size_t i = kids.size(); i > firstFront; --i) collectTouchOrder(kids[i - 1].get(), out);
    for (const auto& r : own)
        if (!r->l.beforeChildren) out.push_back(r);
    for (size_t i = firstFront; i > 0; --i) collectTouchOrder(kids[i - 1].get(), out);
}

void collectWork(Node* n, std::vector<WorkItem>& out) {
    NodeInternals& in = NodeInternals::of(*n);
    if (in.hasWork()) out.push_back({Ref<Node>(n), &in, !in.actions.empty(), in.update, !in.timers.empty()});
    for (const auto& c : n->getChildren()) collectWork(c.get(), out);
}

void emitScene(const char* op, Scene* s, float fade) {
    std::vector<TraceField> f{{"op", jsonString(op)}, {"name", jsonString(s ? s->className() : "")}};
    // A negative fade means no fade was asked for, and the field is left out of the trace.
    if (fade >= 0.f) f.push_back({"fade", jsonNumber(double(fade))});
    Trace::get().emit("scene", std::move(f));
}

// Asked again right before each call, because an earlier handler in the same dispatch may have
// removed a listener or paused or detached its owner. A record without an owner only has to be
// alive.
bool listenerReachable(const TouchRec& r, Scene* top) {
    if (!r.alive) return false;
    if (!r.owner) return true;
    return r.owner->isRunning() && !r.owner->isPaused() && r.owner->getScene() == top;
}

// Whether the requested changes, applied in order, leave the running scene off the stack. A push
// keeps it (it only pauses); a pop of the last scene is ignored as when it is applied.
bool runningSceneLeaves(const DirectorState& I) {
    const Scene* running = I.top();
    if (!running || I.pending.empty()) return false;
    std::vector<const Scene*> stack;
    for (const auto& s : I.stack) stack.push_back(s.get());
    for (const auto& c : I.pending) {
        switch (c.op) {
            case DirectorState::Op::Run:
            case DirectorState::Op::Replace:
                if (stack.empty())
                    stack.push_back(c.scene.get());
                else
                    stack.back() = c.scene.get();
                break;
            case DirectorState::Op::ReplaceAll:
                stack.assign(1, c.scene.get());
                break;
            case DirectorState::Op::Push:
                stack.push_back(c.scene.get());
                break;
            case DirectorState::Op::Pop:
                if (stack.size() > 1) stack.pop_back();
                break;
        }
    }
    return std::find(stack.begin(), stack.end(), running) == stack.end();
}

void requestChange(DirectorState& I, DirectorState::Op op, Ref<Scene> s, float fadeSeconds) {
    I.pending.push_back({op, std::move(s), fadeSeconds});
    g_runningSceneLeaving = runningSceneLeaves(I);
}

}  // namespace

// ---------------- scene stack ----------------

void Director::runWithScene(Ref<Scene> s) {
    if (!s) return;
    requestChange(*impl_, DirectorState::Op::Run, std::move(s), -1.f);
}

void Director::replaceScene(Ref<Scene> s, float fadeSeconds) {
    if (!s) return;
    requestChange(*impl_, DirectorState::Op::Replace, std::move(s), fadeSeconds);
}

void Director::replaceAllScenes(Ref<Scene> s, float fadeSeconds) {
    if (!s) return;
    requestChange(*impl_, DirectorState::Op::ReplaceAll, std::move(s), fadeSeconds);
}

void Director::pushScene(Ref<Scene> s, float fadeSeconds) {
    if (!s) return;
    requestChange(*impl_, DirectorState::Op::Push, std::move(s), fadeSeconds);
}

void Director::popScene() { requestChange(*impl_, DirectorState::Op::Pop, nullptr, -1.f); }

void Director::end() {
    // Later calls return here, so the end is traced once. From then on step() does nothing and
    // queued scene changes stay unapplied until reset().
    if (impl_->ended) return;
    impl_->ended = true;
    Trace::get().emit("end");
}

bool Director::hasEnded() const { return impl_->ended; }
Scene* Director::getRunningScene() const { return impl_->top(); }
size_t Director::getSceneCount() const { return impl_->stack.size(); }
const std::vector<Ref<Scene>>& Director::sceneStack() const { return impl_->stack; }
bool Director::isInTransition() const { return impl_->inTransition; }

// ---------------- display ----------------

void Director::setSurfaceSize(Size px) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes. The previous
    // size stays in force, which keeps the scale divisions away from zero.
    if (!(px.width > 0.f) || !(px.height > 0.f) || !std::isfinite(px.width) || !std::isfinite(px.height)) {
        log(LogPriority::Warn, kEngineTag, "setSurfaceSize: bad size ignored");
        return;
    }
    impl_->surface = px;
}
Size Director::getSurfaceSize() const { return impl_->surface; }

void Director::setDesignSize(Size d) {
    if (!(d.width > 0.f) || !(d.height > 0.f) || !std::isfinite(d.width) || !std::isfinite(d.height)) {
        log(LogPriority::Warn, kEngineTag, "setDesignSize: bad size ignored");
        return;
    }
    impl_->design = d;
    impl_->hasDesign = true;
}
bool Director::hasDesignSize() const { return impl_->hasDesign; }
// Without a design size the surface size stands in for it and both scales are 1, so design units
// equal pixels.
Size Director::getDesignSize() const { return impl_->hasDesign ? impl_->design : impl_->surface; }
Size Director::getVisibleSize() const { return getDesignSize(); }
float Director::scaleX() const { return impl_->hasDesign ? impl_->surface.width / impl_->design.width : 1.f; }
float Director::scaleY() const {
    return impl_->hasDesign ? impl_->surface.height / impl_->design.height : 1.f;
}

// Pixels count down from the top and design points up from the bottom, hence the flip of y. With a
// 768x1024 surface and a 384x512 design both scales are 2, and pixel (100, 200) becomes (50, 512 -
// 100) = (50, 412). The two axes scale independently.
Vec2 Director::pixelToDesign(Vec2 px) const {
    return {px.x / scaleX(), getVisibleSize().height - px.y / scaleY()};
}
Vec2 Director::designToPixel(Vec2 d) const {
    return {d.x * scaleX(), (getVisibleSize().height - d.y) * scaleY()};
}

void Director::setFrameInterval(double s) {
    if (s > 0.0 && std::isfinite(s)) impl_->frameInterval = s;
}
double Director::getFrameInterval() const { return impl_->frameInterval; }
void Director::setPlatform(Platform p) { impl_->platform = p; }
Platform Director::getPlatform() const { return impl_->platform; }
void Director::setWindowTitle(std::string t) { impl_->title = std::move(t); }
const std::string& Director::getWindowTitle() const { return impl_->title; }

// ---------------- input ----------------

void Director::queueTouch(TouchPhase phase, Vec2 pixel) {
    DirectorState::InputEvent e;
    e.phase = phase;
    e.pixel = pixel;
    impl_->input.push_back(e);
}

void Director::queueTouchAtDesignPoint(TouchPhase phase, Vec2 design) {
    DirectorState::InputEvent e;
    e.phase = phase;
    e.pixel = design;
    e.inDesign = true;
    impl_->input.push_back(e);
}

void Director::queueKey(int code, bool pressed) {
    DirectorState::InputEvent e;
    e.isKey = true;
    e.code = code;
    e.pressed = pressed;
    impl_->input.push_back(e);
}

int Director::addFixedTouchListener(int priority, const TouchListener& l) {
    auto r = std::make_shared<TouchRec>();
    r->l = l;
    r->priority = priority;
    r->id = impl_->nextListenerId++;
    impl_->fixed.push_back(r);
    // The stable sort keeps listeners of equal priority in the order they were added.
    std::stable_sort(impl_->fixed.begin(), impl_->fixed.end(),
                     [](const auto& a, const auto& b) { return a->priority < b->priority; });
    return r->id;
}

void Director::removeFixedTouchListener(int id) {
    auto& f = impl_->fixed;
    // Marks the record dead before erasing it, because a dispatch in progress may hold its own
    // copy of the pointer and checks alive before calling.
    for (auto& r : f)
        if (r->id == id) r->alive = false;
    std::erase_if(f, [id](const auto& r) { return r->id == id; });
}

namespace {

// Ends the current touch by telling its claimants. It tests only alive, not whether the owner is
// running or unpaused, so a paused node also hears of the cancellation. Scene changes call it
// before they touch the stack, while the old scene is still in place.
void cancelTouch(DirectorState& I) {
    if (!I.touchActive) return;
    I.touchActive = false;
    // State is cleared and the list moved out before any handler runs, so a nested cancel finds no
    // active touch and nobody is told twice.
    auto claimed = std::move(I.claimed);
    I.claimed.clear();
    for (auto& r : claimed) {
        if (!r->alive) continue;
        Ref<Node> hold(r->owner);
        if (r->l.onCancelled) r->l.onCancelled(I.touch);
    }
}

void dispatchTouch(DirectorState& I, TouchPhase phase, Vec2 loc) {
    Scene* top = I.top();
    if (phase == TouchPhase::Began) {
        // Only one touch is tracked, so a new Began cancels one that is still active.
        cancelTouch(I);
        I.touch = Touch{loc, loc, loc};
        I.touchActive = true;
        // Fixed negatives, then the scene's nodes front to back, then fixed positives.
        std::vector<std::shared_ptr<TouchRec>> order;
        for (auto& r : I.fixed)
            if (r->priority < 0) order.push_back(r);
        if (top) collectTouchOrder(top, order);
        for (auto& r : I.fixed)
            if (r->priority >= 0) order.push_back(r);
        for (auto& r : order) {
            if (!listenerReachable(*r, top) || !r->l.onBegan) continue;
            // Keeps the owner alive until its handler returns, even if the handler removes the
            // node.
            Ref<Node> hold(r->owner);
            const bool claims = r->l.onBegan(I.touch);
            if (!I.touchActive) break;  // a handler reset the director or began anew
            // A listener that removed itself inside onBegan does not claim the touch. Swallowing
            // counts only together with a claim: a listener that returns false lets the touch go
            // on to the next one.
            if (claims && r->alive) {
                I.claimed.push_back(r);
                if (r->l.swallow) break;
            }
        }
        // With no claimant the touch is dropped, and its Moved and Ended events are ignored at the
        // check below.
        if (I.claimed.empty()) I.touchActive = false;
        return;
    }
    if (!I.touchActive) return;
    I.touch.previousLocation = I.touch.location;
    I.touch.location = loc;
    const bool last = phase != TouchPhase::Moved;
    // Iterates over a copy, since handlers may lead to the claimed list being cleared. For the
    // last phase the touch is closed before the calls, so a cancel issued from onEnded finds
    // nothing left to cancel.
    auto claimed = I.claimed;
    if (last) {
        I.touchActive = false;
        I.claimed.clear();
    }
    const Touch t = I.touch;
    for (auto& r : claimed) {
        if (!listenerReachable(*r, top)) continue;
        Ref<Node> hold(r->owner);
        auto& fn = phase == TouchPhase::Moved   ? r->l.onMoved
                   : phase == TouchPhase::Ended ? r->l.onEnded
                                                : r->l.onCancelled;
        if (fn) fn(t);
    }
}

void dispatchKey(DirectorState& I, int code, bool pressed) {
    Scene* top = I.top();
    if (!top) return;
    std::vector<Node*> nodes;
    collectDrawOrder(top, nodes);
    std::vector<std::pair<Ref<Node>, std::shared_ptr<KeyRec>>> recs;
    for (Node* n : nodes)
        for (auto& r : NodeInternals::of(*n).keys) recs.emplace_back(n, r);
    for (auto& [node, r] : recs) {
        if (!r->alive || !node->isRunning() || node->isPaused() || node->getScene() != I.top()) continue;
        auto& fn = pressed ? r->l.onPressed : r->l.onReleased;
        if (fn) fn(code);
    }
}

}  // namespace

// ---------------- frame ----------------

namespace {

void leaveStack(Scene* s) {
    if (s->isRunning()) s->onExit();
}

}  // namespace

void Director::step(double dt) {
    Impl& I = *impl_;
    if (I.ended || !I.animating) return;
    if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
    const uint64_t serial = ++g_serial;
    const bool outer = !g_inStep;
    g_inStep = true;
    // Time is advanced first so what happens in this frame carries the frame's end time.
    I.time += dt;

    if (I.inTransition) {
        I.fadeElapsed += dt;
        if (detail::reached(I.fadeElapsed, I.fadeDuration)) {
            I.inTransition = false;
            I.from = nullptr;
            I.sceneDropped = true;
        }
    }

    // Input queued since the last frame; none reaches a scene during a transition.
    if (!I.input.empty()) {
        std::vector<DirectorState::InputEvent> events;
        events.swap(I.input);
        for (const auto& e : events) {
            if (I.inTransition || !I.top()) continue;
            if (e.isKey)
                dispatchKey(I, e.code, e.pressed);
            else
                dispatchTouch(I, e.phase, e.inDesign ? e.pixel : pixelToDesign(e.pixel));
        }
    }

    if (Scene* top = I.top()) {
        std::vector<WorkItem> work;
        work.swap(I.work);  // reentrant steps (none expected) get their own list
        work.clear();
        collectWork(top, work);
        // A scene that has asked to leave runs nothing more of what it scheduled.
        auto runs = [](const WorkItem& w) {
            return w.node->isRunning() && !w.node->isPaused() && !g_runningSceneLeaving;
        };
        for (auto& w : work)
            if (w.actions && runs(w)) w.in->stepActions(w.node.get(), dt, serial);
        for (auto& w : work) {
            if (w.update && w.in->update && w.in->updateStamp < serial && runs(w)) w.node->update(float(dt));
        }
        for (auto& w : work)
            if (w.timers && runs(w)) w.in->runTimers(w.node.get(), dt, serial);
        work.clear();
        if (I.work.empty()) I.work.swap(work);
    }

    applySceneChanges();
    if (I.renderer) draw();
    ++I.frame;
    if (outer) {
        g_inStep = false;
        // Destructors may remove more nodes; those go at once, as outside a frame.
        std::vector<Ref<Node>> dead;
        dead.swap(g_graveyard);
        dead.clear();
    }
    if (outer && I.sceneDropped) {
        I.sceneDropped = false;
        if (auto drop = I.onSceneDrop) drop();
    }
    auto observers = I.observers;
    for (auto& o : observers) o.second(dt);
}

void Director::applySceneChanges() {
    Impl& I = *impl_;
    while (!I.pending.empty() && !I.ended) {
        std::vector<DirectorState::Change> changes;
        changes.swap(I.pending);
        for (auto& c : changes) {
            if (I.ended) break;
            Ref<Scene> old = I.top();
            switch (c.op) {
                case DirectorState::Op::Run:
                case DirectorState::Op::Replace:
                case DirectorState::Op::ReplaceAll: {
                    const bool first = I.stack.empty();
                    if (c.op == DirectorState::Op::Run && !first)
                        log(LogPriority::Warn, kEngineTag, "runWithScene with a scene running: replacing it");
                    cancelTouch(I);
                    if (first)
                        I.stack.push_back(c.scene);
                    else
                        I.stack.back() = c.scene;
                    if (old) {
                        leaveStack(old.get());
                        old->cleanup();
                    }
                    if (!c.scene->isRunning()) c.scene->onEnter();
                    const float fade = first && c.op == DirectorState::Op::Run ? -1.f : c.fade;
                    startTransition(old.get(), fade);
                    // Without a fade to draw it in, the old scene goes at the end of this change.
                    if (old && I.from != old) I.sceneDropped = true;
                    emitScene(c.op == DirectorState::Op::Run ? "run" : "replace", c.scene.get(), fade);
                    if (c.op == DirectorState::Op::ReplaceAll) releaseScenesBelowTop(false);
                    break;
                }
                case DirectorState::Op::Push:
                    cancelTouch(I);
                    I.stack.push_back(c.scene);
                    if (!c.scene->isRunning()) c.scene->onEnter();
                    startTransition(old.get(), c.fade);
                    emitScene("push", c.scene.get(), c.fade);
                    break;
                case DirectorState::Op::Pop:
                    if (I.stack.size() <= 1) {
                        log(LogPriority::Warn, kEngineTag, "popScene with one scene left: ignored");
                        break;
                    }
                    cancelTouch(I);
                    I.stack.pop_back();
                    leaveStack(old.get());
                    old->cleanup();
                    I.sceneDropped = true;
                    if (I.from == old) {
                        I.inTransition = false;
                        I.from = nullptr;
                    }
                    emitScene("pop", I.top(), -1.f);
                    break;
            }
        }
    }
    g_runningSceneLeaving = false;
}

void Director::dropScenesBelowTop() { releaseScenesBelowTop(true); }

// Nearest first. Inside a change they are freed with the frame's removed nodes, so their
// destructors run where a removed node's would; at once, they are freed here.
void Director::releaseScenesBelowTop(bool atOnce) {
    Impl& I = *impl_;
    if (I.stack.size() <= 1) return;
    std::vector<Ref<Scene>> below(I.stack.begin(), I.stack.end() - 1);
    I.stack.erase(I.stack.begin(), I.stack.end() - 1);
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        leaveStack(it->get());
        (*it)->cleanup();
        if (!atOnce) detail::keepUntilFrameEnd(it->get());
    }
    if (!atOnce) {
        I.sceneDropped = true;
        return;
    }
    below.clear();
    if (auto drop = I.onSceneDrop) drop();
}

void Director::startTransition(Scene* from, float fade) {
    Impl& I = *impl_;
    if (std::isnan(fade) || fade < 0.f) return;
    if (I.from && I.from.get() != from) I.sceneDropped = true;  // a fade cut short by this one
    I.inTransition = true;
    I.from = from;
    I.fadeDuration = double(fade);
    I.fadeElapsed = 0.0;
}

void Director::stopAnimation() { impl_->animating = false; }
void Director::startAnimation() { impl_->animating = true; }
bool Director::isAnimating() const { return impl_->animating; }
bool Director::isInFrame() const { return g_inStep; }
double Director::getTime() const { return impl_->time; }
uint64_t Director::getFrame() const { return impl_->frame; }
void Director::setRenderer(Renderer* r) { impl_->renderer = r; }
Renderer* Director::getRenderer() const { return impl_->renderer; }

void Director::draw() {
    Impl& I = *impl_;
    Renderer* r = I.renderer;
    if (!r) return;  // clearing is the renderer's frame start, not ours
    const Affine id = Affine::identity();
    if (I.inTransition) {
        // First half: the old scene darkens; second half: the new one comes out of black.
        const double p = I.fadeDuration > 0.0 ? std::clamp(I.fadeElapsed / I.fadeDuration, 0.0, 1.0) : 1.0;
        if (p < 0.5) {
            if (I.from) I.from->visit(*r, id);
            r->fillScreen({0, 0, 0, uint8_t(std::lround(p * 2.0 * 255.0))});
        } else {
            if (Scene* t = I.top()) t->visit(*r, id);
            r->fillScreen({0, 0, 0, uint8_t(std::lround((1.0 - p) * 2.0 * 255.0))});
        }
        return;
    }
    if (Scene* t = I.top()) t->visit(*r, id);
}

int Director::addFrameObserver(std::function<void(double dt)> fn) {
    // An empty function is refused with 0, an id that is never handed out because counting starts
    // at 1.
    if (!fn) return 0;
    const int id = impl_->nextObserverId++;
    impl_->observers.emplace_back(id, std::move(fn));
    return id;
}

void Director::setSceneDropHandler(std::function<void()> fn) { impl_->onSceneDrop = std::move(fn); }

void Director::removeFrameObserver(int id) {
    std::erase_if(impl_->observers, [id](const auto& o) { return o.first == id; });
}

void Director::reset() {
    Impl& I = *impl_;
    // Tearing down runs no handlers: the touch in progress is simply forgotten.
    I.touchActive = false;
    I.claimed.clear();
    auto stack = std::move(I.stack);
    I.stack.clear();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        leaveStack(it->get());
        (*it)->cleanup();
    }
    Ref<Scene> from = std::move(I.from);
    I.from = nullptr;
    I.pending.clear();
    g_runningSceneLeaving = false;
    I.ended = false;
    I.inTransition = false;
    I.sceneDropped = false;
    I.fadeDuration = I.fadeElapsed = 0.0;
    I.hasDesign = false;
    I.design = {};
    I.surface = {768.f, 1024.f};
    I.frameInterval = 1.0 / 60.0;
    I.platform = Platform::Android;
    I.title.clear();
    I.animating = true;
    I.time = 0.0;
    I.frame = 0;
    I.renderer = nullptr;
    I.input.clear();
    for (auto& r : I.fixed) r->alive = false;
    I.fixed.clear();
    I.claimed.clear();
    I.touchActive = false;
    // The old scenes are released here, after the director no longer refers to them.
    stack.clear();
    from = nullptr;
}

}  // namespace eng
