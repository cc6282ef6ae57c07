#include "game/play/Lens.h"

#include "engine/engine.h"
#include "game/app/Names.h"
#include "game/play/LevelContent.h"
#include "game/play/PlayArea.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/AssetNames.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Sprite;
using engine::Vec2;

namespace play {

namespace {

// Where the copy of a found object goes.
constexpr Vec2 kFoundCopyAway{10000000, 10000000};
// The glass stands this far (in design units) above the point the lens shows.
constexpr float kGlassAbove = 70;

}  // namespace

void Lens::add(int caseNo, int levelNo) {
    const float sx = area_.scaleFactorX, sy = area_.scaleFactorY;
    lensClip = area_.addChild(engine::ClippingNode::create(area_.engine()), 0, "lensClip");
    lensClip->setPosition(area_.visibleSize.width * 0.5f, area_.visibleSize.height * 0.5f);

    auto stencil = engine::DrawNode::create(area_.engine());
    stencil->setLineWidth(2);
    stencil->drawSolidCircle({0, 0}, 90, 0, 200, engine::colors::magenta);
    stencil->setName("lensStencil");
    lensStencil = lensClip->setStencil(std::move(stencil));
    lensClip->setInverted(false);

    magnifier =
        area_.addChild(Sprite::create(area_.engine(), files::kMagnifyGlass), 9, "magnifier");
    magnifier->setPosition(512 * sx, 384 * sy);

    lensBackground = lensClip->addChild(
        Sprite::create(area_.engine(), level_content::lensBackground(caseNo)), 0, "lensBackground");
    lensBackground->setColor(engine::colors::white);
    lensBackground->setPosition(0, 0);

    for (int i = 0; i < 10; ++i)
        lensCopies[i] = lensClip->addChild(
            Sprite::create(area_.engine(),
                           play_area::format(asset_names::kLevelObject, caseNo, levelNo, i + 1)),
            0, conventions::indexed("lensCopies", i));
    const auto* offsets = level_content::lensOffsets(caseNo);
    for (int i = 0; i < 10; ++i)
        lensCopies[i]->setPosition((*offsets)[i]);
}

void Lens::takeAway(int object) {
    lensCopies[object]->setPosition(kFoundCopyAway);
}

void Lens::touchBegan(engine::Touch& touch) {
    if (PlayArea::hits(magnifier, touch.location)) isDragging = true;
}

void Lens::touchMoved(engine::Touch& touch) {
    if (!isDragging || !lensClip || !magnifier || !lensStencil) return;
    const Vec2 p = touch.location;
    lensPoint = lensClip->convertToNodeSpace(p);
    magnifier->setPosition(p.x, p.y + kGlassAbove * area_.scaleFactorY);
    lensStencil->setPosition(lensPoint);
}

void Lens::touchEnded() {
    if (isDragging) isDragging = false;
}

void Lens::followScene(float zoom) {
    // The glass stays where the player left it; the lens under it shows the scene as it now
    // lies there.
    if (magnifier)
        placeLens(
            {magnifier->position().x, magnifier->position().y - kGlassAbove * area_.scaleFactorY},
            zoom);
}

void Lens::placeLens(Vec2 screenPoint, float zoom) {
    if (!lensClip || !lensStencil) return;
    lensPoint = lensClip->convertToNodeSpace(screenPoint);
    lensStencil->setPosition(lensPoint);
    // The lens keeps its size on the screen while what it shows grows with the zoom.
    lensStencil->setScale(1 / zoom);
}

}  // namespace play
