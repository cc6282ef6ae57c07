// The engine: one per running game (a program may run more than one), owning the scheduler,
// actions, input, screens, audio, settings store, assets and host registry, and stepping frames.
//
// A step: apply a pending screen change, then (unless the frame loop is paused) run per-frame
// updates, timers and actions, and advance a running fade. Drawing is the render back end's.
//
// A frame of the platform's loop runs the steps its clock says are due, usually one; a frame
// that came late runs several back to back (runFrame). The platform also says the frame rate its
// frame's real interval makes; a rule that asks how fast frames come reads frameRate().
#pragma once

#include <memory>
#include <vector>

#include "engine/actions.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/scheduler.h"
#include "engine/screens.h"
#include "engine/settings.h"
#include "engine/step_clock.h"

namespace engine {

// What the application asks of the renderer before anything is drawn: the design area, which
// is stretched to the output (exact fit). The application sets it; the engine has no size of its
// own.
struct RenderConfig {
    Size designResolution;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scheduler& scheduler() { return scheduler_; }
    ActionRunner& actions() { return actions_; }
    InputDispatcher& input() { return input_; }
    ScreenStack& screens() { return screens_; }
    Assets& assets() { return assets_; }
    HostRegistry& host() { return host_; }
    Audio& audio() { return *audio_; }
    Settings& settings() { return *settings_; }
    void setAudio(std::unique_ptr<Audio> audio);
    void setSettings(std::unique_ptr<Settings> settings);
    // Keeps something the application made for this engine (its own state) until the engine
    // goes: after the screens, so that their nodes can still reach it while they go.
    void keepUntilGone(std::shared_ptr<void> kept);

    RenderConfig& renderConfig() { return config_; }
    // Under exact fit the visible area is the whole design resolution.
    Size visibleSize() const { return config_.designResolution; }
    Vec2 visibleOrigin() const { return {0, 0}; }

    // One step of dt seconds (see above), a frame of its own unless runFrame runs it: a frame of
    // dt seconds of real time (frameRateOf(dt)).
    void step(float dt);
    // One frame of the loop: `steps` steps of `dt` seconds back to back, at `frameRate` frames
    // per second (whole, from the frame's real interval; see frameRateOf in step_clock.h). No step
    // at all runs nothing.
    void runFrame(int steps, float dt, int frameRate);
    // A frame whose real interval was its steps' time (steps x dt).
    void runFrame(int steps, float dt);
    // The frame rate of the running frame, in whole frames per second, at most kStepRate.
    int frameRate() const { return frameRate_; }
    // Pausing the frame loop: no update, timer, action or fade advances.
    void pauseLoop() { loopPaused_ = true; }
    void resumeLoop() { loopPaused_ = false; }
    bool isLoopPaused() const { return loopPaused_; }
    // Game time: the sum of the frames stepped while the loop ran.
    double time() const { return time_; }
    unsigned long long frames() const { return frames_; }

  private:
    // Declared first, so that it goes last.
    std::vector<std::shared_ptr<void>> kept_;
    // Declared before the screens so that nodes can unregister while the screens are destroyed.
    Scheduler scheduler_;
    ActionRunner actions_;
    InputDispatcher input_;
    Assets assets_;
    HostRegistry host_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Settings> settings_;
    RenderConfig config_;
    ScreenStack screens_;
    bool loopPaused_ = false;
    double time_ = 0;
    unsigned long long frames_ = 0;
    int frameRate_ = kStepRate;
    bool inFrame_ = false;
};

// The application a program runs: told when launching has finished and about the background.
class Application {
  public:
    virtual ~Application() = default;
    // Before the renderer exists: set the design resolution.
    virtual void initRenderConfig(RenderConfig& /*config*/) {}
    // Each is handed the engine the application runs on.
    virtual bool applicationDidFinishLaunching(Engine& engine) = 0;
    virtual void applicationDidEnterBackground(Engine& engine) = 0;
    virtual void applicationWillEnterForeground(Engine& engine) = 0;
};

}  // namespace engine
