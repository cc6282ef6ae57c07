#include "game/play/SceneView.h"

#include <algorithm>

namespace play {

namespace {

// The offset along one axis that keeps the scene, `length * zoom` long, over the screen.
float covering(float offset, float length, float zoom) {
    return std::clamp(offset, length - length * zoom, 0.0f);
}

}  // namespace

engine::Rect SceneView::visibleScene() const {
    const engine::Vec2 low = toScene({0, 0});
    return {low.x, low.y, screen_.width / zoom_, screen_.height / zoom_};
}

void SceneView::place(float zoom, engine::Vec2 scenePoint, engine::Vec2 screenPoint) {
    zoom_ = std::clamp(zoom, 1.0f, kMaxZoom);
    const engine::Vec2 offset = screenPoint - scenePoint * zoom_;
    offset_ = {covering(offset.x, screen_.width, zoom_), covering(offset.y, screen_.height, zoom_)};
}

void SceneView::panBy(engine::Vec2 screenDelta) {
    const engine::Vec2 offset = offset_ + screenDelta;
    offset_ = {covering(offset.x, screen_.width, zoom_), covering(offset.y, screen_.height, zoom_)};
}

}  // namespace play
