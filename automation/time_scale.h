// How much faster than the clock game time runs: the command line's --time-scale and the head
// of a recording name the same number with the same limits.
#pragma once

#include <optional>
#include <string>

namespace automation {

inline constexpr double kMaxTimeScale = 100;
// The slowest: one second of game time in at most a day of frames.
inline constexpr double kMinTimeScale = 1.0 / 86400;
// What a time scale must be, for messages.
inline constexpr const char* kTimeScaleRange =
    "a number from 0.0000116 (one second of game time in at most a day) to 100";

// A number from kMinTimeScale to kMaxTimeScale; nothing otherwise.
std::optional<double> parseTimeScale(const std::string& text);

}  // namespace automation
