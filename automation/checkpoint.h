// A checkpoint: the game's state line with a digest of the running screen's node tree, as a
// recording writes it after `check` and a replay compares it.
//
// The state line alone says which screen runs and what the globals and the store hold; the
// digest ("tree") also catches what only the nodes show, such as a find in a level (an object
// gone, the score label changed) before it reaches the store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/app/Game.h"

namespace automation {

// The state line of `stateJson` with one more field, "tree": a 64-bit digest (16 hex digits) of
// the running screen's node tree as `tree` prints it.
std::string checkpointJson(Game& game);

// How the game's state departs from `expected` (a checkpoint, or any part of one such as
// {"scene": "MapView"}): "store.Level1 is 2 in the replay, 3 in the recording". Nothing when it
// agrees; `error` says what is wrong when `expected` is not a JSON object.
std::optional<std::string> departureFrom(std::string_view expected, Game& game, std::string* error);

}  // namespace automation
