// Stand-in until the screen is built: an empty layer of this class.
#include "game/screens/LevelScreen.h"

#include "game/app/Conventions.h"

std::unique_ptr<engine::Screen> LevelScreen::createScene() {
    auto layer = std::make_unique<LevelScreen>();
    if (!layer->init()) return engine::Screen::create();
    return conventions::screenWith(std::move(layer));
}

bool LevelScreen::init() { return true; }
