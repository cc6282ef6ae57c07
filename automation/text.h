// Reading numbers and words from the command line and from script lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

// A finite decimal number ("12", "-3.5", "1e-2"); nothing for anything else (hex, "inf", "nan",
// spaces, trailing text).
std::optional<double> parseNumber(std::string_view text);
// A decimal integer that fits an int ("7", "-2"); nothing for anything else.
std::optional<int> parseInteger(std::string_view text);
// The words of a line, split at spaces and tabs.
std::vector<std::string> splitWords(std::string_view line);
// The text without leading and trailing spaces, tabs, carriage returns and newlines.
std::string_view trim(std::string_view text);
// Seconds of game time to 6 decimals, without trailing zeros ("1.5"); "null" when not finite.
std::string timeText(double seconds);

}  // namespace automation
