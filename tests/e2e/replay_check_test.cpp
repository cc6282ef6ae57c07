// A recorded session replayed with --check: it reaches every recorded state from the store the
// session started with, and where it departs, the run stops at that line and names the field
// and both values. The sessions here run in this process on the game's own engine, as the
// window runs them (the window itself is driven in window_record_test.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "automation/recorder.h"
#include "automation/recording.h"
#include "desktop/command_line.h"
#include "desktop/program.h"
#include "e2e/road_driver.h"
#include "e2e/script_process.h"
#include "engine/settings.h"
#include "engine/step_clock.h"
#include "game/app/GameApplication.h"
#include "game/app/GameState.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

void writeLines(const fs::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    e2e::writeFile(file, text);
}

bool isCheck(const std::string& line) {
    return line.rfind("check ", 0) == 0;
}

// A session of the game recorded the way the window records one: the store opened in a data
// folder, the recorder told of every touch and key and of the steps of each frame.
class RecordedSession {
  public:
    // `startStore` is written into the store first (a player's progress, say).
    RecordedSession(const fs::path& file, double timeScale,
                    const std::map<std::string, int>& startStore = {})
        : step_(automation::frameStep(timeScale)) {
        std::ostringstream err;
        desktop::Options options;
        fs::path exeDir = fs::path(CASEFILE_ASSET_PACK).parent_path();
        EXPECT_TRUE(desktop::setUpEngine(eng_, options, data_.path(), exeDir, err)) << err.str();
        if (!startStore.empty()) eng_.settings().setBool("isRunMoreThanOnce", true);
        for (const auto& [key, value] : startStore)
            eng_.settings().setInt(key, value);
        eng_.settings().flush();
        std::string error;
        rec_ = automation::SessionRecorder::create(file, error);
        EXPECT_TRUE(rec_) << error;
        rec_->begin({desktop::kVersion, 1024, 768, timeScale, std::nullopt}, eng_.settings());
        eng_.input().setObserver([this](const engine::InputEvent& e) { rec_->input(e); });
        app_.initRenderConfig(eng_.renderConfig());
        app_.applicationDidFinishLaunching(eng_);
        eng_.step(0);
        rec_->launched(*app_.game());
    }

    void seconds(double s) {
        int n = static_cast<int>(std::llround(s / static_cast<double>(step_)));
        for (int i = 0; i < n; ++i)
            loopFrame(1, engine::kStepRate);
    }
    // One frame of the window's loop that came late and caught up `steps` steps.
    void lateFrame(int steps) {
        loopFrame(steps, engine::frameRateOf(steps * engine::kStepPeriod));
    }
    // `s` seconds of a device whose frames come at `fps`, stepped as the window's clock steps them.
    void framesAt(int fps, double s) {
        engine::StepClock clock(engine::kStepPeriod, engine::kLongestFrame, 0);
        for (int i = 1; i <= static_cast<int>(std::llround(s * fps)); ++i) {
            const engine::StepClock::Due due = clock.advance(static_cast<double>(i) / fps);
            if (due.steps > 0) loopFrame(due.steps, due.frameRate);
        }
    }
    void loopFrame(int steps, int frameRate) {
        eng_.runFrame(steps, step_, frameRate);
        rec_->stepped(steps, frameRate, *app_.game());
    }
    void tap(engine::Vec2 p) {
        eng_.input().touchDown(0, p);
        seconds(1.0 / 60);
        eng_.input().touchUp(0, p);
    }
    void drag(engine::Vec2 from, engine::Vec2 to, int frames) {
        eng_.input().touchDown(0, from);
        for (int i = 1; i <= frames; ++i) {
            seconds(1.0 / 60);
            float t = static_cast<float>(i) / static_cast<float>(frames);
            eng_.input().touchMove(0, from + (to - from) * t);
        }
        eng_.input().touchUp(0, to);
    }
    void back() { eng_.input().keyRelease(engine::KeyCode::Back); }
    // Away with a finger down: the window cancels the touch, then the game is away.
    void backgroundWithATouchDown(engine::Vec2 p) {
        eng_.input().touchDown(0, p);
        eng_.input().touchCancel(0);
        app_.applicationDidEnterBackground(eng_);
        app_.applicationWillEnterForeground(eng_);
        rec_->background(2.5);
    }
    void end() { rec_->end(*app_.game(), "the test is over"); }
    engine::Settings& store() { return eng_.settings(); }

