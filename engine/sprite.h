// A picture drawn centred on its position; its content size is the picture's size.
#pragma once

#include "engine/node.h"

namespace engine {

class Sprite : public Node {
  public:
    explicit Sprite(Engine& engine) : Node(engine) {}
    Sprite(Engine& engine, const std::string& picture);
    static std::unique_ptr<Sprite> create(Engine& engine, const std::string& picture);
    // A sprite with no picture yet (content size 0 x 0).
    static std::unique_ptr<Sprite> create(Engine& engine);

    NodeType type() const override { return NodeType::Sprite; }
    std::string kind() const override { return "Sprite"; }
    std::string pictureName() const override { return picture_; }

    // Replaces the picture; the content size becomes the new picture's size.
    void setPicture(const std::string& picture);
    const std::string& picture() const { return picture_; }
    Color3B color() const { return color_; }
    void setColor(Color3B c) { setDrawn(color_, c); }

  private:
    std::string picture_;
    Color3B color_ = colors::white;
};

}  // namespace engine
