// Whether a frame would look different from the one drawn before it.
#include "engine/redraw.h"

#include <cstdint>
#include <cstring>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/screens.h"
#include "engine/sprite.h"

namespace engine {

// Flattens the shown screen into two lists, one of numbers and one of strings, and compares each
// entry with the one stored at the same position by the last call. walk() feeds number(), real()
// and text(), which overwrite what differs, set differs_ and move their cursors on. The cursors
// must start at zero, and the lists are cut to them at the end. Each call therefore also records
// the frame, so a change is reported once and the caller has to draw when told to.
bool RedrawCheck::needsRedraw(const ScreenStack& screens) {
    numberAt_ = 0;
    textAt_ = 0;
    differs_ = false;
    const Screen* shown = screens.fadeShownScreen();
    // The screen's address stands for its identity, so switching between two screens with equal
    // contents still counts as a change.
    number(reinterpret_cast<uintptr_t>(shown));
    // A fade changes its blackness every frame, and the frame after it has none.
    number(screens.inTransition());
    real(screens.fadeBlackness());
    // Forced even if the blackness repeats, as after a zero time step. The flag recorded above
    // goes from 1 to 0 on the first frame after the fade, which makes that frame differ too.
    if (screens.inTransition()) differs_ = true;
    if (shown) walk(*shown);
    // Fewer entries than last time is a change too.
    if (numberAt_ != numbers_.size() || textAt_ != texts_.size()) differs_ = true;
    // A cursor can't pass the end of its list, so this only drops entries left by a longer frame.
    numbers_.resize(numberAt_);
    texts_.resize(textAt_);
    // invalid_ is looked at after the walk, so a forced redraw also leaves the lists up to date.
    // Returning early would report the same change again at the next call.
    bool redraw = differs_ || invalid_;
    invalid_ = false;
    return redraw;
}

// With 5, 7 stored, a frame giving 5, 9, 2 matches the 5, overwrites the 7 and appends the 2.
void RedrawCheck::number(uint64_t v) {
    if (numberAt_ < numbers_.size()) {
        if (numbers_[numberAt_] != v) {
            numbers_[numberAt_] = v;
            differs_ = true;
        }
    } else {
        numbers_.push_back(v);
        differs_ = true;
    }
    ++numberAt_;
}

void RedrawCheck::real(float v) {
    // The float's exact bits (memcpy rather than std::bit_cast, which the browser build's
    // standard library lacks).
    uint32_t bits;
    // Comparing bits lets an unchanged NaN count as equal, where a float comparison would ask for
    // a redraw every frame. The price is that 0.0 and -0.0 differ.
    std::memcpy(&bits, &v, sizeof bits);
    number(bits);
}

void RedrawCheck::text(const std::string& s) {
    if (textAt_ < texts_.size()) {
        if (texts_[textAt_] != s) {
            texts_[textAt_] = s;
            differs_ = true;
        }
    } else {
        texts_.push_back(s);
        differs_ = true;
    }
    ++textAt_;
}

// The node, then its children in drawing order; an invisible node hides its whole subtree.
void RedrawCheck::walk(const Node& node) {
    // The type goes first because it decides which entries follow.
    number(static_cast<uint64_t>(node.type()));
    number(node.isVisible());
    // Nothing below a hidden node is recorded, so changes there cause no redraw until it is shown.
    if (!node.isVisible()) return;
    number(static_cast<uint32_t>(node.localZOrder()));
    real(node.position().x);
    real(node.position().y);
    real(node.scaleX());
    real(node.scaleY());
    real(node.anchorPoint().x);
    real(node.anchorPoint().y);
    real(node.contentSize().width);
    real(node.contentSize().height);
    number(static_cast<uint32_t>(node.opacity()));
    // One number holds all three channels: (1, 2, 3) gives 1 + 512 + 196608 = 197121.
    auto colour3 = [this](Color3B c) { number(c.r | c.g << 8 | c.b << 16); };
    auto colour4 = [this](Color4F c) {
        real(c.r);
        real(c.g);
        real(c.b);
        real(c.a);
    };
    switch (node.type()) {
        case NodeType::ColorLayer: {
            Color4B c = static_cast<const ColorLayer&>(node).color();
            // Alpha is widened to unsigned before the shift, since 128 or more moved up 24 bits
            // would reach the sign bit of an int.
            number(c.r | c.g << 8 | c.b << 16 | static_cast<uint32_t>(c.a) << 24);
            break;
        }
        case NodeType::Sprite: {
            auto& sprite = static_cast<const Sprite&>(node);
            text(sprite.picture());
            colour3(sprite.color());
            break;
        }
        case NodeType::MenuButton: {
            auto& button = static_cast<const MenuButton&>(node);
            text(button.normalPicture());
            text(button.selectedPicture());
            number(button.isSelected());
            break;
        }
        case NodeType::Label: {
            auto& label = static_cast<const Label&>(node);
            text(label.text());
            text(label.font());
            real(label.fontSize());
            colour3(label.color());
            number(label.revision());
            break;
        }
        case NodeType::ProgressTimer: {
            auto& timer = static_cast<const ProgressTimer&>(node);
            number(static_cast<uint64_t>(timer.timerKind()));
            real(timer.midpoint().x);
            real(timer.midpoint().y);
            real(timer.barChangeRate().x);
            real(timer.barChangeRate().y);
            real(timer.percentage());
            text(timer.sprite().picture());
            colour3(timer.sprite().color());
            break;
        }
        case NodeType::ParticleSystem:
            // Living particles move, grow and fade every frame.
            if (!static_cast<const ParticleSystem&>(node).particles().empty()) differs_ = true;
            break;
        case NodeType::DrawNode: {
            auto& shapes = static_cast<const DrawNode&>(node);
            // The counts keep the boundaries: shapes of 3 and 4 points differ from shapes of 4 and
            // 3 even when the coordinates run on identically.
            number(shapes.shapes().size());
            for (const auto& shape : shapes.shapes()) {
                number(shape.points.size());
                for (Vec2 p : shape.points) {
                    real(p.x);
                    real(p.y);
                }
                colour4(shape.fill);
                real(shape.borderWidth);
                colour4(shape.border);
            }
            break;
        }
        case NodeType::ClippingNode: {
            auto& clip = static_cast<const ClippingNode&>(node);
            number(clip.isInverted());
            // Presence is recorded before the stencil's own tree, so its entries are not taken for
            // those of the children that follow.
            number(clip.stencil() != nullptr);
            if (clip.stencil()) walk(*clip.stencil());
            break;
        }
        default:
            break;
    }
    const auto& kids = node.children();
    // The count tells nestings apart that visit nodes in the same order: A holding B holding C
    // records 1, 1, 0, while A holding both records 2, 0, 0.
    number(kids.size());
    for (const Node* child : kids)
        walk(*child);
}

}  // namespace engine
