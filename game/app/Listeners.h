// How a screen listens: one-by-one touches and key releases on its layer.
#pragma once

#include <functional>

#include "engine/input.h"
#include "engine/node.h"

namespace conventions {

// A one-by-one listener on the layer with its handlers; began returns true whatever it did.
// `cancelled` hears the touches the platform took away instead of lifting them.
int listenForTouches(engine::Node* layer, bool swallow, std::function<void(engine::Touch&)> began,
                     std::function<void(engine::Touch&)> moved = {},
                     std::function<void(engine::Touch&)> ended = {},
                     std::function<void(engine::Touch&)> cancelled = {});
// Key releases reach `handler` (it receives every key; screens act on KeyCode::Back only).
int listenForKeys(engine::Node* layer, std::function<void(engine::KeyCode)> handler);

}  // namespace conventions
