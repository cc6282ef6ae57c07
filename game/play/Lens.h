// The magnifier of a level whose objects are seen only through it: the glass the player drags,
// and under it a clipped circle that shows the case's second scene picture with the objects in
// it. The objects in the scene itself are never drawn; a touch finds them where the copies show.
#pragma once

#include <array>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/sprite.h"

class PlayArea;

namespace play {

class Lens {
  public:
    explicit Lens(PlayArea& area) : area_(area) {}

    // The last magnifier point in lensClip's own coordinates.
    engine::Vec2 lensPoint;
    // True while the player drags the glass.
    bool isDragging = false;
    engine::Sprite* lensBackground = nullptr;
    engine::Sprite* magnifier = nullptr;
    engine::ClippingNode* lensClip = nullptr;
    engine::DrawNode* lensStencil = nullptr;
    std::array<engine::Sprite*, 10> lensCopies{};

    // Builds the lens of a level, the glass at the middle of the screen.
    void add(int caseNo, int levelNo);
    // A found object's copy leaves the lens.
    void takeAway(int object);

    // A touch on the glass starts dragging it; the lens follows the finger.
    void touchBegan(engine::Touch& touch);
    void touchMoved(engine::Touch& touch);
    void touchEnded();
    // The lens shows what lies under the glass at the scene's zoom.
    void followScene(float zoom);

  private:
    // The lens shows what lies under a screen point at the scene's zoom.
    void placeLens(engine::Vec2 screenPoint, float zoom);

    PlayArea& area_;
};

}  // namespace play
