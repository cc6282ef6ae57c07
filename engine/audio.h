// Background music and sound effects.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class Audio {
  public:
    virtual ~Audio() = default;
    // Music: one track at a time.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;  // 0..1
    virtual float musicVolume() const = 0;
    // Effects: returns an id (0 when nothing plays).
    virtual int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                           float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void stopAllEffects() = 0;
};

// Plays nothing and remembers the calls, for tests, headless runs and a window without a sound
// device. The log keeps the latest kKeptCalls calls; the counts and the files played cover the
// whole session, so a long one stays within a fixed amount of memory.
class RecordingAudio : public Audio {
  public:
    struct Call {
        std::string op;  // "playMusic", "stopMusic", "pauseMusic", "resumeMusic", "volume",
                         // "playEffect", "stopAllEffects"
        std::string file;
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1, volume = 1;
    };

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return volume_; }
    int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;

    static constexpr size_t kKeptCalls = 4096;

    // The latest calls, oldest first.
    const std::deque<Call>& calls() const { return calls_; }
    // How many effects of this file were played (all files when empty).
    int effectCount(const std::string& file = {}) const;
    int count(const std::string& op) const;
    // Every music and effect file played.
    const std::set<std::string>& filesPlayed() const { return files_; }
    void clearCalls();
    const std::string& music() const { return music_; }
    bool musicPlaying() const { return musicPlaying_; }
    bool musicPaused() const { return musicPaused_; }
    bool musicLoops() const { return musicLoops_; }
    // Puts the music as it stands here (track, looping, paused, volume) on another back end, so a
    // device opened after the game has started carries on where the game is.
    void continueMusicOn(Audio& next) const;

  private:
    void record(Call call);

    std::deque<Call> calls_;
    std::map<std::string, int> opCounts_, effectCounts_;
    std::set<std::string> files_;
    int effects_ = 0;
    std::string music_;
    bool musicPlaying_ = false, musicPaused_ = false, musicLoops_ = false;
    float volume_ = 1;
    int nextEffect_ = 1;
};

}  // namespace engine
