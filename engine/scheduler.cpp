// Per-frame updates and timed callbacks.
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

namespace {
// Sums of 1/60 s steps fall a hair short of round intervals; this absorbs that.
constexpr double kTolerance = 1e-6;

// An owner that isn't live has its entries skipped, not removed, so a timer keeps its accumulated
// time and goes on from there. Owners are raw pointers, so a node's entries must be unscheduled
// before it is destroyed; the loops test removed before calling this for the same reason.
bool live(const Node* owner) {
    return owner->isRunning() && !owner->isPaused();
}
}  // namespace

void Scheduler::scheduleUpdate(Node* owner, int priority) {
    for (auto& u : updaters_) {
        if (u->owner == owner && !u->removed) {
            // Only the priority changes; the updater keeps its place by arrival among equals.
            u->priority = priority;
            return;
        }
    }
    updaters_.push_back(std::make_unique<Updater>(Updater{owner, priority, ++counter_}));
}

void Scheduler::unscheduleUpdate(Node* owner) {
    for (auto& u : updaters_)
        if (u->owner == owner) u->removed = true;
    compact();
}

void Scheduler::schedule(Node* owner, const std::string& key, std::function<void(float)> fn,
                         float interval, bool once) {
    if (!fn) {
        logWarning("schedule \"" + key + "\": no callback given (nothing scheduled)");
        return;
    }
    if (!std::isfinite(interval) || interval < 0) {
        logWarning("schedule \"" + key + "\": invalid interval (taken as every frame)");
        interval = 0;
    }
    // The old timer is marked, not overwritten, because it may be the very callback that is
    // running now.
    for (auto& t : timers_)
        if (t->owner == owner && t->key == key) t->removed = true;
    auto t = std::make_unique<Timer>();
    t->owner = owner;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval;
    t->once = once;
    // Scheduled from inside this frame's callbacks: it starts counting with the next frame.
    t->armed = !updating_;
    timers_.push_back(std::move(t));
    compact();
}

void Scheduler::unschedule(Node* owner, const std::string& key) {
    for (auto& t : timers_)
        if (t->owner == owner && t->key == key) t->removed = true;
    compact();
}

bool Scheduler::isScheduled(const Node* owner, const std::string& key) const {
    for (auto& t : timers_)
        if (t->owner == owner && t->key == key && !t->removed) return true;
    return false;
}

void Scheduler::unscheduleAll(Node* owner) {
    for (auto& u : updaters_)
        if (u->owner == owner) u->removed = true;
    for (auto& t : timers_)
        if (t->owner == owner) t->removed = true;
    compact();
}

void Scheduler::update(float dt) {
    updating_ = true;

    // Per-frame updates: those scheduled before this frame, by priority then by arrival.
    std::vector<Updater*> order;
    // The list points at the heap objects, not into updaters_, so an update that schedules another
    // may grow the vector. The newcomer isn't in the list and waits a frame.
    order.reserve(updaters_.size());
    for (auto& u : updaters_)
        if (!u->removed) order.push_back(u.get());
    std::stable_sort(order.begin(), order.end(), [](const Updater* a, const Updater* b) {
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->order < b->order;
    });
    for (Updater* u : order) {
        // Checked again here because an earlier update may have unscheduled or paused this owner.
        if (u->removed || !live(u->owner)) continue;
        caller_ = u->owner;
        u->owner->update(dt);
    }

    // Timers. Entries are only marked while we run, so pointers stay valid; new timers are
    // appended unarmed and skipped.
    size_t count = timers_.size();
    // An index is used because a callback may append to timers_ and move its storage, which would
    // break an iterator.
    for (size_t i = 0; i < count; ++i) {
        Timer* t = timers_[i].get();
        if (t->removed || !t->armed || !live(t->owner)) continue;
        t->accumulated += dt;
        caller_ = t->owner;
        if (t->once) {
            if (t->accumulated + kTolerance >= t->interval) {
                // Marked before the call, so that the callback can schedule the same key again and
                // isScheduled() no longer counts this entry.
                t->removed = true;
                t->fn(static_cast<float>(t->interval));
            }
            continue;
        }
        if (t->interval <= 0) {
            // No interval: once per frame, told the frame's length.
            t->accumulated = 0;
            t->fn(dt);
            continue;
        }
        // The remainder is carried over so that rounding to frames doesn't add up: interval 0.1
        // with a 0.25 s frame fires twice and keeps about 0.05. The conditions are tested before
        // each firing since the callback may unschedule the timer or pause its owner.
        while (!t->removed && t->accumulated + kTolerance >= t->interval && live(t->owner)) {
            t->accumulated -= t->interval;
            t->fn(static_cast<float>(t->interval));
        }
    }

    // Must be reset before compact(), which does nothing while it is set.
    updating_ = false;
    caller_ = nullptr;
    for (auto& t : timers_)
        t->armed = true;
    compact();
}

void Scheduler::clear() {
    // Erasing now would destroy the callback that is running, so entries are only marked and
    // update() erases them at its end. Anything scheduled after this call in the same frame
    // survives.
    if (updating_) {
        for (auto& u : updaters_)
            u->removed = true;
        for (auto& t : timers_)
            t->removed = true;
        return;
    }
    updaters_.clear();
    timers_.clear();
}

void Scheduler::compact() {
    if (updating_) return;
    std::erase_if(updaters_, [](const std::unique_ptr<Updater>& u) { return u->removed; });
    std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->removed; });
}

}  // namespace engine
