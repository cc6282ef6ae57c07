// Touch and key input.
//
// One-by-one touch listeners are visited topmost first (drawing order reversed: later and
// higher-z nodes first, overlays above everything). A listener whose began handler returns true
// claims the touch and receives its moves and end; a swallowing listener that claims a touch
// stops it there. All-at-once listeners then receive, as lists, the touches not swallowed.
// Listeners of nodes that are not running or are paused receive nothing. Key releases and turns
// of the mouse wheel go to every key or wheel listener of a running, unpaused node. While input is
// blocked (a screen fade), nothing is delivered.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;

enum class KeyCode : int {
    None = 0,
    Back = 6,  // Escape, Backspace and the platform back key
    Menu = 15,
    Enter = 35,
    Space = 59,
    Other = 1000,
};

struct Touch {
    int id = 0;
    Vec2 location;          // current, design space
    Vec2 previousLocation;  // before the last move
    Vec2 startLocation;     // where it began
};
using TouchPtr = std::shared_ptr<Touch>;
using TouchList = std::vector<TouchPtr>;

struct TouchListener {
    std::function<bool(Touch&)> onBegan;
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    bool swallow = false;
};

struct MultiTouchListener {
    std::function<void(const TouchList&)> onBegan;
    std::function<void(const TouchList&)> onMoved;
    std::function<void(const TouchList&)> onEnded;
    std::function<void(const TouchList&)> onCancelled;
};

struct KeyListener {
    std::function<void(KeyCode)> onReleased;
};

// The mouse wheel turned by `notches` (positive away from the user: up, to zoom in) with the
// pointer at a design point.
struct WheelListener {
    std::function<void(Vec2 at, float notches)> onTurned;
};

// One touch or key as it was handed to the dispatcher (for a session recorder).
struct InputEvent {
    enum class Kind { Down, Move, Up, Cancel, Key, Wheel };
    Kind kind = Kind::Key;
    int id = 0;  // touches
    Vec2 point;  // down, move, up, wheel
    KeyCode key = KeyCode::None;
    float notches = 0;  // wheel
};

class InputDispatcher {
  public:
    // Each returns an id for removeListener. Listeners die with their owner node.
    int addTouchListener(Node* owner, TouchListener listener);
    int addMultiTouchListener(Node* owner, MultiTouchListener listener);
    int addKeyListener(Node* owner, KeyListener listener);
    int addWheelListener(Node* owner, WheelListener listener);
    void removeListener(int id);
    void removeAll(Node* owner);

    // Delivery, at design points. The root is the node tree searched for listeners (the top
    // screen); it is given by the engine.
    void touchDown(int id, Vec2 p);
    void touchMove(int id, Vec2 p);
    void touchUp(int id, Vec2 p);
    void touchCancel(int id);
    void keyRelease(KeyCode key);
    void wheel(Vec2 p, float notches);

    // Told of every touch and key handed to the dispatcher, before it is delivered (or dropped
    // while input is blocked), so that the same calls can be made again later.
    using Observer = std::function<void(const InputEvent&)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    void setRoot(Node* root) { root_ = root; }
    void setBlocked(bool blocked);
    bool isBlocked() const { return blocked_; }
    // Touches currently down (by id).
    const std::map<int, TouchPtr>& activeTouches() const { return touches_; }
    void clear();

  private:
    struct Entry {
        int id;
        Node* owner;
        enum class Kind { OneByOne, AllAtOnce, Key, Wheel } kind;
        TouchListener touch;
        MultiTouchListener multi;
        KeyListener key;
        WheelListener wheel;
        bool removed = false;
    };
    struct TouchState {
        std::vector<int> claimedBy;  // listener ids
        bool swallowed = false;
        bool ignored = false;  // began while input was blocked: ignored until it ends
    };
    // A touch that ends: lifted at `liftedAt`, or cancelled where it was (null).
    void endTouch(int id, const Vec2* liftedAt);
    Entry& addEntry(Node* owner, Entry::Kind kind);
    std::vector<Entry*> listenersInOrder(Entry::Kind kind) const;
    Entry* find(int id) const;
    void cancel(int id);
    void notify(InputEvent::Kind kind, int id, Vec2 p = {}, KeyCode key = KeyCode::None);
    bool deliverable(const Entry& e) const;

    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<int, TouchPtr> touches_;
    std::map<int, TouchState> states_;
    Node* root_ = nullptr;
    bool blocked_ = false;
    int nextId_ = 1;
    Observer observer_;
    int dispatching_ = 0;  // > 0 while handlers run: removed entries are kept until it ends
    void compact();
};

}  // namespace engine
