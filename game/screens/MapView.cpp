// Stand-in until the screen is built: an empty layer of this class.
#include "game/screens/MapView.h"

#include "game/app/Conventions.h"

std::unique_ptr<engine::Screen> MapView::createScene() {
    auto layer = std::make_unique<MapView>();
    if (!layer->init()) return engine::Screen::create();
    return conventions::screenWith(std::move(layer));
}

bool MapView::init() { return true; }
