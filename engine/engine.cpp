// The engine instance and its frame step.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {

// Advances one engine instance step by step: a pending screen change is applied first, input is
// pointed at the resulting top screen, and then the scheduler, the actions and the screens receive
// the same dt in that order. runFrame repeats the step under one frame rate fixed for the whole
// frame. The constructor also gives the screens a query for the calling node, which asks the
// actions before the scheduler.
Engine::Engine()
    : audio_(std::make_unique<RecordingAudio>()), settings_(std::make_unique<Settings>()) {
    screens_.setCallerQuery([this]() -> const Node* {
        if (const Node* n = actions_.caller()) return n;
        return scheduler_.caller();
    });
}

Engine::~Engine() {
    // Screens go while every service still exists, so their nodes can unregister.
    input_.setRoot(nullptr);
    screens_.clear();
    input_.clear();
    actions_.clear();
    scheduler_.clear();
}

void Engine::keepUntilGone(std::shared_ptr<void> kept) {
    if (kept) kept_.push_back(std::move(kept));
}

void Engine::setAudio(std::unique_ptr<Audio> audio) {
    if (!audio) {
        logWarning("engine: no audio back end given (keeping the current one)");
        return;
    }
    audio_ = std::move(audio);
}

void Engine::setSettings(std::unique_ptr<Settings> settings) {
    if (!settings) {
        logWarning("engine: no settings store given (keeping the current one)");
        return;
    }
    settings_ = std::move(settings);
}

void Engine::step(float dt) {
    if (!std::isfinite(dt) || dt < 0) {
        logWarning("engine: frame of invalid length (taken as 0 s)");
        dt = 0;
    }
    // A lone step is a frame of its own; inside runFrame the rate already set for the whole frame
    // stands.
    if (!inFrame_) frameRate_ = frameRateOf(dt);
    // Progress that could not be saved (a lock, a full disk) is tried again now and then.
    settings_->retryPending();
    screens_.applyPending();
    input_.setRoot(screens_.top());
    input_.setBlocked(screens_.inTransition());
    if (loopPaused_) return;
    time_ += dt;
    ++frames_;
    scheduler_.update(dt);
    actions_.update(dt);
    screens_.update(dt);
    // The updates above may have begun or finished a transition, so input arriving before the next
    // step needs the fresh state.
    input_.setBlocked(screens_.inTransition());
}

void Engine::runFrame(int steps, float dt, int frameRate) {
    if (steps <= 0) return;
    frameRate_ = std::clamp(frameRate, 1, kStepRate);
    inFrame_ = true;
    for (int i = 0; i < steps; ++i)
        step(dt);
    inFrame_ = false;
}

void Engine::runFrame(int steps, float dt) {
    // With 3 steps of 0.02 s the rate is worked out from 0.06 s; a negative or non-finite dt
    // counts as 0 s.
    const double seconds = std::isfinite(dt) && dt > 0 ? static_cast<double>(steps) * dt : 0;
    runFrame(steps, dt, frameRateOf(seconds));
}

}  // namespace engine
