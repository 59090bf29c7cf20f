// The director: the scene stack, the frame step, the design space and input delivery.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/input.h"
#include "eng/ref.h"
#include "eng/scene.h"

namespace eng {

class Renderer;

enum class Platform { Android, Desktop };

// The game's program: the engine calls these at launch and when the host goes to the
// background or comes back.
class Program {
public:
    virtual ~Program() = default;
    virtual bool onLaunch() = 0;
    virtual void onBackground() {}
    virtual void onForeground() {}
};

class Director {
public:
    static Director& get();

    // ---- scene stack; changes are applied in the frame step, not at the call ----
    // Each applied change is traced as {"ev":"scene","op":"run|replace|push|pop","name":..,"fade":..}
    // ("fade" only with a transition; for a pop, "name" is the scene that is on top again). Any
    // change cancels the touch in progress. end() takes effect at once. From a request that takes
    // the running scene off the stack (replace, pop) its actions, timers and every-frame updates
    // stop, also for the rest of that frame; its input listeners and the code after the request
    // still run.
    void runWithScene(Ref<Scene> s);
    // fadeSeconds < 0: no transition; 0 or more: fade through black over that time.
    void replaceScene(Ref<Scene> s, float fadeSeconds = -1.f);
    // Replaces the top scene as replaceScene does and lets go of every scene below it in the same
    // change: for a program that knows nothing can pop back to them any more. Their nodes are
    // freed at the end of that frame (with what they hold: images, timers, sounds they stop) and
    // the scene-drop handler runs. Traced as a replace: what shows is the same.
    void replaceAllScenes(Ref<Scene> s, float fadeSeconds = -1.f);
    // Lets go of every scene under the top one at once, not in the frame step: they are never
    // drawn (only the top scene is), and a program that knows nothing will show them again calls
    // it before building the screen that takes over, so that screen's images do not come on top
    // of theirs. They are freed now and the scene-drop handler runs; nothing is traced.
    void dropScenesBelowTop();
    void pushScene(Ref<Scene> s, float fadeSeconds = -1.f);
    void popScene();  // with one scene left: logged and ignored
    void end();
    bool hasEnded() const;
    Scene* getRunningScene() const;  // top of the stack (after applied changes)
    size_t getSceneCount() const;
    const std::vector<Ref<Scene>>& sceneStack() const;
    bool isInTransition() const;

    // ---- display ----
    void setSurfaceSize(Size pixels);
    Size getSurfaceSize() const;
    // Exact fit: the design area is stretched over the whole surface.
    void setDesignSize(Size design);
    bool hasDesignSize() const;
    Size getDesignSize() const;
    // The surface size before a design size is set, the design size after.
    Size getVisibleSize() const;
    float scaleX() const;
    float scaleY() const;
    // Surface pixel (origin top-left) to design point (origin lower-left), and back.
    Vec2 pixelToDesign(Vec2 px) const;
    Vec2 designToPixel(Vec2 design) const;
    void setFrameInterval(double seconds);
    double getFrameInterval() const;
    void setPlatform(Platform p);
    Platform getPlatform() const;
    // What the host titles the game's window with (the game names it as it starts).
    void setWindowTitle(std::string t);
    const std::string& getWindowTitle() const;

    // ---- frame loop ----
    // One frame: input, actions, every-frame updates, timers, scene change, draw. The virtual
    // time is advanced first, so whatever happens in the frame (and its trace lines) carries the
    // frame's end time: a 1 s delay started before frame 1 fires at t = 1 in frame 60.
    // Input events that arrive during a fade are dropped.
    void step(double dt);
    // Stopped while the host is in the background: step() then does nothing.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;
    // True while step() delivers input, runs actions, updates, timers and scene changes and draws;
    // false again when it frees the frame's removed nodes.
    bool isInFrame() const;
    double getTime() const;         // virtual seconds since start
    uint64_t getFrame() const;      // frames stepped
    void setRenderer(Renderer* r);  // null: nothing is drawn
    Renderer* getRenderer() const;
    // Draws the current picture (also done by step).
    void draw();

    // ---- input ----
    // Queued and delivered at the start of the next frame. Locations are surface pixels.
    void queueTouch(TouchPhase phase, Vec2 pixel);
    // The same at a design point, delivered exactly there (no round trip through pixels), for
    // drivers that work in design units: the headless driver and recorded sessions.
    void queueTouchAtDesignPoint(TouchPhase phase, Vec2 design);
    void queueKey(int code, bool pressed);
    // Fixed-priority listeners (not attached to nodes): negative priorities before the scene
    // graph's listeners, positive after. Returns an id for removal.
    int addFixedTouchListener(int priority, const TouchListener& l);
    void removeFixedTouchListener(int id);

    // Called at the end of every frame that ran, with its time (services with their own virtual
    // clock, such as silent audio, follow the frames through it). Observers survive reset().
    // Returns an id for removal.
    int addFrameObserver(std::function<void(double dt)> fn);
    void removeFrameObserver(int id);
    // Called at the end of a frame in which the director let go of a scene (it left the stack
    // with no fade, or its fade out ended), after the frame's removed nodes were freed: the
    // moment to let go of what only that scene used. One handler (null: none); survives reset().
    void setSceneDropHandler(std::function<void()> fn);

    // Tears everything down (scenes, listeners, time), for tests and program exit.
    void reset();

private:
    Director();
    void applySceneChanges();
    void startTransition(Scene* from, float fadeSeconds);
    void releaseScenesBelowTop(bool atOnce);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
