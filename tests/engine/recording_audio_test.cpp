// The recording audio back end of headless runs (and of a window without a sound device) keeps
// a bounded log however long the session: the latest calls, and whole-session counts.
#include <gtest/gtest.h>

#include "engine/audio.h"

using engine::RecordingAudio;

TEST(RecordingAudioTest, ALongSessionKeepsTheLatestCallsAndCountsEveryOne) {
    RecordingAudio audio;
    const int rounds = 3 * static_cast<int>(RecordingAudio::kKeptCalls);
    audio.playMusic("Music.mp3", true);
    for (int i = 0; i < rounds; ++i) {
        audio.playEffect(i % 2 ? "Button.mp3" : "Object.mp3", false, 1, 0, 1);
        audio.setMusicVolume(i % 3 ? 1.0f : 0.0f);
    }
    audio.stopAllEffects();

    EXPECT_EQ(audio.calls().size(), RecordingAudio::kKeptCalls);
    EXPECT_EQ(audio.calls().back().op, "stopAllEffects");
    EXPECT_EQ(audio.calls().front().op, "volume");  // the oldest kept: long after the music
    EXPECT_EQ(audio.effectCount(), rounds);
    EXPECT_EQ(audio.effectCount("Button.mp3"), rounds / 2);
    EXPECT_EQ(audio.count("volume"), rounds);
    EXPECT_EQ(audio.count("playMusic"), 1);
    EXPECT_EQ(audio.filesPlayed(),
              (std::set<std::string>{"Button.mp3", "Music.mp3", "Object.mp3"}));
    EXPECT_EQ(audio.music(), "Music.mp3");

    audio.clearCalls();
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_EQ(audio.effectCount(), 0);
    EXPECT_EQ(audio.count("volume"), 0);
    EXPECT_TRUE(audio.filesPlayed().empty());
}
