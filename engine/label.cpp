// Labels: text whose size comes from the font metrics (or an estimate without a renderer).
#include "engine/label.h"

#include "engine/engine.h"

#include <algorithm>

namespace engine {

namespace {

// Characters, not bytes: UTF-8 continuation bytes do not count.
size_t characters(const std::string& s, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Without real font metrics: an average glyph is a little over half the size wide and a line is
// a quarter taller than the size; the widest line sets the width.
Size estimate(Assets&, const std::string& text, const std::string&, float size) {
    size_t widest = 0, lines = 1, start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            widest = std::max(widest, characters(text, start, i));
            if (i < text.size()) ++lines;
            start = i + 1;
        }
    }
    return {0.55f * size * static_cast<float>(widest), 1.25f * size * static_cast<float>(lines)};
}

Label::Measurer& measurer() {
    static Label::Measurer m = estimate;
    return m;
}

}  // namespace

Label::Label(Engine& engine, const std::string& text, const std::string& font, float size)
    : Node(engine), text_(text), font_(font), size_(size) {
    remeasure();
}

std::unique_ptr<Label> Label::create(Engine& engine, const std::string& text,
                                     const std::string& font, float size) {
    return std::make_unique<Label>(engine, text, font, size);
}

void Label::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    ++revision_;
    drawnChanged();
    remeasure();
}

void Label::setColor(Color3B c) {
    if (c == color_) return;
    color_ = c;
    ++revision_;
    drawnChanged();
}

void Label::setMeasurer(Measurer m) {
    measurer() = m ? std::move(m) : Measurer(estimate);
}

void Label::remeasure() {
    setContentSize(measurer()(engine().assets(), text_, font_, size_));
}

}  // namespace engine
