/*
 * Moves and scales its content from the touches it has listed itself. One listed touch drags and
 * feeds the glide, two or more pinch, and update applies the glide once the list is empty. Drags,
 * pinches and glide steps all end in the setPosition override, which clamps to the bounds, so
 * callers pass unclamped positions.
 */
#include "game/panzoom/PanZoomLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/app/ScaleFactors.h"

PanZoomLayer::PanZoomLayer(engine::Engine& eng)
    : engine::ColorLayer(eng, engine::Color4B{255, 0, 0, 0}) {}

std::unique_ptr<PanZoomLayer> PanZoomLayer::create(engine::Engine& eng) {
    auto layer = std::make_unique<PanZoomLayer>(eng);
    if (!layer->init()) return nullptr;
    return layer;
}

bool PanZoomLayer::init() {
    // Fully transparent red over the whole design screen.
    setColor(engine::Color4B{255, 0, 0, 0});

    auto factors = conventions::scaleFactors(engine());
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;

    // Position then means the lower-left corner, which the clamping in setPosition relies on.
    setAnchorPoint(engine::Vec2(0, 0));
    setPosition(engine::Vec2(1000 * scaleFactorX, 384 * scaleFactorY));

    glide.stop();
    productFactor = 55.0f;
    maxScale = 1.0f;
    minScale = 1.0f;
    holding = false;
    return true;
}

void PanZoomLayer::onEnter() {
    engine::ColorLayer::onEnter();
    scheduleUpdate(0);
    // A nonzero id means the listener is already registered, so entering again does not add a
    // second one.
    if (touchListener_ == 0) {
        engine::MultiTouchListener listener;
        listener.onBegan = [this](const engine::TouchList& event) { onTouchesBegan(event); };
        listener.onMoved = [this](const engine::TouchList& event) { onTouchesMoved(event); };
        listener.onEnded = [this](const engine::TouchList& event) { onTouchesEnded(event); };
        // The desktop cancels touches that are down when the window loses focus; a cancelled
        // touch ends like a lifted one, so it cannot stay listed and turn every later drag into
        // a pinch.
        listener.onCancelled = [this](const engine::TouchList& event) { onTouchesEnded(event); };
        touchListener_ = engine().input().addMultiTouchListener(this, std::move(listener));
    }
}

void PanZoomLayer::onExit() {
    unscheduleUpdate();
    unscheduleAllCallbacks();
    // The listener is registered again when the layer enters the stage the next time.
    if (touchListener_ != 0) {
        engine().input().removeListener(touchListener_);
        touchListener_ = 0;
    }
    // Once the listener is gone no end event can remove these touches. One left behind would make
    // the next single finger count as a pinch.
    touches.clear();
    engine::ColorLayer::onExit();
}

void PanZoomLayer::onTouchesBegan(const engine::TouchList& event) {
    if (holding) return;
    for (const auto& touch : event)
        if (touch) touches.push_back(touch);
    glide.stop();
}

void PanZoomLayer::onTouchesEnded(const engine::TouchList& event) {
    if (holding) return;
    for (const auto& touch : event) {
        // A touch that began while holding was never listed, so its end finds nothing to erase.
        auto listed = std::find(touches.begin(), touches.end(), touch);
        if (listed != touches.end()) touches.erase(listed);
    }
}

