/*
 * Formats numbers into names, either by joining strings or through a printf pattern.
 */
#include "game/app/Names.h"

#include <cstdio>

namespace conventions {

std::string indexed(const char* member, size_t i) {
    return std::string(member) + "[" + std::to_string(i) + "]";
}

std::string assetName(const char* pattern, int a, int b, int c) {
    // A longer result is cut to 127 characters; numbers the pattern does not use are ignored.
    char name[128];
    std::snprintf(name, sizeof name, pattern, a, b, c);
    return name;
}

}  // namespace conventions
