// Whether a frame would look different from the one drawn before it, and where.
#include "engine/redraw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/screens.h"

namespace engine {

namespace {

// Frames a node must stand still before what is drawn up to it is kept as one picture.
constexpr uint32_t kStillFrames = 3;

bool empty(const Rect& r) {
    return !(r.size.width > 0 && r.size.height > 0);
}

Rect unite(const Rect& a, const Rect& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect grown(const Rect& r, float by) {
    return {r.minX() - by, r.minY() - by, r.size.width + 2 * by, r.size.height + 2 * by};
}

// The box of the node's content rectangle in the world.
Rect contentBox(const Node& node, const Transform& world) {
    Size s = node.contentSize();
    if (!(s.width > 0 && s.height > 0)) return {};
    return world.applyRect({0, 0, s.width, s.height});
}

}  // namespace

bool RedrawCheck::needsRedraw(const ScreenStack& screens) {
    numberAt_ = 0;
    differs_ = false;
    const Screen* shown = screens.fadeShownScreen();
    number(reinterpret_cast<uintptr_t>(shown));
    // A fade changes its blackness every frame, and the frame after it has none.
    number(screens.inTransition());
    real(screens.fadeBlackness());
    const bool screenChanged = differs_ || screens.inTransition();

    std::swap(seen_, before_);
    std::swap(particles_, particlesBefore_);
    seen_.clear();
    particles_.clear();
    damage_.clear();
    if (shown) {
        Transform parent = shown->parent() ? shown->parent()->nodeToWorldTransform() : Transform{};
        walk(*shown, parent * shown->nodeToParentTransform());
    }
    // Nodes that came or went change the whole picture (their parents' boxes do not say where the
    // ones after them were).
    const bool nodesChanged = seen_.size() != before_.size();
    bool anyChanged = screenChanged || nodesChanged;
    whole_ = invalid_ || anyChanged;
    covers_.clear();
    for (size_t i = 0; !whole_ && i < seen_.size(); ++i)
        if (!empty(seen_[i].core) && seen_[i].stamp == before_[i].stamp &&
            seen_[i].core == before_[i].core)
            covers_.push_back(static_cast<uint32_t>(i));
    for (size_t i = 0; !nodesChanged && i < seen_.size(); ++i) {
        const Seen& now = seen_[i];
        const Seen& then = before_[i];
        if (now.stamp == then.stamp) continue;
        anyChanged = true;
        if (whole_) break;
        const bool particlesOnly =
            now.particlesTo > now.particlesFrom || then.particlesTo > then.particlesFrom;
        if (particlesOnly) {
            for (uint32_t k = then.particlesFrom; k < then.particlesTo; ++k)
                addDamage(particlesBefore_[k], i);
            for (uint32_t k = now.particlesFrom; k < now.particlesTo; ++k)
                addDamage(particles_[k], i);
        } else {
            addDamage(then.box, i);
            addDamage(now.box, i);
        }
    }
    if (whole_) damage_.clear();
    findStillPart(screenChanged || nodesChanged || invalid_);
    bool redraw = anyChanged || invalid_;
    invalid_ = false;
    return redraw;
}

void RedrawCheck::findStillPart(bool restart) {
    firstMoving_ = nullptr;
    stillCount_ = seen_.size();
    for (size_t i = 0; i < seen_.size(); ++i) {
        Seen& now = seen_[i];
        now.still = !restart && now.stamp == before_[i].stamp ? before_[i].still + 1 : 0;
        if (now.still < kStillFrames && firstMoving_ == nullptr) firstMoving_ = now.visited;
    }
    // What is drawn before the renderer visits that node: the entries before its first one (a
    // clipping node's own entry comes before its stencil's and children's).
    if (firstMoving_)
        for (size_t i = 0; i < seen_.size(); ++i)
            if (seen_[i].visited == firstMoving_) {
                stillCount_ = i;
                break;
            }
    uint64_t signature = 1469598103934665603ull;
    for (size_t i = 0; i < stillCount_; ++i)
        signature = (signature ^ seen_[i].stamp) * 1099511628211ull;
    stillSignature_ = signature ^ stillCount_;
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

void RedrawCheck::addDamage(const Rect& r, size_t at) {
    if (empty(r)) return;
    // A cover after the changed node's subtree is drawn over it.
    for (uint32_t j : covers_) {
        if (j < seen_[at].end) continue;
        const Rect& c = seen_[j].core;
        if (r.minX() >= c.minX() && r.maxX() <= c.maxX() && r.minY() >= c.minY() &&
            r.maxY() <= c.maxY())
            return;
    }
    damage_.push_back(r);
}

// The node, then what it draws besides its children, then its children in drawing order. A shown
// node is its drawn stamp; a hidden one only which node it is, so that nothing changed under it
// counts until it is shown (showing it is a change of its own). The low bit keeps the two apart.
// Answers the box the node's drawing and its subtree's cover in the world.
Rect RedrawCheck::walk(const Node& node, const Transform& world) {
    const size_t at = seen_.size();
    seen_.push_back({});
    // Inside a clipping node the renderer draws the whole of it at once.
    const Node* visited = outerClip_ ? outerClip_ : &node;
    seen_[at].visited = visited;
    if (!node.isVisible()) {
        seen_[at].stamp = node.identity() << 1 | 1;
        seen_[at].end = static_cast<uint32_t>(seen_.size());
        return {};
    }
    Rect box;
    uint32_t particlesFrom = static_cast<uint32_t>(particles_.size());
    switch (node.type()) {
        case NodeType::Sprite:
        case NodeType::MenuButton:
        case NodeType::ColorLayer:
            box = contentBox(node, world);
            break;
        case NodeType::Label: {
            // The text is drawn at its own proportions inside the label's box; at another pixel
            // density it may reach a little past it.
            Size s = node.contentSize();
            float by = 2 + 0.1f * std::max(s.width, s.height);
            box = world.applyRect(grown({0, 0, s.width, s.height}, by));
            break;
        }
        case NodeType::ProgressTimer: {
            const Sprite& sprite = static_cast<const ProgressTimer&>(node).sprite();
            box = unite(contentBox(node, world), contentBox(sprite, world));
            break;
        }
        case NodeType::DrawNode: {
            auto& shapes = static_cast<const DrawNode&>(node);
            for (const auto& shape : shapes.shapes()) {
                if (shape.points.empty()) continue;
                float x0 = shape.points[0].x, x1 = x0, y0 = shape.points[0].y, y1 = y0;
                for (Vec2 p : shape.points) {
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                }
                float by = std::max(shape.borderWidth, shapes.lineWidth()) + 1;
                box = unite(box, world.applyRect(grown({x0, y0, x1 - x0, y1 - y0}, by)));
            }
            break;
        }
        case NodeType::ParticleSystem:
            // A quad of the particle's size, turned any way, fits in a square half as wide again.
            for (const Particle& p : static_cast<const ParticleSystem&>(node).particles()) {
                float half = p.size * 0.75f + 1;
                Rect r =
                    world.applyRect({p.position.x - half, p.position.y - half, 2 * half, 2 * half});
                particles_.push_back(r);
                box = unite(box, r);
            }
            break;
        default:
            break;
    }
    uint32_t particlesTo = static_cast<uint32_t>(particles_.size());
    Rect core;
    if (core_ && clipping_ == 0 && world.b == 0 && world.c == 0) {
        Rect local = core_(node);
        if (!empty(local)) core = world.applyRect(local);
    }
    const bool clips = node.type() == NodeType::ClippingNode;
    clipping_ += clips;
    if (clips && !outerClip_) outerClip_ = &node;
    if (clips) {
        if (const Node* stencil = static_cast<const ClippingNode&>(node).stencil())
            box = unite(box, walk(*stencil, world * stencil->nodeToParentTransform()));
    } else if (node.type() == NodeType::ProgressTimer) {
        Seen picture;
        picture.stamp = static_cast<const ProgressTimer&>(node).sprite().drawnStamp() << 1;
        picture.box = box;
        picture.end = static_cast<uint32_t>(seen_.size() + 1);
        picture.visited = visited;
        seen_.push_back(picture);
    }
    for (const Node* child : node.children())
        box = unite(box, walk(*child, world * child->nodeToParentTransform()));
    clipping_ -= clips;
    if (outerClip_ == &node) outerClip_ = nullptr;
    // A system with children of its own: they move with it, so its whole box changes with it.
    if (!node.children().empty()) particlesTo = particlesFrom;
    seen_[at] = {node.drawnStamp() << 1,
                 box,
                 particlesFrom,
                 particlesTo,
                 static_cast<uint32_t>(seen_.size()),
                 core,
                 visited,
                 0};
    return box;
}

}  // namespace engine
