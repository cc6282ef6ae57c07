// What the level screen's source files share.
#pragma once

#include <string>

namespace play_area {

// printf-style text for the HUD and the panels.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace play_area
