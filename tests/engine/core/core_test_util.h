// Helpers shared by the core tests: a running scene under the headless driver, a renderer
// that records what is drawn, and a node that reports its drawing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/node.h"
#include "eng/renderer.h"
#include "eng/scene.h"
#include "eng/trace.h"

namespace coretest {

using namespace eng;

// Records the order of draws and every fill and clip.
struct RecordingRenderer : Renderer {
    std::vector<std::string> events;
    void drawQuad(const Texture*, const Vertex[4]) override {}
    void drawTriangles(const Texture*, const Vertex*, int, const int*, int) override {}
    void pushClip(const Rect& r) override {
        events.push_back("clip " + std::to_string(int(r.minX())) + " " + std::to_string(int(r.minY())) + " " +
                         std::to_string(int(r.maxX())) + " " + std::to_string(int(r.maxY())));
    }
    void popClip() override { events.push_back("unclip"); }
    void fillScreen(Color4B c) override { fills.push_back(c.a); }
    std::vector<int> fills;
};

// A node that writes its name into the renderer's record when drawn.
class NamedNode : public Node {
public:
    static Ref<NamedNode> create(std::string name, int* destroyed = nullptr) {
        Ref<NamedNode> n = make<NamedNode>();
        n->setName(std::move(name));
        n->destroyed_ = destroyed;
        return n;
    }
    ~NamedNode() override {
        if (destroyed_) ++*destroyed_;
    }
    void draw(Renderer& r, const Affine&) override {
        if (auto* rec = dynamic_cast<RecordingRenderer*>(&r)) rec->events.push_back(getName());
    }

private:
    int* destroyed_ = nullptr;
};

// Captures log lines for the life of the object.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        setLogSink([this](LogPriority, std::string_view tag, std::string_view msg) {
            lines.push_back(std::string(tag) + ": " + std::string(msg));
        });
    }
    ~LogCapture() { setLogSink(nullptr); }
};

// A design-size screen of 768 x 1024 on a surface of half that, with one scene running.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() : drv(Size(384, 512)) {}
    void SetUp() override {
        Director::get().setDesignSize(Size(768, 1024));
        scene = Scene::create("TestScene");
        Director::get().runWithScene(scene);
        drv.frames(1);
        Trace::get().clear();
    }
    Node* add(Ref<Node> n, Node* parent = nullptr, int z = 0) {
        (parent ? parent : scene.get())->addChild(n.get(), z);
        return n.get();
    }
    HeadlessDriver drv;
    Ref<Scene> scene;
};

inline uint64_t frame() { return Director::get().getFrame(); }

}  // namespace coretest
