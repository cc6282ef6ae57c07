// The running engine, as the game reaches it: the one way game code finds the engine it runs on
// (the program, the browser page or a test made it before the first screen).
#pragma once

#include "engine/engine.h"

inline engine::Engine& runningEngine() {
    return engine::Engine::get();
}
