// Writing a session as a script: the lines each touch, key, frame and stay in the background
// become, numbers that read back as the same frames and points, and a file that holds every
// line as soon as it is written.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "automation/recorder.h"
#include "automation/recording.h"
#include "automation/script.h"
#include "automation/text.h"
#include "e2e/script_process.h"
#include "engine/engine.h"
#include "engine/step_clock.h"
#include "game/app/Game.h"

namespace {

using automation::SessionRecorder;

// Opens the file anew at each call, so it sees only what the recorder has already handed to the
// system; the tests that read a recording still open rely on this.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// The lines that are neither comments nor checks.
std::vector<std::string> commandsOf(const std::filesystem::path& file) {
    std::vector<std::string> out;
    for (const std::string& l : linesOf(file))
        if (l.rfind("#", 0) != 0 && l.rfind("check ", 0) != 0) out.push_back(l);
    return out;
}

// A recorder on a small running game. The input observer passes it the events by itself, but
// frames reach it only through the helpers, which run the engine first and report the steps
// afterwards; stepping eng_ directly would leave frames out of the script.
class Recorder : public ::testing::Test {
  protected:
    // The order counts: a screen must be running for the launch check to describe, the two
    // settings must be stored before begin() writes them into the head, and the observer comes
    // last so that no input precedes the launch.
    void SetUp() override {
        auto screen = engine::Screen::create(eng_);
        screen->addChild(engine::Layer::create(eng_));
        eng_.screens().runFirst(std::move(screen));
        eng_.step(0);
        std::string error;
        rec_ = SessionRecorder::create(file_, error);
        ASSERT_TRUE(rec_) << error;
        eng_.settings().setInt("Level1", 2);
        eng_.settings().setBool("isRunMoreThanOnce", true);
        rec_->begin({"9.9", 800, 600, 1, std::nullopt}, eng_.settings());
        rec_->launched(game_);
        eng_.input().setObserver([this](const engine::InputEvent& e) { rec_->input(e); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            eng_.step(1.0f / 60);
            rec_->stepped(1, engine::kStepRate, game_);
        }
    }
    // One frame of the loop that came late and ran `steps` steps.
    void lateFrame(int steps) {
        const int rate = engine::frameRateOf(steps * engine::kStepPeriod);
        eng_.runFrame(steps, 1.0f / 60, rate);
        rec_->stepped(steps, rate, game_);
    }
    // One step at `rate` frames per second.
    void slowFrame(int rate) {
        eng_.runFrame(1, 1.0f / 60, rate);
        rec_->stepped(1, rate, game_);
    }

    // Declaration order matters: game_ is started on eng_, and file_ is built from dir_. rec_ is
    // last and so is destroyed first, before the folder object and the engine.
    engine::Engine eng_;
    Game& game_ = Game::start(eng_);
    e2e::TempDir dir_;
    std::filesystem::path file_ = dir_ / "session.txt";
    std::unique_ptr<SessionRecorder> rec_;
};

TEST_F(Recorder, TheHeadNamesTheStartAndTheLaunchIsTheFirstCheck) {
    auto lines = linesOf(file_);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_NE(lines[0].find("recorded by casefile 9.9 in a 800x600 window"), std::string::npos);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "# time-scale 1"), lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "# store {\"Level1\":2,\"isRunMoreThanOnce\":true}"),
        lines.end());
    EXPECT_EQ(lines.back().rfind("check {\"scene\":", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("\"time\":0,"), std::string::npos);
    EXPECT_NE(lines.back().find("\"tree\":\""), std::string::npos);

    // The reader of recordings must get back what the writer put in, types included: Level1 as a
    // number, isRunMoreThanOnce still as a boolean.
    std::ifstream in(file_);
    automation::RecordingHead head;
    std::string error;
    ASSERT_TRUE(automation::readRecordingHead(in, head, error)) << error;
    EXPECT_EQ(head.timeScale, 1.0);
    ASSERT_TRUE(head.store);
    EXPECT_EQ(head.store->at("Level1").value, 2);
    EXPECT_TRUE(head.store->at("isRunMoreThanOnce").isBool);
}

