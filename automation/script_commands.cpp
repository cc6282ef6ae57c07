/*
 * Holds the table of script commands and what parses, runs and explains them. parseScriptLine
 * finds the row by the line's first word, reads the arguments as the row's usage words say and
 * stores the row in the command; runScriptCommand later calls that row's function with the shared
 * context. The context carries what lasts between commands: touches held down, frame rate,
 * renderer and the quit and departed flags. Parsing changes none of it, so a malformed line has no
 * effect on the game.
 */
#include "automation/script_commands.h"

#include <cctype>
#include <cmath>
#include <ostream>
#include <vector>

#include "automation/checkpoint.h"
#include "automation/json_fields.h"
#include "automation/script.h"
#include "automation/text.h"
#include "engine/screens.h"
#include "engine/step_clock.h"
#include "engine/tree_json.h"

namespace automation {

// One command: its name and arguments, its help, and what it does.
struct CommandRow {
    // The command's name and one word per argument; the words say what each argument is (see
    // script_commands.h). Error messages quote it as the expected form.
    std::string_view usage;
    // The help line (a '\n' continues it on the next line); empty for a command shown with the
    // row before it.
    std::string_view help;
    // Carries the command out; false with a message when it could not be done (the run stops).
    bool (*run)(ScriptContext& run, const ScriptCommand& c, std::string& error);
    // What the help shows for the command when it is not the usage alone.
    std::string_view shown = {};
};

namespace {

using Context = ScriptContext;
using Command = ScriptCommand;

// Guards the commands that start a touch. A second down on a held id is refused with a message, so
// the script has to end the first touch itself.
bool touchFree(Context& run, const char* cmd, int id, std::string& error) {
    if (!run.down.count(id)) return true;
    error = std::string(cmd) + ": touch " + std::to_string(id) + " is already down (send up " +
            std::to_string(id) + " X Y first)";
    return false;
}

// The opposite guard, for move, up and cancel: the id must have been put down by an earlier `down`
// line.
bool touchDown(Context& run, const char* cmd, int id, std::string& error) {
    if (run.down.count(id)) return true;
    error = std::string(cmd) + ": touch " + std::to_string(id) + " is not down";
    return false;
}

// After printing: false with a message when the output could not be written.
bool printed(Context& run, const char* cmd, std::string& error) {
    // The stream keeps its failed state, so one test after the flush covers the whole line.
    if (run.out) return true;
    error = std::string(cmd) + ": cannot write to the standard output (was it closed?)";
    return false;
}

// One row serves parsing, running, error texts and help. A new command needs a usage whose
// argument words readArgument knows, since a word it does not know is read as a coordinate.
constexpr CommandRow kCommands[] = {
    {"wait S", "advance S seconds of game time",
     [](Context& run, const Command& c, std::string&) {
         // The count is worked out once, before the first frame runs.
         for (long long i = 0, n = run.framesFor(c.seconds); i < n; ++i)
             run.frame();
         return true;
     }},
    {"frame S", "one late frame: the steps of S seconds (at most 6) run back to back",
     [](Context& run, const Command& c, std::string& error) {
         // A frame that came late: its steps back to back, as the frame loop runs them.
         const long long n = run.framesFor(c.seconds);
         // The limit is on steps, not seconds, because the steps in S seconds depend on the step's
         // length. It also makes the cast to int below lossless.
         if (n > engine::kMaxFrameSteps) {
             error = "frame: " + timeText(c.seconds) + " s is " + std::to_string(n) +
                     " steps; one frame runs at most " + std::to_string(engine::kMaxFrameSteps);
             return false;
         }
         // Only "frame 0" gets here; no frame runs and the hook is not called.
         if (n == 0) return true;
         // The steps go to the engine in a single call, so the hook below fires once for the lot,
         // unlike in `wait`, where it fires after each step.
         run.eng.runFrame(static_cast<int>(n), run.step, run.frameRate);
         if (run.frameHook) run.frameHook();
         return true;
     }},
    {"rate N", "the frames that follow come at N frames per second (1 to 60; 60 at the start)",
     [](Context& run, const Command& c, std::string&) {
         // Stays in the context and is handed to each later frame until another `rate` line
         // changes it.
         run.frameRate = c.frameRate;
         return true;
     }},
    {"tap X Y", "touch down, one frame, touch up at design point (X, Y)",
     [](Context& run, const Command& c, std::string& error) {
         // A tap uses touch 0, so it is refused while a `down 0` is still open. Press and release
         // happen within this one command, which is why the id is not entered in run.down.
         if (!touchFree(run, "tap", 0, error)) return false;
         run.eng.input().touchDown(0, {c.x, c.y});
         run.frame();
         run.eng.input().touchUp(0, {c.x, c.y});
         return true;
     }},
    {"down ID X Y", "raw touches (drags, pinches)",
     [](Context& run, const Command& c, std::string& error) {
         if (!touchFree(run, "down", c.id, error)) return false;
         // Remembers the id for the guards; `up` and `cancel` take it out again, after which it
         // can be used for a new touch.
         run.down.insert(c.id);
         run.eng.input().touchDown(c.id, {c.x, c.y});
         return true;
     },
     "down ID X Y | move ID X Y | up ID X Y"},
    {"move ID X Y", "",
     [](Context& run, const Command& c, std::string& error) {
         if (!touchDown(run, "move", c.id, error)) return false;
         run.eng.input().touchMove(c.id, {c.x, c.y});
         return true;
     }},
    {"up ID X Y", "",
     [](Context& run, const Command& c, std::string& error) {
         if (!touchDown(run, "up", c.id, error)) return false;
         run.down.erase(c.id);
         run.eng.input().touchUp(c.id, {c.x, c.y});
         return true;
     }},
    {"cancel ID", "the touch is cancelled (as when the window goes to the background)",
     [](Context& run, const Command& c, std::string& error) {
         if (!touchDown(run, "cancel", c.id, error)) return false;
         run.down.erase(c.id);
         run.eng.input().touchCancel(c.id);
         return true;
     }},
    {"drag X1 Y1 X2 Y2 S", "down, moves every frame for S seconds, up",
     [](Context& run, const Command& c, std::string& error) {
         if (!touchFree(run, "drag", 0, error)) return false;
         // With S = 0 this is 0: the loop and its division are skipped, and the touch goes down at
         // the start and up at the end point.
         const long long n = run.framesFor(c.seconds);
         engine::Vec2 from{c.x, c.y}, to{c.x2, c.y2};
         auto& input = run.eng.input();
         input.touchDown(0, from);
         for (long long i = 1; i <= n; ++i) {
             run.frame();
             // The share of the way covered after frame i. From x = 0 to x = 30 in 3 frames the
             // moves go to 10, 20 and 30.
             float t = static_cast<float>(i) / static_cast<float>(n);
             // The last move takes the end point itself, so float rounding cannot leave the drag
             // slightly short of it.
             input.touchMove(0, i == n ? to : from + (to - from) * t);
         }
         input.touchUp(0, to);
         return true;
     }},
    {"wheel X Y NOTCHES", "the mouse wheel turned NOTCHES at (X, Y) (up is positive: zooms in)",
     [](Context& run, const Command& c, std::string&) {
         run.eng.input().wheel({c.x, c.y}, c.notches);
         return true;
     }},
    {"key NAME", "key release",
     [](Context& run, const Command& c, std::string&) {
         run.eng.input().keyRelease(c.key);
         return true;
     },
     "key back | key NAME"},
    {"background S", "enter the background, S seconds pass, return",
     [](Context& run, const Command&, std::string&) {
         // The game is away for the given time: no frames run while it is.
         run.app.applicationDidEnterBackground(run.eng);
         // The two calls follow each other directly. The seconds are range-checked when the line
         // is parsed, but not read here.
         run.app.applicationWillEnterForeground(run.eng);
         return true;
     }},
    {"shot FILE.png", "draw the current frame to a PNG",
     [](Context& run, const Command& c, std::string& error) {
         // The renderer is made by the first shot and kept in the context, so later shots reuse it
         // and scripts without a shot never need one.
         if (!run.renderer) {
             std::string why;
             if (run.offscreen) {
                 // One pixel per design unit.
                 const engine::Size design = run.eng.renderConfig().designResolution;
                 run.renderer =
                     run.offscreen(static_cast<int>(design.width), static_cast<int>(design.height),
                                   run.eng.assets(), design, &why);
             }
             if (!run.renderer) {
                 // Covers both a missing factory, where no reason follows, and a factory that
                 // failed and gave one.
                 error = "shot: cannot draw without a renderer" + (why.empty() ? "" : ": " + why);
                 return false;
             }
         }
         run.renderer->drawFrame(run.eng.screens());
         std::string why;
         if (!run.renderer->savePNG(c.file, &why)) {
             // The renderer's own reason is preferred; the file name is the fallback when it gave
             // none.
             error = "shot: " + (why.empty() ? "cannot write " + c.file : why);
             return false;
         }
         return true;
     }},
    {"state", "print the game's state as one JSON line",
     [](Context& run, const Command&, std::string& error) {
         // Flushed at once, so that a closed or full output shows up in the stream's state before
         // printed() looks at it.
         run.out << stateJson(run.game) << '\n' << std::flush;
         return printed(run, "state", error);
     }},
    {"tree", "print the running screen's node tree as one JSON line",
     [](Context& run, const Command&, std::string& error) {
         engine::Screen* top = run.eng.screens().top();
         run.out << (top ? engine::treeJson(*top) : std::string("null")) << '\n' << std::flush;
         return printed(run, "tree", error);
     }},
    {"check JSON",
     "with --check: the state must hold every field JSON gives (a state\n"
     "line, with \"tree\" the digest of the node tree, or a part of one)",
     [](Context& run, const Command& c, std::string& error) {
         // With comparing off the line succeeds but is not counted as a passed check.
         if (!run.comparing) return true;
         std::string why;
         auto departure = departureFrom(c.json, run.game, &why);
         // Must come before the look at `departure`: departureFrom returns nothing both when the
         // states agree and when the text could not be read, and only the message tells them
         // apart.
         if (!why.empty()) {
             error = "check: " + why;
             return false;
         }
         if (departure) {
             // Makes ScriptRunner::run end with kDeparted instead of the status for a bad line.
             run.departed = true;
             error = "the replay departed from the recording: " + *departure;
             return false;
         }
         ++run.checksPassed;
         return true;
     }},
    {"quit", "end the run",
     [](Context& run, const Command&, std::string&) {
         // Only sets the flag; the loop in ScriptRunner::run sees it before reading another line.
         run.quit = true;
         return true;
     }},
};

// Pairs a key's name in scripts with its code. Several names may share a code, and keyName returns
// the first match, so the order of the rows decides what is written.
struct KeyEntry {
    std::string_view name;
    engine::KeyCode code;
};

// The first name of a code is the one a recording writes.
constexpr KeyEntry kKeys[] = {
    {"back", engine::KeyCode::Back},
    {"escape", engine::KeyCode::Back},
    {"backspace", engine::KeyCode::Back},
    {"menu", engine::KeyCode::Menu},
    {"enter", engine::KeyCode::Enter},
    {"return", engine::KeyCode::Enter},
    {"space", engine::KeyCode::Space},
    {"other", engine::KeyCode::Other},  // any key without a name
};

// The help's left column, and where the text of a line starts.
constexpr size_t kHelpIndent = 2;
// Left parts too long for this column get two spaces before their text instead.
constexpr size_t kHelpColumn = 26;

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// The first word of the usage: "tap X Y" gives "tap". For a usage without a space, such as "quit",
// find() returns npos and the whole text is the name.
std::string_view nameOf(const CommandRow& c) {
    return c.usage.substr(0, c.usage.find(' '));
}

std::string keyNames() {
    std::string names;
    for (const KeyEntry& k : kKeys)
        names += (names.empty() ? "" : ", ") + std::string(k.name);
    return names;
}

std::string commandNames() {
    std::string names;
    for (const CommandRow& c : kCommands)
        names += (names.empty() ? "" : ", ") + std::string(nameOf(c));
    return names;
}

// Accepts the ending in any case, as in "A.PNG". Five characters are the least, so a bare ".png"
// with no name before it is refused.
bool endsWithPng(const std::string& name) {
    if (name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// Reads one argument as its usage word says into the command; false with a message when the
// word is not such an argument. Coordinates fill x, y, x2, y2 in their order.
bool readArgument(std::string_view kind, const std::string& cmd, const std::string& word,
                  int& coordinates, ScriptCommand& c, std::string& error) {
    if (kind == "S") {
        auto v = parseNumber(word);
        if (!v) {
            error = cmd + ": " + inQuotes(word) + " is not a number of seconds";
            return false;
        }
        // Both ends are allowed. `wait`, `frame`, `drag` and `background` share this check, so
        // their durations have the same range.
        if (*v < 0 || *v > kMaxScriptSeconds) {
            error = cmd + ": " + inQuotes(word) + " seconds is out of range (0 to " +
                    std::to_string(static_cast<int>(kMaxScriptSeconds)) + ")";
            return false;
        }
        c.seconds = *v;
        return true;
    }
    if (kind == "ID") {
        auto v = parseInteger(word);
        if (!v || *v < 0) {
            error = cmd + ": " + inQuotes(word) + " is not a touch id (0, 1, 2...)";
            return false;
        }
        c.id = *v;
        return true;
    }
    if (kind == "N") {
        auto v = parseInteger(word);
        // The upper end is the engine's step rate; a script cannot ask for frames faster than
        // steps.
        if (!v || *v < 1 || *v > engine::kStepRate) {
            error = cmd + ": " + inQuotes(word) + " is not a frame rate (1 to " +
                    std::to_string(engine::kStepRate) + " frames per second)";
            return false;
        }
        c.frameRate = *v;
        return true;
    }
    if (kind == "NOTCHES") {
        auto v = parseNumber(word);
        // Zero is refused as well, since it would be a wheel event that turns nothing.
        if (!v || *v == 0 || std::fabs(*v) > 100) {
            error = cmd + ": " + inQuotes(word) +
                    " is not a number of notches (up to 100 either way, not 0; positive is up)";
            return false;
        }
        c.notches = static_cast<float>(*v);
        return true;
    }
    if (kind == "NAME") {
        auto key = keyByName(word);
        if (!key) {
            // The list of known names is built from the key table, so it follows when a key is
            // added.
            error = cmd + ": unknown key " + inQuotes(word) + " (known: " + keyNames() + ")";
            return false;
        }
        c.key = *key;
        return true;
    }
    if (kind == "FILE.png") {
        if (!endsWithPng(word)) {
            error = cmd + ": " + inQuotes(word) + " is not a file name ending in .png";
            return false;
        }
        c.file = word;
        return true;
    }
    // X, Y, X1, Y1, X2, Y2. Points far off the screen are allowed (a drag may leave it), absurd
    // ones are not.
    auto v = parseNumber(word);
    if (!v || std::fabs(*v) > 1e6) {
        error = cmd + ": " + inQuotes(word) + " is not a coordinate";
        return false;
    }
    // The counter moves on only for coordinates: in "down ID X Y" the id leaves it at 0, so X
    // still goes to x. In "drag X1 Y1 X2 Y2 S" the third one lands in x2. A usage may have four
    // coordinates at most.
    float* const slots[] = {&c.x, &c.y, &c.x2, &c.y2};
    *slots[coordinates++] = static_cast<float>(*v);
    return true;
}

// The rest of the line after the command's name, as one JSON object.
void readJson(std::string_view line, const std::string& cmd, ParsedLine& p) {
    std::string_view rest = trim(line);
    // Takes the raw text after the name instead of the split words, because the JSON may hold
    // spaces of its own.
    rest = trim(rest.substr(cmd.size()));
    if (rest.empty()) {
        p.error = cmd + ": expected '" + cmd + " JSON' (the state to compare with), got nothing";
        return;
    }
    std::string why;
    // The fields are thrown away; this only checks the text. A malformed line is thus reported
    // even when comparing is off and the command would do nothing.
    if (!jsonFields(rest, &why)) {
        p.error = cmd + ": not a JSON object: " + why;
        return;
    }
    p.command.json = std::string(rest);
    p.kind = ParsedLine::Kind::Command;
}

}  // namespace

std::optional<engine::KeyCode> keyByName(std::string_view name) {
    for (const KeyEntry& k : kKeys)
        if (k.name == name) return k.code;
    return std::nullopt;
}

std::string keyName(engine::KeyCode key) {
    // For a code with several names the first row wins: Back is written as "back", not "escape". A
    // code not in the table becomes "other".
    for (const KeyEntry& k : kKeys)
        if (k.code == key) return std::string(k.name);
    return "other";
}

ParsedLine parseScriptLine(std::string_view line) {
    ParsedLine p;
    std::vector<std::string> w = splitWords(line);
    // Tests for an empty line first, as there is no first word to look at then.
    if (w.empty() || w[0][0] == '#') return p;
    // Assumed to be an error from here on, so each early return below needs only to set the
    // message. The kind becomes Command once the arguments have been read.
    p.kind = ParsedLine::Kind::Error;
    const std::string& cmd = w[0];
    const CommandRow* entry = nullptr;
    for (const CommandRow& c : kCommands)
        if (nameOf(c) == cmd) entry = &c;
    if (!entry) {
        p.error = "unknown command " + inQuotes(cmd) + " (commands: " + commandNames() + ")";
        return p;
    }
    // Points into the constant table, which lives as long as the program, so the command may be
    // kept after this call.
    p.command.row = entry;

    std::vector<std::string> kinds = splitWords(entry->usage);
    // Drops the command's name, leaving one word per argument: "tap X Y" gives X and Y.
    kinds.erase(kinds.begin());
    // Handled before the count below, because a JSON object with spaces splits into any number of
    // words.
    if (kinds.size() == 1 && kinds[0] == "JSON") {
        readJson(line, cmd, p);
        return p;
    }
    const size_t n = w.size() - 1;
    // The number must match exactly, as no argument is optional. "tap 10" is answered with:
    // expected 'tap X Y' (2 arguments), got 1.
    if (n != kinds.size()) {
        p.error = cmd + ": expected '" + std::string(entry->usage) + "' (" +
                  std::to_string(kinds.size()) + " argument" + (kinds.size() == 1 ? "" : "s") +
                  "), got " + std::to_string(n);
        return p;
    }
    int coordinates = 0;
    for (size_t i = 0; i < kinds.size(); ++i)
        if (!readArgument(kinds[i], cmd, w[i + 1], coordinates, p.command, p.error)) return p;
    p.kind = ParsedLine::Kind::Command;
    return p;
}

std::string_view ScriptCommand::name() const {
    return row ? nameOf(*row) : std::string_view();
}

// Runs a single step as one frame, then the hook. `wait`, `tap` and `drag` advance through here,
// so the hook sees each of their frames.
void ScriptContext::frame() {
    eng.runFrame(1, step, frameRate);
    if (frameHook) frameHook();
}

long long ScriptContext::framesFor(double seconds) const {
    // The namespace is needed: inside the class the plain name finds this member, which takes one
    // argument, and hides the free function.
    return automation::framesFor(seconds, static_cast<double>(step));
}

bool runScriptCommand(ScriptContext& context, const ScriptCommand& command, std::string& error) {
    // A command that did not come out of a successful parse may have no row; calling through it
    // would dereference null.
    if (!command.row) {
        error = "no command to run";
        return false;
    }
    return command.row->run(context, command, error);
}

std::string scriptCommandsHelp() {
    std::string out;
    for (const CommandRow& c : kCommands) {
        // Such a command is shown with the row before it: `move` and `up` appear in the line of
        // `down`.
        if (c.help.empty()) continue;
        std::string left(kHelpIndent, ' ');
        left += c.shown.empty() ? c.usage : c.shown;
        // Pads up to the help column: "wait S" with its indent is 8 characters and gets 18 spaces.
        // The touch commands' line is 39 long, past the column, and gets just two.
        left += std::string(left.size() + 2 < kHelpColumn ? kHelpColumn - left.size() : 2, ' ');
        std::string help(c.help);
        // True for the `key` row alone; its help ends with the accepted names.
        if (c.usage.find(" NAME") != std::string_view::npos) help += " (" + keyNames() + ")";
        size_t at = 0;
        // Writes one output line per '\n' in the help. Only the first carries the usage; after it
        // the left part is blank, so the text lines up at the help column. The last piece is
        // written after the loop.
        for (size_t nl; (nl = help.find('\n', at)) != std::string::npos; at = nl + 1) {
            out += left + help.substr(at, nl - at) + "\n";
            left = std::string(kHelpColumn, ' ');
        }
        out += left + help.substr(at) + "\n";
    }
    return out;
}

}  // namespace automation
