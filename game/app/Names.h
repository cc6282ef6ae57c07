// Names made from numbers: the node name of a member array's element and a numbered file's name.
#pragma once

#include <cstddef>
#include <string>

namespace conventions {

// The node name of element i of a member array: "objects[3]".
std::string indexed(const char* member, size_t i);

// A numbered file's name from its pattern in game/tables/AssetNames.h: assetName(kStars, 2).
std::string assetName(const char* pattern, int a, int b = 0, int c = 0);

}  // namespace conventions
