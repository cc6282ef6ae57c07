// How a screen class's builder (createScene) makes its screen: one layer of the class, built for
// the game, on a screen of its own.
#pragma once

#include <memory>

#include "engine/screens.h"
#include "game/app/Game.h"

namespace conventions {

// A screen of the engine holding one layer at z-order 0.
template <class L>
std::unique_ptr<engine::Screen> screenWith(engine::Engine& eng, std::unique_ptr<L> layer) {
    auto screen = engine::Screen::create(eng);
    if (layer) screen->addChild(std::move(layer), 0);
    return screen;
}

// A new layer of that class for the game, initialised, on a screen of its own; an empty screen
// when the layer's init fails.
template <class L>
std::unique_ptr<engine::Screen> sceneOf(Game& game) {
    auto layer = std::make_unique<L>(game);
    if (!layer->init()) return engine::Screen::create(game.engine());
    return screenWith(game.engine(), std::move(layer));
}

}  // namespace conventions
