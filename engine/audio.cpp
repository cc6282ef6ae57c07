/*
 * Keeps the state the music would have and logs each playback call, without making a sound. The
 * music methods change the state first and then hand a call to one shared recorder, so the logged
 * volume is the one in force after the change. The recorder updates the running totals before it
 * trims the log, which is why counts can exceed the calls kept.
 */
#include "engine/audio.h"

namespace engine {

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    music_ = file;
    musicLoops_ = loop;
    musicPlaying_ = true;
    musicPaused_ = false;
    record({"playMusic", file, loop, 1, 0, 1, volume_});
}

void RecordingAudio::stopMusic() {
    musicPlaying_ = false;
    musicPaused_ = false;
    // The track name outlives the stop, so this entry and music() still tell which track it was.
    record({"stopMusic", music_, false, 1, 0, 1, volume_});
}

void RecordingAudio::pauseMusic() {
    // Without playing music there is nothing to pause, but the call is logged all the same.
    if (musicPlaying_) musicPaused_ = true;
    record({"pauseMusic", music_, false, 1, 0, 1, volume_});
}

void RecordingAudio::resumeMusic() {
    musicPaused_ = false;
    record({"resumeMusic", music_, false, 1, 0, 1, volume_});
}

void RecordingAudio::setMusicVolume(float volume) {
    volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    record({"volume", music_, false, 1, 0, 1, volume_});
}

int RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                               float gain) {
    record({"playEffect", file, loop, pitch, pan, gain, volume_});
    // Ids start at 1 because 0 means nothing plays; clearCalls does not restart them.
    return nextEffect_++;
}

void RecordingAudio::stopAllEffects() {
    record({"stopAllEffects", {}, false});
}

void RecordingAudio::continueMusicOn(Audio& next) const {
    next.setMusicVolume(volume_);
    if (!musicPlaying_) return;
    next.playMusic(music_, musicLoops_);
    // Pausing has to follow playMusic: a back end like this one ignores a pause while nothing
    // plays, and playMusic clears the paused flag.
    if (musicPaused_) next.pauseMusic();
}

void RecordingAudio::record(Call call) {
    ++opCounts_[call.op];
    if (call.op == "playEffect") {
        ++effects_;
        ++effectCounts_[call.file];
    }
    if ((call.op == "playEffect" || call.op == "playMusic") && !call.file.empty())
        files_.insert(call.file);
    calls_.push_back(std::move(call));
    // One call is added at a time, so dropping one is enough to hold the limit.
    if (calls_.size() > kKeptCalls) calls_.pop_front();
}

// Forgets the log and totals only; the music state and volume carry on.
void RecordingAudio::clearCalls() {
    calls_.clear();
    opCounts_.clear();
    effectCounts_.clear();
    files_.clear();
    effects_ = 0;
}

int RecordingAudio::effectCount(const std::string& file) const {
    if (file.empty()) return effects_;
    auto it = effectCounts_.find(file);
    return it == effectCounts_.end() ? 0 : it->second;
}

int RecordingAudio::count(const std::string& op) const {
    auto it = opCounts_.find(op);
    return it == opCounts_.end() ? 0 : it->second;
}

}  // namespace engine
