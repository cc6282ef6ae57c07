// The pinch-zoom and pan container under the case map: one finger drags the content, two fingers
// pinch it, and a drag keeps gliding after the finger is lifted. An optional bounds rectangle keeps
// the content covering the whole view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/node.h"
#include "game/panzoom/Glide.h"

class PanZoomLayer : public engine::ColorLayer {
  public:
    explicit PanZoomLayer(engine::Engine& eng);
    // Allocates and builds the layer; null when the build fails.
    static std::unique_ptr<PanZoomLayer> create(engine::Engine& eng);

    // Sets the scale within [minScale, maxScale] (maxScale wins when the limits cross), then
    // re-clamps the position at the new scale.
    void setScale(float scale) override;
    using engine::Node::setScale;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    virtual bool init();
    virtual void onTouchesBegan(const engine::TouchList& event);
    virtual void onTouchesMoved(const engine::TouchList& event);
    virtual void onTouchesEnded(const engine::TouchList& event);
    // Sets the position of the layer's lower-left corner, then clamps it to the bounds. Every move
    // of this layer goes through here.
    virtual void setPosition(engine::Vec2 position);
    void setPosition(float x, float y) { setPosition(engine::Vec2(x, y)); }

    // Stores the bounds and raises minScale so the bounds can still cover the visible area. The
    // position is not re-clamped.
    void SetPanBoundsRect(engine::Rect rect);
    void SetMaxScale(float scale) { maxScale = scale; }
    float GetMaxScale() const { return maxScale; }
    void SetMinScale(float scale) { minScale = scale; }
    float GetMinScale() const { return minScale; }
    // While holding, touches are ignored (the list of touches is not updated either).
    void Holding() { holding = true; }
    void UnHolding() { holding = false; }
    void SetProductFactor(float factor) { productFactor = factor; }
    std::string kind() const override { return "PanZoomLayer"; }

    // The touches down on the layer, in the order they began.
    std::vector<engine::TouchPtr> touches;
    // The glide of a one-finger drag, in world units.
    Glide glide;
    // The area the content must keep covering; the zero rectangle means no bounds.
    engine::Rect panBoundsRect;
    float maxScale = 1.0f;
    float minScale = 1.0f;
    float productFactor = 55.0f;
    bool holding = false;
    float scaleFactorX = 1.0f;
    float scaleFactorY = 1.0f;

  private:
    int touchListener_ = 0;
};
