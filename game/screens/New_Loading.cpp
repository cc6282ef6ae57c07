// Stand-in until the screen is built: an empty layer of this class.
#include "game/screens/New_Loading.h"

#include "game/app/Conventions.h"

std::unique_ptr<engine::Screen> New_Loading::createScene() {
    auto layer = std::make_unique<New_Loading>();
    if (!layer->init()) return engine::Screen::create();
    return conventions::screenWith(std::move(layer));
}

bool New_Loading::init() { return true; }
