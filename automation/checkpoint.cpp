/*
 * Builds a one-line JSON snapshot of the game and reports where the live game differs from an
 * earlier one. The live side of a comparison comes from checkpointJson as well, so both texts are
 * built the same way and differ only where the state does.
 */
#include "automation/checkpoint.h"

#include <cinttypes>
#include <cstdio>

#include "automation/json_fields.h"
#include "automation/script.h"
#include "engine/tree_json.h"

namespace automation {

namespace {

// FNV-1a, 64 bits: the same text always gives the same digest, on every machine.
std::string digest(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the closing null. The zero padding keeps the width fixed: a hash of 0xab
    // prints as 00000000000000ab.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
}

}  // namespace

std::string checkpointJson(Game& game) {
    std::string state = stateJson(game);
    engine::Screen* top = game.engine().screens().top();
    std::string tree = top ? engine::treeJson(*top) : std::string("null");
    state.pop_back();  // the closing '}'
    return state + ",\"tree\":\"" + digest(tree) + "\"}";
}

std::optional<std::string> departureFrom(std::string_view expected, Game& game,
                                         std::string* error) {
    // A text that cannot be parsed also returns nothing, so callers look at `error` before taking
    // an empty result for agreement.
    auto want = jsonFields(expected, error);
    if (!want) return std::nullopt;
    auto have = jsonFields(checkpointJson(game), nullptr);
    if (!have) return std::nullopt;
    auto diff = firstDifference(*want, *have);
    if (!diff) return std::nullopt;
    return diff->path + " is " + diff->actual + " in the replay, " + diff->expected +
           " in the recording";
}

}  // namespace automation
