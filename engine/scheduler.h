// Per-frame updates and timed callbacks, each belonging to a node and dying with it.
//
// A repeating callback with interval i fires each time its accumulated time reaches i (a long
// frame fires it more than once); a one-shot fires once after its delay. Time accumulates only
// while the owner is running and not paused. A callback scheduled from inside a callback starts
// counting with the next frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
  public:
    // Calls owner->update(dt) every frame; lower priorities run first.
    void scheduleUpdate(Node* owner, int priority);
    void unscheduleUpdate(Node* owner);
    // Scheduling a key that the owner already has replaces it.
    void schedule(Node* owner, const std::string& key, std::function<void(float)> fn,
                  float interval, bool once);
    void unschedule(Node* owner, const std::string& key);
    bool isScheduled(const Node* owner, const std::string& key) const;
    void unscheduleAll(Node* owner);

    // Per-frame updates (by priority), then timers.
    void update(float dt);
    // The node whose update or callback is running now (null between them).
    const Node* caller() const { return caller_; }
    void clear();

  private:
    struct Updater {
        Node* owner;
        int priority;
        unsigned long long order;
        bool removed = false;
    };
    struct Timer {
        Node* owner;
        std::string key;
        std::function<void(float)> fn;
        double interval;
        bool once;
        double accumulated = 0;
        bool armed = false;  // false until the frame after it was scheduled
        bool removed = false;
    };
    std::vector<std::unique_ptr<Updater>> updaters_;
    std::vector<std::unique_ptr<Timer>> timers_;
    unsigned long long counter_ = 0;
    bool updating_ = false;
    const Node* caller_ = nullptr;
    void compact();
};

}  // namespace engine
