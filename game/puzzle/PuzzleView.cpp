// Stand-in until the screen is built: an empty layer of this class.
#include "game/puzzle/PuzzleView.h"

#include "game/app/Conventions.h"

std::unique_ptr<engine::Screen> PuzzleView::createScene() {
    auto layer = std::make_unique<PuzzleView>();
    if (!layer->init()) return engine::Screen::create();
    return conventions::screenWith(std::move(layer));
}

bool PuzzleView::init() { return true; }
