// The headless script runner: one command a line, run against the engine at a fixed step.
//
//   wait S                 advance S seconds of game time
//   frame S                one frame that came late: the steps of S seconds run back to back
//                          (at most six), as the frame loop runs a frame it catches up
//   tap X Y                touch down, one frame, touch up at design point (X, Y)
//   down ID X Y | move ID X Y | up ID X Y     raw touches
//   cancel ID              the touch is cancelled (the window lost it)
//   drag X1 Y1 X2 Y2 S     down, a move every frame for S seconds, up at the end point
//   wheel X Y N            the mouse wheel turned N notches (up is positive) at (X, Y)
//   key back | key NAME    key release (back, escape and backspace are the back key)
//   background S           enter the background, S seconds pass (no frames), return
//   shot FILE.png          draw the current frame to a PNG
//   state                  one JSON line: scene, stack, overlays, transition, time, globals, store
//   tree                   the running screen's node tree as one JSON line
//   check JSON             with comparing on: the state must match JSON (see checkpoint.h)
//   quit
//
// Blank lines and lines starting with '#' are skipped. An unknown command or a bad argument ends
// the run with "line N: ..." on the error stream and status 2.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/input.h"

namespace engine {
class Renderer;
}

namespace automation {

// The longest time one command may cover, so that a typing slip cannot hang a run.
inline constexpr double kMaxScriptSeconds = 3600;
// The frames of `step` seconds that `seconds` of game time take: at least one for any time at
// all (a wait always moves the clock), and never more than a long long holds at any allowed
// time scale.
long long framesFor(double seconds, double step);

struct ScriptCommand {
    enum class Op {
        Wait,
        Frame,
        Tap,
        Down,
        Move,
        Up,
        Cancel,
        Drag,
        Key,
        Wheel,
        Background,
        Shot,
        State,
        Tree,
        Check,
        Quit
    };
    Op op = Op::Quit;
    int id = 0;            // down / move / up
    float x = 0, y = 0;    // tap, down, move, up; drag start
    float x2 = 0, y2 = 0;  // drag end
    double seconds = 0;    // wait, frame, drag, background
    float notches = 0;     // wheel: positive zooms in
    engine::KeyCode key = engine::KeyCode::None;
    std::string file;  // shot
    std::string json;  // check: the expected state
};

struct ParsedLine {
    enum class Kind { Skip, Command, Error };
    Kind kind = Kind::Skip;
    ScriptCommand command;
    std::string error;  // what is wrong, without the "line N: " prefix
};

ParsedLine parseScriptLine(std::string_view line);

// The key code of a key name of the script ("back", "escape", "enter"...); nothing when unknown.
std::optional<engine::KeyCode> keyByName(std::string_view name);

// The game's state as one JSON line (no newline).
std::string stateJson(engine::Engine& eng);

class ScriptRunner {
  public:
    // `step` is the game time of one frame (1/60 s, times the time scale).
    ScriptRunner(engine::Engine& eng, engine::Application& app, std::ostream& out, float step);
    ~ScriptRunner();

    // Runs one command; false with a message when it could not be done (the run stops).
    bool execute(const ScriptCommand& command, std::string& error);
    // Runs each line as soon as it has been read; 0 at quit or the end of the input, 2 after a
    // bad line (reported on `err` as "line N: ...").
    int run(std::istream& in, std::ostream& err);

    bool quitRequested() const { return quit_; }
    // With comparing on, each `check` line compares the state with the one it holds and the run
    // stops with status 3 at the first departure; with it off, `check` lines are passed over.
    void setComparing(bool on) { comparing_ = on; }
    int checksPassed() const { return checksPassed_; }
    // The status of a run that stopped because the replay departed from the recording.
    static constexpr int kDeparted = 3;
    // The renderer for shots, made on the first shot (replaceable for tests).
    using RendererFactory = std::function<std::unique_ptr<engine::Renderer>(std::string* error)>;
    void setRendererFactory(RendererFactory factory) { factory_ = std::move(factory); }
    // Called after every frame the script steps (tests look at each frame).
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

  private:
    void frame();
    // After printing: false with a message when the output could not be written.
    bool printed(const char* cmd, std::string& error);
    long long framesFor(double seconds) const;

    engine::Engine& eng_;
    engine::Application& app_;
    std::ostream& out_;
    float step_;
    bool quit_ = false;
    bool comparing_ = false;
    bool departed_ = false;
    int checksPassed_ = 0;
    std::set<int> down_;  // touches put down by the script and not yet up
    RendererFactory factory_;
    std::function<void()> frameHook_;
    std::unique_ptr<engine::Renderer> renderer_;
};

}  // namespace automation
