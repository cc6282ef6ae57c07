// Music and effects through SDL_mixer. A sound that is missing or broken plays nothing and
// warns once.
#pragma once

#include <memory>
#include <string>

#include "engine/audio.h"

namespace engine {
class Assets;
}

namespace engine::sdl {

class MixerAudio : public Audio {
  public:
    // Opens the audio device; nothing (and a message) when there is none.
    static std::unique_ptr<MixerAudio> open(Assets& assets, std::string* error = nullptr);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // One track at a time, looping for ever when `loop`; a new track replaces the old one.
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return volume_; }
    // Pan -1 (left) .. 1 (right), gain 0..1; the pitch is not changed (SDL_mixer cannot).
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f) override;
    void stopAllEffects() override;

    // What is playing now (for the desktop's status and tests).
    bool musicPlaying() const;
    bool musicPaused() const;
    int effectsPlaying() const;

  private:
    explicit MixerAudio(Assets& assets);
    struct Sounds;
    Assets& assets_;
    std::unique_ptr<Sounds> sounds_;
    float volume_ = 1;
};

}  // namespace engine::sdl
