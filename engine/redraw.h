// Whether a frame would look different from the one drawn before it, and where.
//
// A still screen need not be drawn again: the window keeps showing the last picture. Each frame
// the check walks what the renderer would draw (the shown screen's visible nodes and stencils in
// drawing order) and compares each node's drawn stamp (node.h) with the one it saw the last time.
// The stamp moves whenever a property the renderer reads changes, so the check holds no list of
// properties of its own. Living particles move their system's stamp at every step, and a running
// fade always counts as a change. Whatever is not in the tree (the output was exposed or resized,
// the drawing was lost) is the caller's to report with invalidate().
//
// Where only some nodes changed, the check also says where: for each of them the box its drawing
// and its children's covered at the last call and the box they cover now (design space, y up),
// each particle of a changed system on its own. A back end that keeps its last picture redraws
// only those boxes; a frame whose nodes came or went, the first frame, a fade and an invalidated
// output change as a whole.
//
// Every back end that draws on demand (the desktop window, the browser) asks the same question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;
class ScreenStack;

class RedrawCheck {
  public:
    // True when drawing `screens` now would give another picture than at the last call, or when
    // invalidate() was called since; the first call is always true.
    bool needsRedraw(const ScreenStack& screens);
    // Makes the next needsRedraw() true, for the whole picture (the output was exposed, resized
    // or lost).
    void invalidate() { invalid_ = true; }

    // After needsRedraw() said true: whether the whole picture is to be drawn again, or only
    // the boxes of damage().
    bool changedWhole() const { return whole_; }
    // What changed, when not the whole (design space; boxes may overlap, none is empty).
    const std::vector<Rect>& damage() const { return damage_; }

    // The first node, in the order the renderer visits them, that changed in one of the last
    // few frames: what is drawn before it is reached has stood still (a clipping node counts as
    // one, changed when anything in it did). Nothing when everything stood still. The signature
    // is the same exactly while the nodes before it and what they show are the same.
    bool hasStillPart() const { return stillCount_ > 0; }
    const Node* firstMoving() const { return firstMoving_; }
    uint64_t stillSignature() const { return stillSignature_; }

    // Where the renderer draws a node fully opaque (its own space; empty when nowhere): a change
    // wholly under a still node that hides it changes no pixel, and is not named.
    void setOpaqueCore(std::function<Rect(const Node&)> core) { core_ = std::move(core); }

  private:
    // What the walk keeps of one node: its stamp, the box its subtree covers, and where its
    // particles' boxes are in the list of particle boxes.
    struct Seen {
        uint64_t stamp = 0;
        Rect box;
        uint32_t particlesFrom = 0, particlesTo = 0;
        uint32_t end = 0;  // the entry after the node's subtree
        Rect core;         // drawn opaque, in the world (upright nodes outside clipping only)
        const Node* visited = nullptr;  // the node the renderer visits for this entry
        uint32_t still = 0;             // frames the entry has stood still
    };

    Rect walk(const Node& node, const Transform& world);
    void number(uint64_t v);
    void real(float v);
    // Names `r`, changed by entry `at`, unless a still node drawn after it hides it.
    void addDamage(const Rect& r, size_t at);
    void findStillPart(bool restart);

    // What was seen at the last call and what is seen now (swapped at each call).
    std::vector<uint64_t> numbers_;
    size_t numberAt_ = 0;
    std::vector<Seen> seen_, before_;
    std::vector<Rect> particles_, particlesBefore_;
    std::vector<Rect> damage_;
    std::function<Rect(const Node&)> core_;
    std::vector<uint32_t> covers_;  // entries whose opaque core stood still
    int clipping_ = 0;              // inside a clipping node or its stencil
    const Node* outerClip_ = nullptr;
    const Node* firstMoving_ = nullptr;
    size_t stillCount_ = 0;
    uint64_t stillSignature_ = 0;
    bool differs_ = false;
    bool invalid_ = true;
    bool whole_ = true;
};

}  // namespace engine
