/*
 * Writes a play session as script lines that a replay can run. begin() comes first, since it sets
 * the step that later waits are computed from, then launched(), then inputs and frames as they
 * happen, and end() last. Frames are only counted in pendingSteps_; writeWait() turns the count
 * into a line just before something else has to be written, which keeps inputs and checks at their
 * place in time. Everything reaches the file through write().
 */
#include "automation/recorder.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>

#include "automation/checkpoint.h"
#include "automation/recording.h"
#include "automation/script.h"
#include "automation/text.h"
#include "game/tables/DesignSize.h"

namespace automation {

namespace {

// The part of the state line that says which screens run: a change there is a checkpoint.
std::string screensOf(Game& game) {
    std::string state = stateJson(game);
    // The cut drops the clock, the globals and the store, so passing time alone does not look like
    // a change of screen.
    return state.substr(0, state.find(",\"time\":"));
}

std::string utcNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

// Prints with the given decimals, then drops the trailing zeros: 2.5 with six decimals goes from
// 2.500000 to 2.5, and 3 with three from 3.000 to 3.
std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Without a decimal point the zeros belong to the number; stripping them would turn 100 into
    // 1.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

std::string scriptNumber(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    // Negative zero prints as "-0"; it is written as plain 0.
    return s == "-0" ? "0" : s;
}

// Tries ever more decimals until framesFor, which the replay also uses, gives the same count back.
// For 120 steps at time scale 1 the first try is "2", which reads back as 120 frames.
std::string waitSeconds(long long steps, double timeScale, float step) {
    // Six decimals read well and are exact enough at any usual speed; a tiny step needs more.
    double seconds = static_cast<double>(steps) * timeScale / 60.0;
    for (int decimals : {6, 9, 12, 15}) {
        std::string text = fixed(seconds, decimals);
        auto back = parseNumber(text);
        if (back && framesFor(*back, static_cast<double>(step)) == steps) return text;
    }
    char buf[64];
    // Last resort: the product of the step itself, with 17 digits, enough for a double to read
    // back unchanged.
    std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(steps) * static_cast<double>(step));
    return buf;
}

std::unique_ptr<SessionRecorder> SessionRecorder::create(const std::filesystem::path& file,
                                                         std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) {
        error = "cannot write the recording " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SessionRecorder>(new SessionRecorder(f, file));
}

SessionRecorder::~SessionRecorder() {
    if (file_) std::fclose(file_);
}

void SessionRecorder::write(const std::string& line) {
    if (!file_) return;
    // The tests run in order and stop at the first failure. Clearing file_ then turns later writes
    // into no-ops and keeps the destructor from closing the file twice.
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0) {
        std::cerr << "casefile: cannot write the recording " << path_.string() << ": "
                  << std::strerror(errno) << "; recording stopped (the game goes on)" << std::endl;
        std::fclose(file_);
        file_ = nullptr;
    }
}

void SessionRecorder::writeWait() {
    if (pendingSteps_ == 0) return;
    write("wait " + waitSeconds(pendingSteps_, timeScale_, step_));
    pendingSteps_ = 0;
}

void SessionRecorder::begin(const Start& start, const engine::Settings& store) {
    timeScale_ = start.timeScale;
    // The float step is kept beside the time scale because waitSeconds checks its text against the
    // step the frames really have.
    step_ = frameStep(start.timeScale);
    write("# Casefile session recorded by casefile " + start.version + " in a " +
          std::to_string(start.windowWidth) + "x" + std::to_string(start.windowHeight) +
          " window, " + utcNow() + ".");
    write("# Replay it and compare every check line: casefile --headless --script FILE --check");
    write("# (the replay starts from the store below; points are design points, " +
          std::to_string(kDesignWidth) + " x " + std::to_string(kDesignHeight) + ")");
    write(kTimeScaleHead + fixed(start.timeScale, 15));
    write(kStoreHead + storeJson(store.entries()));
    if (start.assets) write(kAssetsHead + start.assets->string());
}

void SessionRecorder::launched(Game& game) {
    write("# the game has launched");
    // Also stores the screens that stepped() compares with; without it the first frame would count
    // as a change of screen.
    checkpoint(game);
}

void SessionRecorder::checkpoint(Game& game) {
    // The frames so far must stand before the check, or the replay would compare too early.
    writeWait();
    write("check " + checkpointJson(game));
    screens_ = screensOf(game);
    sinceCheckpoint_ = 0;
}

void SessionRecorder::input(const engine::InputEvent& e) {
    using Kind = engine::InputEvent::Kind;
    writeWait();
    std::string id = std::to_string(e.id);
    std::string at = " " + scriptNumber(e.point.x) + " " + scriptNumber(e.point.y);
    switch (e.kind) {
        case Kind::Down:
            // The same id again ends the old touch first, as the game does.
            if (down_.count(e.id)) write("cancel " + id);
            down_.insert(e.id);
            write("down " + id + at);
            break;
        case Kind::Move:
            // Moves and ends of a touch the recording does not hold as down are left out: the
            // script runner refuses them and would end the replay there.
            if (down_.count(e.id)) write("move " + id + at);
            break;
        case Kind::Up:
            // erase() returns how many ids it removed, so this tests and forgets the touch in one
            // go.
            if (down_.erase(e.id)) write("up " + id + at);
            break;
        case Kind::Cancel:
            if (down_.erase(e.id)) write("cancel " + id);
            break;
        case Kind::Key:
            write("key " + keyName(e.key));
            break;
        case Kind::Wheel:
            write("wheel" + at + " " + scriptNumber(e.notches));
            break;
    }
}

void SessionRecorder::stepped(int steps, int frameRate, Game& game) {
    // A frame without steps leaves no line. If its rate was new, the next frame that does step
    // still finds the difference and writes it.
    if (steps <= 0) return;
    if (frameRate != frameRate_) {
        // The rules that ask how fast frames come (the map's glide) saw this rate: so does the
        // replay, from this frame on.
        writeWait();
        write("rate " + std::to_string(frameRate));
        frameRate_ = frameRate;
    }
    if (steps == 1) {
        // Single steps add up: 45 of them at time scale 1 become one "wait 0.75".
        pendingSteps_ += 1;
    } else {
        // A late frame's steps ran as one frame, and the rules that ask how long a frame was saw
        // it so: the replay runs them as one frame too.
        writeWait();
        write("frame " + waitSeconds(steps, timeScale_, step_));
    }
    sinceCheckpoint_ += steps;
    // A late frame can jump past the limit, for example from 118 to 123, so the test is not for
    // equality.
    if (sinceCheckpoint_ >= kCheckpointFrames || screensOf(game) != screens_) checkpoint(game);
}

void SessionRecorder::longFrame(double clockSeconds, int steps, double droppedSeconds) {
    // Puts the comment after the frames that came before it; the replay skips the line itself.
    writeWait();
    write("# long frame: " + fixed(clockSeconds, 3) + " s on the clock; " + std::to_string(steps) +
          " steps run, " + fixed(droppedSeconds, 3) + " s dropped");
}

void SessionRecorder::background(double seconds) {
    writeWait();
    // How long the game was away changes nothing in a replay; the script allows at most
    // kMaxScriptSeconds.
    double s = std::min(std::max(seconds, 0.0), kMaxScriptSeconds);
    write("background " + fixed(s, 3));
}

void SessionRecorder::end(Game& game, const std::string& why) {
    // The checkpoint also writes out the frames still pending, so the last stretch of play is not
    // lost.
    checkpoint(game);
    write("# end of the session: " + why);
}

}  // namespace automation
