#include "game/play/Zoom.h"

#include <cmath>

#include "engine/engine.h"
#include "game/app/GameState.h"
#include "game/play/PlayArea.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/AssetNames.h"

using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace play {

namespace {

// The part of the design screen between the top bar and the tray of objects.
constexpr engine::Rect kOpenArea{0, 90, kDesignWidth, 615};
// Each notch of the mouse wheel zooms by this factor.
constexpr float kWheelStep = 1.1f;
// The objects seen in the scene lie over the tray at 1 x, so that a found one flies over it to
// its icon; zoomed, those still in the scene go beneath the top bar and the tray with the rest.
constexpr int kObjectZ = 11;
constexpr int kZoomedObjectZ = 9;
// The step that moves the scene while it eases or glides.
constexpr const char* kSceneStep = "moveScene";

}  // namespace

void Zoom::addBackground() {
    const GameState& state = area_.state();
    const std::string picture =
        play_area::format(asset_names::kLevelScene, state.isCaseNo, state.isLevelNo);
    background = area_.addChild(Sprite::create(area_.engine(), picture), 0, "background");
    background->setScale(area_.scaleFactorX, area_.scaleFactorY);
    background->setPosition(area_.visibleSize.width * 0.5f, area_.visibleSize.height * 0.5f);
}

void Zoom::addSceneNodes() {
    sceneView_ = SceneView(area_.visibleSize);
    sceneNodes_.add(background);
    for (Node* child : area_.children())
        if (child->type() == engine::NodeType::ParticleSystem) sceneNodes_.add(child);
    sceneNodes_.add(area_.lens.lensClip);
    for (Node* object : area_.finding.objects)
        sceneNodes_.add(object);
    area_.schedule([this](float dt) { step(dt); }, 0, kSceneStep);
}

bool Zoom::touchesSomething(Vec2 p) const {
    // The top bar and the tray are the head-up display's, at any zoom.
    if (PlayArea::hits(area_.panels.moreButton, p) || !openArea().containsPoint(p) ||
        PlayArea::hits(area_.lens.magnifier, p))
        return true;
    // Objects seen through the lens cannot be seen in the scene: only a find counts there.
    if (area_.levelKind && area_.levelKind->lens) return false;
    for (const Node* object : area_.finding.objects)
        if (object && sceneNodes_.contains(object) && PlayArea::hits(object, p)) return true;
    return false;
}

void Zoom::touchBegan(engine::Touch& touch, bool taken) {
    const auto& down = area_.engine().input().activeTouches();
    sceneGestures_.keepOnly(sceneView_, [&down](int id) { return down.count(id) > 0; });
    // A finger on the scene holds it where it is drawn; a find lets an ease go on.
    if (!taken) ease_.reset();
    if (sceneGestures_.began(sceneView_, touch.id, touch.location, area_.engine().time(), taken))
        sceneMoved();
}

void Zoom::touchMoved(engine::Touch& touch) {
    const SceneView before = sceneView_;
    if (!sceneGestures_.moved(sceneView_, touch.id, touch.location)) return;
    // A finger that was down before the ease began (one left of a pinch released beyond the
    // largest zoom) pans the scene while it eases; a pinch takes the scene from the ease.
    if (ease_ && sceneView_.zoom() == before.zoom())
        ease_->panBy(sceneView_.offset() - before.offset());
    else
        ease_.reset();
    sceneMoved();
}

void Zoom::touchEnded(engine::Touch& touch) {
    if (sceneGestures_.ended(sceneView_, touch.id, touch.location, area_.engine().time()))
        sceneMoved();
    easeToGestureTarget();
}

void Zoom::touchCancelled(engine::Touch& touch) {
    sceneGestures_.cancelled(sceneView_, touch.id);
    easeToGestureTarget();
}

void Zoom::touchesTakenAway() {
    sceneGestures_.letGo(sceneView_);
    easeToGestureTarget();
}

void Zoom::easeToGestureTarget() {
    if (const auto target = sceneGestures_.takeTarget()) easeTo(*target);
}

void Zoom::easeTo(const SceneView& to) {
    sceneGestures_.stopGlide();
    ease_.emplace(sceneView_, to);
}

void Zoom::step(float dt) {
    bool moved = false;
    if (ease_) {
        moved = true;
        if (ease_->step(sceneView_, dt)) ease_.reset();
    } else if (sceneView_.isStretched() && !sceneGestures_.hasFingers()) {
        // Stretched with no pinch to settle it (a finger on the scene held the settling back):
        // back to the largest zoom about the middle.
        SceneView settled = sceneView_;
        settled.zoomAbout({area_.visibleSize.width * 0.5f, area_.visibleSize.height * 0.5f},
                          SceneView::kMaxZoom);
        easeTo(settled);
    } else {
        moved = sceneGestures_.glideStep(sceneView_, dt, area_.engine().frameRate());
    }
    if (moved) sceneMoved();
}

void Zoom::zoomScene(Vec2 at, float zoom) {
    ease_.reset();
    sceneGestures_.stopGlide();
    const float before = sceneView_.zoom();
    const Vec2 offset = sceneView_.offset();
    sceneView_.zoomAbout(at, zoom);
    if (sceneView_.zoom() != before || sceneView_.offset() != offset) sceneMoved();
}

void Zoom::wheelScene(Vec2 at, float notches) {
    zoomScene(at, sceneView_.zoom() * std::pow(kWheelStep, notches));
}

engine::Rect Zoom::openArea() const {
    const float sx = area_.scaleFactorX, sy = area_.scaleFactorY;
    return {kOpenArea.minX() * sx, kOpenArea.minY() * sy, kOpenArea.size.width * sx,
            kOpenArea.size.height * sy};
}

bool Zoom::underTheBars(Vec2 p) const {
    return sceneView_.isZoomed() && !openArea().containsPoint(p);
}

void Zoom::leaveScene(Node* object) {
    sceneNodes_.remove(object);
    if (object->localZOrder() == kZoomedObjectZ) object->setLocalZOrder(kObjectZ);
}

void Zoom::markInScene(Node* mark, const Node* on) {
    if (const auto at = sceneNodes_.sceneAt(on))
        sceneNodes_.add(mark, *at, mark->scaleX(), mark->scaleY(), sceneView_);
    else
        mark->setPosition(on->position());
}

void Zoom::sceneMoved() {
    sceneNodes_.place(sceneView_);
    const int objectZ = sceneView_.isZoomed() ? kZoomedObjectZ : kObjectZ;
    for (Node* object : area_.finding.objects)
        if (object && sceneNodes_.contains(object) && object->localZOrder() != objectZ &&
            (object->localZOrder() == kObjectZ || object->localZOrder() == kZoomedObjectZ))
            object->setLocalZOrder(objectZ);
    area_.lens.followScene(sceneView_.zoom());
}

void Zoom::bringIntoView(const Node* object) {
    const auto at = sceneNodes_.sceneAt(object);
    if (!at) return;
    // Judged on the view the scene is on its way to.
    const SceneView& going = ease_ ? ease_->to() : sceneView_;
    const engine::Rect open = openArea();
    const engine::Rect box = object->boundingBox();
    Vec2 low(box.minX(), box.minY()), high(box.maxX(), box.maxY());
    if (ease_) {
        low = going.toScreen(sceneView_.toScene(low));
        high = going.toScreen(sceneView_.toScene(high));
    }
    if (open.containsPoint(low) && open.containsPoint(high)) return;
    SceneView shown = going;
    shown.place(going.zoom(), *at, {open.midX(), open.midY()});
    if (shown.offset() != sceneView_.offset() || shown.zoom() != sceneView_.zoom()) easeTo(shown);
}

}  // namespace play