  private:
    e2e::TempDir data_;
    engine::Engine eng_;
    GameApplication app_;
    float step_;
    std::unique_ptr<automation::SessionRecorder> rec_;
};

// Launch to the level selection of case 1, a drag over the map, the back key, a stay in the
// background.
void playCase1Opening(RecordedSession& s) {
    s.seconds(11.6);
    s.tap(road::kPlayButton);
    s.seconds(0.7);
    s.drag({600, 400}, {560, 380}, 20);  // the map moves a little
    s.seconds(0.8);
    s.drag({560, 380}, {600, 400}, 20);  // and back
    s.seconds(0.8);
    s.tap(road::kCase1OnMap);
    s.seconds(0.5);
    s.tap(road::kSkipButton);
    s.seconds(2.3);
    s.backgroundWithATouchDown({300, 300});
    s.seconds(0.5);
    s.back();  // to the map
    s.seconds(1.0);
    s.end();
}

e2e::RunResult check(const fs::path& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--script", file.string(), "--check"};
    args.insert(args.end(), extra.begin(), extra.end());
    return e2e::runCasefile(args);
}

class ReplayCheck : public ::testing::Test {
  protected:
    e2e::TempDir dir;
    fs::path file = dir / "session.txt";
};

TEST_F(ReplayCheck, ARecordedSessionReachesEveryRecordedState) {
    std::map<std::string, int> progress{{"Level1", 1}, {"CURRENT_LEVEL1", 2}, {"actionNo", 3}};
    std::map<std::string, int> endStore;
    {
        RecordedSession s(file, 1, progress);
        playCase1Opening(s);
        for (const auto& [key, value] : s.store().entries())
            endStore[key] = value.value;
    }
    auto lines = linesOf(file);
    int checks = static_cast<int>(std::count_if(lines.begin(), lines.end(), isCheck));
    EXPECT_GE(checks, 10);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cancel 0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "key back"), lines.end());

    auto r = check(file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the replay matched all " + std::to_string(checks) + " recorded states"),
              std::string::npos)
        << r.err;

    // Into an empty data folder: the recorded store is written there first, then played on.
    e2e::TempDir fresh;
    r = check(file, {"--data-dir", fresh.path().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    auto replayed = engine::Settings::open(fresh / "casefile.sqlite");
    for (const auto& [key, value] : endStore)
        EXPECT_EQ(replayed->getInt(key), value) << key;

    // Without the recorded store the replay starts from a first launch and departs at once.
    std::vector<std::string> headless;
    for (const std::string& l : lines)
        if (l.rfind(automation::kStoreHead, 0) != 0) headless.push_back(l);
    writeLines(dir / "no-store.txt", headless);
    r = check(dir / "no-store.txt");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("the replay departed from the recording"), std::string::npos) << r.err;
}

