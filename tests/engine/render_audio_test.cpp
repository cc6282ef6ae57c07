// The SDL_mixer back end on SDL's dummy audio driver: what plays, and what a bad file does.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/sdl/mixer_audio.h"

using namespace engine;
using engine::sdl::MixerAudio;

namespace {

// A second of a quiet 440 Hz tone as a 16-bit mono WAV file.
void writeTone(const std::filesystem::path& file) {
    // As many samples as the rate makes exactly one second, long enough for a sound to be still
    // playing when a test asks about it.
    const uint32_t rate = 22050, samples = rate;
    std::vector<int16_t> pcm(samples);
    // A square wave: the sign flips every 25 samples, so a full period is 50, and 22050 / 50 gives
    // 441 Hz. The level of 3000 is under a tenth of the 16-bit range.
    for (uint32_t i = 0; i < samples; ++i)
        pcm[i] = static_cast<int16_t>(3000 * ((i / 25) % 2 ? 1 : -1));
    // Both helpers write the bytes in the host's own order, which matches the little-endian fields
    // of a WAV file on a little-endian machine.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(file, std::ios::binary);
    uint32_t bytes = samples * 2;
    o.write("RIFF", 4);
    // The size leaves out the 8 bytes before "WAVE": 4 for that word, 24 for the format chunk and
    // 8 for the data header make 36. With 44100 bytes of samples it comes to 44136.
    u32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);  // PCM
    u16(o, 1);  // mono
    u32(o, rate);
    // Bytes per second, then bytes per sample (2) and bits per sample (16); the three must agree.
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, bytes);
    o.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

class MixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        setWarningSink([this](const std::string& line) { warnings.push_back(line); });
        // A random folder name keeps test processes running at the same time out of each other's
        // files.
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              ("casefile-audio-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        assets.setFolders({dir});
        writeTone(dir / "tone.wav");
        writeTone(dir / "Button.wav");  // found for "Button.mp3"
        // Begins like a WAV file but holds no usable sound, so it is found and then fails to load,
        // unlike a name that is absent.
        std::ofstream(dir / "broken.wav", std::ios::binary) << "RIFF....WAVEnot a sound at all";
        // The tests run on the dummy driver; ask for it when nothing else was chosen.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        audio = MixerAudio::open(assets, &error);
        ASSERT_TRUE(audio) << error;
    }
    void TearDown() override {
        // The audio goes first, while the assets, the folder and the warning sink are still there.
        audio.reset();
        setWarningSink(nullptr);
        // With an error code remove_all does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Counts the lines that contain the name, leaving the wording of the warning free.
    int warningsAbout(const std::string& name) const {
        int n = 0;
        for (const auto& w : warnings)
            n += w.find(name) != std::string::npos;
        return n;
    }

    std::vector<std::string> warnings;
    std::filesystem::path dir;
    Assets assets;
    std::unique_ptr<MixerAudio> audio;
};

// Handles of playing effects are positive and distinct, as 0 is the answer when nothing plays.
TEST_F(MixerAudioTest, EffectsPlayAndStopTogether) {
    int first = audio->playEffect("tone.wav", false, 1, -1, 0.5f);
    int second = audio->playEffect("Button.mp3", true, 1, 0.7f, 1);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(audio->effectsPlaying(), 2);
    audio->stopAllEffects();
    EXPECT_EQ(audio->effectsPlaying(), 0);
    EXPECT_TRUE(warnings.empty());
}

// Three requests per name, two as effects and one as music, must share a single warning, so a
// failure already reported for an effect is not repeated for music.
TEST_F(MixerAudioTest, MissingOrBrokenSoundsPlayNothingAndWarnOnce) {
    for (const char* name : {"absent.mp3", "broken.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(audio->playEffect(name, false, 1, 0, 1), 0);
        EXPECT_EQ(audio->playEffect(name, true, 1, 0, 1), 0);
        audio->playMusic(name, true);
        EXPECT_FALSE(audio->musicPlaying());
        EXPECT_EQ(warningsAbout(name), 1);
    }
    EXPECT_EQ(audio->effectsPlaying(), 0);
}

TEST_F(MixerAudioTest, MusicLoopsPausesResumesAndStops) {
    audio->playMusic("tone.wav", true);
    EXPECT_TRUE(audio->musicPlaying());
    audio->pauseMusic();
    EXPECT_TRUE(audio->musicPaused());
    audio->resumeMusic();
    EXPECT_FALSE(audio->musicPaused());
    EXPECT_TRUE(audio->musicPlaying());
    // A track that cannot be played replaces the old one with silence.
    audio->playMusic("absent.mp3", true);
    EXPECT_FALSE(audio->musicPlaying());
    audio->playMusic("tone.wav", false);
    EXPECT_TRUE(audio->musicPlaying());
    audio->stopMusic();
    EXPECT_FALSE(audio->musicPlaying());
}

// 1.5 comes back as 1 and -2 as 0, while both ends of the range are kept as they are.
TEST_F(MixerAudioTest, MusicVolumeIsKeptWithinZeroToOne) {
    struct Case {
        float set, want;
    } cases[] = {{0.5f, 0.5f}, {1.5f, 1}, {-2, 0}, {0, 0}, {1, 1}};
    for (const auto& c : cases) {
        audio->setMusicVolume(c.set);
        EXPECT_FLOAT_EQ(audio->musicVolume(), c.want) << "set " << c.set;
    }
}

TEST_F(MixerAudioTest, SilencedMusicStaysSilentForTheNextTrackAndAfterAPause) {
    audio->setMusicVolume(0);
    audio->playMusic("tone.wav", true);
    EXPECT_TRUE(audio->musicPlaying()) << "silenced by volume, not stopped";
    // Passing -1 reads the mixer's volume without changing it. The volume was set before any track
    // existed, so starting one must not bring back a louder level.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    audio->pauseMusic();
    audio->resumeMusic();
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    audio->setMusicVolume(1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    audio->setMusicVolume(0.5f);
    // The range 0 to 1 maps linearly onto the mixer's 0 to 128, so 0.5 gives 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
}

}  // namespace
