// The level's zoom: a pinch zooms the scene about the fingers, one finger pans it once zoomed and
// leaves it gliding when lifted, a double tap eases to a closer look and back, the hint eases the
// scene to its object, the mouse wheel zooms on the desktop. The scene's picture, effects,
// objects still to find, lens and hint marks move with it; the head-up display stays fixed. The
// scene moves on the game's steps, so a touch always finds what lies under it as drawn when it
// began, at any moment of a glide or an ease; a touch that begins on an object is a find and
// never the start of a pan.
#pragma once

#include <optional>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "game/play/SceneEase.h"
#include "game/play/SceneGestures.h"
#include "game/play/SceneNodes.h"
#include "game/play/SceneView.h"
#include "game/tables/DesignSize.h"

class PlayArea;

namespace play {

class Zoom {
  public:
    explicit Zoom(PlayArea& area) : area_(area) {}

    // The scene picture, the first node of the level.
    engine::Sprite* background = nullptr;

    const SceneView& view() const { return sceneView_; }
    // Whether the scene is easing to a view (a double tap's, the hint's, a pinch settling back)
    // or gliding.
    bool isEasing() const { return ease_.has_value(); }
    bool isGliding() const { return sceneGestures_.isGliding(); }
    // Zooms about a screen point to `zoom` (held within 1 x .. the largest zoom) at once.
    void zoomScene(engine::Vec2 at, float zoom);
    // Notches of the mouse wheel at a screen point: each one up zooms in by a tenth.
    void wheelScene(engine::Vec2 at, float notches);

    // Build steps: the scene picture, then (once the level content is in) what moves with it.
    void addBackground();
    void addSceneNodes();

    // Whether a touch beginning here lies on something the player means (the More button, the
    // top bar or the tray, the magnifier, an object still in the scene): such a touch never
    // pans, pinches or counts as a tap of a double tap.
    bool touchesSomething(engine::Vec2 p) const;
    // Zoomed, a touch on the top bar or the tray belongs to them, not to the scene beneath.
    bool underTheBars(engine::Vec2 p) const;
    // A found object leaves the scene and flies over the head-up display.
    void leaveScene(engine::Node* object);
    // A mark lies on a node in the scene and moves with it; on a node not in the scene it
    // stands where the node stands.
    void markInScene(engine::Node* mark, const engine::Node* on);
    // Eases the scene, when the object lies outside the open part of the screen (or will, once
    // the scene has eased where it is going), until it lies in the middle of it.
    void bringIntoView(const engine::Node* object);

    void touchBegan(engine::Touch& touch, bool taken);
    void touchMoved(engine::Touch& touch);
    void touchEnded(engine::Touch& touch);
    // The platform took the touch away (the window lost the focus, the page went to the
    // background): it ends, but is no release.
    void touchCancelled(engine::Touch& touch);
    // The level stops hearing the touches that are down (paused, covered by the puzzle, left):
    // the fingers let go of the scene where they leave it, with no glide and no tap; a stretched
    // pinch settles back as soon as the level steps again, and the touches' later moves and ends
    // are nobody's. The next touch begins a gesture afresh.
    void touchesTakenAway();

  private:
    // The part of the screen between the top bar and the tray.
    engine::Rect openArea() const;
    // Places the scene's nodes, and the lens under the glass, for the view as it is now.
    void sceneMoved();
    // Starts easing to `to` from the view as it is now; a glide stops.
    void easeTo(const SceneView& to);
    // Takes up the view the last gesture asks to ease to.
    void easeToGestureTarget();
    // One of the game's steps: the scene eases or glides on.
    void step(float dt);

    PlayArea& area_;
    SceneView sceneView_{kDesignSize};
    SceneNodes sceneNodes_;
    SceneGestures sceneGestures_;
    std::optional<SceneEase> ease_;
};

}  // namespace play
