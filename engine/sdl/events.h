// Turning the window's SDL events into the game's input: the mouse is touch 0, each finger on a
// touchscreen a touch of its own, Escape, Backspace and the platform back key the back key.
// Events that concern the program rather than the game (quit, fullscreen, background) are
// handed back to the caller.
#pragma once

#include <SDL2/SDL.h>

#include <map>

#include "engine/geometry.h"
#include "engine/input.h"

namespace engine::sdl {

class EventMapper {
  public:
    enum class Result { None, Quit, ToggleFullscreen, EnterBackground, ReturnToForeground };

    EventMapper(engine::InputDispatcher& input, engine::Size design)
        : input_(input), design_(design) {}

    // `windowWidth` x `windowHeight` is the window's size in the points mouse events use.
    Result handle(const SDL_Event& event, int windowWidth, int windowHeight);
    // Ends every touch that is down (the window lost the mouse or the fingers).
    void cancelTouches();
    // While the game is in the background no touch or key reaches it (the program's own keys,
    // such as fullscreen, still work).
    void setSuspended(bool suspended) { suspended_ = suspended; }

    static engine::KeyCode keyCodeFor(SDL_Keycode key);

  private:
    engine::Vec2 toDesign(float x, float y, int windowWidth, int windowHeight) const;

    engine::InputDispatcher& input_;
    engine::Size design_;
    bool suspended_ = false;
    bool mouseDown_ = false;
    bool enterSwallowed_ = false;  // the Enter of Alt+Enter releases nothing
    std::map<SDL_FingerID, int> fingers_;
    int nextFingerTouch_ = 1;  // touch 0 is the mouse
};

// Whether after this event the output must be drawn again whatever the game did: the system
// lost, showed again or stretched what the window or canvas held.
bool losesDrawing(const SDL_Event& e);

}  // namespace engine::sdl
