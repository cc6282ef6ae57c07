// The screen stack and fades between screens.
#include "engine/screens.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {
// Owns the screens and changes them in two steps: the public calls queue a request, and
// applyPending() later hands each one to apply(). Screens live in stack_, except that during a
// fade the old ones move to fade_.outgoing and go on running while the new one is already on the
// stack. update() advances the fade and finishFade() ends the old screens. clear() bypasses the
// queue and drops everything at once.
constexpr double kTolerance = 1e-6;
}

Screen::Screen(Engine& engine) : Node(engine) {
    setAnchorPoint({0, 0});
    setContentSize(engine.visibleSize());
}

ScreenStack::~ScreenStack() {
    clear();
}

void ScreenStack::runFirst(std::unique_ptr<Screen> screen) {
    if (!screen) {
        logWarning("screens: runFirst without a screen (ignored)");
        return;
    }
    request({Op::RunFirst, std::move(screen), 0}, "run");
}

void ScreenStack::replace(std::unique_ptr<Screen> screen) {
    if (!screen) {
        logWarning("screens: replace without a screen (ignored)");
        return;
    }
    request({Op::Replace, std::move(screen), 0}, "replace");
}

void ScreenStack::replaceWithFade(std::unique_ptr<Screen> screen, float duration) {
    if (!screen) {
        logWarning("screens: replace without a screen (ignored)");
        return;
    }
    request({Op::Fade, std::move(screen), duration}, "replace");
}

void ScreenStack::push(std::unique_ptr<Screen> screen) {
    if (!screen) {
        logWarning("screens: push without a screen (ignored)");
        return;
    }
    request({Op::Push, std::move(screen), 0}, "push");
}

void ScreenStack::pop() {
    request({Op::Pop, nullptr, 0}, "pop");
}

void ScreenStack::request(Request r, const char* what) {
    // A screen that is already leaving has no say in what comes next.
    if (callerQuery_ && isLeaving(callerQuery_())) {
        // The request still owns any new screen, which is destroyed on return without being
        // entered.
        logDebug("screens: %s asked by a leaving screen (dropped)", what);
        return;
    }
    pending_.push_back(std::move(r));
}

bool ScreenStack::isLeaving(const Node* node) const {
    // No calling node counts as not leaving, so requests from outside an update or callback are
    // accepted.
    if (!node || !fade_.active) return false;
    const Node* root = node;
    // fade_.outgoing holds whole screens, so the node's topmost ancestor is what can be compared
    // with it.
    while (root->parent())
        root = root->parent();
    for (auto& s : fade_.outgoing)
        if (s.get() == root) return true;
    return false;
}

Screen* ScreenStack::top() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

std::vector<Screen*> ScreenStack::stack() const {
    std::vector<Screen*> out;
    for (auto& s : stack_)
        out.push_back(s.get());
    return out;
}

Screen* ScreenStack::fadeShownScreen() const {
    if (!fade_.active) return top();
    // The last outgoing screen is the former top; those it covered stay hidden during the fade.
    if (fade_.elapsed < fade_.duration / 2 && !fade_.outgoing.empty())
        return fade_.outgoing.back().get();
    return top();
}

float ScreenStack::fadeBlackness() const {
    if (!fade_.active || fade_.duration <= 0) return 0;
    double half = fade_.duration / 2.0;
    // Rises to 1 at the middle and falls again. With a duration of 2, elapsed 0.5 gives 0.5, 1
    // gives 1 and 1.5 gives 0.5.
    double b = fade_.elapsed < half ? fade_.elapsed / half : 1.0 - (fade_.elapsed - half) / half;
    return static_cast<float>(std::clamp(b, 0.0, 1.0));
}

void ScreenStack::applyPending() {
    // Requests made while these are applied (say, by a new screen's onEnter) wait a frame.
    std::deque<Request> now;
    now.swap(pending_);
    for (auto& r : now)
        apply(r);
}

void ScreenStack::exitTop() {
    if (auto* s = top(); s && s->isRunning()) s->onExit();
}

void ScreenStack::enterTop() {
    // The running check keeps a screen from being entered twice.
    if (auto* s = top(); s && !s->isRunning()) s->onEnter();
}

namespace {
// Takes every screen off the stack; those that run go on running until they are ended.
std::vector<std::unique_ptr<Screen>> takeAll(std::vector<std::unique_ptr<Screen>>& stack) {
    std::vector<std::unique_ptr<Screen>> out = std::move(stack);
    // A moved-from vector has no guaranteed contents, and the caller goes on to push into this
    // one.
    stack.clear();
    return out;
}

// Stops and destroys screens, top first.
void end(std::vector<std::unique_ptr<Screen>>& screens) {
    // All exits run before the first screen is destroyed, so a handler can still reach the others.
    // Popping one by one then fixes the order of destruction, which the vector itself would not
    // promise.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if ((*it)->isRunning()) (*it)->onExit();
    while (!screens.empty())
        screens.pop_back();
}
}  // namespace

void ScreenStack::apply(Request& r) {
    ++changes_;
    // Ends a fade still under way, so its outgoing screens aren't overwritten. With two fades in
    // one batch, the first one's new screen becomes the second one's outgoing screen.
    if (fade_.active) finishFade();
    switch (r.op) {
        case Op::RunFirst:
        case Op::Replace: {
            auto old = takeAll(stack_);
            // Here the old screens are gone before the new one enters; in a fade the new one
            // enters while they still run.
            end(old);
            stack_.push_back(std::move(r.screen));
            enterTop();
            break;
        }
        case Op::Fade: {
            auto old = takeAll(stack_);
            stack_.push_back(std::move(r.screen));
            enterTop();
            // A duration of zero, below zero or NaN, or having no old screen, means an immediate
            // change.
            if (r.duration > 0 && !old.empty()) {
                fade_.active = true;
                fade_.duration = r.duration;
                fade_.elapsed = 0;
                fade_.outgoing = std::move(old);
            } else {
                end(old);
            }
            break;
        }
        case Op::Push:
            // Must come before the push, since it acts on whatever is on top. The covered screen
            // stays in the stack, stopped, until a pop enters it again.
            exitTop();
            stack_.push_back(std::move(r.screen));
            enterTop();
            break;
        case Op::Pop:
            if (stack_.size() < 2) {
                logWarning("screens: pop with no screen below the top one (ignored)");
                break;
            }
            exitTop();
            stack_.pop_back();
            enterTop();
            break;
    }
}

void ScreenStack::finishFade() {
    if (fade_.active) ++changes_;
    auto old = std::move(fade_.outgoing);
    // The fade is reset before end() runs the exit handlers, so they already see inTransition() as
    // false.
    fade_ = Fade{};
    end(old);
}

void ScreenStack::update(float dt) {
    if (!fade_.active) return;
    fade_.elapsed += dt;
    // The tolerance keeps summed frame times that fall just short of the duration from costing one
    // more frame.
    if (fade_.elapsed + kTolerance >= fade_.duration) finishFade();
}

void ScreenStack::clear() {
    // Screens still waiting in the queue were never entered, so they are destroyed without
    // onExit().
    pending_.clear();
    finishFade();
    auto old = takeAll(stack_);
    end(old);
}

}  // namespace engine
