#include "automation/script.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "automation/checkpoint.h"
#include "automation/json_fields.h"
#include "automation/recording.h"
#include "automation/text.h"
#include "engine/render/renderer.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/step_clock.h"
#include "engine/tree_json.h"
#include "game/app/GameState.h"

namespace automation {

namespace {

using Op = ScriptCommand::Op;

// Seconds of game time to 6 decimals, without trailing zeros.
std::string timeText(double t) {
    if (!std::isfinite(t)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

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
    out += ",\"time\":" + timeText(eng.time());

    out += ",\"globals\":{";
    for (const auto& [name, value] : game.state().integerGlobals())
        out += jsonString(name) + ":" + std::to_string(value) + ",";
    out += "\"pzLayer\":";
    out += game.state().pzLayer ? "true" : "null";

    out += "},\"store\":" + storeJson(eng.settings().entries()) + "}";
    return out;
}

ScriptRunner::ScriptRunner(Game& game, engine::Application& app, std::ostream& out, float step)
    : game_(game), eng_(game.engine()), app_(app), out_(out), step_(step) {
    factory_ = [this](std::string* error) -> std::unique_ptr<engine::Renderer> {
        // One pixel per design unit.
        const engine::Size design = eng_.renderConfig().designResolution;
        return engine::sdl::SdlRenderer::offscreen(static_cast<int>(design.width),
                                                   static_cast<int>(design.height), eng_.assets(),
                                                   design, error);
    };
}

ScriptRunner::~ScriptRunner() = default;

void ScriptRunner::frame() {
    eng_.step(step_);
    if (frameHook_) frameHook_();
}

long long framesFor(double seconds, double step) {
    // Any time that passes at all is at least one frame, however long a frame is.
    const long long n = std::llround(seconds / step);
    return seconds > 0 && n < 1 ? 1 : n;
}

long long ScriptRunner::framesFor(double seconds) const {
    return automation::framesFor(seconds, static_cast<double>(step_));
}

bool ScriptRunner::printed(const char* cmd, std::string& error) {
    if (out_) return true;
    error = std::string(cmd) + ": cannot write to the standard output (was it closed?)";
    return false;
}

bool ScriptRunner::execute(const ScriptCommand& c, std::string& error) {
    auto& input = eng_.input();
    auto touchFree = [&](const char* cmd, int id) {
        if (!down_.count(id)) return true;
        error = std::string(cmd) + ": touch " + std::to_string(id) + " is already down (send up " +
                std::to_string(id) + " X Y first)";
        return false;
    };
    auto touchDown = [&](const char* cmd, int id) {
        if (down_.count(id)) return true;
        error = std::string(cmd) + ": touch " + std::to_string(id) + " is not down";
        return false;
    };

    switch (c.op) {
        case Op::Wait:
            for (long long i = 0, n = framesFor(c.seconds); i < n; ++i)
                frame();
            return true;
        case Op::Frame: {
            // A frame that came late: its steps back to back, as the frame loop runs them.
            const long long n = framesFor(c.seconds);
            if (n > engine::kMaxFrameSteps) {
                error = "frame: " + timeText(c.seconds) + " s is " + std::to_string(n) +
                        " steps; one frame runs at most " + std::to_string(engine::kMaxFrameSteps);
                return false;
            }
            if (n == 0) return true;
            eng_.runFrame(static_cast<int>(n), step_);
            if (frameHook_) frameHook_();
            return true;
        }
        case Op::Tap:
            if (!touchFree("tap", 0)) return false;
            input.touchDown(0, {c.x, c.y});
            frame();
            input.touchUp(0, {c.x, c.y});
            return true;
        case Op::Down:
            if (!touchFree("down", c.id)) return false;
            down_.insert(c.id);
            input.touchDown(c.id, {c.x, c.y});
            return true;
        case Op::Move:
            if (!touchDown("move", c.id)) return false;
            input.touchMove(c.id, {c.x, c.y});
            return true;
        case Op::Up:
            if (!touchDown("up", c.id)) return false;
            down_.erase(c.id);
            input.touchUp(c.id, {c.x, c.y});
            return true;
        case Op::Cancel:
            if (!touchDown("cancel", c.id)) return false;
            down_.erase(c.id);
            input.touchCancel(c.id);
            return true;
        case Op::Drag: {
            if (!touchFree("drag", 0)) return false;
            const long long n = framesFor(c.seconds);
            engine::Vec2 from{c.x, c.y}, to{c.x2, c.y2};
            input.touchDown(0, from);
            for (long long i = 1; i <= n; ++i) {
                frame();
                float t = static_cast<float>(i) / static_cast<float>(n);
                input.touchMove(0, i == n ? to : from + (to - from) * t);
            }
            input.touchUp(0, to);
            return true;
        }
        case Op::Key:
            input.keyRelease(c.key);
            return true;
        case Op::Wheel:
            input.wheel({c.x, c.y}, c.notches);
            return true;
        case Op::Background:
            // The game is away for the given time: no frames run while it is.
            app_.applicationDidEnterBackground(eng_);
            app_.applicationWillEnterForeground(eng_);
            return true;
        case Op::Shot: {
            if (!renderer_) {
                std::string why;
                renderer_ = factory_ ? factory_(&why) : nullptr;
                if (!renderer_) {
                    error =
                        "shot: cannot draw without a renderer" + (why.empty() ? "" : ": " + why);
                    return false;
                }
            }
            renderer_->drawFrame(eng_.screens());
            std::string why;
            if (!renderer_->savePNG(c.file, &why)) {
                error = "shot: " + (why.empty() ? "cannot write " + c.file : why);
                return false;
            }
            return true;
        }
        case Op::State:
            out_ << stateJson(game_) << '\n' << std::flush;
            return printed("state", error);
        case Op::Tree: {
            engine::Screen* top = eng_.screens().top();
            out_ << (top ? engine::treeJson(*top) : std::string("null")) << '\n' << std::flush;
            return printed("tree", error);
        }
        case Op::Check: {
            if (!comparing_) return true;
            std::string why;
            auto departure = departureFrom(c.json, game_, &why);
            if (!why.empty()) {
                error = "check: " + why;
                return false;
            }
            if (departure) {
                departed_ = true;
                error = "the replay departed from the recording: " + *departure;
                return false;
            }
            ++checksPassed_;
            return true;
        }
        case Op::Quit:
            quit_ = true;
            return true;
    }
    return true;
}

int ScriptRunner::run(std::istream& in, std::ostream& err) {
    std::string line;
    long number = 0;
    while (!quit_ && std::getline(in, line)) {
        ++number;
        // A script saved by an editor that marks its files as UTF-8.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        ParsedLine parsed = parseScriptLine(line);
        std::string error;
        if (parsed.kind == ParsedLine::Kind::Skip) continue;
        if (parsed.kind == ParsedLine::Kind::Error || !execute(parsed.command, error)) {
            if (parsed.kind == ParsedLine::Kind::Error) error = parsed.error;
            err << "line " << number << ": " << error << '\n' << std::flush;
            return departed_ ? kDeparted : 2;
        }
    }
    return 0;
}

}  // namespace automation
