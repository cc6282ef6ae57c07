// Stand-in until the screen is built: an empty layer of this class.
#include "game/arrest/ArrestView.h"

#include "game/app/Conventions.h"

std::unique_ptr<engine::Screen> ArrestView::createScene() {
    auto layer = std::make_unique<ArrestView>();
    if (!layer->init()) return engine::Screen::create();
    return conventions::screenWith(std::move(layer));
}

bool ArrestView::init() { return true; }
