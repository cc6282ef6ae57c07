// The script's vocabulary: one table of commands (script_commands.cpp). A command's row reads its
// line, gives its help text, words its errors and carries it out. A command's usage ("drag X1 Y1
// X2 Y2 S") says what its arguments are: S seconds of game time, X and Y design points (X1 Y1 X2
// Y2 for two), ID a touch id, NOTCHES the turn of a mouse wheel, NAME a key name, FILE.png a
// picture to write, JSON the rest of the line as one object, N a frame rate.
//
// Blank lines and lines starting with '#' are skipped. An unknown command or a bad argument is an
// error that says what is wrong.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/render/renderer.h"
#include "game/app/Game.h"

namespace automation {

// The longest time one command may cover, so that a typing slip cannot hang a run.
inline constexpr double kMaxScriptSeconds = 3600;

struct CommandRow;  // one row of the command table

struct ScriptCommand {
    const CommandRow* row = nullptr;  // the command (none for a line that is not one)
    int id = 0;                       // down / move / up / cancel
    float x = 0, y = 0;               // tap, down, move, up; drag start
    float x2 = 0, y2 = 0;             // drag end
    double seconds = 0;               // wait, frame, drag, background
    float notches = 0;                // wheel: positive zooms in
    int frameRate = 0;                // rate
    engine::KeyCode key = engine::KeyCode::None;
    std::string file;  // shot
    std::string json;  // check: the expected state

    // The command's name as a script writes it ("wait"); empty when there is no command.
    std::string_view name() const;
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
// The name a script gives the key: the first name of its code ("back" for the back key), "other"
// for a key the game has no name for.
std::string keyName(engine::KeyCode key);

// One line a command ("  wait S                  advance S seconds of game time"), for --help.
std::string scriptCommandsHelp();

// What the commands work on while a script runs: the game and its engine, the application, where
// printed lines go, the step of one frame, and what the run has kept between lines.
struct ScriptContext {
    ScriptContext(Game& game, engine::Application& app, std::ostream& out, float step)
        : game(game), eng(game.engine()), app(app), out(out), step(step) {}

    Game& game;
    engine::Engine& eng;
    engine::Application& app;
    std::ostream& out;
    float step;  // the game time of one frame
    // The frame rate the game is told for every frame the script runs (`rate N`).
    int frameRate = engine::kStepRate;
    bool quit = false;
    bool comparing = false;  // `check` lines compare (with --check)
    bool departed = false;   // a check found the replay departed from the recording
    int checksPassed = 0;
    std::set<int> down;  // touches put down by the script and not yet up
    // Makes the renderer for shots on the first shot; without one a shot is an error.
    engine::OffscreenRendererFactory offscreen;
    std::unique_ptr<engine::Renderer> renderer;
    std::function<void()> frameHook;  // after every frame the script steps

    // One frame of `step` seconds at frameRate.
    void frame();
    // The frames of `step` that `seconds` take (see framesFor in script.h).
    long long framesFor(double seconds) const;
};

// Carries out the command with its row; false with a message when it could not be done.
bool runScriptCommand(ScriptContext& context, const ScriptCommand& command, std::string& error);

}  // namespace automation
