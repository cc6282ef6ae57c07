#include "engine/audio.h"

namespace engine {

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    music_ = file;
    musicLoops_ = loop;
    musicPlaying_ = true;
    musicPaused_ = false;
    calls_.push_back({"playMusic", file, loop, 1, 0, 1, volume_});
}

void RecordingAudio::stopMusic() {
    musicPlaying_ = false;
    musicPaused_ = false;
    calls_.push_back({"stopMusic", music_, false, 1, 0, 1, volume_});
}

void RecordingAudio::pauseMusic() {
    if (musicPlaying_) musicPaused_ = true;
    calls_.push_back({"pauseMusic", music_, false, 1, 0, 1, volume_});
}

void RecordingAudio::resumeMusic() {
    musicPaused_ = false;
    calls_.push_back({"resumeMusic", music_, false, 1, 0, 1, volume_});
}

void RecordingAudio::setMusicVolume(float volume) {
    volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    calls_.push_back({"volume", music_, false, 1, 0, 1, volume_});
}

int RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                               float gain) {
    calls_.push_back({"playEffect", file, loop, pitch, pan, gain, volume_});
    return nextEffect_++;
}

void RecordingAudio::stopAllEffects() {
    calls_.push_back({"stopAllEffects", {}, false});
}

void RecordingAudio::continueMusicOn(Audio& next) const {
    next.setMusicVolume(volume_);
    if (!musicPlaying_) return;
    next.playMusic(music_, musicLoops_);
    if (musicPaused_) next.pauseMusic();
}

int RecordingAudio::effectCount(const std::string& file) const {
    int n = 0;
    for (auto& c : calls_)
        if (c.op == "playEffect" && (file.empty() || c.file == file)) ++n;
    return n;
}

int RecordingAudio::count(const std::string& op) const {
    int n = 0;
    for (auto& c : calls_)
        if (c.op == op) ++n;
    return n;
}

}  // namespace engine
