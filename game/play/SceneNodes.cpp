/*
 * Keeps a list of nodes with their scene position and scale, and works out the screen position and
 * scale from it each time, so repeated zooms build up no error. The list holds plain pointers, so
 * a node must be taken out before it is destroyed.
 */
#include "game/play/SceneNodes.h"

#include <algorithm>

namespace play {

void SceneNodes::add(engine::Node* node) {
    // A node already listed keeps its first entry, as its present position may be a zoomed one.
    if (!node || contains(node)) return;
    entries_.push_back({node, node->position(), node->scaleX(), node->scaleY()});
}

void SceneNodes::add(engine::Node* node, engine::Vec2 at, float sx, float sy,
                     const SceneView& view) {
    if (!node) return;
    // Drops an older entry, so a node is never listed twice.
    remove(node);
    entries_.push_back({node, at, sx, sy});
    place(entries_.back(), view);
}

void SceneNodes::remove(engine::Node* node) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [node](const Entry& e) { return e.node == node; }),
                   entries_.end());
}

bool SceneNodes::contains(const engine::Node* node) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [node](const Entry& e) { return e.node == node; });
}

std::optional<engine::Vec2> SceneNodes::sceneAt(const engine::Node* node) const {
    for (const Entry& e : entries_)
        if (e.node == node) return e.at;
    return std::nullopt;
}

void SceneNodes::place(const Entry& e, const SceneView& view) {
    e.node->setPosition(view.toScreen(e.at));
    e.node->setScale(e.sx * view.zoom(), e.sy * view.zoom());
}

void SceneNodes::place(const SceneView& view) const {
    for (const Entry& e : entries_)
        place(e, view);
}

}  // namespace play
