// A line of text in a TrueType font.
#pragma once

#include <functional>

#include "engine/node.h"

#include "engine/assets.h"

namespace engine {

class Label : public Node {
  public:
    Label(Engine& engine, const std::string& text, const std::string& font, float size);
    static std::unique_ptr<Label> create(Engine& engine, const std::string& text,
                                         const std::string& font, float size);

    NodeType type() const override { return NodeType::Label; }
    std::string kind() const override { return "Label"; }
    std::string textContent() const override { return text_; }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& font() const { return font_; }
    float fontSize() const { return size_; }
    Color3B color() const { return color_; }
    void setColor(Color3B c);
    // Grows whenever text, font or colour change: the renderer re-makes its texture then only.
    unsigned revision() const { return revision_; }

    // How text is measured, with the fonts of the label's engine (the renderer installs the real
    // font metrics; the default estimates).
    using Measurer = std::function<Size(Assets& assets, const std::string& text,
                                        const std::string& font, float size)>;
    static void setMeasurer(Measurer m);

  private:
    void remeasure();
    std::string text_, font_;
    float size_;
    Color3B color_ = colors::white;
    unsigned revision_ = 0;
};

}  // namespace engine
