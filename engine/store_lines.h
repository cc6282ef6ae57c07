// What the player is told when progress cannot be kept and when it is kept again: the same
// words on every platform (the window draws them over the game; the browser's page shows them
// beside it, in web/browser_store.js, which a test holds to these).
#pragma once

namespace engine {

inline constexpr const char* kProgressNotKeptLine =
    "Progress can\u2019t be saved right now. Play on: it is saved as soon as it can be.";
inline constexpr const char* kProgressKeptAgainLine = "Progress is saved again.";

}  // namespace engine
