// The sound device, opened on a thread of its own once the first picture is on the screen, so
// that a slow or missing device never holds up the start. Until it is open the game plays into
// a recording back end; the music it started meanwhile carries on on the device.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace engine {
class Assets;
class Engine;
namespace sdl {
class MixerAudio;
}
}  // namespace engine

namespace desktop {

class LateAudio {
  public:
    LateAudio();
    ~LateAudio();
    LateAudio(const LateAudio&) = delete;
    LateAudio& operator=(const LateAudio&) = delete;

    // Starts opening the device (once; later calls do nothing).
    void start(engine::Assets& assets);
    // When the opening has finished: gives the device to the engine (or reports through `info`
    // that the game plays silently). Call it once a frame; it returns at once while the device
    // is still opening, and does nothing once it has handed over.
    void handOver(engine::Engine& eng, const std::function<void(const std::string&)>& info);

  private:
    std::thread thread_;
    std::atomic<bool> finished_{false};
    bool started_ = false, handed_ = false;
    std::unique_ptr<engine::sdl::MixerAudio> mixer_;
    std::string why_;
};

}  // namespace desktop
