// An eased move of the level's view to another zoom and pan: quick at first, slowing into place,
// over kTime seconds of the game's steps. Zoom and offset move in step, so the one scene point
// that both views draw at the same screen point (the tapped point of a double tap, unless an edge
// of the scene was in the way) stays still all along, and the scene covers the screen at every
// moment of it.
#pragma once

#include "game/play/SceneView.h"

namespace play {

class SceneEase {
  public:
    static constexpr double kTime = 0.25;

    SceneEase(const SceneView& from, const SceneView& to) : from_(from), to_(to) {}

    // Moves the view on by dt seconds; true once it has arrived (the view is then `to` exactly).
    bool step(SceneView& view, float dt);
    const SceneView& to() const { return to_; }
    // A finger pans the scene while it eases: both ends move with it.
    void panBy(engine::Vec2 screenDelta) {
        from_.panBy(screenDelta);
        to_.panBy(screenDelta);
    }

  private:
    SceneView from_, to_;
    double elapsed_ = 0;
};

}  // namespace play
