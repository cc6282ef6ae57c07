// Touch and key dispatch to the listeners of running nodes, topmost first.
#include "engine/input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/node.h"

namespace engine {

namespace {

// Visits the tree in drawing order (a node before its children, children by z then arrival) and
// numbers the nodes; a later number is drawn later, so it is nearer the top.
void number(const Node* node, std::unordered_map<const Node*, size_t>& out) {
    // The map's size before insertion is the next number: the root gets 0, its first child 1, that
    // child's own child 2, and only then the next sibling.
    out.emplace(node, out.size());
    for (const Node* c : node->children())
        number(c, out);
}

// Keeps handlers' entries alive while they run.
struct DispatchGuard {
    // A count and not a flag, because a handler may dispatch another event: entries are freed only
    // after the outermost dispatch ends.
    int& depth;
    explicit DispatchGuard(int& d) : depth(d) { ++depth; }
    ~DispatchGuard() { --depth; }
};

}  // namespace

// Entries are held by pointer so their addresses stay put when the vector grows; a handler may add
// a listener while a list from listenersInOrder() is being walked.
InputDispatcher::Entry& InputDispatcher::addEntry(Node* owner, Entry::Kind kind) {
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner;
    e->kind = kind;
    entries_.push_back(std::move(e));
    return *entries_.back();
}

int InputDispatcher::addTouchListener(Node* owner, TouchListener listener) {
    Entry& e = addEntry(owner, Entry::Kind::OneByOne);
    e.touch = std::move(listener);
    return e.id;
}

int InputDispatcher::addMultiTouchListener(Node* owner, MultiTouchListener listener) {
    Entry& e = addEntry(owner, Entry::Kind::AllAtOnce);
    e.multi = std::move(listener);
    return e.id;
}

int InputDispatcher::addKeyListener(Node* owner, KeyListener listener) {
    Entry& e = addEntry(owner, Entry::Kind::Key);
    e.key = std::move(listener);
    return e.id;
}

int InputDispatcher::addWheelListener(Node* owner, WheelListener listener) {
    Entry& e = addEntry(owner, Entry::Kind::Wheel);
    e.wheel = std::move(listener);
    return e.id;
}

// Marks first and frees in compact(), so a handler may remove any listener, its own included. An
// unknown id changes nothing.
void InputDispatcher::removeListener(int id) {
    for (auto& e : entries_)
        if (e->id == id) e->removed = true;
    compact();
}

void InputDispatcher::removeAll(Node* owner) {
    for (auto& e : entries_)
        if (e->owner == owner) e->removed = true;
    compact();
}

void InputDispatcher::compact() {
    if (dispatching_ > 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
}

// Touches remember their claimers by id, as an entry may be gone by the next event. A marked entry
// can still be found here, so callers also ask deliverable().
InputDispatcher::Entry* InputDispatcher::find(int id) const {
    for (auto& e : entries_)
        if (e->id == id) return e.get();
    return nullptr;
}

bool InputDispatcher::deliverable(const Entry& e) const {
    // The removed flag must be tested first: a destroyed node's entries stay marked during a
    // dispatch, and their owner pointer can no longer be followed.
    if (e.removed || !e.owner->isRunning() || e.owner->isPaused()) return false;
    for (const Node* n = e.owner; n; n = n->parent())
        if (n == root_) return true;
    return false;
}

// Builds a snapshot, so listeners added by a handler wait for the next list. For example, owners
// ranked 4 and 2 are visited 4 first; on one node, id 7 comes before id 3.
std::vector<InputDispatcher::Entry*> InputDispatcher::listenersInOrder(Entry::Kind kind) const {
    std::vector<Entry*> out;
    if (!root_) return out;
    std::unordered_map<const Node*, size_t> rank;
    number(root_, rank);
    for (auto& e : entries_)
        if (e->kind == kind && deliverable(*e)) out.push_back(e.get());
    std::stable_sort(out.begin(), out.end(), [&rank](const Entry* a, const Entry* b) {
        // at() finds each owner, because deliverable() has already walked from it up to the root
        // that was numbered.
        size_t ra = rank.at(a->owner), rb = rank.at(b->owner);
        if (ra != rb) return ra > rb;
        return a->id > b->id;  // on one node: the later registered first
    });
    return out;
}

void InputDispatcher::notify(InputEvent::Kind kind, int id, Vec2 p, KeyCode key) {
    if (observer_) observer_(InputEvent{kind, id, p, key});
}

void InputDispatcher::touchDown(int id, Vec2 p) {
    notify(InputEvent::Kind::Down, id, p);
    if (states_.count(id)) cancel(id);  // the same id again: the old touch is over
    if (blocked_) {
        // There is a state but no touch, so later moves and the release stay unseen even if input
        // is unblocked in between.
        states_[id].ignored = true;
        return;
    }
    auto touch = std::make_shared<Touch>(Touch{id, p, p, p});
    // Stored before any handler runs, so handlers find the touch in activeTouches() and can end
    // it.
    touches_[id] = touch;
    states_[id] = TouchState{};
    {
        DispatchGuard guard(dispatching_);
        // Gathered in a local, since a handler may erase the map's entry during the loop.
        TouchState state;
        for (Entry* e : listenersInOrder(Entry::Kind::OneByOne)) {
            // Asked again for each entry: an earlier handler may have removed this listener or
            // paused its node.
            if (!deliverable(*e) || !e->touch.onBegan) continue;
            if (!e->touch.onBegan(*touch)) continue;
            state.claimedBy.push_back(e->id);
            // Swallowing counts only after a claim. If A claims without swallowing, B declines and
            // C claims with swallowing, then A and C hold the touch and nothing below C hears of
            // it.
            if (e->touch.swallow) {
                state.swallowed = true;
                break;
            }
        }
        // A handler may have ended this touch itself; then there is nothing to remember.
        if (auto it = states_.find(id);
            it != states_.end() && touches_.count(id) && touches_[id] == touch)
            it->second = state;
        if (!state.swallowed) {
            TouchList list{touch};
            for (Entry* e : listenersInOrder(Entry::Kind::AllAtOnce))
                if (deliverable(*e) && e->multi.onBegan) e->multi.onBegan(list);
        }
    }
    compact();
}

void InputDispatcher::touchMove(int id, Vec2 p) {
    notify(InputEvent::Kind::Move, id, p);
    if (blocked_) return;
    auto st = states_.find(id);
    auto tt = touches_.find(id);
    if (st == states_.end() || st->second.ignored || tt == touches_.end()) return;
    DispatchGuard guard(dispatching_);
    TouchPtr touch = tt->second;
    // Copies of the touch and its state outlive the map entries, which a handler can erase by
    // ending the touch.
    TouchState state = st->second;
    // A move event moves one finger: the others stood still since the last event, so their
    // previous locations are where they are (a pinch reads both fingers' movements).
    for (auto& [otherId, other] : touches_)
        if (otherId != id) other->previousLocation = other->location;
    // The order matters: a touch at x 10 moved to 14 must give previous 10 and current 14, a step
    // of 4.
    touch->previousLocation = touch->location;
    touch->location = p;
    // Claimers keep receiving moves wherever the finger goes; position is not tested again.
    for (int lid : state.claimedBy) {
        Entry* e = find(lid);
        if (e && deliverable(*e) && e->touch.onMoved) e->touch.onMoved(*touch);
    }
    if (!state.swallowed) {
        TouchList list{touch};
        for (Entry* e : listenersInOrder(Entry::Kind::AllAtOnce))
            if (deliverable(*e) && e->multi.onMoved) e->multi.onMoved(list);
    }
}

void InputDispatcher::touchUp(int id, Vec2 p) {
    notify(InputEvent::Kind::Up, id, p);
    endTouch(id, &p);
}

void InputDispatcher::touchCancel(int id) {
    notify(InputEvent::Kind::Cancel, id);
    cancel(id);
}

void InputDispatcher::cancel(int id) {
    endTouch(id, nullptr);
}

void InputDispatcher::endTouch(int id, const Vec2* liftedAt) {
    auto st = states_.find(id);
    if (st == states_.end()) return;
    TouchState state = st->second;
    auto tt = touches_.find(id);
    TouchPtr touch = tt == touches_.end() ? nullptr : tt->second;
    // Forgotten before the handlers run, so a handler that ends the same id again returns at the
    // top and nobody is told twice.
    states_.erase(id);
    touches_.erase(id);
    // While blocked (or for a touch that began blocked) the touch ends unseen.
    if (blocked_ || state.ignored || !touch) return;
    // Pointers to members pick the ended or cancelled handlers once, letting both endings share
    // the loops below.
    auto oneByOne = liftedAt ? &TouchListener::onEnded : &TouchListener::onCancelled;
    auto allAtOnce = liftedAt ? &MultiTouchListener::onEnded : &MultiTouchListener::onCancelled;
    {
        DispatchGuard guard(dispatching_);
        if (liftedAt) {
            touch->previousLocation = touch->location;
            touch->location = *liftedAt;
        }
        for (int lid : state.claimedBy) {
            Entry* e = find(lid);
            if (e && deliverable(*e) && e->touch.*oneByOne) (e->touch.*oneByOne)(*touch);
        }
        if (!state.swallowed) {
            TouchList list{touch};
            for (Entry* e : listenersInOrder(Entry::Kind::AllAtOnce))
                if (deliverable(*e) && e->multi.*allAtOnce) (e->multi.*allAtOnce)(list);
        }
    }
    compact();
}

void InputDispatcher::keyRelease(KeyCode key) {
    notify(InputEvent::Kind::Key, 0, {}, key);
    if (blocked_) return;
    {
        DispatchGuard guard(dispatching_);
        for (Entry* e : listenersInOrder(Entry::Kind::Key))
            if (deliverable(*e) && e->key.onReleased) e->key.onReleased(key);
    }
    compact();
}

void InputDispatcher::wheel(Vec2 p, float notches) {
    // Calls the observer directly because notify() has no way to pass the notches. A turn of zero
    // is still observed, but reaches no listener.
    if (observer_) observer_(InputEvent{InputEvent::Kind::Wheel, 0, p, KeyCode::None, notches});
    if (blocked_ || notches == 0) return;
    {
        DispatchGuard guard(dispatching_);
        for (Entry* e : listenersInOrder(Entry::Kind::Wheel))
            if (deliverable(*e) && e->wheel.onTurned) e->wheel.onTurned(p, notches);
    }
    compact();
}

void InputDispatcher::setBlocked(bool blocked) {
    // Touches already down are not cancelled: one lifted during the block ends without onEnded,
    // while one still held moves again after unblocking.
    blocked_ = blocked;
}

// Drops touches without calling their cancel handlers. During a dispatch the entries are only
// marked, since the running loop still points at them.
void InputDispatcher::clear() {
    touches_.clear();
    states_.clear();
    if (dispatching_ > 0) {
        for (auto& e : entries_)
            e->removed = true;
        return;
    }
    entries_.clear();
}

}  // namespace engine
