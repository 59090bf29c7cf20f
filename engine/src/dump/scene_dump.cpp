// The dump knows every engine node kind: it names each one and reads its own fields through the
// kind's public getters, so the nodes themselves carry nothing for it.
#include "eng/scene_dump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "eng/director.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/particles.h"
#include "eng/progress_bar.h"
#include "eng/scene.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"
#include "eng/widgets.h"

namespace eng {

double dumpNumber(float v) {
    if (!std::isfinite(v)) return double(v);  // written as null
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

namespace {

using Json = nlohmann::ordered_json;

void spriteFields(const Sprite& s, Json& out) { out["image"] = s.getImageFile(); }

void labelFields(const Label& l, Json& out) { out["text"] = l.getString(); }

void progressBarFields(const ProgressBar& b, Json& out) {
    out["percent"] = dumpNumber(b.getPercentage());
    out["image"] = b.getSprite() ? b.getSprite()->getImageFile() : std::string();
}

void particleFields(const ParticleSystem& p, Json& out) {
    out["file"] = p.getFile();
    out["active"] = p.isActive();
}

// "skeleton" without its .json, "animations" by track, "slots" as name: colour alpha.
void skeletonFields(const SkeletonNode& k, Json& out) {
    std::string_view name = k.getFile();
    if (name.ends_with(".json")) name.remove_suffix(5);
    out["skeleton"] = name;
    out["animations"] = k.currentAnimations();
    const std::vector<std::string> names = k.slotNames();
    const std::vector<Color4F> colors = k.slotColors();
    Json slots = Json::object();
    for (size_t i = 0; i < names.size() && i < colors.size(); ++i) slots[names[i]] = dumpNumber(colors[i].a);
    out["slots"] = std::move(slots);
}

void buttonFields(const Button& b, Json& out) { out["image"] = b.imageFileName(); }

// "offset": the inner container's position.
void scrollListFields(const ScrollList& l, Json& out) {
    const Node* inner = l.getInnerContainer();
    const Vec2 p = inner ? inner->getPosition() : Vec2();
    out["offset"] = {dumpNumber(p.x), dumpNumber(p.y)};
}

void pageViewFields(const PageView& v, Json& out) {
    scrollListFields(v, out);
    out["page"] = v.getCurrentPageIndex();
}

// An engine node kind as dumps name it, with the fields it adds after the common ones.
struct Kind {
    const char* type;
    bool (*is)(const Node&);
    void (*fields)(const Node&, Json&);  // null: none of its own
};

template <class T>
bool isA(const Node& n) {
    return dynamic_cast<const T*>(&n) != nullptr;
}

template <class T, void (*Fields)(const T&, Json&)>
void fieldsOf(const Node& n, Json& out) {
    Fields(static_cast<const T&>(n), out);
}

// A node dumps as the first kind it is, so derived kinds come before their bases. Game classes
// dump as the engine kind they derive from: a screen is a "Layer" here while its className()
// names the screen.
constexpr Kind kKinds[] = {
    {"PageView", isA<PageView>, fieldsOf<PageView, pageViewFields>},
    {"ScrollList", isA<ScrollList>, fieldsOf<ScrollList, scrollListFields>},
    {"Button", isA<Button>, fieldsOf<Button, buttonFields>},
    {"Widget", isA<Widget>, nullptr},
    {"Label", isA<Label>, fieldsOf<Label, labelFields>},
    {"Sprite", isA<Sprite>, fieldsOf<Sprite, spriteFields>},
    {"ProgressBar", isA<ProgressBar>, fieldsOf<ProgressBar, progressBarFields>},
    {"Particles", isA<ParticleSystem>, fieldsOf<ParticleSystem, particleFields>},
    {"Skeleton", isA<SkeletonNode>, fieldsOf<SkeletonNode, skeletonFields>},
    {"Scene", isA<Scene>, nullptr},
    {"Layer", isA<Layer>, nullptr},
};
constexpr Kind kPlainNode{"Node", nullptr, nullptr};

const Kind& kindOf(const Node& n) {
    for (const Kind& k : kKinds)
        if (k.is(n)) return k;
    return kPlainNode;
}

}  // namespace

Json dumpNode(const Node& n) {
    const Kind& kind = kindOf(n);
    Json j;
    j["type"] = kind.type;
    j["tag"] = n.getTag();
    j["name"] = n.getName();
    j["z"] = n.getLocalZOrder();
    j["visible"] = n.isVisible();
    j["opacity"] = int(n.getOpacity());
    const Size cs = n.getContentSize();
    const Vec2 anchor(n.getAnchorPoint().x * cs.width, n.getAnchorPoint().y * cs.height);
    const Vec2 at = n.convertToWorldSpace(anchor);
    j["x"] = dumpNumber(at.x);
    j["y"] = dumpNumber(at.y);
    // The box the game hit-tests (in the parent's space), brought to the screen.
    const Node* parent = n.getParent();
    const Rect box =
        parent ? parent->nodeToWorldTransform().applyToRect(n.getBoundingBox()) : n.getBoundingBox();
    j["box"] = {dumpNumber(box.minX()), dumpNumber(box.minY()), dumpNumber(box.maxX()),
                dumpNumber(box.maxY())};
    j["rotation"] = dumpNumber(n.getRotation());
    j["scaleX"] = dumpNumber(n.getScaleX());
    j["scaleY"] = dumpNumber(n.getScaleY());
    j["actions"] = n.getNumberOfRunningActions();
    if (kind.fields) kind.fields(n, j);
    Json kids = Json::array();
    for (const Ref<Node>& c : n.getChildren()) kids.push_back(dumpNode(*c));
    j["children"] = std::move(kids);
    return j;
}

Json dumpScenes() {
    const Director& d = Director::get();
    Json j;
    // The trace's rounding, so a dump's time matches the trace lines of the same frame.
    j["t"] = std::round(d.getTime() * 1e6) / 1e6;
    Json scenes = Json::array();
    const auto& stack = d.sceneStack();
    for (size_t i = 0; i < stack.size(); ++i) {
        const Scene& s = *stack[i];
        Json e;
        e["name"] = s.className();
        // Only the top scene runs; those below stand still until they are on top again.
        e["paused"] = i + 1 != stack.size() || s.isPaused();
        e["root"] = dumpNode(s);
        scenes.push_back(std::move(e));
    }
    j["scenes"] = std::move(scenes);
    return j;
}

bool writeSceneDump(const std::string& path) {
    const std::string text = dumpScenes().dump(1) + "\n";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok) logf(LogPriority::Error, kEngineTag, "cannot write the scene dump %s", path.c_str());
    return ok;
}

}  // namespace eng
