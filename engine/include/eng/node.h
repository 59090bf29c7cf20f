// The scene-graph node: tree, transform, drawing order, actions, timers and input hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/geometry.h"
#include "eng/ref.h"

namespace eng {

class Action;
class Renderer;
class Scene;
class Texture;
struct NodeInternals;
struct TouchListener;
struct KeyListener;
using ActionPtr = std::unique_ptr<Action>;

inline constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

// Node rotation (degrees, clockwise on screen) showing a physics body's angle (radians,
// counter-clockwise).
inline constexpr float rotationFromPhysicsAngle(float radians) { return -radians * 57.29578f; }
inline constexpr int kInvalidTag = -1;

class Node : public RefCounted {
public:
    static Ref<Node> create();
    Node();
    ~Node() override;

    // ---- tree ----
    // Adding a node that already has a parent logs and is ignored; so is adding a node to itself
    // or to one of its own descendants.
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    void addChild(Node* child, int z, std::string_view name);
    // Detaches, stops the node's actions and timers, and drops its listeners. Safe at any moment;
    // the node is freed once nothing holds it (a running callback keeps it alive until it returns;
    // inside a frame step, a removed node lives until the frame ends).
    // Removing a node that has no parent does nothing.
    void removeFromParent();
    void removeChild(Node* child);
    void removeChildByTag(int tag);
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    // Children in drawing order (z, then arrival).
    const std::vector<Ref<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    // First child with the tag or name (in drawing order), or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(std::string_view name) const;
    // The scene at the root of this node's tree, or null.
    Scene* getScene() const;

    // Setting a z-order again puts the node after its peers of that z.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }

    // ---- transform ----
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees; positive turns clockwise on screen.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }
    // Layers and scenes: the position places the lower-left corner and the anchor is only the
    // pivot (M = T(p + a) R S T(-a)); other nodes: M = T(p) R S T(-a).
    void setPositionIsCorner(bool corner);
    bool positionIsCorner() const { return positionIsCorner_; }

    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle (0, 0, w, h) through the node-to-parent transform, in the parent's space.
    Rect getBoundingBox() const;

    // ---- appearance (own image only, never cascaded to children) ----
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // Clipping of this node's children (and its own drawing) to a rectangle in its own space.
    void setClippingRect(const Rect& local) { clipRect_ = local; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    const Rect& getClippingRect() const { return clipRect_; }
    // False when the world point lies outside a clipping rectangle of this node or an ancestor.
    bool isInsideAncestorClipping(Vec2 world) const;

    // ---- actions ----
    // Takes ownership; the action first advances in the next frame. Returns a non-owning handle
    // valid while the action runs. A null action is ignored.
    Action* runAction(ActionPtr action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Running actions; a finished action stops counting at the end of its last step.
    size_t getNumberOfRunningActions() const;

    // ---- scheduler ----
    using TimerCallback = std::function<void(float dt)>;
    // Fires every `interval` seconds (0: every frame) after `delay`, `repeat` more times after the
    // first (kRepeatForever for ever). Scheduling a key again replaces its timer.
    void schedule(TimerCallback cb, std::string key, float interval = 0.f, unsigned repeat = kRepeatForever,
                  float delay = 0.f);
    void scheduleOnce(TimerCallback cb, float delay, std::string key);
    void unschedule(std::string_view key);
    void unscheduleAllCallbacks();  // timers and the every-frame update
    bool isScheduled(std::string_view key) const;
    // Every-frame update(dt), run after the actions of the frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // Paused nodes keep their actions, timers and listeners but none advance or fire.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // True while the node is in the tree of a scene on the director's stack.
    bool isRunning() const { return running_; }

    // ---- input (attached listeners die with the node) ----
    // Node listeners are asked front to back in drawing order whether the node is visible or not
    // (hit tests are the listener's own); a paused node's listeners get nothing.
    void addTouchListener(const TouchListener& l);
    void addKeyListener(const KeyListener& l);
    void removeListeners();

    // ---- drawing ----
    // Draws this node's own image; world is its node-to-world transform. Default: nothing.
    virtual void draw(Renderer& r, const Affine& world);
    // Draws the subtree: negative z children, itself, the others. Skipped when invisible.
    virtual void visit(Renderer& r, const Affine& parentWorld);

    // Class name for queries and traces (screens set their own).
    virtual const char* className() const { return "Node"; }
    // The image file a node shows (sprites override it); empty for nodes without an image.
    virtual std::string_view imageFileName() const { return {}; }
    // The images this node itself holds a reference to (not its children's). Default: none.
    virtual void forEachHeldImage(const std::function<void(Texture*)>& fn) const { (void)fn; }

    // Called when the node joins or leaves a scene on the stack (recursively).
    virtual void onEnter();
    virtual void onExit();

private:
    friend class Director;
    // The node's actions, timers and listeners, for the director (core/node_internals.h).
    friend struct NodeInternals;
    void sortChildrenIfNeeded() const;
    void detachFromParent(bool cleanup);
    void cleanup();

    Node* parent_ = nullptr;
    mutable std::vector<Ref<Node>> children_;
    mutable bool childrenDirty_ = false;
    uint64_t arrival_ = 0;
    int z_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;

    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    Size contentSize_;
    bool positionIsCorner_ = false;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool clipping_ = false;
    Rect clipRect_;

    bool paused_ = false;
    bool running_ = false;

    std::unique_ptr<NodeInternals> internals_;
};

}  // namespace eng
