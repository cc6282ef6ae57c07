// The headless script runner: one command a line (the commands are in script_commands.h, and
// `casefile --help` lists them), run against the engine at a fixed step. A wait runs frames of
// one step; `frame S` runs the steps of S seconds as one frame, as the frame loop runs a frame
// that came late; `background S` runs no frame at all.
//
// Blank lines and lines starting with '#' are skipped. An unknown command or a bad argument ends
// the run with "line N: ..." on the error stream and status 2.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "automation/script_commands.h"
#include "engine/engine.h"
#include "engine/render/renderer.h"
#include "game/app/Game.h"

namespace automation {

// The frames of `step` seconds that `seconds` of game time take: at least one for any time at
// all (a wait always moves the clock), and never more than a long long holds at any allowed
// time scale.
long long framesFor(double seconds, double step);

// The game's state as one JSON line (no newline): its screens, its game state, its store.
std::string stateJson(Game& game);

class ScriptRunner {
  public:
    // `step` is the game time of one frame (1/60 s, times the time scale).
    // The game runs on its own engine; `app` is the application launched on it.
    ScriptRunner(Game& game, engine::Application& app, std::ostream& out, float step);
    ~ScriptRunner();

    // Runs one command; false with a message when it could not be done (the run stops).
    bool execute(const ScriptCommand& command, std::string& error);
    // Runs each line as soon as it has been read; 0 at quit or the end of the input, 2 after a
    // bad line (reported on `err` as "line N: ...").
    int run(std::istream& in, std::ostream& err);

    bool quitRequested() const { return context_.quit; }
    // With comparing on, each `check` line compares the state with the one it holds and the run
    // stops with status 3 at the first departure; with it off, `check` lines are passed over.
    void setComparing(bool on) { context_.comparing = on; }
    int checksPassed() const { return context_.checksPassed; }
    // The status of a run that stopped because the replay departed from the recording.
    static constexpr int kDeparted = 3;
    // How a shot gets its renderer, made on the first shot: the back end's offscreen renderer,
    // handed over by the program. Without one a shot is an error that says so.
    void setRendererFactory(engine::OffscreenRendererFactory factory) {
        context_.offscreen = std::move(factory);
    }
    // Called after every frame the script steps (tests look at each frame).
    void setFrameHook(std::function<void()> hook) { context_.frameHook = std::move(hook); }

  private:
    ScriptContext context_;
};

}  // namespace automation
