// Layers and scenes fill the visible area; their position places the lower-left corner.
#include "eng/scene.h"

#include "eng/director.h"

namespace eng {

namespace {
void makeFullScreen(Node& n) {
    n.setContentSize(Director::get().getVisibleSize());
    n.setAnchorPoint({0.5f, 0.5f});
    n.setPositionIsCorner(true);
}
}  // namespace

Ref<Layer> Layer::create() { return make<Layer>(); }

Layer::Layer() { makeFullScreen(*this); }

Ref<Scene> Scene::create(std::string name) { return make<Scene>(std::move(name)); }

Scene::Scene(std::string name) : sceneName_(std::move(name)) { makeFullScreen(*this); }

Ref<Scene> wrapInScene(Node* layer) {
    Ref<Scene> s = Scene::create(layer ? layer->className() : "Scene");
    if (layer) s->addChild(layer);
    return s;
}

}  // namespace eng
