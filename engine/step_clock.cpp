#include "engine/step_clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A step may run this much before it is due, so that a loop paced by the display, whose frames
// come a little early or late around the period, runs exactly one step a frame.
constexpr double kSlack = 0.002;
// A frame this much longer than a step still counts as a frame at the step rate.
constexpr double kRateJitter = 0.001;

}  // namespace

int frameRateOf(double seconds) {
    if (!(seconds > kStepPeriod + kRateJitter)) return kStepRate;
    // The small addition keeps an interval of exactly 1/50 s from reading as 49.999...
    const double rate = std::floor(1.0 / seconds + 1e-9);
    return static_cast<int>(std::clamp(rate, 1.0, static_cast<double>(kStepRate)));
}

StepClock::StepClock(double period, double longest, double now)
    : period_(period),
      maxSteps_(std::max(1, static_cast<int>(std::llround(longest / period)))),
      last_(now) {}

StepClock::Due StepClock::advance(double now) {
    Due due;
    due.clockSeconds = std::max(0.0, now - last_);
    due.frameRate = frameRateOf(due.clockSeconds);
    last_ = std::max(last_, now);
    owed_ += due.clockSeconds;
    double steps = std::floor((owed_ + kSlack) / period_);
    if (steps > maxSteps_) {
        due.steps = maxSteps_;
        due.longFrame = true;
        due.droppedSeconds = owed_ - maxSteps_ * period_;
        owed_ = 0;
    } else {
        due.steps = static_cast<int>(steps);
        owed_ -= due.steps * period_;
    }
    return due;
}

void StepClock::restart(double now) {
    last_ = now;
    owed_ = 0;
}

}  // namespace engine
