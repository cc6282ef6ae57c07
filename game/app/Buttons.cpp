/*
 * Builds the scale animations of buttons and handles a tap on the More button. The builders only
 * return actions, and the caller has to run them on a node whose resting scale matches the factors
 * passed in.
 */
#include "game/app/Buttons.h"

#include <utility>
#include <vector>

#include "game/app/Sound.h"
#include "game/host/HostBridge.h"

namespace conventions {

engine::ActionPtr pressFeedback(float restX, float restY, float k, float upTime, float downTime,
                                float delay) {
    std::vector<engine::ActionPtr> steps;
    // A delay of 0 still adds a step; only a negative one leaves it out.
    if (delay >= 0) steps.push_back(engine::delay(delay));
    steps.push_back(engine::scaleTo(upTime, restX * k, restY * k));
    steps.push_back(engine::scaleTo(downTime, restX, restY));
    return engine::sequence(std::move(steps));
}

float moreButtonScale(float scaleFactorX, float scaleFactorY) {
    return (scaleFactorX + scaleFactorY) * 0.5f * 1.3f;
}

// One round lasts 1.6 s: a 1 s wait, then six steps of 0.1 s.
engine::ActionPtr moreWobble(float sx, float sy) {
    using namespace engine;
    return repeatForever(sequence(
        delay(1.0f), scaleTo(0.1f, sx * 1.3f, sy * 1.5f), scaleTo(0.1f, sx * 1.5f, sy * 1.3f),
        scaleTo(0.1f, sx * 1.3f, sy * 1.5f), scaleTo(0.1f, sx * 1.3f, sy * 1.5f),
        scaleTo(0.1f, sx, sy), scaleTo(0.1f, moreButtonScale(sx, sy))));
}

void moreAction(Game& game) {
    tapSound(game);
    HostBridge::openURL(game.engine(), "moreshow");
}

}  // namespace conventions
