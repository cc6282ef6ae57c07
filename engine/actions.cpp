// Actions and the runner that steps them.
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

namespace {
// Sums of 1/60 s steps fall a hair short of round durations; this absorbs that.
constexpr double kTolerance = 1e-6;
// How strongly both curves swing past their ends; this value gives about a tenth of the whole way.
constexpr float kOvershoot = 1.70158f;
}  // namespace

// Pulls back before going forward: backIn(0.5) = 0.25 * (1.35079 - 1.70158), about -0.088, so the
// result leaves [0, 1] although t does not.
float backIn(float t) {
    return t * t * ((kOvershoot + 1) * t - kOvershoot);
}

// Mirror image of backIn, overshooting before it settles: at t = 0.5, u is -0.5 and the result is
// about 1.088.
float backOut(float t) {
    float u = t - 1;
    return u * u * ((kOvershoot + 1) * u + kOvershoot) + 1;
}

// Clears both flags so the same object can run again; repeatForever relies on this for each new
// round.
void Action::start(Node* target) {
    target_ = target;
    done_ = false;
    stopped_ = false;
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

float IntervalAction::step(float dt) {
    if (done_) return dt;
    // Summed in double, so that many small float steps lose little.
    elapsed_ += dt;
    if (!(elapsed_ + kTolerance < duration_)) {  // a duration that is not a number ends at once
        done_ = true;
        // Exactly 1, because the move, scale and fade actions test for it to land on their target
        // value without rounding.
        update(1);
        double over = elapsed_ - std::max(0.0f, duration_);
        // The tolerance can end an action slightly early, making `over` negative, which a caller
        // would read as still running; hence the clamp at 0. With duration 0.04 and steps of 1/60,
        // the third step reaches 0.05 and hands back 0.01.
        return static_cast<float>(std::clamp(over, 0.0, static_cast<double>(dt)));
    }
    update(duration_ > 0 ? static_cast<float>(std::min(1.0, elapsed_ / duration_)) : 1.0f);
    return -1;
}

namespace {

// --- instants: take no time ---

class InstantAction : public Action {
  public:
    float step(float dt) override {
        if (!done_) {
            // Marked done before execute(), so a nested step() from the callback cannot run it a
            // second time.
            done_ = true;
            execute();
        }
        // The whole step is handed back, so a sequence goes on to its next action within the same
        // frame.
        return dt;
    }
    float duration() const override { return 0; }

  protected:
    virtual void execute() = 0;
};

class ShowAction : public InstantAction {
    void execute() override { target_->setVisible(true); }
};

class HideAction : public InstantAction {
    void execute() override { target_->setVisible(false); }
};

class CallAction : public InstantAction {
  public:
    explicit CallAction(std::function<void()> fn) : fn_(std::move(fn)) {}

  private:
    void execute() override {
        if (fn_) fn_();
    }
    std::function<void()> fn_;
};

// --- intervals ---

class DelayAction : public IntervalAction {
  public:
    using IntervalAction::IntervalAction;
    void update(float) override {}
};

class MoveToAction : public IntervalAction {
  public:
    MoveToAction(float d, Vec2 to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        // The starting point is read when the action starts, not when it is built, so a move later
        // in a sequence sets out from wherever the earlier ones left the node.
        from_ = target->position();
    }
    void update(float t) override {
        target_->setPosition(t == 1 ? to_ : from_ + (to_ - from_) * t);
    }

  private:
    Vec2 from_, to_;
};

class ScaleToAction : public IntervalAction {
  public:
    ScaleToAction(float d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
    }
    void update(float t) override {
        if (t == 1)
            target_->setScale(toX_, toY_);
        else
            target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
    }

  private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class FadeToAction : public IntervalAction {
  public:
    FadeToAction(float d, int to) : IntervalAction(d), to_(std::clamp(to, 0, 255)) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->opacity();
    }
    void update(float t) override {
        // The cast drops the fraction towards zero: from 255 to 0 at t = 0.5 the change is -127,
        // giving 128.
        target_->setOpacity(t == 1 ? to_ : from_ + static_cast<int>((to_ - from_) * t));
    }

  private:
    int from_ = 255, to_;
};

// Drives the inner action through update() alone: inner_->step() is never called, so this object's
// clock is the one that counts. Being an IntervalAction itself, it can be eased again.
class EaseAction : public IntervalAction {
  public:
    EaseAction(std::unique_ptr<IntervalAction> inner, float (*curve)(float))
        : IntervalAction(inner->duration()), inner_(std::move(inner)), curve_(curve) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        inner_->start(target);
    }
    // The end bypasses the curve, so the inner action receives exactly 1 and not a value rounded
    // near it.
    void update(float t) override { inner_->update(t >= 1 ? 1.0f : curve_(t)); }

  private:
    std::unique_ptr<IntervalAction> inner_;
    float (*curve_)(float);
};

// --- composites ---

float sumDurations(const std::vector<ActionPtr>& actions) {
    float total = 0;
    for (auto& a : actions) {
        float d = a->duration();
        // One endless child makes the whole sum endless.
        if (d < 0) return -1;
        total += d;
    }
    return total;
}

// An action made of others: stopping it stops every one of them.
class CompositeAction : public Action {
  public:
    explicit CompositeAction(std::vector<ActionPtr> actions) : actions_(std::move(actions)) {}
    void stop() override {
        Action::stop();
        // Nested composites check their own stopped_ flag while stepping, so setting it on the
        // outermost one would not be enough.
        for (auto& a : actions_)
            a->stop();
    }

  protected:
    std::vector<ActionPtr> actions_;
};

// Runs its children one after another, starting each only when its turn comes. An empty sequence
// finishes on its first step and hands back all of dt.
class SequenceAction : public CompositeAction {
  public:
    // The durations are summed from actions_, since the base constructor has already moved the
    // parameter's contents there.
    explicit SequenceAction(std::vector<ActionPtr> actions)
        : CompositeAction(std::move(actions)), duration_(sumDurations(actions_)) {}
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
        childStarted_ = false;
    }
    float step(float dt) override {
        if (done_) return dt;
        float left = dt;
        while (index_ < actions_.size()) {
            Action& a = *actions_[index_];
            if (!childStarted_) {
                a.start(target_);
                childStarted_ = true;
            }
            // A child gets just the time its predecessor left: after a delay of 0.04 stepped at
            // 1/60, the next action starts in the third frame with 0.01 to use.
            float r = a.step(left);
            // Must come before the next child is started, because start() clears that child's
            // stopped_ flag and it would run after all.
            if (stopped_) return -1;  // a callback stopped this action: go no further
            if (r < 0) return -1;
            left = r;
            ++index_;
            childStarted_ = false;
        }
        done_ = true;
        return left;
    }
    float duration() const override { return duration_; }

  private:
    float duration_;
    size_t index_ = 0;
    bool childStarted_ = false;
};

