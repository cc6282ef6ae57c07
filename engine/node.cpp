// The scene graph's base node.
#include "engine/node.h"

#include <algorithm>

#include "engine/actions.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {
// Order of arrival shared by every node, so that a node moved to a new z-order counts as the
// latest added among its new siblings.
unsigned long long nextArrival = 0;
// Stamps shared by every node of every engine: a stamp is never given twice.
uint64_t nextStamp = 0;
}  // namespace

// Keeps a tree in which each parent owns its children through owned_, while ordered_ lists the
// same nodes by raw pointer in drawing order and is sorted only when asked for. Entering and
// leaving pass down from parent to child, and geometry is worked out on demand by walking up the
// parents. Timers, actions and input listeners live in the engine's services under the node's
// address, so the engine must outlive its nodes. The first stamp doubles as the node's lasting
// identity.
Node::Node(Engine& engine) : engine_(engine), identity_(++nextStamp), stamp_(identity_) {}

// Takes a fresh stamp, so a reader that remembers the old one can tell by comparing that this node
// changed. Only this node's stamp moves, not its parent's.
void Node::drawnChanged() {
    stamp_ = ++nextStamp;
}

Node::~Node() {
    // Children go first (they unregister themselves), then this node's own entries.
    ordered_.clear();
    owned_.clear();
    // The services know this node by its address; an entry left behind would point at a destroyed
    // node.
    engine_.scheduler().unscheduleAll(this);
    engine_.actions().removeAll(this);
    engine_.input().removeAll(this);
}

// --- children ---

const std::vector<Node*>& Node::children() const {
    // Sorting waits until the order is read, so adding many children costs one sort. The reference
    // is to the live list: a loop that may add or remove children must run over a copy.
    if (orderDirty_) sortChildren();
    return ordered_;
}

