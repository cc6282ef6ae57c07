// The level screen's hint: the recharging ring and the sparkle over an object still to find.
#include "game/play/PlayArea.h"

#include "engine/particles.h"
#include "game/app/GameState.h"
#include "game/app/Sound.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Node;
using engine::ParticleSystem;
using play_area::kHintInterval;

namespace {

constexpr float kHintStep = 0.5f;
constexpr float kFull = 100.0f;

}  // namespace

void PlayArea::Show_Hint_Time(float) {
    hintTimer->setPercentage(hintTimer->percentage() + kHintStep);
    if (hintTimer->percentage() == kFull) unschedule("Show_Hint_Time");
}

void PlayArea::Show_is_Hint() {
    if (state().Is_Hint == 0) {
        hintTimer->setPercentage(0);
        unschedule("Show_Hint_Time");
        return;
    }
    if (hintTimer->percentage() != kFull) return;

    conventions::playEffect(game(), files::kHintSound);
    --state().Is_Hint;
    hintTimer->setPercentage(0);
    schedule([this](float dt) { Show_Hint_Time(dt); }, kHintInterval, "Show_Hint_Time");

    for (int i = 0; i < 10; ++i) {
        if (foundFlags[i] != 0) continue;
        if (objects[i]) {
            bringIntoView(i);
            Node* effect = addChild(ParticleSystem::create(engine(), files::kHintEffect), 5);
            // The mark lies in the scene on the object and moves with it.
            if (const auto at = sceneNodes.sceneAt(objects[i]))
                sceneNodes.add(effect, *at, effect->scaleX(), effect->scaleY(), sceneView);
            else
                effect->setPosition(objects[i]->position());
        }
        break;
    }
}
