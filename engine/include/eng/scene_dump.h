// Scene dumps: the director's scene stack as JSON, so a test or a person can see exactly what is
// on screen without reading pixels. Positions and boxes are in world (design) units, the space of
// the runner's taps. Dumping reads the nodes and changes nothing.
//
//   {"t": seconds, "scenes": [scene, ...]}                bottom of the stack first
//   scene: {"name": class name, "paused": bool, "root": node}
//   node:  {"type", "tag", "name", "z", "visible", "opacity", "x", "y", "box": [minX, minY, maxX,
//           maxY], "rotation", "scaleX", "scaleY", "actions", <the type's own fields>, "children"}
//
// The types and their own fields: "Node", "Layer", "Scene", "Widget" (none); "Sprite" and
// "Button": "image"; "Label": "text"; "ProgressBar": "percent" and the fill's "image";
// "Particles": "file", "active"; "Skeleton": "skeleton" (the file without .json), "animations"
// (by track, "" for an empty one), "slots" (name: colour alpha); "ScrollList": "offset" (the
// inner container's position); "PageView": "offset", "page". A game class dumps as the engine
// type it derives from.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "eng/node.h"

namespace eng {

// One node and its subtree (hidden nodes too), children in drawing order.
nlohmann::ordered_json dumpNode(const Node& n);
// The whole stack at the current virtual time.
nlohmann::ordered_json dumpScenes();
// Writes dumpScenes() to a file; false after a log line when it cannot be written.
bool writeSceneDump(const std::string& path);

// A float as JSON without binary noise: the shortest text that reads back as the same float.
double dumpNumber(float v);

}  // namespace eng