void PanZoomLayer::onTouchesMoved(const engine::TouchList& /*event*/) {
    if (holding) return;
    const engine::Size content = contentSize();

    if (touches.size() == 1) {
        const engine::Touch& touch = *touches.front();
        const engine::Vec2 d = touch.location - touch.previousLocation;
        setPosition(position() + d);
        // The glide receives the finger's full movement, even where the bounds kept the content
        // from following it.
        glide.dragged(d, content);
        return;
    }

    if (touches.size() >= 2) {
        // The two oldest touches make the pinch; further fingers are ignored until one of these
        // lifts.
        const engine::Touch& touch1 = *touches[0];
        const engine::Touch& touch2 = *touches[1];
        engine::logDebug("touch1 %f", touch1.location.x);
        engine::logDebug("touch2 %f", touch2.location.x);

        const engine::Vec2 c1 = touch1.location, c2 = touch2.location;
        const engine::Vec2 p1 = touch1.previousLocation, p2 = touch2.previousLocation;
        const engine::Vec2 mid((c1.x + c2.x) * 0.5f, (c1.y + c2.y) * 0.5f);
        const engine::Vec2 prevMid((p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f);
        engine::logDebug("curPosLayer %f %f", mid.x, mid.y);
        engine::logDebug("prevPosLayer %f %f", prevMid.x, prevMid.y);

        const float s0 = scale();
        // Two fingers that were on the same point give no ratio: the scale is kept.
        const float prevDistance = p1.distance(p2);
        // Example: at scale 1, fingers going from 100 to 150 apart request 1.5, which setScale may
        // still limit.
        const float requested = prevDistance > 0 ? s0 * c1.distance(c2) / prevDistance : s0;
        setScale(requested);
        engine::logDebug("setScale %f", requested);

        // The scale is read back because setScale may have clamped the request. At a limit nothing
        // grew, so no correction is due.
        if (scale() != s0) {
            // Keep the point under the fingers' midpoint where it is.
            const engine::Vec2 local = convertToNodeSpaceAR(mid);
            const float grown = scale() - s0;
            setPosition(
                engine::Vec2(position().x - local.x * grown, position().y - local.y * grown));
        }
        if (!(mid == prevMid)) {
            // The content follows the midpoint.
            setPosition(
                engine::Vec2(position().x + mid.x - prevMid.x, position().y + mid.y - prevMid.y));
        }
    }
}

void PanZoomLayer::update(float dt) {
    // An empty result leaves the position untouched, so an idle layer is not clamped again on each
    // frame.
    if (const auto move = glide.step(dt, engine().frameRate(), touches.size(), contentSize()))
        setPosition(position() + *move);
}

void PanZoomLayer::setScale(float requested) {
    float s = requested < minScale ? minScale : requested;
    if (s > maxScale) s = maxScale;
    // The base class is named explicitly, since a plain call would re-enter this override.
    engine::ColorLayer::setScale(s);
    setPosition(position());
}

void PanZoomLayer::setPosition(engine::Vec2 p) {
    // Applied first because each correction below replaces one axis and takes the other from
    // position().
    engine::Node::setPosition(p);
    if (panBoundsRect.isZero()) return;

    const float s = scale();
    // The four tests amount to minX * s + W <= x <= maxX * s, and the same for y. Example: with W
    // 1000, minX -1500, maxX 500 and scale 1, x may run from -500 to 500, so a request for 700
    // ends at 500. At scale 2 the range is -2000 to 1000. If a range is empty, the upper limit
    // wins on x and the lower one on y, being tested last.
    const engine::Size content = contentSize();
    const float W = content.width, H = content.height;
    const float w = W / s, h = H / s;
    const engine::Rect& B = panBoundsRect;

    // Every test reads the requested position; a later correction on an axis wins.
    if (p.x / s < B.minX() + w) engine::Node::setPosition((B.minX() + w) * s, position().y);
    if (p.x / s + w > B.maxX() + w) engine::Node::setPosition((B.maxX() + w) * s - W, position().y);
    // Uses position().x and not p.x, so a correction already made on x survives.
    if (p.y / s + h > B.maxY() + h) engine::Node::setPosition(position().x, (B.maxY() + h) * s - H);
    if (p.y / s < B.minY() + h) engine::Node::setPosition(position().x, (B.minY() + h) * s);
}

// The current scale is not adjusted either; the new limit takes effect at the next setScale.
void PanZoomLayer::SetPanBoundsRect(engine::Rect rect) {
    panBoundsRect = rect;
    const engine::Size visible = engine().visibleSize();
    minScale = std::max(rect.size.width / visible.width, rect.size.height / visible.height);
}
