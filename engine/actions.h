// Actions: changes of a node over time, run by the engine's action runner once per frame.
//
// Timing: an action started during a frame begins with the next frame's update; an interval
// action of duration d completes on the first frame at which d seconds have passed (a small
// tolerance absorbs floating-point sums of 1/60 s steps). Sequences hand leftover time on to the
// next action, so chained timings do not drift. Instant actions (show, hide, call, 0 s moves)
// take no time.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;

class Action {
  public:
    virtual ~Action() = default;
    // Called when the action begins on its target.
    virtual void start(Node* target);
    // Advances by dt seconds. Returns the time left over after the action finished, or a
    // negative number while it is still running.
    virtual float step(float dt) = 0;
    bool isDone() const { return done_; }
    // Total duration in seconds (infinite actions return a negative number).
    virtual float duration() const = 0;
    Node* target() const { return target_; }
    // Called when the action is removed from its node (composites pass it on): an action stopped
    // from inside its own step goes no further.
    virtual void stop() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

  protected:
    Node* target_ = nullptr;
    bool done_ = false;
    bool stopped_ = false;
};

using ActionPtr = std::unique_ptr<Action>;

// An action with a duration whose effect is a function of progress t in [0, 1].
class IntervalAction : public Action {
  public:
    explicit IntervalAction(float duration) : duration_(duration) {}
    void start(Node* target) override;
    float step(float dt) override;
    float duration() const override { return duration_; }
    // Applies the state at progress t (0 = start, 1 = end).
    virtual void update(float t) = 0;

  protected:
    float duration_;
    double elapsed_ = 0;
};

// --- factories ---
ActionPtr moveTo(float duration, Vec2 to);
ActionPtr scaleTo(float duration, float s);
ActionPtr scaleTo(float duration, float sx, float sy);
ActionPtr fadeIn(float duration);
ActionPtr fadeOut(float duration);
ActionPtr fadeTo(float duration, int opacity);
ActionPtr delay(float duration);
ActionPtr show();
ActionPtr hide();
ActionPtr callFunc(std::function<void()> fn);
ActionPtr sequence(std::vector<ActionPtr> actions);
ActionPtr spawn(std::vector<ActionPtr> actions);
ActionPtr repeatForever(ActionPtr action);
// Easing around an interval action (move, scale, fade).
ActionPtr easeBackIn(ActionPtr action);
ActionPtr easeBackOut(ActionPtr action);

// Variadic conveniences: sequence(a, b, c) and spawn(a, b).
template <class... A>
ActionPtr sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return sequence(std::move(v));
}
template <class... A>
ActionPtr spawn(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return spawn(std::move(v));
}

// The easing curves themselves (t in [0, 1]).
float backIn(float t);
float backOut(float t);

// Runs every node's actions each frame; entries die with their node.
class ActionRunner {
  public:
    void add(Node* target, ActionPtr action);
    void removeAll(Node* target);
    int count(const Node* target) const;
    // Steps the actions of running, unpaused targets.
    void update(float dt);
    void clear();
    // The target whose action is stepping now (null between them).
    const Node* caller() const { return caller_; }

  private:
    struct Entry {
        Node* target;
        ActionPtr action;
        bool started = false;
        bool removed = false;
    };
    std::vector<std::unique_ptr<Entry>> entries_;
    bool updating_ = false;
    const Node* caller_ = nullptr;
};

}  // namespace engine
