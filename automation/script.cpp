/*
 * Prints the game's state as one JSON line and runs a script against the game, line by line.
 * ScriptRunner::run reads a line, has parseScriptLine turn it into a command and passes it to
 * runScriptCommand, which works on the shared context_. Commands report back through that context:
 * `quit` ends the loop and `departed` picks the exit status.
 */
#include "automation/script.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "automation/json_fields.h"
#include "automation/recording.h"
#include "automation/text.h"
#include "engine/screens.h"
#include "engine/tree_json.h"
#include "game/app/GameState.h"

namespace automation {

namespace {

// A screen is named by its first child; no screen, or one without children, gives an empty string,
// which stateJson prints as null.
std::string kindOfScreen(const engine::Screen* screen) {
    if (!screen || screen->children().empty()) return {};
    return screen->children().front()->kind();
}

std::string jsonString(const std::string& s) {
    return "\"" + engine::jsonEscape(s) + "\"";
}

}  // namespace

std::string stateJson(Game& game) {
    engine::Engine& eng = game.engine();
    auto& screens = eng.screens();
    engine::Screen* top = screens.top();
    std::string out = "{\"scene\":";
    std::string scene = kindOfScreen(top);
    out += scene.empty() ? "null" : jsonString(scene);

    out += ",\"stack\":[";
    bool first = true;
    for (engine::Screen* s : screens.stack()) {
        if (!first) out += ",";
        first = false;
        std::string kind = kindOfScreen(s);
        out += kind.empty() ? "null" : jsonString(kind);
    }

    // Layers laid over the top screen's layer: the case message and its kind.
    out += "],\"overlays\":[";
    first = true;
    if (top && !top->children().empty()) {
        for (const engine::Node* child : top->children().front()->children()) {
            if (child->type() != engine::NodeType::Layer ||
                !static_cast<const engine::Layer*>(child)->isOverlay())
                continue;
            if (!first) out += ",";
            first = false;
            out += jsonString(child->kind());
        }
    }
    out += "],\"transition\":";
    out += screens.inTransition() ? "true" : "false";
    // The recorder cuts the line at this field to see whether the screens changed, so a field
    // whose change should cause a checkpoint belongs before it.
    out += ",\"time\":" + timeText(eng.time());

    out += ",\"globals\":{";
    // Each global ends with a comma, which is valid because pzLayer always follows.
    for (const auto& [name, value] : game.state().integerGlobals())
        out += jsonString(name) + ":" + std::to_string(value) + ",";
    out += "\"pzLayer\":";
    out += game.state().pzLayer ? "true" : "null";

    // The object's closing brace must stay the last character: checkpointJson removes it to append
    // its own field.
    out += "},\"store\":" + storeJson(eng.settings().entries()) + "}";
    return out;
}

ScriptRunner::ScriptRunner(Game& game, engine::Application& app, std::ostream& out, float step)
    : context_(game, app, out, step) {}

ScriptRunner::~ScriptRunner() = default;

// Rounds to the nearest whole frame. At a step of 1/60 s, 0.001 s is 0.06 of a frame and rounds to
// 0, so it is raised to 1; 0 s stays 0.
long long framesFor(double seconds, double step) {
    // Any time that passes at all is at least one frame, however long a frame is.
    const long long n = std::llround(seconds / step);
    return seconds > 0 && n < 1 ? 1 : n;
}

bool ScriptRunner::execute(const ScriptCommand& c, std::string& error) {
    return runScriptCommand(context_, c, error);
}

int ScriptRunner::run(std::istream& in, std::ostream& err) {
    std::string line;
    long number = 0;
    // `quit` is tested before reading, so the lines after a quit command stay unread in the input.
    while (!context_.quit && std::getline(in, line)) {
        ++number;
        // A script saved by an editor that marks its files as UTF-8.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        ParsedLine parsed = parseScriptLine(line);
        std::string error;
        if (parsed.kind == ParsedLine::Kind::Skip) continue;
        // A line that failed to parse is not executed; its message is taken over below so both
        // failures are reported alike.
        if (parsed.kind == ParsedLine::Kind::Error || !execute(parsed.command, error)) {
            if (parsed.kind == ParsedLine::Kind::Error) error = parsed.error;
            err << "line " << number << ": " << error << '\n' << std::flush;
            return context_.departed ? kDeparted : 2;
        }
    }
    return 0;
}

}  // namespace automation
