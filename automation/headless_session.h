// One engine for running screens without a window: sounds recorded, not played; the store in
// memory; the given asset folders and default font; fixed 1/60 s frames; touches and keys
// injected. The tests, the asset checker and the benchmark each run their screens on one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "game/app/Game.h"
#include "game/tables/DesignSize.h"

namespace automation {

class HeadlessSession {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    struct Setup {
        std::vector<std::filesystem::path> assetFolders;
        std::string defaultFont;
        engine::Size design = kDesignSize;
    };

    explicit HeadlessSession(const Setup& setup);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    engine::Engine& eng() { return *engine_; }
    engine::RecordingAudio& audio() { return *audio_; }
    engine::Settings& store() { return engine_->settings(); }
    // The game on this engine for screens built without an application, with the state of a
    // fresh launch; started on the first call (an application launched on the engine starts
    // its own).
    Game& game();

    // Runs the screen as the first screen and steps one frame so it is on top.
    void run(std::unique_ptr<engine::Screen> screen);
    // One frame of 1/60 s.
    void frame();
    // Touch 0 down, one frame, up, one frame.
    void tap(engine::Vec2 p);

    engine::Screen* top() const { return engine_->screens().top(); }
    // The top screen's first layer (the game's screen class), as T.
    template <class T>
    T* topLayer() const {
        auto* s = top();
        if (!s || s->children().empty()) return nullptr;
        return dynamic_cast<T*>(s->children().front());
    }

  private:
    std::unique_ptr<engine::Engine> engine_;
    engine::RecordingAudio* audio_ = nullptr;
    Game* game_ = nullptr;  // kept by the engine
};

}  // namespace automation