// Runs its children side by side on the same dt and finishes when the last of them does; one
// endless child makes the duration -1.
class SpawnAction : public CompositeAction {
  public:
    explicit SpawnAction(std::vector<ActionPtr> actions) : CompositeAction(std::move(actions)) {
        for (auto& a : actions_) {
            float d = a->duration();
            if (d < 0 || duration_ < 0)
                duration_ = -1;
            else
                duration_ = std::max(duration_, d);
        }
    }
    void start(Node* target) override {
        Action::start(target);
        for (auto& a : actions_)
            a->start(target);
    }
    float step(float dt) override {
        if (done_) return dt;
        float left = dt;
        bool all = true;
        for (auto& a : actions_) {
            // Finished children are passed over, so only those ending in this frame decide the
            // time left.
            if (a->isDone()) continue;
            float r = a->step(dt);
            if (stopped_) return -1;
            if (r < 0)
                all = false;
            else
                left = std::min(left, r);
        }
        if (!all) return -1;
        done_ = true;
        return left;
    }
    float duration() const override { return duration_; }

  private:
    float duration_ = 0;
};

// Restarts its inner action each time it ends. It never sets done_, so the runner keeps it until
// it is removed.
class RepeatForeverAction : public Action {
  public:
    explicit RepeatForeverAction(ActionPtr inner) : inner_(std::move(inner)) {}
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    float step(float dt) override {
        float left = dt;
        // An inner action that takes no time runs once per frame instead of looping here.
        const bool timeless = !(inner_->duration() > kTolerance);
        for (;;) {
            float r = inner_->step(left);
            // Checked before the restart below, which would clear the inner action's stopped_ flag
            // and revive it.
            if (stopped_ || r < 0) return -1;
            inner_->start(target_);
            if (timeless || r <= 0) return -1;
            // Leftover time goes into the next round, so the rhythm does not drift: an inner
            // action of 0.01 s given a step of 0.025 completes two rounds and puts 0.005 into a
            // third.
            left = r;
        }
    }
    float duration() const override { return -1; }
    void stop() override {
        Action::stop();
        inner_->stop();
    }

  private:
    ActionPtr inner_;
};

// Wraps a timed action in a curve. A null action gives null back, and one that is not an
// IntervalAction comes back unchanged with a warning.
ActionPtr ease(ActionPtr action, float (*curve)(float), const char* name) {
    if (!action) return nullptr;
    auto* interval = dynamic_cast<IntervalAction*>(action.get());
    if (!interval) {
        logWarning(std::string(name) +
                   ": only a timed action (move, scale, fade) can be eased; "
                   "running it without easing");
        return action;
    }
    // Ownership is let go only after the cast has succeeded; `interval` points to the same object
    // and is owned again on the next line.
    action.release();
    return std::make_unique<EaseAction>(std::unique_ptr<IntervalAction>(interval), curve);
}

