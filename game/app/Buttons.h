// How the screens' buttons move: the press feedback, and the More button's scale, wobble and
// action.
#pragma once

#include "engine/actions.h"
#include "game/app/Game.h"

namespace conventions {

// Two scale steps to k times the resting scale and back, optionally after a delay (< 0: none).
engine::ActionPtr pressFeedback(float restX, float restY, float k, float upTime, float downTime,
                                float delay = -1);

// The More button's uniform scale: (scaleFactorX + scaleFactorY) * 0.5 * 1.3.
float moreButtonScale(float scaleFactorX, float scaleFactorY);
// The attention wobble, repeated for ever.
engine::ActionPtr moreWobble(float scaleFactorX, float scaleFactorY);
// Tap sound, then the host is asked to open "moreshow".
void moreAction(Game& game);

}  // namespace conventions
