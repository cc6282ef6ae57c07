// Whether a frame would look different from the one drawn before it.
#include "engine/redraw.h"

#include <cstdint>
#include <cstring>

#include "engine/clipping_node.h"
#include "engine/progress_timer.h"
#include "engine/screens.h"

namespace engine {

bool RedrawCheck::needsRedraw(const ScreenStack& screens) {
    numberAt_ = 0;
    differs_ = false;
    const Screen* shown = screens.fadeShownScreen();
    number(reinterpret_cast<uintptr_t>(shown));
    // A fade changes its blackness every frame, and the frame after it has none.
    number(screens.inTransition());
    real(screens.fadeBlackness());
    if (screens.inTransition()) differs_ = true;
    if (shown) walk(*shown);
    // Fewer entries than last time is a change too.
    if (numberAt_ != numbers_.size()) differs_ = true;
    numbers_.resize(numberAt_);
    bool redraw = differs_ || invalid_;
    invalid_ = false;
    return redraw;
}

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
    std::memcpy(&bits, &v, sizeof bits);
    number(bits);
}

// The node, then what it draws besides its children, then its children in drawing order. A shown
// node is its drawn stamp; a hidden one only which node it is, so that nothing changed under it
// counts until it is shown (showing it is a change of its own). The low bit keeps the two apart.
void RedrawCheck::walk(const Node& node) {
    if (!node.isVisible()) {
        number(node.identity() << 1 | 1);
        return;
    }
    number(node.drawnStamp() << 1);
    // The nodes drawn that are not children: a stencil, and the picture a progress timer shows.
    if (node.type() == NodeType::ClippingNode) {
        if (const Node* stencil = static_cast<const ClippingNode&>(node).stencil()) walk(*stencil);
    } else if (node.type() == NodeType::ProgressTimer) {
        number(static_cast<const ProgressTimer&>(node).sprite().drawnStamp() << 1);
    }
    for (const Node* child : node.children())
        walk(*child);
}

}  // namespace engine
