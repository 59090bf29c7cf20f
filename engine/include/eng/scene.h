// Layers (screens are layers) and scenes (the director's stack holds scenes).
#pragma once

#include <string>

#include "eng/node.h"

namespace eng {

// A full-screen node: content size = the visible size, anchor (0.5, 0.5) as pivot, position
// placing its lower-left corner.
class Layer : public Node {
public:
    static Ref<Layer> create();
    Layer();
    const char* className() const override { return "Layer"; }
};

class Scene : public Node {
public:
    // `name` is the class name of the screen it holds, for traces and queries.
    static Ref<Scene> create(std::string name = "Scene");
    explicit Scene(std::string name = "Scene");
    const char* className() const override { return sceneName_.c_str(); }
    const std::string& sceneName() const { return sceneName_; }
    void setSceneName(std::string n) { sceneName_ = std::move(n); }

private:
    std::string sceneName_;
};

// Wraps a layer in a new scene named after the layer's class name.
Ref<Scene> wrapInScene(Node* layer);

}  // namespace eng
