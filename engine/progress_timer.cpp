// Progress timers: a picture shown in part.
#include "engine/progress_timer.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {

// The sprite is replaced when null because pictureName() and sprite() dereference it without a
// test. The content size is taken from it once, here.
ProgressTimer::ProgressTimer(Engine& engine, std::unique_ptr<Sprite> sprite)
    : Node(engine), sprite_(std::move(sprite)) {
    if (!sprite_) {
        logWarning("progress timer: no sprite given (showing nothing)");
        sprite_ = Sprite::create(engine);
    }
    setContentSize(sprite_->contentSize());
}

std::unique_ptr<ProgressTimer> ProgressTimer::create(Engine& engine,
                                                     std::unique_ptr<Sprite> sprite) {
    return std::make_unique<ProgressTimer>(engine, std::move(sprite));
}

std::unique_ptr<ProgressTimer> ProgressTimer::create(Engine& engine, const std::string& picture) {
    return std::make_unique<ProgressTimer>(engine, Sprite::create(engine, picture));
}

void ProgressTimer::setPercentage(float p) {
    // std::clamp would let NaN through, as its comparisons with NaN are false, so NaN becomes 0
    // first. -5 gives 0 and 130 gives 100.
    setDrawn(percentage_, std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 100.0f));
}

}  // namespace engine
