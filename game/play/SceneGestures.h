// What the fingers do to the level's view: one finger pans the zoomed scene and, lifted, leaves it
// gliding as the case map does; two fingers pinch it about their midpoint (and pan it as the
// midpoint moves), a little beyond the largest zoom, to settle back once released; and a second
// quick tap near the first toggles between the whole scene and a closer look. The double tap and
// the settling back are views to ease to, which the level moves the scene towards step by step.
// A touch the game has used (a find, the magnifier) takes no part: it never pans, pinches or
// counts as a tap; but any touch stops a glide. A touch taken away instead of lifted (the
// platform cancelled it, or the level stopped hearing it) ends with no tap and no glide; a pinch
// it was part of ends as if released, and the fingers still down go on.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include "engine/geometry.h"
#include "game/panzoom/Glide.h"
#include "game/play/SceneView.h"

namespace play {

class SceneGestures {
  public:
    // A tap moves less than this from where it began and lasts at most kTapTime seconds; a
    // double tap's second tap begins within kDoubleTapTime of the first one's end and within
    // kDoubleTapReach of it.
    static constexpr float kTapSlop = 24;
    static constexpr double kTapTime = 0.35;
    static constexpr double kDoubleTapTime = 0.35;
    static constexpr float kDoubleTapReach = 80;

    // Each returns true when the view changed.
    bool began(SceneView& view, int id, engine::Vec2 p, double time, bool taken);
    bool moved(SceneView& view, int id, engine::Vec2 p);
    bool ended(SceneView& view, int id, engine::Vec2 p, double time);
    // The touch was taken away: it will not be lifted where the gestures can see it.
    void cancelled(const SceneView& view, int id);
    // Every touch was taken away (the level paused, covered or left): whatever the fingers are
    // still doing there is over, and the next touch begins afresh.
    void letGo(const SceneView& view);
    // The view the last gesture asks to ease to (a double tap, a pinch released beyond the
    // largest zoom), once; nothing when there is none.
    std::optional<SceneView> takeTarget();
    // One step of the glide; true when it moved the view.
    bool glideStep(SceneView& view, float dt, int frameRate);
    bool isGliding() const { return glide_.isGliding(); }
    void stopGlide() { glide_.stop(); }
    // Lets go of the touches that are no longer down (they ended where the level could not hear
    // them).
    void keepOnly(const SceneView& view, const std::function<bool(int)>& isDown);

    bool isPinching() const { return pinch_.has_value(); }
    bool hasFingers() const { return !fingers_.empty(); }

  private:
    struct Finger {
        engine::Vec2 start, last;
        double downAt = 0;
        bool tap = true;  // could still be a tap
    };
    struct Pinch {
        int a, b;
        float zoom, distance;
        engine::Vec2 scenePoint;  // under the midpoint when the pinch began
    };
    struct Tap {
        engine::Vec2 at;
        double endedAt;
    };
    void startPinch(const SceneView& view, int a, int b);
    // A finger leaves: one of the pinch's, and the pinch ends (the two fingers still down, if
    // any, pinch on; else a stretched scene is to settle back about the pinch's midpoint); true
    // when it was one of the pinch's.
    bool leavePinch(const SceneView& view, int id);

    std::map<int, Finger> fingers_;  // touches the game did not use
    std::optional<Pinch> pinch_;
    std::optional<Tap> lastTap_;
    std::optional<SceneView> target_;
    Glide glide_;
    bool secondTap_ = false;  // the finger down began near and soon after the last tap
};

}  // namespace play
