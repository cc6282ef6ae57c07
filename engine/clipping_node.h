// Shows its children only where its stencil node draws (or only where it does not, inverted).
#pragma once

#include "engine/node.h"

namespace engine {

class ClippingNode : public Node {
  public:
    explicit ClippingNode(Engine& engine);
    static std::unique_ptr<ClippingNode> create(Engine& engine);

    NodeType type() const override { return NodeType::ClippingNode; }
    std::string kind() const override { return "ClippingNode"; }

    // The stencil is owned by the clipping node, positioned in its space, and not drawn itself.
    template <class T>
    T* setStencil(std::unique_ptr<T> stencil) {
        T* raw = stencil.get();
        installStencil(std::unique_ptr<Node>(std::move(stencil)));
        return raw;
    }
    Node* stencil() const { return stencil_.get(); }
    // The stencil's own space -> world space (the stencil has no parent of its own).
    Transform stencilToWorldTransform() const;
    bool isInverted() const { return inverted_; }
    void setInverted(bool i) { setDrawn(inverted_, i); }

    void onEnter() override;
    void onExit() override;

  private:
    void installStencil(std::unique_ptr<Node> stencil);
    std::unique_ptr<Node> stencil_;
    bool inverted_ = false;
};

}  // namespace engine