TEST_F(Recorder, InputAndFramesBecomeScriptLines) {
    auto& input = eng_.input();
    frames(30);
    input.touchDown(0, {100.5f, 200.25f});
    frames(1);
    input.touchMove(0, {101, 201});
    input.touchMove(0, {102, 202});  // two moves in one frame stay two
    frames(2);
    input.touchUp(0, {102, 202});
    input.touchDown(4, {1, 2});
    input.touchDown(4, {3, 4});  // the same finger again: the old touch ends first
    input.touchCancel(4);
    input.touchCancel(4);        // not down any more: nothing to replay
    input.touchMove(9, {0, 0});  // never went down
    input.keyRelease(engine::KeyCode::Back);
    input.keyRelease(engine::KeyCode::Other);
    input.wheel({300, 400.5f}, -1.5f);
    frames(1);
    lateFrame(2);
    // Leaves only a comment in the file. The numbers belong together: the 6 steps run cover 0.1 s
    // of the 0.75 s, and 0.65 s is dropped.
    rec_->longFrame(0.75, 6, 0.65);
    lateFrame(6);
    frames(2);
    // The first two frames share a rate and so one wait of 0.033333, which is 2/60 s: a wait
    // counts steps of 1/60 s, not time at 50 frames a second. The frame at 49 needs a rate line
    // and a wait of its own.
    slowFrame(50);
    slowFrame(50);
    slowFrame(49);
    frames(1);
    rec_->background(7200);  // longer than a script allows: the time away changes nothing
    rec_->end(game_, "the window was closed");

    // One-step frames in a row at one rate are gathered into a single wait: 30 of them give 0.5. A
    // frame of several steps becomes a frame line, and a rate line appears only where the rate
    // changes. The second touchCancel and the move of finger 9 leave no line, and 7200 s away is
    // cut to 3600.
    const std::vector<std::string> expected = {
        "wait 0.5",       "down 0 100.5 200.25",
        "wait 0.016667",  "move 0 101 201",
        "move 0 102 202", "wait 0.033333",
        "up 0 102 202",   "down 4 1 2",
        "cancel 4",       "down 4 3 4",
        "cancel 4",       "key back",
        "key other",      "wheel 300 400.5 -1.5",
        "wait 0.016667",  "rate 30",
        "frame 0.033333", "rate 10",
        "frame 0.1",      "rate 60",
        "wait 0.033333",  "rate 50",
        "wait 0.033333",  "rate 49",
        "wait 0.016667",  "rate 60",
        "wait 0.016667",  "background 3600",
    };
    EXPECT_EQ(commandsOf(file_), expected);
    auto lines = linesOf(file_);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "# long frame: 0.75 s on the clock; 6 steps run, 0.65 s dropped"),
              lines.end());
    EXPECT_EQ(lines.back(), "# end of the session: the window was closed");
    EXPECT_EQ(lines[lines.size() - 2].rfind("check ", 0), 0u);

    // Every line parses as the command it stands for.
    for (const std::string& l : lines)
        EXPECT_NE(automation::parseScriptLine(l).kind, automation::ParsedLine::Kind::Error) << l;
}

TEST_F(Recorder, ChecksComeEveryTwoSecondsAndAtEveryChangeOfScreen) {
    auto count = [&] {
        int n = 0;
        for (const std::string& l : linesOf(file_))
            n += l.rfind("check ", 0) == 0;
        return n;
    };
    EXPECT_EQ(count(), 1);  // the launch
    frames(SessionRecorder::kCheckpointFrames - 1);
    EXPECT_EQ(count(), 1);
    frames(1);
    EXPECT_EQ(count(), 2);
    auto next = engine::Screen::create(eng_);
    next->addChild(engine::Layer::create(eng_));
    // The fade counts as a change of screen twice, when it begins and when it ends. It lasts 0.5
    // s, or 30 frames, so the 1, 1 and 30 frames run below go past its end.
    eng_.screens().replaceWithFade(std::move(next), 0.5f);
    frames(1);  // the fade begins
    EXPECT_EQ(count(), 3);
    frames(1);
    EXPECT_EQ(count(), 3);
    frames(30);  // and ends
    EXPECT_EQ(count(), 4);
}

