// Node trees as JSON, for the script runner and tests.
#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

// {"kind", "name", "picture" | "text", "x", "y", "sx", "sy", "opacity", "visible", "z",
//  "box": [minX, minY, maxX, maxY] in design space, "children": [...]}
std::string treeJson(const Node& node);
std::string jsonEscape(const std::string& s);

}  // namespace engine
