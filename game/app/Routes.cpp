// The one place that knows every screen class: it builds the screen of each place with that
// class's builder and shows it the way the route says.
#include <memory>

#include "engine/log.h"
#include "game/app/Game.h"
#include "game/arrest/ArrestView.h"
#include "game/play/PlayArea.h"
#include "game/puzzle/PuzzleView.h"
#include "game/screens/HelloWorld.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/MapView.h"
#include "game/screens/Messagescreen.h"
#include "game/screens/New_Loading.h"

// Builds a new screen on every call and hands its ownership to the caller. A new Place needs its
// case here, or go() finds no screen for it.
std::unique_ptr<engine::Screen> Game::screenFor(Place place) {
    switch (place) {
        case Place::Loading:
            return New_Loading::createScene(*this);
        case Place::MainMenu:
            return HelloWorld::createScene(*this);
        case Place::CaseMap:
            return MapView::createScene(*this);
        case Place::LevelSelection:
            return LevelScreen::createScene(*this);
        case Place::Level:
            return PlayArea::createScene(*this);
        case Place::Puzzle:
            return PuzzleView::createScene(*this);
        case Place::Arrest:
            return ArrestView::createScene(*this);
        case Place::CaseMessage:
            return Messagescreen::createScene(*this);
    }
    // Reached only by a value that is none of the enumerators; go() answers the null by keeping
    // the current screen.
    return nullptr;
}

// Gives the bare layer, without a screen around it, and the caller owns it.
std::unique_ptr<engine::Layer> Game::caseMessageOverlay() {
    return Messagescreen::create(*this);
}

void Game::go(const Route& route) {
    // The screen is built before the running one is touched, so a null result changes nothing.
    // State the new screen is built from, such as isCaseNo, has to be set before this call.
    std::unique_ptr<engine::Screen> screen = screenFor(route.to);
    if (!screen) {
        engine::logWarning("screens: no screen was given to show; the current one stays");
        return;
    }
    auto& screens = engine_.screens();
    switch (route.how) {
        case Transition::Cut:
            screens.replace(std::move(screen));
            break;
        case Transition::Fade:
            // Only a fade uses the route's seconds; the other two ways ignore them.
            screens.replaceWithFade(std::move(screen), route.seconds);
            break;
        case Transition::Push:
            screens.push(std::move(screen));
            break;
    }
}
