// The scene graph's base node: transform, z-order, opacity, visibility, tag and name,
// children it owns, and access to the scheduler, actions and pause state that belong to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Action;
class Engine;

// What the renderer and the inspector need to know about a node.
enum class NodeType {
    Node,
    Screen,
    Layer,
    ColorLayer,
    Sprite,
    Label,
    Menu,
    MenuButton,
    ProgressTimer,
    ParticleSystem,
    ClippingNode,
    DrawNode,
};

class Node {
  public:
    // A node belongs to one engine: its callbacks, actions and touches are that engine's.
    explicit Node(Engine& engine);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Engine& engine() const { return engine_; }

    virtual NodeType type() const { return NodeType::Node; }
    // The class name shown by inspection ("Sprite", or a game's screen class such as "PlayArea").
    virtual std::string kind() const { return "Node"; }
    // Picture or text shown by inspection; empty when the node has none.
    virtual std::string pictureName() const { return {}; }
    virtual std::string textContent() const { return {}; }

    // --- children (a node owns its children) ---
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0) {
        T* raw = child.get();
        attachChild(std::unique_ptr<Node>(std::move(child)), z);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z, const std::string& name) {
        T* raw = addChild(std::move(child), z);
        if (raw) raw->setName(name);
        return raw;
    }
    // Children in drawing order: by z-order, equal z-orders in the order they were added.
    const std::vector<Node*>& children() const;
    Node* parent() const { return parent_; }
    Node* childByName(const std::string& name) const;
    Node* childByTag(int tag) const;
    // Detaches a child and hands it back (the engine's screen stack uses this; the game parks
    // nodes).
    std::unique_ptr<Node> detachChild(Node* child);

    int localZOrder() const { return z_; }
    // Changes the z-order; the node then counts as the latest added among equal z-orders.
    void setLocalZOrder(int z);
    unsigned long long orderOfArrival() const { return arrival_; }

    // --- geometry ---
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Uniform scale; overridable so a container can enforce limits.
    virtual void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    // The scale (only meaningful when uniform; returns scaleX).
    float scale() const { return scaleX_; }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a);
    Vec2 anchorPointInPoints() const {
        return {anchor_.x * content_.width, anchor_.y * content_.height};
    }
    Size contentSize() const { return content_; }
    virtual void setContentSize(Size s);

    // The content rectangle through the node-to-parent transform, in the parent's space.
    Rect boundingBox() const;
    Transform nodeToParentTransform() const;
    Transform nodeToWorldTransform() const;
    Transform worldToNodeTransform() const;
    // World point -> this node's space (origin at the content's bottom-left corner).
    Vec2 convertToNodeSpace(Vec2 world) const;
    // World point -> this node's space relative to its anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertToWorldSpaceAR(Vec2 local) const;
    // The bounding box in world (design) space.
    Rect worldBoundingBox() const;

    // --- appearance ---
    // Opacity 0..255, kept exactly as set (values outside are clamped).
    int opacity() const { return opacity_; }
    virtual void setOpacity(int o);
    bool isVisible() const { return visible_; }
    void setVisible(bool v);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

    // --- running state: a node runs while it is in the tree of a running screen ---
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();

    // --- scheduling (callbacks die with the node) ---
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // A repeating callback, fired each time its accumulated time reaches the interval.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    // A one-shot callback fired once after the delay.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- actions (die with the node) ---
    void runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    int numberOfRunningActions() const;

    // --- pause: stops this node's own callbacks, actions and input listeners, not its children's
    // ---
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // --- what is drawn ---
    // Every property the renderer reads (the geometry, z-order, opacity and visibility above, a
    // subclass's picture, text, colour, shapes...) is changed only through a setter that calls
    // drawnChanged() when the value really changes, most simply by setting it with setDrawn().
    // The stamp then takes a value that no node has had before, so the redraw check (redraw.h)
    // learns from one number whether anything on this node that reaches a pixel has changed. A
    // new drawn property is a field set with setDrawn and read by the renderer; nothing else has
    // to learn about it. Adding, taking away or reordering children counts as a change of the
    // parent's drawing.
    uint64_t drawnStamp() const { return stamp_; }
    // The node's first stamp, kept for its whole life: which node this is, whatever it shows.
    uint64_t identity() const { return identity_; }

  protected:
    // Called after the content size or picture changed (for subclasses that cache geometry).
    virtual void contentChanged() {}
    void drawnChanged();
    template <class T>
    void setDrawn(T& field, const T& value) {
        if (field == value) return;
        field = value;
        drawnChanged();
    }

  private:
    Engine& engine_;
    void attachChild(std::unique_ptr<Node> child, int z);
    void sortChildren() const;

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> owned_;
    mutable std::vector<Node*> ordered_;
    mutable bool orderDirty_ = false;
    unsigned long long arrival_ = 0;
    int z_ = 0;

    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    Vec2 anchor_{0.5f, 0.5f};
    Size content_;
    int opacity_ = 255;
    bool visible_ = true;
    int tag_ = -1;
    std::string name_;
    bool running_ = false;
    bool paused_ = false;
    uint64_t identity_, stamp_;
};

// A full-screen container: anchor (0, 0), content size = the visible size.
class Layer : public Node {
  public:
    explicit Layer(Engine& engine);
    static std::unique_ptr<Layer> create(Engine& engine) { return std::make_unique<Layer>(engine); }
    NodeType type() const override { return NodeType::Layer; }
    std::string kind() const override { return "Layer"; }

    // An overlay is laid over a screen's own layer while it is shown (a message over the map);
    // the automation lists the overlays of the running screen.
    void setOverlay(bool overlay) { overlay_ = overlay; }
    bool isOverlay() const { return overlay_; }

  private:
    bool overlay_ = false;
};

// A layer filled with one colour (alpha included).
class ColorLayer : public Layer {
  public:
    explicit ColorLayer(Engine& engine, Color4B color = {0, 0, 0, 0});
    static std::unique_ptr<ColorLayer> create(Engine& engine, Color4B color);
    static std::unique_ptr<ColorLayer> create(Engine& engine, Color4B color, Size size);
    NodeType type() const override { return NodeType::ColorLayer; }
    std::string kind() const override { return "ColorLayer"; }
    Color4B color() const { return color_; }
    void setColor(Color4B c) { setDrawn(color_, c); }

  private:
    Color4B color_;
};

}  // namespace engine
