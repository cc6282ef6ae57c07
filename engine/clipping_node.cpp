// Clipping nodes: the stencil is owned here, not a child.
#include "engine/clipping_node.h"

namespace engine {

ClippingNode::ClippingNode(Engine& engine) : Node(engine) {
    setContentSize({0, 0});
}

std::unique_ptr<ClippingNode> ClippingNode::create(Engine& engine) {
    return std::make_unique<ClippingNode>(engine);
}

void ClippingNode::installStencil(std::unique_ptr<Node> stencil) {
    // The old stencil must leave the scene before the assignment below destroys it.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    stencil_ = std::move(stencil);
    drawnChanged();
    // If this node is not running yet, its own onEnter starts the stencil later.
    if (stencil_ && isRunning() && !stencil_->isRunning()) stencil_->onEnter();
}

Transform ClippingNode::stencilToWorldTransform() const {
    Transform t = nodeToWorldTransform();
    // The stencil's own placement applies first, then this node's path to the world.
    return stencil_ ? t * stencil_->nodeToParentTransform() : t;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    Node::onExit();
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
}

}  // namespace engine
