// The window's store line: one calm line drawn over the bottom of the game for a few seconds
// when progress cannot be kept, and one when it is kept again (the words of engine/
// store_lines.h, the same as the browser's), so that a player who started the game from a
// desktop menu, with no terminal to read, knows too.
#pragma once

#include <string>

struct SDL_Renderer;

namespace engine {
class Assets;
class Settings;
}  // namespace engine

namespace desktop {

class StoreLine {
  public:
    static constexpr double kTroubleSeconds = 8;
    static constexpr double kKeptSeconds = 5;

    explicit StoreLine(engine::Assets& assets) : assets_(assets) {}
    // Once a frame, with the time in seconds: looks at the store; true when what is shown
    // changed (the frame must be drawn again).
    bool update(const engine::Settings& store, double now);
    // Over the frame just drawn, before it is presented.
    void draw(SDL_Renderer* renderer) const;
    // The line shown now; empty when none.
    const std::string& shown() const { return text_; }

  private:
    engine::Assets& assets_;
    bool troubled_ = false;
    std::string text_;
    double until_ = 0;
};

}  // namespace desktop
