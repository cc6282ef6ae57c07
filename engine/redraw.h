// Whether a frame would look different from the one drawn before it.
//
// A still screen need not be drawn again: the window keeps showing the last picture. Each frame
// the check walks what the renderer would draw (the shown screen's visible nodes and stencils in
// drawing order) and compares each node's drawn stamp (node.h) with the one it saw the last time.
// The stamp moves whenever a property the renderer reads changes, so the check holds no list of
// properties of its own. Living particles move their system's stamp at every step, and a running
// fade always counts as a change. Whatever is not in the tree (the output was exposed or resized,
// the drawing was lost) is the caller's to report with invalidate().
//
// Every back end that draws on demand (the desktop window, the browser) asks the same question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Node;
class ScreenStack;

class RedrawCheck {
  public:
    // True when drawing `screens` now would give another picture than at the last call, or when
    // invalidate() was called since; the first call is always true.
    bool needsRedraw(const ScreenStack& screens);
    // Makes the next needsRedraw() true (the output was exposed, resized or lost).
    void invalidate() { invalid_ = true; }

  private:
    void walk(const Node& node);
    void number(uint64_t v);
    void real(float v);

    // What was seen at the last call, overwritten in place while the new frame is compared.
    std::vector<uint64_t> numbers_;
    size_t numberAt_ = 0;
    bool differs_ = false;
    bool invalid_ = true;
};

}  // namespace engine
