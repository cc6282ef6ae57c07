// The nodes of the level that lie in the scene and move with its zoom and pan (the picture, its
// effects, the objects not found yet, the lens's contents, the hint's marks), each with where it
// lies in the scene. The head-up display is not among them: it stays where it is.
#pragma once

#include <optional>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"
#include "game/play/SceneView.h"

namespace play {

class SceneNodes {
  public:
    // The node as it stands now is where it lies in the scene (the level builds at 1 x).
    void add(engine::Node* node);
    // The node lies at `at` in the scene with the scale (sx, sy); it is placed on the screen.
    void add(engine::Node* node, engine::Vec2 at, float sx, float sy, const SceneView& view);
    // The node leaves the scene and stays where it is on the screen.
    void remove(engine::Node* node);
    bool contains(const engine::Node* node) const;
    // Where the node lies in the scene, if it is in it.
    std::optional<engine::Vec2> sceneAt(const engine::Node* node) const;

    // Places every node on the screen for the view.
    void place(const SceneView& view) const;

  private:
    struct Entry {
        engine::Node* node;
        engine::Vec2 at;
        float sx, sy;
    };
    static void place(const Entry& e, const SceneView& view);
    std::vector<Entry> entries_;
};

}  // namespace play