// The map's glide stands still below 55 frames per second: on a slow device (most of whose frames
// still run one step) and in a frame that came late. The recording keeps each frame's rate and
// late frames whole, so the replay glides exactly as the session did. Played as plain steps at
// the full rate, the same time glides on.
TEST_F(ReplayCheck, SlowAndLateFramesReplayAsTheFramesTheGlideSaw) {
    {
        RecordedSession s(file, 1);
        s.seconds(11.6);
        s.tap(road::kPlayButton);
        s.seconds(0.7);
        s.drag({700, 400}, {670, 400}, 5);  // a flick: the map glides on, short of its edge
        s.framesAt(50, 0.3);
        s.seconds(0.05);
        s.lateFrame(3);
        s.seconds(0.1);
        s.lateFrame(6);
        s.seconds(1);
        s.end();
    }
    auto lines = linesOf(file);
    for (const char* line : {"rate 50", "rate 60", "rate 20", "frame 0.05", "rate 10", "frame 0.1"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    auto r = check(file);
    EXPECT_EQ(r.status, 0) << r.err;

    std::vector<std::string> plain;
    for (const std::string& l : lines) {
        if (l.rfind("rate ", 0) == 0) continue;
        plain.push_back(l.rfind("frame ", 0) == 0 ? "wait " + l.substr(6) : l);
    }
    writeLines(dir / "plain.txt", plain);
    r = check(dir / "plain.txt");
    EXPECT_EQ(r.status, 3) << "the glide did not notice the slow and late frames: " << r.err;

    // The slow frames alone are enough to depart: their rate is what the glide reads.
    std::vector<std::string> noRates;
    for (const std::string& l : lines)
        if (l.rfind("rate ", 0) != 0) noRates.push_back(l);
    writeLines(dir / "no-rates.txt", noRates);
    r = check(dir / "no-rates.txt");
    EXPECT_EQ(r.status, 3) << "the replay glided through the slow frames too: " << r.err;
}

TEST_F(ReplayCheck, AStoreThatIsNotTheRecordedOneIsLeftAloneAndRefused) {
    {
        RecordedSession s(file, 1, {{"Level1", 1}, {"CURRENT_LEVEL1", 2}});
        s.seconds(1);
        s.end();
    }
    e2e::TempDir other;
    {
        auto store = engine::Settings::open(other / "casefile.sqlite");
        store->setInt("CURRENT_LEVEL1", 3);
        store->flush();
    }
    auto r = check(file, {"--data-dir", other.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is not the one the recording started from (CURRENT_LEVEL1: 3 here, 2 in "
                         "the recording)"),
              std::string::npos)
        << r.err;
    auto store = engine::Settings::open(other / "casefile.sqlite");
    EXPECT_EQ(store->getInt("CURRENT_LEVEL1"), 3);
    EXPECT_FALSE(store->has("Level1"));
}

TEST_F(ReplayCheck, ADepartureStopsAtItsLineAndNamesTheFieldAndBothValues) {
    {
        RecordedSession s(file, 1);
        playCase1Opening(s);
    }
    const auto lines = linesOf(file);
    auto indexOf = [&](const std::string& prefix, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return i;
        ADD_FAILURE() << "no line starts with " << prefix;
        return lines.size() - 1;
    };
    auto lastCheck = [&] {
        for (size_t i = lines.size(); i-- > 0;)
            if (isCheck(lines[i])) return i;
        return lines.size() - 1;
    };
    auto nextCheck = [&](size_t from) {
        for (size_t i = from; i < lines.size(); ++i)
            if (isCheck(lines[i])) return i;
        return lines.size() - 1;
    };
    auto replaced = [](std::string line, const std::string& from, const std::string& to) {
        size_t at = line.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) line.replace(at, from.size(), to);
        return line;
    };

    struct Case {
        const char* what;
        size_t line;          // the line changed (0-based)
        std::string changed;  // its new text ("" drops it)
        size_t departs;       // the line the run must stop at (0-based)
        const char* message;
    };
    const size_t firstTap = indexOf("down 0 ");
    const size_t firstWait = indexOf("wait ");
    const size_t caseTap = indexOf("down 0 113 468");
    const size_t end = lastCheck();
    const Case cases[] = {
        {"the Play tap misses", firstTap, "down 0 900 40", nextCheck(firstTap),
         "scene is \"HelloWorld\" in the replay, \"MapView\" in the recording"},
        {"the case tap misses", caseTap, "down 0 1000 20", nextCheck(caseTap),
         "overlays[0] is absent in the replay, \"Messagescreen\" in the recording"},
        {"a wait is lost", firstWait, "", nextCheck(firstWait), "time is "},
        {"the store at the end is not what was recorded", end,
         replaced(lines[end], "\"isRunMoreThanOnce\":true", "\"isRunMoreThanOnce\":false"), end,
         "store.isRunMoreThanOnce is true in the replay, false in the recording"},
        {"a check the replay has no field for", end, "check {\"scene\":\"MapView\",\"score\":10}",
         end, "score is absent in the replay, 10 in the recording"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> changed = lines;
        if (c.changed.empty())
            changed.erase(changed.begin() + static_cast<long>(c.line));
        else
            changed[c.line] = c.changed;
        size_t departs = c.changed.empty() ? c.departs - 1 : c.departs;
        writeLines(dir / "changed.txt", changed);
        auto r = check(dir / "changed.txt");
        EXPECT_EQ(r.status, 3) << c.what << ": " << r.err;
        std::string expected = "casefile: line " + std::to_string(departs + 1) +
                               ": the replay departed from the " + "recording: ";
        EXPECT_EQ(r.err.rfind(expected, 0), 0u)
            << c.what << "\n  expected: " << expected << "\n  got: " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;

        // Without --check the same script runs to its end: check lines are passed over.
        auto plain = e2e::runCasefile({"--headless", "--script", (dir / "changed.txt").string()});
        EXPECT_EQ(plain.status, 0) << c.what << ": " << plain.err;
    }
}

TEST_F(ReplayCheck, TheRecordedTimeScaleIsTheReplays) {
    {
        RecordedSession s(file, 3);
        s.seconds(12);
        s.tap(road::kPlayButton);
        s.seconds(2);
        s.end();
    }
    auto r = check(file);
    EXPECT_EQ(r.status, 0) << r.err;
    r = check(file, {"--time-scale", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = check(file, {"--time-scale", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the recording ran at time scale 3"), std::string::npos) << r.err;
}

TEST_F(ReplayCheck, ASessionCutOffMidwayReplaysUpToItsLastLine) {
    {
        RecordedSession s(file, 1);
        playCase1Opening(s);
    }
    auto lines = linesOf(file);
    // What a killed program leaves: every line written so far, the last one whole.
    lines.resize(lines.size() * 2 / 3);
    writeLines(dir / "cut.txt", lines);
    auto r = check(dir / "cut.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the replay matched all"), std::string::npos) << r.err;
}

TEST_F(ReplayCheck, AScriptWithoutCheckLinesComparesNothingAndSaysSo) {
    e2e::writeFile(file, "wait 1\nstate\n");
    auto r = check(file);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the script has no check lines; nothing was compared"), std::string::npos)
        << r.err;
    // A check may name only part of the state, by hand.
    e2e::writeFile(file, "wait 11\ncheck {\"scene\":\"HelloWorld\",\"transition\":false}\n");
    r = check(file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the replay matched all 1 recorded states"), std::string::npos) << r.err;
}

TEST_F(ReplayCheck, AMalformedHeadStopsBeforeAnythingRuns) {
    struct Case {
        const char* head;
        const char* message;
    };
    const Case cases[] = {
        {"# time-scale fast", "line 1: time-scale: 'fast' is not a number"},
        {"# time-scale 0", "line 1: time-scale: '0' is not a number"},
        {"# store {\"Level1\":", "line 1: store: not a JSON object"},
        {"# store {\"Level1\":1.5}", "line 1: store: the value of Level1 (1.5) is not an integer"},
        {"# store {\"a\":{\"b\":1}}", "line 1: store: a.b is not a key"},
    };
    for (const Case& c : cases) {
        e2e::writeFile(file, std::string(c.head) + "\nwait 1\ncheck {\"time\":1}\n");
        auto r = check(file);
        EXPECT_EQ(r.status, 2) << c.head;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.head << ": " << r.err;
    }
}

}  // namespace
