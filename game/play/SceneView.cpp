#include "game/play/SceneView.h"

#include <algorithm>
#include <cmath>

namespace play {

namespace {

// The offset along one axis that keeps the scene, `length * zoom` long, over the screen.
float covering(float offset, float length, float zoom) {
    return std::clamp(offset, length - length * zoom, 0.0f);
}

// How far beyond kMaxZoom (as a share of it) a stretched pinch may reach.
constexpr float kGiveWay = SceneView::kStretchZoom / SceneView::kMaxZoom - 1;

}  // namespace

engine::Rect SceneView::visibleScene() const {
    const engine::Vec2 low = toScene({0, 0});
    return {low.x, low.y, screen_.width / zoom_, screen_.height / zoom_};
}

void SceneView::place(float zoom, engine::Vec2 scenePoint, engine::Vec2 screenPoint) {
    placeUpTo(kMaxZoom, zoom, scenePoint, screenPoint);
}

void SceneView::stretch(float zoom, engine::Vec2 scenePoint, engine::Vec2 screenPoint) {
    placeUpTo(kStretchZoom, stretched(zoom), scenePoint, screenPoint);
}

float SceneView::stretched(float zoom) {
    if (!(zoom > kMaxZoom)) return zoom;
    // Beyond the largest zoom the scene follows the fingers ever less, with no jerk where it
    // begins to resist, and never reaches kStretchZoom.
    const float beyond = zoom / kMaxZoom - 1;
    return kMaxZoom * (1 + kGiveWay * (1 - std::exp(-beyond / kGiveWay)));
}

float SceneView::unstretched(float drawn) {
    if (!(drawn > kMaxZoom)) return drawn;
    const float share = std::min((drawn / kMaxZoom - 1) / kGiveWay, 0.999f);
    return kMaxZoom * (1 - kGiveWay * std::log(1 - share));
}

void SceneView::placeUpTo(float largest, float zoom, engine::Vec2 scenePoint,
                          engine::Vec2 screenPoint) {
    zoom_ = std::clamp(zoom, 1.0f, largest);
    const engine::Vec2 offset = screenPoint - scenePoint * zoom_;
    offset_ = {covering(offset.x, screen_.width, zoom_), covering(offset.y, screen_.height, zoom_)};
}

void SceneView::show(float zoom, engine::Vec2 offset) {
    zoom_ = std::clamp(zoom, 1.0f, kStretchZoom);
    offset_ = {covering(offset.x, screen_.width, zoom_), covering(offset.y, screen_.height, zoom_)};
}

void SceneView::panBy(engine::Vec2 screenDelta) {
    const engine::Vec2 offset = offset_ + screenDelta;
    offset_ = {covering(offset.x, screen_.width, zoom_), covering(offset.y, screen_.height, zoom_)};
}

}  // namespace play
