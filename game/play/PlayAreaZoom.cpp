// The level screen's zoom: a pinch zooms the scene about the fingers, one finger pans it once
// zoomed, a double tap toggles a closer look, the mouse wheel zooms on the desktop. The scene's
// picture, effects, objects still to find, lens and hint marks move with it; the head-up
// display stays fixed. Every touch still finds what lies under it as drawn, so a touch that
// begins on an object is a find and never the start of a pan.
#include <cmath>

#include "engine/engine.h"
#include "game/play/PlayArea.h"
#include "game/tables/DesignSize.h"

using engine::Node;
using engine::Vec2;

namespace {

// The part of the design screen between the top bar and the tray of objects.
constexpr engine::Rect kOpenArea{0, 90, kDesignWidth, 615};
// Each notch of the mouse wheel zooms by this factor.
constexpr float kWheelStep = 1.1f;
// The objects of levels 1 and 3 lie over the tray at 1 x, so that a found one flies over it to
// its icon; zoomed, those still in the scene go beneath the top bar and the tray with the rest.
constexpr int kObjectZ = 11;
constexpr int kZoomedObjectZ = 9;

}  // namespace

void PlayArea::addSceneNodes() {
    sceneView = play::SceneView(visibleSize);
    sceneNodes.add(background);
    for (Node* child : children())
        if (child->type() == engine::NodeType::ParticleSystem) sceneNodes.add(child);
    sceneNodes.add(lensClip);
    for (Node* object : objects)
        sceneNodes.add(object);
}

bool PlayArea::touchesSomething(Vec2 p) const {
    // The top bar and the tray are the head-up display's, at any zoom.
    if (hits(moreButton, p) || !openArea().containsPoint(p) || hits(magnifier, p)) return true;
    // Objects seen through the lens cannot be seen in the scene: only a find counts there.
    if (levelKind && levelKind->lens) return false;
    for (const Node* object : objects)
        if (object && sceneNodes.contains(object) && hits(object, p)) return true;
    return false;
}

void PlayArea::sceneTouchBegan(engine::Touch& touch, bool taken) {
    const auto& down = engine().input().activeTouches();
    sceneGestures.keepOnly([&down](int id) { return down.count(id) > 0; });
    if (sceneGestures.began(sceneView, touch.id, touch.location, engine().time(), taken))
        sceneMoved();
}

void PlayArea::sceneTouchMoved(engine::Touch& touch) {
    if (sceneGestures.moved(sceneView, touch.id, touch.location)) sceneMoved();
}

void PlayArea::sceneTouchEnded(engine::Touch& touch) {
    if (sceneGestures.ended(sceneView, touch.id, touch.location, engine().time())) sceneMoved();
}

void PlayArea::zoomScene(Vec2 at, float zoom) {
    const float before = sceneView.zoom();
    const Vec2 offset = sceneView.offset();
    sceneView.zoomAbout(at, zoom);
    if (sceneView.zoom() != before || sceneView.offset() != offset) sceneMoved();
}

void PlayArea::wheelScene(Vec2 at, float notches) {
    zoomScene(at, sceneView.zoom() * std::pow(kWheelStep, notches));
}

engine::Rect PlayArea::openArea() const {
    return {kOpenArea.minX() * scaleFactorX, kOpenArea.minY() * scaleFactorY,
            kOpenArea.size.width * scaleFactorX, kOpenArea.size.height * scaleFactorY};
}

bool PlayArea::underTheBars(Vec2 p) const {
    return sceneView.isZoomed() && !openArea().containsPoint(p);
}

void PlayArea::leaveScene(Node* object) {
    sceneNodes.remove(object);
    if (object->localZOrder() == kZoomedObjectZ) object->setLocalZOrder(kObjectZ);
}

void PlayArea::sceneMoved() {
    sceneNodes.place(sceneView);
    const int objectZ = sceneView.isZoomed() ? kZoomedObjectZ : kObjectZ;
    for (Node* object : objects)
        if (object && sceneNodes.contains(object) && object->localZOrder() != objectZ &&
            (object->localZOrder() == kObjectZ || object->localZOrder() == kZoomedObjectZ))
            object->setLocalZOrder(objectZ);
    // The glass stays where the player left it; the lens under it shows the scene as it now
    // lies there.
    if (magnifier)
        placeLens({magnifier->position().x, magnifier->position().y - 70 * scaleFactorY});
}

void PlayArea::placeLens(Vec2 screenPoint) {
    if (!lensClip || !lensStencil) return;
    lensPoint = lensClip->convertToNodeSpace(screenPoint);
    lensStencil->setPosition(lensPoint);
    // The lens keeps its size on the screen while what it shows grows with the zoom.
    lensStencil->setScale(1 / sceneView.zoom());
}

void PlayArea::bringIntoView(int i) {
    const Node* object = objects[i];
    const auto at = sceneNodes.sceneAt(object);
    if (!at) return;
    const float sx = scaleFactorX, sy = scaleFactorY;
    const engine::Rect open(kOpenArea.minX() * sx, kOpenArea.minY() * sy, kOpenArea.size.width * sx,
                            kOpenArea.size.height * sy);
    const engine::Rect box = object->boundingBox();
    if (open.containsPoint({box.minX(), box.minY()}) &&
        open.containsPoint({box.maxX(), box.maxY()}))
        return;
    const Vec2 offset = sceneView.offset();
    sceneView.place(sceneView.zoom(), *at, {open.midX(), open.midY()});
    if (sceneView.offset() != offset) sceneMoved();
}
