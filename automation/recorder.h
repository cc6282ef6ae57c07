// Recording a session in the window as a script the headless runner replays to the same state.
//
// Every touch and key the game is handed becomes a script line (down / move / up / cancel with
// the same ids, key), at design points whatever the window's size; the frames between them
// become `wait` lines of whole steps, and a frame that came late and ran several steps a `frame`
// line of its own; a `rate N` line comes before the first frame whose frame rate (as the game was
// told it) differs from the one before; a stay in the background becomes `background S`; a
// `check` line holds the state at the start, at every change of screen, every two seconds of
// play and at the end. Each line is flushed as it is written, so a session that crashes or is
// killed leaves a file that replays up to its last line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "game/app/Game.h"

namespace automation {

class SessionRecorder {
  public:
    // Frames between two checkpoints when no screen changes (two seconds of play).
    static constexpr int kCheckpointFrames = 120;

    struct Start {
        std::string version;
        int windowWidth = 0, windowHeight = 0;
        double timeScale = 1;
        std::optional<std::filesystem::path> assets;
    };

    // Creates (or empties) `file`; nothing, with the reason in `error`, when it cannot.
    static std::unique_ptr<SessionRecorder> create(const std::filesystem::path& file,
                                                   std::string& error);
    ~SessionRecorder();

    // The head of the file: what the session starts from. `store` is the store before launch.
    void begin(const Start& start, const engine::Settings& store);
    // The state after the launch frame: the first checkpoint.
    void launched(Game& game);
    // A touch or key handed to the game (the input dispatcher's observer).
    void input(const engine::InputEvent& event);
    // A frame ran `steps` steps at `frameRate` frames per second; writes a checkpoint when one is
    // due.
    void stepped(int steps, int frameRate, Game& game);
    // The frame came so late that only `steps` steps were run and `droppedSeconds` were lost.
    void longFrame(double clockSeconds, int steps, double droppedSeconds);
    // The game went to the background and came back `seconds` later.
    void background(double seconds);
    // The last checkpoint and a closing comment (why the session ended).
    void end(Game& game, const std::string& why);

    // False once writing failed (a warning has been printed; the game goes on unrecorded).
    bool ok() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

  private:
    SessionRecorder(std::FILE* file, std::filesystem::path path)
        : file_(file), path_(std::move(path)) {}
    void write(const std::string& line);
    void writeWait();
    void checkpoint(Game& game);

    std::FILE* file_;
    std::filesystem::path path_;
    double timeScale_ = 1;
    float step_ = 1.0f / 60;
    long long pendingSteps_ = 0;  // steps run since the last line
    int frameRate_ = 60;          // the rate the replay runs the next frames at
    long long sinceCheckpoint_ = 0;
    std::string screens_;  // the screens at the last checkpoint
    std::set<int> down_;   // touches down in the recording
};

// A number as the script writes it: the shortest text that reads back as the same float.
std::string scriptNumber(float v);
// `steps` frames of `step` game seconds as the seconds of a `wait` line that runs exactly that
// many frames.
std::string waitSeconds(long long steps, double timeScale, float step);

}  // namespace automation
