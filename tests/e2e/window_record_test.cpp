// The real window, recorded and replayed: on a virtual X display the program is worked through
// X input events as a person works it (a case-1 route: menu, map, briefing, a level with every
// find and a drag of the magnifier, the window made smaller on the way, a minimise, the back
// key), with --record; the recording is then replayed headless with --check and must reach
// every recorded state. Skipped, with the reason, only when no X server can be started.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "e2e/road_driver.h"
#include "e2e/script_json.h"
#include "e2e/script_process.h"
#include "e2e/x11_driver.h"
#include "game/app/GameState.h"
#include "game/play/LevelContent.h"

namespace fs = std::filesystem;

namespace {

using testjson::Value;

// The recording as the program writes it, read again and again while the session runs.
class RecordingReader {
  public:
    explicit RecordingReader(fs::path file) : file_(std::move(file)) {}

    // The first state recorded after the last one waited for that satisfies `want`.
    Value waitFor(const std::string& what, const std::function<bool(const Value&)>& want,
                  int timeoutSeconds = 120) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            reload();
            for (size_t i = next_; i < states_.size(); ++i) {
                if (want(states_[i])) {
                    next_ = i + 1;
                    return states_[i];
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the recording never showed " << what << "; its last state: "
                      << (states_.empty() ? std::string("none") : describe(states_.back()));
        return {};
    }
    // A state at least `seconds` of game time after `state`.
    Value waitPast(const Value& state, double seconds) {
        double until = state["time"].number + seconds;
        return waitFor("game time " + std::to_string(until),
                       [until](const Value& s) { return s["time"].number >= until; });
    }
    bool contains(const std::string& prefix) {
        reload();
        for (const std::string& l : lines_)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    const std::vector<std::string>& lines() {
        reload();
        return lines_;
    }
    int checks() {
        reload();
        return static_cast<int>(states_.size());
    }

    static std::string describe(const Value& s) {
        return s["scene"].string + (s["transition"].boolean ? " (fading)" : "") + " at " +
               std::to_string(s["time"].number) + " s";
    }

  private:
    void reload() {
        std::ifstream in(file_);
        lines_.clear();
        states_.clear();
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // a line still being written
            lines_.push_back(line);
            if (line.rfind("check ", 0) != 0) continue;
            auto v = testjson::parse(line.substr(6));
            if (v) states_.push_back(*v);
        }
    }

    fs::path file_;
    std::vector<std::string> lines_;
    std::vector<Value> states_;
    size_t next_ = 0;
};

bool settledOn(const Value& s, const char* scene) {
    return s["scene"].string == scene && !s["transition"].boolean;
}

bool hasOverlay(const Value& s, const std::string& kind) {
    for (const Value& o : s["overlays"].array)
        if (o.string == kind) return true;
    return false;
}

TEST(WindowRecording, ACase1RouteInTheWindowReplaysHeadlessToEveryRecordedState) {
    x11::VirtualDisplay display;
    std::string why;
    if (!display.start(why)) GTEST_SKIP() << "no X server could be started: " << why;

    e2e::TempDir dir;
    const fs::path data = dir / "data";
    const fs::path recording = dir / "session.txt";

    // A player who has closed level 1 of case 1, so that level 2 and its magnifier are open.
    auto seed =
        e2e::runCasefile({"--headless", "--data-dir", data.string(), "--script", "-"},
                         road::launchToMap() + road::mapToCase1Levels() + road::openLevel(1) +
                             road::playLevel(1, 1) + road::completeAndNext(),
                         {}, 120);
    ASSERT_EQ(seed.status, 0) << seed.err;

    // On a real X display the system's libraries (D-Bus, the GL driver SDL loads) keep memory
    // to the end that LeakSanitizer would report; the program's own leaks are looked for by the
    // window tests on SDL's dummy driver. Every other sanitizer check stays on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOptions =
        std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    e2e::Running game(
        {"--data-dir", data.string(), "--record", recording.string(), "--window", "800x600"},
        {{"DISPLAY", display.name()},
         {"SDL_VIDEODRIVER", "x11"},
         {"SDL_AUDIODRIVER", "dummy"},
         {"ASAN_OPTIONS", asanOptions}});
    x11::WindowDriver window(display.connection());
    ASSERT_TRUE(window.find("Casefile", 30000)) << "no window appeared: " << game.err();
    RecordingReader rec(recording);

    Value s =
        rec.waitFor("the main menu", [](const Value& v) { return settledOn(v, "HelloWorld"); });
    rec.waitPast(s, 1.0);  // the Play button has slid in
    window.click(road::kPlayButton);
    s = rec.waitFor("the case map", [](const Value& v) { return settledOn(v, "MapView"); });

    // A smaller window from here on: the same design points must land on the same buttons.
    window.resize(640, 480);
    rec.waitPast(s, 0.3);
    window.click(road::kCase1OnMap);
    s = rec.waitFor("case 1's briefing",
                    [](const Value& v) { return hasOverlay(v, "Messagescreen"); });
    rec.waitPast(s, 0.6);
    window.click(road::kSkipButton);
    s = rec.waitFor("the level selection",
                    [](const Value& v) { return settledOn(v, "LevelScreen"); });
    rec.waitPast(s, 1.2);  // the level pictures have slid in
    window.click(road::levelPicture(2));
    s = rec.waitFor("level 2", [](const Value& v) {
        return settledOn(v, "PlayArea") && v["globals"]["isLevelNo"].number == 2;
    });
    rec.waitPast(s, 0.3);

    window.drag(road::kMagnifierStart, {200, 200}, 30, 16);
    const auto* objects = level_content::objectPositions(1, 2);
    ASSERT_TRUE(objects);
    for (const engine::Vec2& p : *objects) {
        window.click(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    const std::string stars = GameState::starKey(1, 2);
    s = rec.waitFor("level 2 completed (every object found)", [&](const Value& v) {
        return v["store"].has(stars) && v["store"][stars].number > 0;
    });
    rec.waitPast(s, 0.5);  // the panel's buttons have popped in
    window.click(road::kCompleteNext);
    s = rec.waitFor("the level selection after the level",
                    [](const Value& v) { return settledOn(v, "LevelScreen"); });

    window.minimise();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    window.restore();
    for (int i = 0; i < 200 && !rec.contains("background "); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(rec.contains("background ")) << "the minimise was not seen: " << game.err();

    window.key(XK_Escape);
    s = rec.waitFor("the case map, by the back key",
                    [](const Value& v) { return settledOn(v, "MapView"); });

    game.signal(SIGTERM);  // as closing the window
    auto status = game.wait(30000);
    ASSERT_TRUE(status.has_value()) << "still running after the quit";
    ASSERT_EQ(*status, 0) << game.err();

    const auto& lines = rec.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "# end of the session: the window was closed");
    EXPECT_TRUE(rec.contains("key back"));
    EXPECT_TRUE(rec.contains("move 0 "));
    // The head names the store the session started from: level 1 closed.
    EXPECT_TRUE(rec.contains("# store {\"CASE1_1\":")) << lines[4];

    auto replay =
        e2e::runCasefile({"--headless", "--script", recording.string(), "--check"}, "", {}, 300);
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.err.find("the replay matched all " + std::to_string(rec.checks()) +
                              " recorded states"),
              std::string::npos)
        << replay.err;
}

}  // namespace
