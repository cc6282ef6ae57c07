// Music the game started before the sound device was open carries on on the device.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio.h"

using engine::RecordingAudio;

// Each row puts one recorder into a state, hands its music to a fresh second recorder, and checks
// that the second ends up in the same state.
TEST(AudioContinueTest, TheDeviceTakesOverTrackLoopPauseAndVolume) {
    struct Case {
        const char* what;
        std::function<void(RecordingAudio&)> before;
        // Paused music still counts as playing, so the paused row expects both flags to be true.
        bool playing, paused, loop;
        float volume;
    };
    const Case cases[] = {
        {"looping music", [](RecordingAudio& a) { a.playMusic("Music.mp3", true); }, true, false,
         true, 1},
        {"music once", [](RecordingAudio& a) { a.playMusic("Music.mp3", false); }, true, false,
         false, 1},
        {"music paused (the game went to the background)",
         [](RecordingAudio& a) {
             a.playMusic("Music.mp3", true);
             a.pauseMusic();
         },
         true, true, true, 1},
        {"music silenced by volume (sound switched off)",
         [](RecordingAudio& a) {
             a.playMusic("Music.mp3", true);
             // Volume zero is not a stop: the track must go on playing silently, so that raising
             // the volume later brings it back.
             a.setMusicVolume(0);
         },
         true, false, true, 0},
        {"music stopped",
         [](RecordingAudio& a) {
             a.playMusic("Music.mp3", true);
             a.stopMusic();
         },
         false, false, false, 1},
        {"nothing played yet", [](RecordingAudio&) {}, false, false, false, 1},
    };
    for (const Case& c : cases) {
        // New recorders for each row keep one row's track or volume from leaking into the next.
        RecordingAudio early, device;
        c.before(early);
        early.continueMusicOn(device);
        EXPECT_EQ(device.musicPlaying(), c.playing) << c.what;
        EXPECT_EQ(device.musicPaused(), c.paused) << c.what;
        EXPECT_FLOAT_EQ(device.musicVolume(), c.volume) << c.what;
        // Without music there is no track to compare, and the loop column is just a filler in
        // those rows.
        if (c.playing) {
            EXPECT_EQ(device.music(), "Music.mp3") << c.what;
            EXPECT_EQ(device.musicLoops(), c.loop) << c.what;
        }
        // The handover must not start any sound effects on the device.
        EXPECT_EQ(device.effectCount(), 0) << c.what;
    }
}
