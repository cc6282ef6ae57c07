// A virtual X display for tests (Xvfb, started and stopped by the test) and a driver that
// finds a program's window on it and works it as a person would, through the XTest extension:
// the pointer moved and pressed, keys pressed and released, the window resized, minimised
// (unmapped, as a window manager does) and restored. Points are given in the game's design
// space and turned into the window's pixels at its current size.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "engine/geometry.h"

typedef struct _XDisplay Display;

namespace x11 {

class VirtualDisplay {
  public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts Xvfb on a free display number and connects to it; false with the reason in `why`
    // when no X server can be started.
    bool start(std::string& why);
    // ":N", for the DISPLAY of the program under test.
    const std::string& name() const { return name_; }
    Display* connection() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

class WindowDriver {
  public:
    explicit WindowDriver(Display* display) : display_(display) {}

    // Waits until a mapped top-level window of that title exists.
    bool find(const std::string& title, int timeoutMs);

    // The pointer to a design point, the left button pressed and released there.
    void moveTo(engine::Vec2 design);
    void press();
    void release();
    void click(engine::Vec2 design);
    // Pressed at `from`, moved to `to` in `moves` steps `msBetween` apart, released.
    void drag(engine::Vec2 from, engine::Vec2 to, int moves, int msBetween);
    // A key pressed and released (an X keysym, such as XK_Escape).
    void key(unsigned long keysym);
    void resize(int width, int height);
    // Unmapped (what a window manager does when it minimises a window) and mapped again with the
    // keyboard's focus, as a window manager restores one.
    void minimise();
    void restore();

  private:
    struct Geometry {
        int x = 0, y = 0, width = 1, height = 1;  // on the root window
    };
    Geometry geometry() const;
    void sync();

    Display* display_;
    unsigned long window_ = 0;
};

}  // namespace x11
