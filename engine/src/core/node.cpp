// The scene-graph node: tree, transform, drawing order, actions, timers and listeners.
#include "eng/node.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/node_internals.h"
#include "eng/action.h"
#include "eng/log.h"
#include "eng/renderer.h"
#include "eng/scene.h"

namespace eng {

namespace {

// Arrival order of children across the whole tree; setting a z-order again takes a new one.
uint64_t g_arrival = 0;

// Tests for NaN only; infinite coordinates pass.
bool finite(Vec2 v) { return !std::isnan(v.x) && !std::isnan(v.y); }

}  // namespace

// ---------------- internals ----------------

void NodeInternals::sweepActions() {
    // Erasing waits until no stepActions call is on the stack: it would shift the indexes of that
    // loop and could destroy an action in the middle of its own step. Until then stopped slots
    // stay in the list, marked dead, and readers of the list have to skip them.
    if (!actionsDirty || actionDepth > 0) return;
    std::erase_if(actions, [](const std::unique_ptr<ActionSlot>& s) { return s->dead; });
    actionsDirty = false;
}

void NodeInternals::sweepTimers() {
    if (!timersDirty || timerDepth > 0) return;
    std::erase_if(timers, [](const std::unique_ptr<TimerSlot>& s) { return s->dead; });
    timersDirty = false;
}

void NodeInternals::stepActions(Node* self, double dt, uint64_t serial) {
    ++actionDepth;
    // Actions started during this frame are not reached: they carry this frame's stamp.
    for (size_t i = 0; i < actions.size(); ++i) {
        // The slot lives on the heap, so this pointer holds even if a step starts another action
        // and the vector reallocates.
        ActionSlot* s = actions[i].get();
        if (s->dead || s->stamp >= serial) continue;
        // Asked again before each action, because the step before it may have paused or removed
        // the node. The remaining actions keep their state for a later frame.
        if (self->isPaused() || !self->isRunning() || detail::runningSceneLeaving()) break;
        const double left = s->action->step(dt);
        // A negative result keeps the action going; zero or more ends it. The action may also have
        // been stopped during its own step, in which case the slot is already marked.
        if (left >= 0.0 && !s->dead) {
            s->dead = true;
            actionsDirty = true;
        }
    }
    --actionDepth;
    sweepActions();
}

// Adds dt to each live timer and makes the calls that have come due. A timer first serves its
// delay, if it has one, and then its interval; an interval of 0 means one call per frame.
// Callbacks may schedule or unschedule freely, since dead slots are not erased before timerDepth
// is back to 0.
void NodeInternals::runTimers(Node* self, double dt, uint64_t serial) {
    ++timerDepth;
    for (size_t i = 0; i < timers.size(); ++i) {
        TimerSlot* t = timers[i].get();
        if (t->dead || t->stamp >= serial) continue;
        if (self->isPaused() || !self->isRunning() || detail::runningSceneLeaving()) break;
        // Makes one call, counts it, and tells whether this timer may go on within the frame. The
        // state is read after the callback, which may have unscheduled the timer, paused the node
        // or taken it out of the scene.
        auto fire = [&](double arg) {
            t->cb(float(arg));
            if (!t->dead && !t->forever && --t->firesLeft == 0) {
                t->dead = true;
                timersDirty = true;
            }
            return !t->dead && !self->isPaused() && self->isRunning() && !detail::runningSceneLeaving();
        };
        t->elapsed += dt;
        if (t->waitingDelay) {
            if (!detail::reached(t->elapsed, t->delay)) continue;
            // Time past the delay counts towards the first interval. With delay 1.0, interval 0.5
            // and 1.6 elapsed, the delay call leaves 0.6, and the loop below fires once more and
            // leaves 0.1.
            t->elapsed = std::max(0.0, t->elapsed - t->delay);
            t->waitingDelay = false;
            // The callback receives the delay it waited for, or the frame time when there was
            // none.
            if (!fire(t->delay > 0.0 ? t->delay : dt)) continue;
            if (t->interval <= 0.0) {
                t->elapsed = 0.0;
                continue;
            }
        } else if (t->interval <= 0.0) {
            t->elapsed = 0.0;
            fire(dt);
            continue;
        }
        // One call for each whole interval that passed.
        int cycles = 0;
        // With interval 0.1 and 0.35 elapsed this makes three calls and carries about 0.05 into
        // the next frame.
        while (detail::reached(t->elapsed, t->interval)) {
            t->elapsed = std::max(0.0, t->elapsed - t->interval);
            if (!fire(t->interval)) break;
            // After a long stall the calls are capped and the backlog is dropped, so one frame
            // cannot be flooded and the next does not inherit the debt.
            if (++cycles >= detail::kMaxCyclesPerFrame) {
                t->elapsed = 0.0;
                break;
            }
        }
    }
    --timerDepth;
    sweepTimers();
}

// ---------------- life ----------------

Ref<Node> Node::create() { return make<Node>(); }

Node::Node() : internals_(std::make_unique<NodeInternals>()) {}

// Children can outlive this node through other references, so their plain parent pointers are
// cleared here.
Node::~Node() {
    removeListeners();
    for (auto& c : children_) c->parent_ = nullptr;
}

// ---------------- tree ----------------

void Node::addChild(Node* child) {
    if (child) addChild(child, child->z_);
}

void Node::addChild(Node* child, int z) {
    if (!child) return;
    if (child->parent_) {
        log(LogPriority::Warn, kEngineTag, "addChild: the node already has a parent; ignored");
        return;
    }
    // The child has no parent at this point, so it can be on this chain only as its root.
    // Accepting it would close a loop, and the walks up through parent_ would not end.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            log(LogPriority::Warn, kEngineTag, "addChild: a node cannot hold itself or an ancestor; ignored");
            return;
        }
    }
    children_.emplace_back(child);
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = ++g_arrival;
    childrenDirty_ = true;
    // Entering comes last, when parent, order and list are in place, because onEnter may run code
    // that reads or changes the tree.
    if (running_) child->onEnter();
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    child->tag_ = tag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z, std::string_view name) {
    if (!child) return;
    child->name_ = std::string(name);
    addChild(child, z);
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

// Takes the node out in a fixed order: exit the scene, clean up if asked, then unlink. During the
// first two steps the parent is still reachable from callbacks.
void Node::detachFromParent(bool doCleanup) {
    Ref<Node> hold(this);
    detail::keepUntilFrameEnd(this);
    if (running_) onExit();
    if (doCleanup) cleanup();
    // Read only now, since code run from onExit or cleanup may already have detached this node;
    // then there is nothing left to unlink.
    if (Node* p = parent_) {
        auto& v = p->children_;
        auto it = std::find_if(v.begin(), v.end(), [this](const Ref<Node>& c) { return c.get() == this; });
        parent_ = nullptr;
        // The entry can be absent: removeAllChildren empties the list before it runs the exit
        // code, which may call back into here.
        if (it != v.end()) v.erase(it);  // may drop the last owner; `hold` keeps us until return
    }
}

void Node::removeChild(Node* child) {
    if (!child || child->parent_ != this) return;
    child->detachFromParent(true);
}

void Node::removeChildByTag(int tag) { removeChild(getChildByTag(tag)); }

void Node::removeAllChildren() {
    std::vector<Ref<Node>> old;
    // The list is emptied before any callback runs, so the loop walks a private copy. A child
    // added by such a callback lands in children_ and stays.
    old.swap(children_);
    for (auto& c : old) {
        detail::keepUntilFrameEnd(c.get());
        if (c->running_) c->onExit();
        c->cleanup();
        c->parent_ = nullptr;
    }
}

// Stops actions, timers, per-frame updates and listeners for this node and everything below it. It
// leaves the parent links and running_ alone, so it does not remove anything from the tree.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    removeListeners();
    // Children may be removed by code run from here; walk a copy.
    std::vector<Ref<Node>> kids = children_;
    for (auto& c : kids) c->cleanup();
}

