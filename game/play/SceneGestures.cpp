#include "game/play/SceneGestures.h"

#include <algorithm>
#include <vector>

namespace play {

namespace {

bool same(const SceneView& a, float zoom, engine::Vec2 offset) {
    return a.zoom() == zoom && a.offset() == offset;
}

}  // namespace

bool SceneGestures::began(SceneView& view, int id, engine::Vec2 p, double time, bool taken) {
    glide_.stop();
    if (taken) {
        // A touch the game used breaks a double tap in the making.
        lastTap_.reset();
        return false;
    }
    fingers_[id] = Finger{p, p, time, true};
    if (fingers_.size() == 1) {
        secondTap_ = lastTap_ && time - lastTap_->endedAt <= kDoubleTapTime &&
                     p.distance(lastTap_->at) <= kDoubleTapReach;
        return false;
    }
    // A second finger: no tap any more, and the first two fingers pinch.
    secondTap_ = false;
    lastTap_.reset();
    for (auto& [fid, f] : fingers_)
        f.tap = false;
    if (!pinch_) startPinch(view, fingers_.begin()->first, id);
    return false;
}

void SceneGestures::startPinch(const SceneView& view, int a, int b) {
    const engine::Vec2 pa = fingers_[a].last, pb = fingers_[b].last;
    const engine::Vec2 mid = (pa + pb) * 0.5f;
    // A pinch that begins on a stretched scene goes on from the zoom its fingers asked for.
    pinch_ = Pinch{a, b, SceneView::unstretched(view.zoom()), std::max(pa.distance(pb), 1.0f),
                   view.toScene(mid)};
}

bool SceneGestures::moved(SceneView& view, int id, engine::Vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return false;
    Finger& f = it->second;
    const engine::Vec2 delta = p - f.last;
    f.last = p;
    if (p.distance(f.start) > kTapSlop) f.tap = false;

    const float zoom = view.zoom();
    const engine::Vec2 offset = view.offset();
    if (pinch_) {
        if (id != pinch_->a && id != pinch_->b) return false;
        const engine::Vec2 pa = fingers_[pinch_->a].last, pb = fingers_[pinch_->b].last;
        const float distance = std::max(pa.distance(pb), 1.0f);
        view.stretch(pinch_->zoom * distance / pinch_->distance, pinch_->scenePoint,
                     (pa + pb) * 0.5f);
    } else if (fingers_.size() == 1) {
        view.panBy(delta);
        glide_.dragged(delta, view.screen());
    }
    return !same(view, zoom, offset);
}

bool SceneGestures::ended(SceneView& view, int id, engine::Vec2 p, double time) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return false;
    it->second.last = p;
    const Finger f = it->second;
    if (leavePinch(view, id)) return false;
    fingers_.erase(id);
    const bool tap =
        f.tap && fingers_.empty() && time - f.downAt <= kTapTime && p.distance(f.start) <= kTapSlop;
    if (!tap) {
        lastTap_.reset();
        secondTap_ = false;
        return false;
    }
    if (!secondTap_) {
        lastTap_ = Tap{p, time};
        return false;
    }
    // The second tap of a double tap: to a closer look about it, or back to the whole scene.
    secondTap_ = false;
    lastTap_.reset();
    SceneView toggled = view;
    if (view.isZoomed())
        toggled.reset();
    else
        toggled.zoomAbout(p, SceneView::kDoubleTapZoom);
    if (!same(toggled, view.zoom(), view.offset())) target_ = toggled;
    return false;
}

std::optional<SceneView> SceneGestures::takeTarget() {
    std::optional<SceneView> target;
    target.swap(target_);
    return target;
}

bool SceneGestures::glideStep(SceneView& view, float dt, int frameRate) {
    const auto move = glide_.step(dt, frameRate, fingers_.size(), view.screen());
    if (!move) return false;
    const engine::Vec2 offset = view.offset();
    view.panBy(*move);
    return view.offset() != offset;
}

bool SceneGestures::leavePinch(const SceneView& view, int id) {
    if (!pinch_ || (id != pinch_->a && id != pinch_->b)) return false;
    const engine::Vec2 mid = (fingers_[pinch_->a].last + fingers_[pinch_->b].last) * 0.5f;
    fingers_.erase(id);
    pinch_.reset();
    // Two fingers still down go on pinching from where they are now.
    if (fingers_.size() >= 2) {
        startPinch(view, fingers_.begin()->first, std::next(fingers_.begin())->first);
    } else if (view.isStretched()) {
        // Released beyond the largest zoom: back to it, about where the fingers were.
        SceneView settled = view;
        settled.zoomAbout(mid, SceneView::kMaxZoom);
        target_ = settled;
    }
    return true;
}

void SceneGestures::cancelled(const SceneView& view, int id) {
    if (!fingers_.count(id)) return;
    lastTap_.reset();
    secondTap_ = false;
    // A pan taken away was never released: it does not glide.
    glide_.stop();
    if (!leavePinch(view, id)) fingers_.erase(id);
}

void SceneGestures::letGo(const SceneView& view) {
    lastTap_.reset();
    secondTap_ = false;
    keepOnly(view, [](int) { return false; });
}

void SceneGestures::keepOnly(const SceneView& view, const std::function<bool(int)>& isDown) {
    std::vector<int> gone;
    for (const auto& [id, f] : fingers_)
        if (!isDown(id)) gone.push_back(id);
    for (int id : gone)
        cancelled(view, id);
}

}  // namespace play
