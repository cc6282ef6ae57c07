#include "automation/script_commands.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "automation/json_fields.h"
#include "automation/text.h"

namespace automation {

namespace {

using Op = ScriptCommand::Op;

struct CommandEntry {
    // The command's name and one word per argument; the words say what each argument is (see
    // script_commands.h). Error messages quote it as the expected form.
    std::string_view usage;
    Op op;
    // The help line (a '\n' continues it on the next line); empty for a command shown with the
    // entry before it.
    std::string_view help;
    // What the help shows for the command when it is not the usage alone.
    std::string_view shown = {};
};

constexpr CommandEntry kCommands[] = {
    {"wait S", Op::Wait, "advance S seconds of game time"},
    {"frame S", Op::Frame, "one late frame: the steps of S seconds (at most 6) run back to back"},
    {"tap X Y", Op::Tap, "touch down, one frame, touch up at design point (X, Y)"},
    {"down ID X Y", Op::Down, "raw touches (drags, pinches)",
     "down ID X Y | move ID X Y | up ID X Y"},
    {"move ID X Y", Op::Move, ""},
    {"up ID X Y", Op::Up, ""},
    {"cancel ID", Op::Cancel, "the touch is cancelled (as when the window goes to the background)"},
    {"drag X1 Y1 X2 Y2 S", Op::Drag, "down, moves every frame for S seconds, up"},
    {"wheel X Y NOTCHES", Op::Wheel,
     "the mouse wheel turned NOTCHES at (X, Y) (up is positive: zooms in)"},
    {"key NAME", Op::Key, "key release", "key back | key NAME"},
    {"background S", Op::Background, "enter the background, S seconds pass, return"},
    {"shot FILE.png", Op::Shot, "draw the current frame to a PNG"},
    {"state", Op::State, "print the game's state as one JSON line"},
    {"tree", Op::Tree, "print the running screen's node tree as one JSON line"},
    {"check JSON", Op::Check,
     "with --check: the state must hold every field JSON gives (a state\n"
     "line, with \"tree\" the digest of the node tree, or a part of one)"},
    {"quit", Op::Quit, "end the run"},
};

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
constexpr size_t kHelpColumn = 26;

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

std::string_view nameOf(const CommandEntry& c) {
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
    for (const CommandEntry& c : kCommands)
        names += (names.empty() ? "" : ", ") + std::string(nameOf(c));
    return names;
}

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
    if (kind == "NOTCHES") {
        auto v = parseNumber(word);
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
    float* const slots[] = {&c.x, &c.y, &c.x2, &c.y2};
    *slots[coordinates++] = static_cast<float>(*v);
    return true;
}

// The rest of the line after the command's name, as one JSON object.
void readJson(std::string_view line, const std::string& cmd, ParsedLine& p) {
    std::string_view rest = trim(line);
    rest = trim(rest.substr(cmd.size()));
    if (rest.empty()) {
        p.error = cmd + ": expected '" + cmd + " JSON' (the state to compare with), got nothing";
        return;
    }
    std::string why;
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
    for (const KeyEntry& k : kKeys)
        if (k.code == key) return std::string(k.name);
    return "other";
}

ParsedLine parseScriptLine(std::string_view line) {
    ParsedLine p;
    std::vector<std::string> w = splitWords(line);
    if (w.empty() || w[0][0] == '#') return p;
    p.kind = ParsedLine::Kind::Error;
    const std::string& cmd = w[0];
    const CommandEntry* entry = nullptr;
    for (const CommandEntry& c : kCommands)
        if (nameOf(c) == cmd) entry = &c;
    if (!entry) {
        p.error = "unknown command " + inQuotes(cmd) + " (commands: " + commandNames() + ")";
        return p;
    }
    p.command.op = entry->op;

    std::vector<std::string> kinds = splitWords(entry->usage);
    kinds.erase(kinds.begin());
    if (kinds.size() == 1 && kinds[0] == "JSON") {
        readJson(line, cmd, p);
        return p;
    }
    const size_t n = w.size() - 1;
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

std::string scriptCommandsHelp() {
    std::string out;
    for (const CommandEntry& c : kCommands) {
        if (c.help.empty()) continue;
        std::string left(kHelpIndent, ' ');
        left += c.shown.empty() ? c.usage : c.shown;
        left += std::string(left.size() + 2 < kHelpColumn ? kHelpColumn - left.size() : 2, ' ');
        std::string help(c.help);
        if (c.usage.find(" NAME") != std::string_view::npos) help += " (" + keyNames() + ")";
        size_t at = 0;
        for (size_t nl; (nl = help.find('\n', at)) != std::string::npos; at = nl + 1) {
            out += left + help.substr(at, nl - at) + "\n";
            left = std::string(kHelpColumn, ' ');
        }
        out += left + help.substr(at) + "\n";
    }
    return out;
}

}  // namespace automation
