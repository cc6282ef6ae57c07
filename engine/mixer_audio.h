// Music and effects through SDL_mixer. A sound that is missing or broken plays nothing and
// warns once.
#pragma once

#include <memory>
#include <string>

#include "engine/audio.h"

namespace engine {

class Assets;

class MixerAudio : public Audio {
public:
    // Opens the audio device; nothing (and a message) when there is none.
    static std::unique_ptr<MixerAudio> open(Assets& assets, std::string* error = nullptr);
};

}  // namespace engine