TEST_F(Recorder, EachLineIsInTheFileAsSoonAsItIsWritten) {
    frames(3);
    // The touch brings the three gathered frames out ahead of it: 3/60 s is the wait of 0.05.
    eng_.input().touchDown(0, {5, 6});
    // The recorder is still open: what a crash now would leave behind.
    auto lines = linesOf(file_);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "wait 0.05");
    EXPECT_EQ(lines.back(), "down 0 5 6");
}

TEST(RecorderFile, AFileThatCannotBeWrittenIsRefusedWithTheReason) {
    e2e::TempDir dir;
    std::string error;
    EXPECT_FALSE(SessionRecorder::create(dir / "no-such-folder" / "session.txt", error));
    EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// A full disk in the middle of a session: one warning, the recording stops, the game goes on.
TEST(RecorderFile, AFailedWriteStopsTheRecordingWithOneWarning) {
    // This device opens for writing like a file and then fails writes as if the disk were full, so
    // create() succeeds and the failure comes only later.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    engine::Engine eng;
    std::string error;
    auto rec = SessionRecorder::create("/dev/full", error);
    ASSERT_TRUE(rec) << error;
    std::stringstream err;
    // Catches the warning. No ASSERT may stand between here and the line that restores the buffer:
    // leaving early would keep std::cerr on a buffer that dies with err.
    auto* old = std::cerr.rdbuf(err.rdbuf());
    rec->begin({"9.9", 800, 600, 1, std::nullopt}, eng.settings());
    rec->input({engine::InputEvent::Kind::Key, 0, {}, engine::KeyCode::Back});
    rec->stepped(200, engine::kStepRate, Game::start(eng));
    std::cerr.rdbuf(old);
    EXPECT_FALSE(rec->ok());
    std::string text = err.str();
    EXPECT_NE(text.find("cannot write the recording /dev/full: No space left on device; "
                        "recording stopped (the game goes on)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("cannot write", text.find("cannot write") + 1), std::string::npos)
        << "more than one warning: " << text;
}

TEST(RecorderNumbers, WaitsRunExactlyTheRecordedFrames) {
    for (double scale : {1.0, 3.0, 0.25, 0.001, 100.0, 1.0 / 3}) {
        float step = automation::frameStep(scale);
        // Counts beside whole seconds (59 to 61, 119, 120) and long ones up to 216000, an hour at
        // scale 1. The text is a rounded decimal and must still give back the exact number of
        // steps.
        for (long long steps : {1LL, 2LL, 59LL, 60LL, 61LL, 119LL, 120LL, 7201LL, 216000LL}) {
            std::string text = automation::waitSeconds(steps, scale, step);
            auto seconds = automation::parseNumber(text);
            ASSERT_TRUE(seconds) << text;
            EXPECT_EQ(automation::framesFor(*seconds, static_cast<double>(step)), steps)
                << "scale " << scale << ", " << steps << " steps as " << text;
        }
    }
    // 1/60 is rounded to 0.016667; 90/60 is exact and gets no trailing zeros.
    EXPECT_EQ(automation::waitSeconds(1, 1, automation::frameStep(1)), "0.016667");
    EXPECT_EQ(automation::waitSeconds(90, 1, automation::frameStep(1)), "1.5");
}

TEST(RecorderNumbers, PointsReadBackAsTheSameFloats) {
    for (float v : {0.0f, -0.0f, 1.0f / 3, 200.96f, 183.03998f, 1023.999f, -12.5f, 1e-7f, 7e5f}) {
        std::string text = automation::scriptNumber(v);
        auto back = automation::parseNumber(text);
        ASSERT_TRUE(back) << text;
        // Narrowed to float, the number read back must be the very same float, not one close to
        // it, even for values such as 1/3 that have no exact decimal form.
        EXPECT_EQ(static_cast<float>(*back), v) << text;
    }
}

}  // namespace
