// The engine: one per program (or per test), owning the scheduler, actions, input, screens,
// audio, settings store, assets and host registry, and stepping frames.
//
// A frame: apply a pending screen change, then (unless the frame loop is paused) run per-frame
// updates, timers and actions, and advance a running fade. Drawing is the render back end's.
#pragma once

#include <memory>

#include "engine/actions.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/scheduler.h"
#include "engine/screens.h"
#include "engine/settings.h"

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

    // The running engine: the newest one still alive (aborts with a message when none is).
    static Engine& get();
    static bool exists();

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

    RenderConfig& renderConfig() { return config_; }
    // Under exact fit the visible area is the whole design resolution.
    Size visibleSize() const { return config_.designResolution; }
    Vec2 visibleOrigin() const { return {0, 0}; }

    // One frame of dt seconds (see above).
    void step(float dt);
    // Pausing the frame loop: no update, timer, action or fade advances.
    void pauseLoop() { loopPaused_ = true; }
    void resumeLoop() { loopPaused_ = false; }
    bool isLoopPaused() const { return loopPaused_; }
    // Game time: the sum of the frames stepped while the loop ran.
    double time() const { return time_; }
    unsigned long long frames() const { return frames_; }

  private:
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
};

// The application a program runs: told when launching has finished and about the background.
class Application {
  public:
    virtual ~Application() = default;
    // Before the renderer exists: set the design resolution.
    virtual void initRenderConfig(RenderConfig& /*config*/) {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
