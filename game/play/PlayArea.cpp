// Stand-in until the screen is built: an empty layer of this class.
#include "game/play/PlayArea.h"

#include "game/app/Conventions.h"

std::unique_ptr<engine::Screen> PlayArea::createScene() {
    auto layer = std::make_unique<PlayArea>();
    if (!layer->init()) return engine::Screen::create();
    return conventions::screenWith(std::move(layer));
}

bool PlayArea::init() { return true; }
