// A picture shown in part: a bar that grows from its midpoint along the change rate, or a
// radial sweep clockwise from twelve o'clock around the midpoint.
#pragma once

#include "engine/sprite.h"

namespace engine {

class ProgressTimer : public Node {
  public:
    enum class Kind { Radial, Bar };
    ProgressTimer(Engine& engine, std::unique_ptr<Sprite> sprite);
    static std::unique_ptr<ProgressTimer> create(Engine& engine, std::unique_ptr<Sprite> sprite);
    static std::unique_ptr<ProgressTimer> create(Engine& engine, const std::string& picture);

    NodeType type() const override { return NodeType::ProgressTimer; }
    std::string kind() const override { return "ProgressTimer"; }
    std::string pictureName() const override { return sprite_->picture(); }

    Kind timerKind() const { return kind_; }
    void setKind(Kind k) { setDrawn(kind_, k); }
    Vec2 midpoint() const { return midpoint_; }
    void setMidpoint(Vec2 m) { setDrawn(midpoint_, m); }
    Vec2 barChangeRate() const { return rate_; }
    void setBarChangeRate(Vec2 r) { setDrawn(rate_, r); }
    // 0..100, clamped.
    float percentage() const { return percentage_; }
    void setPercentage(float p);
    const Sprite& sprite() const { return *sprite_; }

  private:
    std::unique_ptr<Sprite> sprite_;
    Kind kind_ = Kind::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

}  // namespace engine
