// SDL_mixer back end: music streamed with Mix_Music, effects decoded once into chunks.
#include "engine/sdl/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/assets.h"

namespace engine::sdl {

namespace {
// Sixteen effects can sound together; music does not take one of these channels.
constexpr int kChannels = 16;
}

// Loaded sounds by file path; a file that failed to load is remembered as null and not retried.
struct MixerAudio::Sounds {
    // Both maps own what they point to until the destructor frees it. Keys are resolved paths, so
    // two names that lead to one file share an entry.
    std::map<std::string, Mix_Music*> music;
    std::map<std::string, Mix_Chunk*> chunks;
};

// Each failure undoes the steps that had succeeded before it; after a success the destructor
// undoes them.
std::unique_ptr<MixerAudio> MixerAudio::open(Assets& assets, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = std::string("no audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudio>(new MixerAudio(assets));
}

MixerAudio::MixerAudio(Assets& assets) : assets_(assets), sounds_(std::make_unique<Sounds>()) {
    // Matches the initial volume_ of 1.
    Mix_VolumeMusic(MIX_MAX_VOLUME);
}

MixerAudio::~MixerAudio() {
    // Playback stops before the sounds it reads are freed, and they are freed while the device is
    // still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, m] : sounds_->music)
        if (m) Mix_FreeMusic(m);
    for (auto& [path, c] : sounds_->chunks)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A track that cannot be found or loaded still ends the old one, so the previous music does not
// play on in its place.
void MixerAudio::playMusic(const std::string& file, bool loop) {
    auto path = assets_.findSound(file);
    if (!path) {
        Mix_HaltMusic();
        assets_.warnOnce("missing sound (not played)", file);
        return;
    }
    // The null entry goes in before the load, so after a failure `fresh` is false on later calls
    // and the file is not opened again.
    auto [it, fresh] = sounds_->music.try_emplace(path->string(), nullptr);
    if (fresh) {
        it->second = Mix_LoadMUS(it->first.c_str());
        if (!it->second) assets_.warnOnce("unreadable sound (not played)", file);
    }
    if (!it->second) {
        Mix_HaltMusic();
        return;
    }
    // Mix_PlayMusic counts plays, so once is 1; Mix_PlayChannel in playEffect() counts repeats, so
    // once is 0 there.
    if (Mix_PlayMusic(it->second, loop ? -1 : 1) != 0)
        assets_.warnOnce(std::string("music not played (") + Mix_GetError() + ")", file);
}

void MixerAudio::stopMusic() {
    Mix_HaltMusic();
}

void MixerAudio::pauseMusic() {
    Mix_PauseMusic();
}

void MixerAudio::resumeMusic() {
    Mix_ResumeMusic();
}

void MixerAudio::setMusicVolume(float volume) {
    // std::clamp lets NaN through and lround has no useful result for it, so NaN becomes silence.
    // A volume of 0.5 gives lround(0.5 * 128) = 64.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
}

int MixerAudio::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                           float gain) {
    auto path = assets_.findSound(file);
    if (!path) {
        assets_.warnOnce("missing sound (not played)", file);
        return 0;
    }
    auto [it, fresh] = sounds_->chunks.try_emplace(path->string(), nullptr);
    if (fresh) {
        it->second = Mix_LoadWAV(it->first.c_str());
        if (!it->second) assets_.warnOnce("unreadable sound (not played)", file);
    }
    if (!it->second) return 0;
    int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel busy: this one is dropped
    gain = std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f);
    // A channel keeps the volume of the effect before, so it is set on each play, full gain
    // included.
    Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
    pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    // The far side is turned down; the near side stays at full level.
    auto left = static_cast<Uint8>(std::lround(255 * (pan > 0 ? 1 - pan : 1.0f)));
    // Pan 0.5 gives left lround(127.5) = 128 and right 255; pan -0.25 gives left 255 and right
    // 191.
    auto right = static_cast<Uint8>(std::lround(255 * (pan < 0 ? 1 + pan : 1.0f)));
    Mix_SetPanning(channel, left, right);
    // Channels count from 0, but 0 here means nothing was played, so channel 0 is returned as 1.
    return channel + 1;
}

void MixerAudio::stopAllEffects() {
    Mix_HaltChannel(-1);
}

// Paused music still counts as playing in SDL_mixer; musicPaused() tells the two apart.
bool MixerAudio::musicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

bool MixerAudio::musicPaused() const {
    return Mix_PausedMusic() != 0;
}

int MixerAudio::effectsPlaying() const {
    return Mix_Playing(-1);
}

}  // namespace engine::sdl
