// Stand-in until the screen is built: an empty layer of this class.
#include "game/screens/HelloWorld.h"

#include "game/app/Conventions.h"

std::unique_ptr<engine::Screen> HelloWorld::createScene() {
    auto layer = std::make_unique<HelloWorld>();
    if (!layer->init()) return engine::Screen::create();
    return conventions::screenWith(std::move(layer));
}

bool HelloWorld::init() { return true; }
