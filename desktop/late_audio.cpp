#include "desktop/late_audio.h"

#include <SDL.h>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/sdl/mixer_audio.h"

namespace desktop {

LateAudio::LateAudio() = default;

LateAudio::~LateAudio() {
    if (thread_.joinable()) thread_.join();
}

void LateAudio::start(engine::Assets& assets) {
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this, &assets] {
        mixer_ = engine::sdl::MixerAudio::open(assets, &why_);
        // SDL keeps per-thread data (its error text) for threads it did not start; it is ours
        // to free before the thread ends.
        SDL_TLSCleanup();
        finished_ = true;
    });
}

void LateAudio::handOver(engine::Engine& eng, const std::function<void(const std::string&)>& info) {
    if (!started_ || handed_ || !finished_) return;
    thread_.join();
    handed_ = true;
    if (!mixer_) {
        info("warning: no sound (" + (why_.empty() ? std::string("no audio device") : why_) +
             "); playing silently");
        return;
    }
    if (auto* recorded = dynamic_cast<engine::RecordingAudio*>(&eng.audio()))
        recorded->continueMusicOn(*mixer_);
    eng.setAudio(std::move(mixer_));
}

}  // namespace desktop
