// The body of the frame loop every SDL platform runs, one call a frame:
//
//   1. the events: each is handed to the game as touches and keys, or is the program's own
//      (quit, fullscreen, background); an event that loses what the output showed redraws it
//   2. the background: going away cancels the touches and stops the game's input; coming back
//      starts the clock afresh (the time away is not caught up)
//   3. the steps: as many fixed steps as the clock says are due, run as one frame (a late frame
//      catches up at most kLongestFrame; see engine/step_clock.h) at the frame rate the frame's
//      real interval makes
//   4. the redraw check: only a frame that looks different from the last one is drawn, and where
//      the output keeps its last frame, only the parts that changed
//   5. draw and present
//
// What differs between the platforms stays with them: the clock and its pacing, the window or
// page, quitting and fullscreen, and what the page holds the game for. They say it through Hooks.
#pragma once

#include <SDL2/SDL.h>

#include <functional>

#include "engine/engine.h"
#include "engine/redraw.h"
#include "engine/sdl/events.h"
#include "engine/step_clock.h"

namespace engine::sdl {

class SdlRenderer;

class FrameLoop {
  public:
    // Every hook may be left empty.
    struct Hooks {
        // The platform's own events, kept from the game (still redrawn for when they lose the
        // output): true to keep it.
        std::function<bool(const SDL_Event&)> keepFromGame;
        // The window was closed.
        std::function<void()> quit;
        // The player asked for fullscreen on or off (F11, Alt+Enter).
        std::function<void()> toggleFullscreen;
        // The output cannot be seen (a minimised window): nothing is drawn, the game stays away.
        std::function<bool()> hidden;
        // The platform shows something of its own over the whole output (the page's "Tap to
        // play"): the game runs on, nothing is drawn, and the first frame after is drawn whole.
        std::function<bool()> covered;
        // The game does not step this frame (a script drives it, or its pictures are not in
        // place); the time it is held is not caught up.
        std::function<bool()> holdsGame;
        // The clock said more steps were due than a frame runs: the rest was dropped.
        std::function<void(const StepClock::Due&)> longFrame;
        // A frame ran `steps` steps (0 included) at `frameRate` frames per second.
        std::function<void(int steps, int frameRate)> stepped;
        // The game came back from the background after `seconds` away.
        std::function<void(double seconds)> returned;
        // What the platform draws over the game's picture (the window's store line): asked
        // every frame whether it changed (the frame is drawn then, though the game's did not),
        // and drawn after the game, before the picture is presented.
        std::function<bool()> overChanged;
        std::function<void()> drawOver;
        // Whether anything is drawn over the game now: a frame that draws again only what
        // changed would draw it twice over the rest.
        std::function<bool()> overShown;
    };

    struct Frame {
        int steps = 0;                      // steps run
        int frameRate = engine::kStepRate;  // what the game was told (when it stepped)
        bool presented = false;             // drawn and presented
    };

    // `clock` is the wall clock in seconds; `step` the game time of one step (the time scale's).
    FrameLoop(Engine& eng, Application& app, SDL_Window* window, SdlRenderer& renderer,
              std::function<double()> clock, float step, Hooks hooks);

    // The launch: the application's start-up and the launch frame (a step of 0 s, so that the
    // first screen is on top before any event), as in a headless run; the clock starts then.
    void launch();
    // One frame (see above).
    Frame frame();
    // In the background nothing runs: waits up to `ms` for an event and handles it.
    void waitForEvent(int ms);
    // The loop has been asked to end: the rest of the frame is not run.
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

    bool inBackground() const { return background_; }
    // Seconds since the game went to the background.
    double secondsAway() const { return clock_() - awaySince_; }
    // Starts the clock afresh (the time until now is not caught up).
    void restartClock() { stepClock_.restart(clock_()); }
    EventMapper& events() { return events_; }
    unsigned long long framesDrawn() const { return drawn_; }

  private:
    void handle(const SDL_Event& e);

    Engine& eng_;
    Application& app_;
    SDL_Window* window_;
    SdlRenderer& renderer_;
    std::function<double()> clock_;
    float step_;
    Hooks hooks_;
    EventMapper events_;
    StepClock stepClock_;
    RedrawCheck redraw_;
    bool background_ = false;
    bool stopped_ = false;
    double awaySince_ = 0;
    unsigned long long drawn_ = 0;
};

}  // namespace engine::sdl