// Returns the live list in drawing order, not a copy. Adding or removing children while walking it
// invalidates the iterators, so copy it first if the loop body may do that.
const std::vector<Ref<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Lower z first, then earlier arrival. Arrival numbers are unique, so the unstable std::sort
    // still gives one fixed order: (z 0, arrival 5), (z -1, arrival 7), (z 0, arrival 2) becomes
    // arrivals 7, 2, 5. Removal keeps the order and needs no new sort.
    std::sort(children_.begin(), children_.end(), [](const Ref<Node>& a, const Ref<Node>& b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// Looks at direct children only. If several share the tag, the first in drawing order wins.
Node* Node::getChildByTag(int tag) const {
    for (const auto& c : getChildren())
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (const auto& c : getChildren())
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Climbs to the root and returns null when that root is not a Scene, as for a detached subtree.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// Setting the same z again still has an effect: the node moves behind its equals in the order and
// so draws over them. The sort itself waits until the list is next needed.
void Node::setLocalZOrder(int z) {
    z_ = z;
    arrival_ = ++g_arrival;
    if (parent_) parent_->childrenDirty_ = true;
}

// ---------------- transform ----------------

void Node::setPosition(Vec2 p) {
    if (!finite(p)) {
        log(LogPriority::Warn, kEngineTag, "setPosition: NaN ignored");
        return;
    }
    position_ = p;
}

void Node::setAnchorPoint(Vec2 a) {
    if (!finite(a)) {
        log(LogPriority::Warn, kEngineTag, "setAnchorPoint: NaN ignored");
        return;
    }
    anchor_ = a;
}

void Node::setScale(float s) { setScale(s, s); }

// Both factors are checked before either is stored, so a NaN in one leaves the pair unchanged.
void Node::setScale(float sx, float sy) {
    if (std::isnan(sx) || std::isnan(sy)) {
        log(LogPriority::Warn, kEngineTag, "setScale: NaN ignored");
        return;
    }
    scaleX_ = sx;
    scaleY_ = sy;
}

void Node::setScaleX(float s) { setScale(s, scaleY_); }
void Node::setScaleY(float s) { setScale(scaleX_, s); }

void Node::setRotation(float degrees) {
    if (std::isnan(degrees)) {
        log(LogPriority::Warn, kEngineTag, "setRotation: NaN ignored");
        return;
    }
    rotation_ = degrees;
}

void Node::setContentSize(Size s) {
    if (std::isnan(s.width) || std::isnan(s.height)) {
        log(LogPriority::Warn, kEngineTag, "setContentSize: NaN ignored");
        return;
    }
    if (s.width < 0.f || s.height < 0.f) {
        log(LogPriority::Warn, kEngineTag, "setContentSize: negative size clamped to 0");
        s = Size(std::max(0.f, s.width), std::max(0.f, s.height));
    }
    contentSize_ = s;
}

void Node::setPositionIsCorner(bool corner) { positionIsCorner_ = corner; }

// Maps local points to the parent's space: scale, then clockwise rotation, then a shift that puts
// the anchor point at the wanted place. At 90 degrees and scale 1, local (1, 0) turns to (0, -1),
// which is clockwise with y pointing up.
Affine Node::nodeToParentTransform() const {
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    float cs = 1.f, sn = 0.f;
    if (rotation_ != 0.f) {
        const float r = rotation_ * 0.017453292519943295f;
        cs = std::cos(r);
        sn = std::sin(r);
    }
    // R S with clockwise rotation: x' = cs*sx*x + sn*sy*y, y' = -sn*sx*x + cs*sy*y.
    Affine m{cs * scaleX_, -sn * scaleX_, sn * scaleY_, cs * scaleY_, 0.f, 0.f};
    // In corner mode the position says where the local origin lies at scale 1 without rotation.
    // Scaling and turning still pivot on the anchor, so the origin moves away from the position
    // once either is applied.
    const float px = positionIsCorner_ ? position_.x + ax : position_.x;
    const float py = positionIsCorner_ ? position_.y + ay : position_.y;
    // Subtracts the scaled and turned anchor so that it lands on (px, py). For size 100x50, anchor
    // (0.5, 0.5), scale 2 and position (200, 100), the shift is (100, 50), and the centre (50, 25)
    // maps to (200, 100).
    m.tx = px - (m.a * ax + m.c * ay);
    m.ty = py - (m.b * ax + m.d * ay);
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    // Each parent multiplies from the left, so the node's own transform acts first. Nothing is
    // cached; every call walks to the root.
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Affine Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

// The box is in the parent's coordinates and covers this node's content size only, not its
// children.
Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

bool Node::isInsideAncestorClipping(Vec2 world) const {
    for (const Node* n = this; n; n = n->parent_) {
        // Each clip rectangle is in the space of the node that owns it, so the point is converted
        // anew at each level. The walk starts with this node's own clipping.
        if (n->clipping_ && !n->clipRect_.containsPoint(n->convertToNodeSpace(world))) return false;
    }
    return true;
}

// ---------------- actions ----------------

Action* Node::runAction(ActionPtr action) {
    if (!action) return nullptr;
    auto slot = std::make_unique<ActionSlot>();
    // Marks the action as born in this frame, so stepActions first steps it when a later serial
    // comes round.
    slot->stamp = detail::frameStamp();
    slot->action = std::move(action);
    Action* a = slot->action.get();
    // The flag sits inside the heap slot, so its address stays valid when the slot moves into the
    // list and when the list grows.
    a->setCancelFlag(&slot->cancelled);
    internals_->actions.push_back(std::move(slot));
    // Started only after it is in the list, so code run from start can already find it by tag. The
    // slot owns the action; the returned pointer is good only until that slot is swept.
    a->start(this);
    return a;
}

// Marks first and erases later, so it can be called from inside an action's step. The cancelled
// flag reaches the action itself through the pointer set in runAction, while dead keeps the slot
// out of later steps.
void Node::stopAllActions() {
    NodeInternals& in = *internals_;
    if (in.actions.empty()) return;
    for (auto& s : in.actions) {
        s->dead = true;
        s->cancelled = true;
    }
    in.actionsDirty = true;
    in.sweepActions();
}

void Node::stopAction(Action* action) {
    if (!action) return;
    NodeInternals& in = *internals_;
    for (auto& s : in.actions) {
        if (s->action.get() == action && !s->dead) {
            s->dead = true;
            s->cancelled = true;
            in.actionsDirty = true;
        }
    }
    in.sweepActions();
}

void Node::stopActionByTag(int tag) { stopAction(getActionByTag(tag)); }

Action* Node::getActionByTag(int tag) const {
    // Stopped actions can linger until the sweep, so dead slots are passed over.
    for (auto& s : internals_->actions)
        if (!s->dead && s->action->getTag() == tag) return s->action.get();
    return nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& s : internals_->actions) n += s->dead ? 0 : 1;
    return n;
}

// ---------------- scheduler ----------------

namespace {

double cleanSeconds(float v, const char* what) {
    if (std::isnan(v) || v < 0.f) {
        logf(LogPriority::Warn, kEngineTag, "schedule: bad %s %f taken as 0", what, double(v));
        return 0.0;
    }
    return double(v);
}

}  // namespace

void Node::schedule(TimerCallback cb, std::string key, float interval, unsigned repeat, float delay) {
    if (!cb) return;
    // A key names at most one live timer, so a new one replaces the old. This also works from the
    // old timer's own callback: its slot is only marked dead until the pass ends.
    unschedule(key);
    auto t = std::make_unique<TimerSlot>();
    t->key = std::move(key);
    t->cb = std::move(cb);
    t->interval = cleanSeconds(interval, "interval");
    t->delay = cleanSeconds(delay, "delay");
    t->forever = repeat == kRepeatForever;
    // The repeat count excludes the first call: 0 gives one call, 2 gives three. Widening before
    // the addition keeps the largest unsigned value from wrapping to 0.
    t->firesLeft = uint64_t(repeat) + 1u;
    // Without a delay the first call comes after one full interval, not at once. With delay 1.0,
    // interval 0.5 and repeat 2 the calls fall at 1.0, 1.5 and 2.0.
    t->waitingDelay = t->delay > 0.0;
    t->stamp = detail::frameStamp();
    internals_->timers.push_back(std::move(t));
}

void Node::scheduleOnce(TimerCallback cb, float delay, std::string key) {
    if (!cb) return;
    unschedule(key);
    auto t = std::make_unique<TimerSlot>();
    t->key = std::move(key);
    t->cb = std::move(cb);
    t->delay = cleanSeconds(delay, "delay");
    t->firesLeft = 1;
    // Set even for a zero delay, so the call goes through the delay branch of runTimers, where it
    // then receives the frame time.
    t->waitingDelay = true;
    t->stamp = detail::frameStamp();
    internals_->timers.push_back(std::move(t));
}

void Node::unschedule(std::string_view key) {
    NodeInternals& in = *internals_;
    for (auto& t : in.timers) {
        if (!t->dead && t->key == key) {
            t->dead = true;
            in.timersDirty = true;
        }
    }
    in.sweepTimers();
}

void Node::unscheduleAllCallbacks() {
    NodeInternals& in = *internals_;
    // Cleared before the early return, because the per-frame update is a flag of its own and not
    // an entry in the timer list.
    in.update = false;
    if (in.timers.empty()) return;
    for (auto& t : in.timers) t->dead = true;
    in.timersDirty = true;
    in.sweepTimers();
}

bool Node::isScheduled(std::string_view key) const {
    for (auto& t : internals_->timers)
        if (!t->dead && t->key == key) return true;
    return false;
}

void Node::scheduleUpdate() {
    // A repeated request keeps the first stamp, so asking again does not postpone an update
    // already switched on.
    if (internals_->update) return;
    internals_->update = true;
    internals_->updateStamp = detail::frameStamp();
}

void Node::unscheduleUpdate() { internals_->update = false; }

void Node::update(float) {}

// Affects this node alone; children keep running. stepActions and runTimers test the flag between
// items, so a pause from a callback takes hold within the same frame.
void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

// ---------------- input ----------------

void Node::addTouchListener(const TouchListener& l) {
    auto r = std::make_shared<TouchRec>();
    r->l = l;
    r->owner = this;
    internals_->touch.push_back(std::move(r));
}

void Node::addKeyListener(const KeyListener& l) {
    auto r = std::make_shared<KeyRec>();
    r->l = l;
    r->owner = this;
    internals_->keys.push_back(std::move(r));
}

// The records are shared, so another holder may keep one after the lists are cleared. Marking it
// not alive and dropping the owner tells that holder not to reach back into this node.
void Node::removeListeners() {
    NodeInternals& in = *internals_;
    for (auto& r : in.touch) {
        r->alive = false;
        r->owner = nullptr;
    }
    for (auto& r : in.keys) {
        r->alive = false;
        r->owner = nullptr;
    }
    in.touch.clear();
    in.keys.clear();
}

// ---------------- drawing ----------------

void Node::draw(Renderer&, const Affine&) {}

// Draws the subtree back to front: children with negative z, the node itself, then the rest. A
// hidden node skips its whole subtree.
void Node::visit(Renderer& r, const Affine& parentWorld) {
    if (!visible_) return;
    const Affine world = parentWorld * nodeToParentTransform();
    // The clip is handed over as an axis-aligned box in world space, and it covers the node's own
    // drawing as well as its children.
    if (clipping_) r.pushClip(world.applyToRect(clipRect_));
    sortChildrenIfNeeded();
    size_t i = 0;
    // Index loops: a draw may change the tree; each child is held while it draws.
    for (; i < children_.size(); ++i) {
        // The list is sorted, so the first child with z of 0 or more ends this half, and i carries
        // over to the second loop. Children with z -2, -1, 0, 3 draw as -2, -1, this node, 0, 3.
        if (children_[i]->z_ >= 0) break;
        Ref<Node> c = children_[i];
        c->visit(r, world);
    }
    draw(r, world);
    for (; i < children_.size(); ++i) {
        Ref<Node> c = children_[i];
        c->visit(r, world);
    }
    if (clipping_) r.popClip();
}

// ---------------- scene membership ----------------

void Node::onEnter() {
    // Set before the children are visited, so a child added by code run from here enters at once
    // through addChild. The check on running_ below then keeps it from entering twice.
    running_ = true;
    std::vector<Ref<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

// Clears the flag from the top down, so a child added to this node during the exit is not entered.
// The walk uses a copy and skips children that were moved away or have already left.
void Node::onExit() {
    running_ = false;
    std::vector<Ref<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

}  // namespace eng
