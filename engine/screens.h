// The screen stack: the running screen, pushed screens over it, and fades between screens.
//
// Changes asked for during a frame take effect at the start of the next frame, so a layer is
// never destroyed while its own handler runs. A fade of length d darkens the old screen to black
// over d/2 and shows the new one from black over d/2; the new screen is built before the fade and
// runs from the start of the fade. The old one keeps running under the fade (its actions, callbacks
// and particles go on, so a pressed button's feedback plays out) and exits when the fade ends; a
// screen change it asks for while leaving is dropped. No input reaches either screen during a fade.
// A push shows a screen over the current one (which stops running) and a pop returns to it.
// Replacing while screens are pushed replaces the whole stack.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/node.h"

namespace engine {

class Screen : public Node {
  public:
    explicit Screen(Engine& engine);
    static std::unique_ptr<Screen> create(Engine& engine) {
        return std::make_unique<Screen>(engine);
    }
    NodeType type() const override { return NodeType::Screen; }
    std::string kind() const override { return "Screen"; }
};

class ScreenStack {
  public:
    ~ScreenStack();
    // Tells the stack which node's update, callback or action is running now, so that a change
    // asked for by a leaving screen can be told apart.
    void setCallerQuery(std::function<const Node*()> query) { callerQuery_ = std::move(query); }
    void runFirst(std::unique_ptr<Screen> screen);
    void replace(std::unique_ptr<Screen> screen);
    void replaceWithFade(std::unique_ptr<Screen> screen, float duration);
    void push(std::unique_ptr<Screen> screen);
    void pop();

    // The screen on top (during a fade: the incoming one). Null before the first screen.
    Screen* top() const;
    // Bottom to top.
    std::vector<Screen*> stack() const;
    bool inTransition() const { return fade_.active; }
    // During a fade: the screen to draw and how black it is (0 = clear, 1 = black).
    Screen* fadeShownScreen() const;
    float fadeBlackness() const;
    bool hasPending() const { return !pending_.empty(); }
    // True for a node inside a screen that is leaving under a fade.
    bool isLeaving(const Node* node) const;
    // Grows whenever a screen comes or goes (a change applied, a fade ended): what holds things
    // for the screens (the renderer's pictures) knows when to let go of a left screen's.
    unsigned long long changes() const { return changes_; }

    // Start of a frame: apply the changes asked for.
    void applyPending();
    // Advance a running fade.
    void update(float dt);
    void clear();

  private:
    enum class Op { RunFirst, Replace, Fade, Push, Pop };
    struct Request {
        Op op;
        std::unique_ptr<Screen> screen;
        float duration = 0;
    };
    struct Fade {
        bool active = false;
        float duration = 0;
        double elapsed = 0;
        std::vector<std::unique_ptr<Screen>> outgoing;
    };
    void request(Request r, const char* what);
    void apply(Request& r);
    void finishFade();
    void enterTop();
    void exitTop();

    std::vector<std::unique_ptr<Screen>> stack_;
    std::deque<Request> pending_;
    Fade fade_;
    std::function<const Node*()> callerQuery_;
    unsigned long long changes_ = 0;
};

}  // namespace engine
