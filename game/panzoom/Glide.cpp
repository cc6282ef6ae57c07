/*
 * Turns finger moves into a direction and a speed, then turns those into an offset for each step
 * once no finger is down. The direction is kept as fractions of the content size and scaled back
 * up in step.
 */
#include "game/panzoom/Glide.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadiansToDegrees = 57.29578;
// Below this the glide is noise and is left alone.
constexpr double kGlideEpsilon = 1.1920928955078125e-07;
// Below this the glide is over.
constexpr double kGlideStop = 0.004;

}  // namespace

// lastDrag is kept. With dragTotal at zero, the next move gives the same total whether or not its
// direction matches.
void Glide::stop() {
    dragTotal = engine::Vec2(0, 0);
    glideSpeed = 0;
}

void Glide::dragged(engine::Vec2 d, engine::Size content) {
    const float lastAngle = std::atan2(lastDrag.y, lastDrag.x) * kRadiansToDegrees;
    const float angle = std::atan2(d.y, d.x) * kRadiansToDegrees;
    // A straight drag starts the glide direction afresh; a turn keeps adding to it.
    if (std::fabs(lastAngle - angle) <= 30.0f) dragTotal = engine::Vec2(0, 0);
    lastDrag = d;

    // Example: a straight move of 10 on content 1000 wide makes dragTotal.x 0.01 and adds 0.04 to
    // the speed.
    dragTotal.x += d.x / content.width;
    dragTotal.y += d.y / content.height;
    glideSpeed += std::sqrt(static_cast<double>(dragTotal.x) * dragTotal.x +
                            static_cast<double>(dragTotal.y) * dragTotal.y) *
                  4.0;
}

std::optional<engine::Vec2> Glide::step(float dt, int frameRate, std::size_t fingers,
                                        engine::Size content) {
    if (frameRate < kSlowestFrameRate) return std::nullopt;

    if (fingers == 1) {
        // At dt = 1/60 the factor is about 0.63, so a held finger drains over a third per step.
        const float factor = dt * 40.0f * 0.95f;
        glideSpeed *= factor;
        return std::nullopt;
    }
    if (fingers >= 2) return std::nullopt;

    const double v = std::fabs(glideSpeed);
    if (v < kGlideEpsilon) return std::nullopt;
    if (v < kGlideStop) {
        glideSpeed = 0;
        return std::nullopt;
    }
    // At dt = 1/60, f is capped at 0.99 and the speed falls to about 0.9655 of itself.
    const float f = std::min(dt * 60.0f, 0.99f);
    glideSpeed = (v - v * 0.025 * f) * f;

    const float speed = static_cast<float>(glideSpeed);
    return engine::Vec2(dragTotal.x * content.width * 2.5f * speed,
                        dragTotal.y * content.height * 2.5f * speed);
}

bool Glide::isGliding() const {
    return std::fabs(glideSpeed) >= kGlideEpsilon;
}
