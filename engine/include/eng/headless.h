// The headless driver: runs scenes without a window in virtual time and answers questions
// about the scene graph. Tests and the headless runner stand on it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/director.h"
#include "eng/node.h"

namespace eng {

class HeadlessDriver {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Resets the director, sets the surface size (pixels) and a null renderer.
    explicit HeadlessDriver(Size surface = Size(768, 1024));
    ~HeadlessDriver();

    // ---- time ----
    void frames(int n = 1);
    // Advances whole frames until at least `seconds` of virtual time have passed.
    void seconds(double seconds);
    // Steps frames until pred() holds or maxSeconds pass; answers whether it held.
    bool runUntil(const std::function<bool()>& pred, double maxSeconds);
    double time() const;

    // ---- input, in design coordinates of the screen (the game gets exactly these points) ----
    // Each event is queued and one frame is stepped to deliver it, so tap() takes two frames
    // (down, then up) and drag() one frame per event.
    void tap(Vec2 p);  // down, and up one frame later
    void press(Vec2 p);
    void move(Vec2 p);
    void release(Vec2 p);
    void drag(Vec2 from, Vec2 to, double seconds);  // down, a move every frame, up
    void key(int code);                             // pressed and released
    void keyBack() { key(6); }
    // Calls the program's background / foreground hooks (stopping / restarting the frame loop).
    void background();
    void foreground();
    void setProgram(Program* p) { program_ = p; }

    // ---- queries ----
    Scene* scene() const;
    std::string sceneName() const;
    // Nodes in the running scene (the scene itself left out), in drawing order, hidden ones too.
    std::vector<Node*> all() const;
    std::vector<Node*> byImage(std::string_view file) const;  // sprites showing that file
    std::vector<Node*> byTag(int tag) const;
    Node* firstByImage(std::string_view file) const;
    Vec2 worldPosition(const Node* n) const;
    bool visibleInTree(const Node* n) const;

    // Saves the current picture; needs a drawing renderer (see setRenderer), else false.
    bool screenshot(const std::string& pngPath);
    // Install a renderer used for drawing and screenshots (the software renderer of the engine).
    void setScreenshotter(std::function<bool(const std::string&)> fn) { shot_ = std::move(fn); }

private:
    Program* program_ = nullptr;
    std::function<bool(const std::string&)> shot_;
};

}  // namespace eng
