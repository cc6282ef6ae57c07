// The glide of a one-finger drag, shared by the case map and the level's scene: every move of the
// finger adds to the glide's speed, a finger held still drains it, and once the finger is lifted
// the content keeps moving along the drag and slows to a stop. A touch stops it dead. Below 55
// frames per second it stands still: no movement, no slowing down.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/geometry.h"

class Glide {
  public:
    // Below this frame rate (frames longer than 1/55 s) the glide waits. The rate is the one the
    // platform judged from the frame's real interval, so a slow device skips every frame, even
    // one that ran a single step; a late frame, caught up in several steps, is skipped in each.
    static constexpr int kSlowestFrameRate = 55;

    // A touch began: the glide stops and its direction starts afresh.
    void stop();
    // The one finger down moved the content by d (in the units of `content`, the size of what
    // moves on the screen).
    void dragged(engine::Vec2 d, engine::Size content);
    // One step of dt seconds at `frameRate` frames per second with `fingers` down: how far the
    // content glides in it, or nothing when it does not move at all (no glide, a finger down, a
    // slow frame).
    std::optional<engine::Vec2> step(float dt, int frameRate, std::size_t fingers,
                                     engine::Size content);
    // Whether a later step may still move or drain it.
    bool isGliding() const;

    // Single-finger movement as fractions of the content size; the direction of the glide.
    engine::Vec2 dragTotal;
    // The previous single-finger movement.
    engine::Vec2 lastDrag;
    double glideSpeed = 0;
};
