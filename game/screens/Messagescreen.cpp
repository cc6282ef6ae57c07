// Stand-in until the overlay is built: an empty layer of this class.
#include "game/screens/Messagescreen.h"

#include "game/app/Conventions.h"

std::unique_ptr<Messagescreen> Messagescreen::create() {
    auto layer = std::make_unique<Messagescreen>();
    if (!layer->init()) return nullptr;
    return layer;
}

std::unique_ptr<engine::Screen> Messagescreen::createScene() {
    return conventions::screenWith(create());
}

bool Messagescreen::init() { return true; }
