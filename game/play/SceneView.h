// How the level's scene lies on the screen: zoomed by a factor of 1 to kMaxZoom and shifted, so
// that a scene point p is drawn at offset + p * zoom. The scene is the whole design screen, and
// it always covers the screen: no edge of it ever shows, at any zoom or pan. Only a pinch may
// stretch it a little beyond kMaxZoom while the fingers are down.
#pragma once

#include "engine/geometry.h"

namespace play {

class SceneView {
  public:
    static constexpr float kMaxZoom = 3.0f;
    // A double tap toggles between the whole scene and this zoom.
    static constexpr float kDoubleTapZoom = 2.0f;
    // A pinch pulled beyond kMaxZoom gives way ever less, up to this, and settles back once
    // released.
    static constexpr float kStretchZoom = kMaxZoom * 1.2f;

    explicit SceneView(engine::Size screen) : screen_(screen) {}

    float zoom() const { return zoom_; }
    engine::Vec2 offset() const { return offset_; }
    bool isZoomed() const { return zoom_ > 1.0f; }
    bool isStretched() const { return zoom_ > kMaxZoom; }
    engine::Size screen() const { return screen_; }

    engine::Vec2 toScreen(engine::Vec2 scene) const { return offset_ + scene * zoom_; }
    engine::Vec2 toScene(engine::Vec2 screen) const { return (screen - offset_) * (1 / zoom_); }
    // The part of the scene the screen shows.
    engine::Rect visibleScene() const;

    // Zooms to `zoom` (held within 1..kMaxZoom) with the scene point `scenePoint` drawn at
    // `screenPoint`, as nearly as the scene can while it still covers the screen.
    void place(float zoom, engine::Vec2 scenePoint, engine::Vec2 screenPoint);
    // Zooms about a screen point: what lies under it stays under it.
    void zoomAbout(engine::Vec2 screenPoint, float zoom) {
        place(zoom, toScene(screenPoint), screenPoint);
    }
    // As place, but a zoom beyond kMaxZoom is stretched towards kStretchZoom (see stretched).
    void stretch(float zoom, engine::Vec2 scenePoint, engine::Vec2 screenPoint);
    // The zoom drawn for a pinch asking `zoom`, and the zoom a pinch asks to draw `drawn`.
    static float stretched(float zoom);
    static float unstretched(float drawn);
    // Shows the scene at `zoom` (held within 1..kStretchZoom) and `offset`, held so that the
    // scene covers the screen.
    void show(float zoom, engine::Vec2 offset);
    void panBy(engine::Vec2 screenDelta);
    void reset() { place(1, {0, 0}, {0, 0}); }

  private:
    void placeUpTo(float largest, float zoom, engine::Vec2 scenePoint, engine::Vec2 screenPoint);

    engine::Size screen_;
    float zoom_ = 1;
    engine::Vec2 offset_;
};

}  // namespace play
