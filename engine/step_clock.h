// The frame loop's game clock. The game always steps a fixed period; the wall clock only says
// how many steps are due. A frame that came late is caught up with extra steps, but never more
// than `longest` seconds of them at once: beyond that (the machine stalled, the window was being
// dragged) the rest of the time is dropped, and the frame is reported as a long one. The clock
// also says the frame rate a frame's real interval makes (see frameRateOf).
#pragma once

namespace engine {

// Every platform steps the game this much wall time at a time.
inline constexpr double kStepPeriod = 1.0 / 60;
// The most wall time one frame catches up; beyond it a stall's time is dropped.
inline constexpr double kLongestFrame = 0.1;
// The most steps one frame runs: the longest frame's worth.
inline constexpr int kMaxFrameSteps = 6;
// Steps a second; also the highest frame rate the game is told (it cannot move more often).
inline constexpr int kStepRate = 60;

// The frame rate, in whole frames per second, of a frame `seconds` after the one before: rounded
// down, so that "below N frames per second" is exact for a whole N, and between 1 and kStepRate.
// A frame within a millisecond of one step (a display's frames come a little early or late) is a
// frame at the step rate, so a steady 60 Hz display gives 60 every frame.
int frameRateOf(double seconds);

class StepClock {
  public:
    struct Due {
        int steps = 0;              // steps to run this frame
        bool longFrame = false;     // more time had passed than `longest`: the rest was dropped
        double clockSeconds = 0;    // wall time since the last frame
        double droppedSeconds = 0;  // time not caught up
        int frameRate = kStepRate;  // frameRateOf(clockSeconds)
    };

    // `now` is the wall clock in seconds when the clock starts.
    StepClock(double period, double longest, double now);

    // The steps due at wall time `now`.
    Due advance(double now);
    // Starts afresh at `now` (after the background: the time away is not caught up).
    void restart(double now);
    int maxSteps() const { return maxSteps_; }

  private:
    double period_;
    int maxSteps_;
    double last_;
    double owed_ = 0;  // wall time not yet stepped (may be a little below 0, see kSlack)
};

}  // namespace engine
