#include "engine/step_clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A step may run this much before it is due, so that a loop paced by the display, whose frames
// come a little early or late around the period, runs exactly one step a frame.
constexpr double kSlack = 0.002;

}  // namespace

StepClock::StepClock(double period, double longest, double now)
    : period_(period),
      maxSteps_(std::max(1, static_cast<int>(std::llround(longest / period)))),
      last_(now) {}

StepClock::Due StepClock::advance(double now) {
    Due due;
    due.clockSeconds = std::max(0.0, now - last_);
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
