#include "e2e/x11_driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace x11 {

namespace {

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::optional<std::string> findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

// A window can go between listing the top-level windows and asking about one of them (the game
// makes and drops windows of its own as it starts): the question then fails with BadWindow,
// which Xlib's default handler turns into an exit of the whole test. Such a window is simply not
// the one looked for; any other error is still reported.
int tolerateVanishedWindows(Display* d, XErrorEvent* e) {
    if (e->error_code == BadWindow) return 0;
    char text[256] = {};
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "x11 driver: X error %s (request %d)\n", text, e->request_code);
    return 0;
}

// The top-level window with that title, when it is mapped.
Window findWindow(Display* d, const std::string& title) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            XWindowAttributes a;
            if (title == name && XGetWindowAttributes(d, children[i], &a) &&
                a.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

VirtualDisplay::~VirtualDisplay() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int raw = 0;
        for (int i = 0; i < 200 && waitpid(pid_, &raw, WNOHANG) == 0; ++i)
            sleepMs(10);
        kill(pid_, SIGKILL);
        waitpid(pid_, &raw, 0);
    }
}

bool VirtualDisplay::start(std::string& why) {
    auto xvfb = findOnPath("Xvfb");
    if (!xvfb) {
        why = "Xvfb is not installed (scripts/setup.sh installs the Debian package xvfb)";
        return false;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test, however the test ends (killed by a timeout, say).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        close(ready[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(ready[1]);
        // -displayfd: the server picks a free display and writes its number once it is ready.
        execl(xvfb->c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        ssize_t n = read(ready[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        why = "Xvfb (" + *xvfb + ") did not start";
        return false;
    }
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) {
        why = "cannot connect to the Xvfb display " + name_;
        return false;
    }
    XSetErrorHandler(tolerateVanishedWindows);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        why = "the Xvfb display has no XTest extension";
        return false;
    }
    return true;
}

bool WindowDriver::find(const std::string& title, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Window w = findWindow(display_, title)) {
            window_ = w;
            return true;
        }
        sleepMs(50);
    }
    return false;
}

WindowDriver::Geometry WindowDriver::geometry() const {
    Geometry g;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window_, &a)) return g;
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
    g.width = a.width;
    g.height = a.height;
    return g;
}

void WindowDriver::sync() {
    XSync(display_, False);
}

void WindowDriver::moveTo(engine::Vec2 p) {
    Geometry g = geometry();
    // Design space is 1024 x 768 with y up; the window's pixels run down from its top left.
    int x = g.x + static_cast<int>(std::lround(p.x * g.width / 1024.0));
    int y = g.y + static_cast<int>(std::lround((768.0 - p.y) * g.height / 768.0));
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    sync();
}

void WindowDriver::press() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    sync();
}

void WindowDriver::release() {
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    sync();
}

void WindowDriver::click(engine::Vec2 p) {
    moveTo(p);
    sleepMs(30);
    press();
    sleepMs(60);  // a few frames down, as a finger or a mouse button is
    release();
}

void WindowDriver::drag(engine::Vec2 from, engine::Vec2 to, int moves, int msBetween) {
    moveTo(from);
    sleepMs(30);
    press();
    for (int i = 1; i <= moves; ++i) {
        sleepMs(msBetween);
        float t = static_cast<float>(i) / static_cast<float>(moves);
        moveTo(from + (to - from) * t);
    }
    sleepMs(msBetween);
    release();
}

void WindowDriver::key(unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    sync();
    sleepMs(40);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    sync();
}

void WindowDriver::resize(int width, int height) {
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync();
    for (int i = 0; i < 100; ++i) {
        Geometry g = geometry();
        if (g.width == width && g.height == height) break;
        sleepMs(10);
    }
}

void WindowDriver::minimise() {
    XUnmapWindow(display_, window_);
    sync();
}

void WindowDriver::restore() {
    XMapWindow(display_, window_);
    sync();
    for (int i = 0; i < 100; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable) break;
        sleepMs(10);
    }
    // The keyboard's focus went with the unmapping; a window manager gives it back.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    sync();
}

}  // namespace x11
