#include "game/play/SceneEase.h"

#include <algorithm>

namespace play {

namespace {

// Sums of fixed steps fall a hair short of round times; this absorbs that.
constexpr double kTolerance = 1e-6;

// How far along the move is at the share t of its time: it starts at full speed and comes to
// rest (a cubic ease out).
float easeOut(double t) {
    const double left = 1 - std::clamp(t, 0.0, 1.0);
    return static_cast<float>(1 - left * left * left);
}

}  // namespace

bool SceneEase::step(SceneView& view, float dt) {
    elapsed_ += dt;
    if (elapsed_ + kTolerance >= kTime) {
        view = to_;
        return true;
    }
    const float u = easeOut(elapsed_ / kTime);
    view.show(from_.zoom() + (to_.zoom() - from_.zoom()) * u,
              from_.offset() + (to_.offset() - from_.offset()) * u);
    return false;
}

}  // namespace play
