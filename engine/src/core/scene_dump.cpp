/*
 * Turns the director's scene stack into ordered JSON and writes it to a file as text. The file
 * writer asks for the whole document first; that takes one entry per scene, and the node dump
 * recurses through children, so the JSON nests as the node tree does. A node type adds its own
 * data through the virtual field hook, which does nothing by default. Fractional node values pass
 * through one helper that keeps their text short.
 */
#include "eng/scene_dump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "eng/director.h"
#include "eng/log.h"

namespace eng {

void Node::dumpFields(nlohmann::ordered_json&) const {}

// Going through the shortest text of the float keeps the JSON readable: 0.1f widened directly to
// double would print as 0.10000000149011612, but read back from "0.1" it prints as 0.1.
double dumpNumber(float v) {
    if (!std::isfinite(v)) return double(v);  // written as null
    char buf[32];
    // One byte is held back for the terminator, which to_chars does not write and strtod needs.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

nlohmann::ordered_json dumpNode(const Node& n) {
    nlohmann::ordered_json j;
    j["type"] = n.dumpType();
    j["tag"] = n.getTag();
    j["name"] = n.getName();
    j["z"] = n.getLocalZOrder();
    j["visible"] = n.isVisible();
    j["opacity"] = int(n.getOpacity());
    const Size cs = n.getContentSize();
    // The anchor is a fraction of the content size: (0.5, 0.5) on a 100 by 40 node gives the local
    // point (50, 20). So x and y tell where the anchor lies in the world, not the corner.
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
    // Insertion order is kept, so a type's own fields land after the common ones and before the
    // children.
    n.dumpFields(j);
    nlohmann::ordered_json kids = nlohmann::ordered_json::array();
    for (const Ref<Node>& c : n.getChildren()) kids.push_back(dumpNode(*c));
    j["children"] = std::move(kids);
    return j;
}

nlohmann::ordered_json dumpScenes() {
    const Director& d = Director::get();
    nlohmann::ordered_json j;
    // The trace's rounding, so a dump's time matches the trace lines of the same frame.
    j["t"] = std::round(d.getTime() * 1e6) / 1e6;
    nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
    const auto& stack = d.sceneStack();
    for (size_t i = 0; i < stack.size(); ++i) {
        const Scene& s = *stack[i];
        nlohmann::ordered_json e;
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
    // The text is complete before fopen empties an existing file.
    const std::string text = dumpScenes().dump(1) + "\n";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write
    // too.
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok) logf(LogPriority::Error, kEngineTag, "cannot write the scene dump %s", path.c_str());
    return ok;
}

}  // namespace eng
