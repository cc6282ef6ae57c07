/*
 * Reads a time scale through parseNumber() and refuses values outside the limits, which themselves
 * pass.
 */
#include "automation/time_scale.h"

#include "automation/text.h"

namespace automation {

std::optional<double> parseTimeScale(const std::string& text) {
    auto k = parseNumber(text);
    if (!k || *k < kMinTimeScale || *k > kMaxTimeScale) return std::nullopt;
    return k;
}

}  // namespace automation