// A missing action inside a composite is dropped with a warning.
std::vector<ActionPtr> withoutNulls(std::vector<ActionPtr> actions, const char* name) {
    auto before = actions.size();
    std::erase_if(actions, [](const ActionPtr& a) { return !a; });
    if (actions.size() != before) logWarning(std::string(name) + ": missing action left out");
    return actions;
}

}  // namespace

// --- factories ---

namespace {
// A duration that is negative or not a number is taken as 0 s, with a warning.
float checked(float duration, const char* what) {
    // Infinity fails this test too, so endless running comes only from repeatForever.
    if (std::isfinite(duration) && duration >= 0) return duration;
    logWarning(std::string(what) + ": invalid duration (taken as 0 s)");
    return 0;
}
}  // namespace

ActionPtr moveTo(float duration, Vec2 to) {
    return std::make_unique<MoveToAction>(checked(duration, "moveTo"), to);
}
ActionPtr scaleTo(float duration, float s) {
    return std::make_unique<ScaleToAction>(checked(duration, "scaleTo"), s, s);
}
ActionPtr scaleTo(float duration, float sx, float sy) {
    return std::make_unique<ScaleToAction>(checked(duration, "scaleTo"), sx, sy);
}
ActionPtr fadeIn(float duration) {
    return std::make_unique<FadeToAction>(checked(duration, "fadeIn"), 255);
}
ActionPtr fadeOut(float duration) {
    return std::make_unique<FadeToAction>(checked(duration, "fadeOut"), 0);
}
ActionPtr fadeTo(float duration, int opacity) {
    return std::make_unique<FadeToAction>(checked(duration, "fadeTo"), opacity);
}
ActionPtr delay(float duration) {
    return std::make_unique<DelayAction>(checked(duration, "delay"));
}
ActionPtr show() {
    return std::make_unique<ShowAction>();
}
ActionPtr hide() {
    return std::make_unique<HideAction>();
}
ActionPtr callFunc(std::function<void()> fn) {
    return std::make_unique<CallAction>(std::move(fn));
}
ActionPtr sequence(std::vector<ActionPtr> actions) {
    return std::make_unique<SequenceAction>(withoutNulls(std::move(actions), "sequence"));
}
ActionPtr spawn(std::vector<ActionPtr> actions) {
    return std::make_unique<SpawnAction>(withoutNulls(std::move(actions), "spawn"));
}
// The null returned for a missing action is harmless to pass on: composites leave it out and
// ActionRunner::add ignores it.
ActionPtr repeatForever(ActionPtr action) {
    if (!action) {
        logWarning("repeatForever: no action given");
        return nullptr;
    }
    return std::make_unique<RepeatForeverAction>(std::move(action));
}
ActionPtr easeBackIn(ActionPtr action) {
    return ease(std::move(action), backIn, "easeBackIn");
}
ActionPtr easeBackOut(ActionPtr action) {
    return ease(std::move(action), backOut, "easeBackOut");
}

// --- runner ---

void ActionRunner::add(Node* target, ActionPtr action) {
    if (!target || !action) return;
    auto e = std::make_unique<Entry>();
    // A plain pointer that update() follows, so removeAll must be called for a node before it is
    // destroyed.
    e->target = target;
    e->action = std::move(action);
    entries_.push_back(std::move(e));
}

void ActionRunner::removeAll(Node* target) {
    for (auto& e : entries_) {
        if (e->target == target && !e->removed) {
            // Only marked here, because a callback may call this while its own action is still
            // stepping; erasing the entry then would destroy the action under its own feet.
            e->removed = true;
            e->action->stop();
        }
    }
    if (!updating_) std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

// Leaves out entries marked as removed, so a callback that has just called removeAll on the node
// already counts 0.
int ActionRunner::count(const Node* target) const {
    int n = 0;
    for (auto& e : entries_)
        if (e->target == target && !e->removed) ++n;
    return n;
}

void ActionRunner::update(float dt) {
    updating_ = true;
    // Actions added while stepping wait for the next frame.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // Entries are held by pointer, so `e` stays valid when a callback adds actions and the
        // vector grows.
        Entry* e = entries_[i].get();
        // The removed flag is tested first, so the node of a removed entry is not touched. A
        // paused or not running target keeps its action where it was, with no time passing.
        if (e->removed || !e->target->isRunning() || e->target->isPaused()) continue;
        caller_ = e->target;
        // Started on its first step rather than in add(), so a move reads the node's position at
        // that moment.
        if (!e->started) {
            e->started = true;
            e->action->start(e->target);
        }
        e->action->step(dt);
        if (e->action->isDone()) e->removed = true;
    }
    caller_ = nullptr;
    updating_ = false;
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

void ActionRunner::clear() {
    // During an update the entries must outlive the step in progress; update() erases the marked
    // ones when its loop ends.
    if (updating_) {
        for (auto& e : entries_)
            e->removed = true;
        return;
    }
    entries_.clear();
}

}  // namespace engine
