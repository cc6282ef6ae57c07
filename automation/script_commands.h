// The script's vocabulary: one table of commands (script_commands.cpp) that reads each line, gives
// the help text and words every error. A command's usage ("drag X1 Y1 X2 Y2 S") says what its
// arguments are: S seconds of game time, X and Y design points (X1 Y1 X2 Y2 for two), ID a touch
// id, NOTCHES the turn of a mouse wheel, NAME a key name, FILE.png a picture to write, JSON the
// rest of the line as one object.
//
// Blank lines and lines starting with '#' are skipped. An unknown command or a bad argument is an
// error that says what is wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/input.h"

namespace automation {

// The longest time one command may cover, so that a typing slip cannot hang a run.
inline constexpr double kMaxScriptSeconds = 3600;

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
        Wheel,
        Key,
        Background,
        Shot,
        State,
        Tree,
        Check,
        Quit
    };
    Op op = Op::Quit;
    int id = 0;            // down / move / up / cancel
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
// The name a script gives the key: the first name of its code ("back" for the back key), "other"
// for a key the game has no name for.
std::string keyName(engine::KeyCode key);

// One line a command ("  wait S                  advance S seconds of game time"), for --help.
std::string scriptCommandsHelp();

}  // namespace automation