void Node::sortChildren() const {
    std::stable_sort(ordered_.begin(), ordered_.end(), [](const Node* a, const Node* b) {
        // Lower z comes first, then earlier arrival: (z 0, arrival 5), (z 0, arrival 9) and (z -1,
        // arrival 12) sort as arrivals 12, 5, 9.
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    orderDirty_ = false;
}

void Node::attachChild(std::unique_ptr<Node> child, int z) {
    if (!child) {
        logWarning("addChild: no node given (nothing added)");
        return;
    }
    Node* raw = child.get();
    raw->parent_ = this;
    raw->z_ = z;
    raw->arrival_ = ++nextArrival;
    owned_.push_back(std::move(child));
    ordered_.push_back(raw);
    orderDirty_ = true;
    drawnChanged();
    // Runs last, so that onEnter finds the child fully linked to its parent. Under a parent that
    // is not running, the child waits for the parent's own onEnter.
    if (running_ && !raw->running_) raw->onEnter();
}

// Hands ownership to the caller, so dropping the result destroys the child with its subtree. A
// node that is not a direct child gives null and changes nothing.
std::unique_ptr<Node> Node::detachChild(Node* child) {
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [child](const std::unique_ptr<Node>& p) { return p.get() == child; });
    if (it == owned_.end()) return nullptr;
    // The child leaves while parent_ is still set, so its onExit can still reach the tree above
    // it.
    if (child->running_) child->onExit();
    std::unique_ptr<Node> out = std::move(*it);
    owned_.erase(it);
    ordered_.erase(std::remove(ordered_.begin(), ordered_.end(), child), ordered_.end());
    out->parent_ = nullptr;
    drawnChanged();
    return out;
}

Node* Node::childByName(const std::string& name) const {
    for (Node* c : children())
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::childByTag(int tag) const {
    for (Node* c : children())
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    z_ = z;
    // A new arrival is taken even when z stays the same: with A and B both at z 0, calling this on
    // A with 0 draws it after B.
    arrival_ = ++nextArrival;
    drawnChanged();
    if (parent_) parent_->orderDirty_ = true;
}

// --- geometry ---

void Node::setPosition(Vec2 p) {
    setDrawn(position_, p);
}

void Node::setScale(float s) {
    setDrawn(scaleX_, s);
    setDrawn(scaleY_, s);
}

void Node::setScale(float sx, float sy) {
    setDrawn(scaleX_, sx);
    setDrawn(scaleY_, sy);
}

void Node::setScaleX(float sx) {
    setDrawn(scaleX_, sx);
}
void Node::setScaleY(float sy) {
    setDrawn(scaleY_, sy);
}
void Node::setAnchorPoint(Vec2 a) {
    setDrawn(anchor_, a);
}

void Node::setContentSize(Size s) {
    setDrawn(content_, s);
    // Runs on every call, even when the size is the same as before.
    contentChanged();
}

Transform Node::nodeToParentTransform() const {
    Vec2 ap = anchorPointInPoints();
    Transform t;
    t.a = scaleX_;
    t.d = scaleY_;
    // Places the anchor point exactly on position_. With position 100, scale 2 and the anchor 10
    // points in, tx is 80, and local 10 maps to 2 * 10 + 80 = 100.
    t.tx = position_.x - scaleX_ * ap.x;
    t.ty = position_.y - scaleY_ * ap.y;
    return t;
}

Transform Node::nodeToWorldTransform() const {
    Transform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

Transform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().inverse();
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyRect({0, 0, content_.width, content_.height});
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().applyRect({0, 0, content_.width, content_.height});
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return worldToNodeTransform().apply(world);
}

Vec2 Node::convertToNodeSpaceAR(Vec2 world) const {
    // Measured from the anchor instead of the lower corner: node-space (30, 20) with the anchor at
    // (10, 5) gives (20, 15).
    return convertToNodeSpace(world) - anchorPointInPoints();
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

Vec2 Node::convertToWorldSpaceAR(Vec2 local) const {
    return convertToWorldSpace(local + anchorPointInPoints());
}

// --- appearance ---

void Node::setOpacity(int o) {
    setDrawn(opacity_, std::clamp(o, 0, 255));
}
void Node::setVisible(bool v) {
    setDrawn(visible_, v);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- running state ---

void Node::onEnter() {
    // Set before the children are visited, so a node added by some onEnter below enters through
    // attachChild; the running_ test in the loop then keeps it from entering twice.
    running_ = true;
    // A copy: a child's onEnter may add nodes (which enter on their own when added).
    std::vector<Node*> kids = children();
    for (Node* c : kids)
        if (!c->running_) c->onEnter();
}

void Node::onExit() {
    // Cleared first, so a child added while leaving is not entered by attachChild.
    running_ = false;
    std::vector<Node*> kids = children();
    for (Node* c : kids)
        if (c->running_) c->onExit();
}

// --- scheduling ---

void Node::scheduleUpdate(int priority) {
    engine_.scheduler().scheduleUpdate(this, priority);
}
void Node::unscheduleUpdate() {
    engine_.scheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // The last argument tells the two kinds of timer apart: false repeats at the interval, true in
    // scheduleOnce fires a single time after the delay.
    engine_.scheduler().schedule(this, key, std::move(callback), interval, false);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    engine_.scheduler().schedule(this, key, std::move(callback), delay, true);
}

void Node::unschedule(const std::string& key) {
    engine_.scheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return engine_.scheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    engine_.scheduler().unscheduleAll(this);
}

// --- actions ---

void Node::runAction(std::unique_ptr<Action> action) {
    if (!action) {
        logWarning("runAction: no action given (nothing run)");
        return;
    }
    engine_.actions().add(this, std::move(action));
}

void Node::stopAllActions() {
    engine_.actions().removeAll(this);
}

int Node::numberOfRunningActions() const {
    return engine_.actions().count(this);
}

// --- pause ---

void Node::pause() {
    // Sets the flag on this node alone; the children's flags stay as they are.
    paused_ = true;
}
void Node::resume() {
    paused_ = false;
}

}  // namespace engine
