/*
 * Sorts SDL events into game input, which goes to the dispatcher, and requests to the program,
 * which handle() returns as a Result. Mouse and finger positions pass through toDesign() into the
 * game's design coordinates. mouseDown_ and fingers_ remember which touches are down, so a move or
 * release without a matching press is ignored and cancelTouches() knows what to end.
 * losesDrawing() is a separate question about the same event and keeps no state.
 */
#include "engine/sdl/events.h"

#include <algorithm>

#include "engine/render/renderer.h"

namespace engine::sdl {

using engine::KeyCode;

// A window size of zero or less is taken as 1, so the conversion never gets an empty output.
engine::Vec2 EventMapper::toDesign(float x, float y, int w, int h) const {
    return engine::outputToDesign({x, y}, w > 0 ? w : 1, h > 0 ? h : 1, design_);
}

// None means that the game is not told of the key at all, while Other tells it that some key
// without a code of its own was released.
KeyCode EventMapper::keyCodeFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return KeyCode::Menu;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        // Modifiers and the fullscreen key are the program's, not the game's.
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_F11:
            return KeyCode::None;
        default:
            return KeyCode::Other;
    }
}

// Forgetting the touches as well as cancelling them means that a late move or release of the same
// button or finger finds nothing and is dropped.
void EventMapper::cancelTouches() {
    if (mouseDown_) input_.touchCancel(0);
    mouseDown_ = false;
    for (auto& [finger, id] : fingers_)
        input_.touchCancel(id);
    fingers_.clear();
}

EventMapper::Result EventMapper::handle(const SDL_Event& e, int w, int h) {
    // Key presses are not in this list and go on to the main switch, so F11 and Alt+Enter still
    // answer, as do quit and window events. Setting the flag does not end touches already down: a
    // release dropped here leaves them recorded until cancelTouches() or a new press.
    if (suspended_) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
            case SDL_MOUSEWHEEL:
                return Result::None;
            case SDL_KEYUP:
                // If Enter is let go while suspended, the flag has to be cleared here too, or the
                // next ordinary Enter would be swallowed.
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    enterSwallowed_ = false;
                return Result::None;
            default:
                break;
        }
    }
    switch (e.type) {
        case SDL_QUIT:
            return Result::Quit;

        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            return Result::EnterBackground;
        case SDL_APP_DIDENTERFOREGROUND:
            return Result::ReturnToForeground;

        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return Result::Quit;
                case SDL_WINDOWEVENT_MINIMIZED:
                // Losing the focus counts as going to the background just like being minimised, so
                // a caller may get the same Result several times in a row.
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    return Result::EnterBackground;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    return Result::ReturnToForeground;
                default:
                    return Result::None;
            }

        // The mouse. Touches reach us as finger events only; SDL's copies of them are dropped.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return Result::None;
            // A second press without a release between them means the release was missed; the old
            // touch is cancelled so that the game never sees touch 0 go down twice.
            if (mouseDown_) input_.touchCancel(0);
            mouseDown_ = true;
            input_.touchDown(
                0, toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y), w, h));
            return Result::None;
        case SDL_MOUSEMOTION:
            // Moves count only while the left button is held; hovering is not passed on.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return Result::None;
            input_.touchMove(
                0, toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), w, h));
            return Result::None;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                return Result::None;
            mouseDown_ = false;
            input_.touchUp(
                0, toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y), w, h));
            return Result::None;

        // The wheel, where the pointer is. A touchpad or a browser may send fractions of a notch,
        // or many at once: one event turns at most three.
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return Result::None;
            // The precise value keeps fractions: 0.25 passes as it is, while -5 is cut to -3.
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            notches = std::clamp(notches, -3.0f, 3.0f);
            if (notches == 0) return Result::None;
            input_.wheel(toDesign(static_cast<float>(e.wheel.mouseX),
                                  static_cast<float>(e.wheel.mouseY), w, h),
                         notches);
            return Result::None;
        }

        // Fingers: positions are fractions of the window.
        case SDL_FINGERDOWN: {
            // The same finger going down again replaces its entry, so its earlier touch is
            // cancelled first or it would never end.
            if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
                input_.touchCancel(it->second);
            // Touches are numbered from a counter rather than by SDL's finger id: the first finger
            // gets 1, the next 2, and a finger that returns gets a new number.
            int id = nextFingerTouch_++;
            if (nextFingerTouch_ <= 0) nextFingerTouch_ = 1;
            fingers_[e.tfinger.fingerId] = id;
            // Scaled to window points first, so that fingers and mouse share one conversion: 0.5
            // in a window 800 wide becomes 400.
            input_.touchDown(id, toDesign(e.tfinger.x * static_cast<float>(w),
                                          e.tfinger.y * static_cast<float>(h), w, h));
            return Result::None;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) return Result::None;
            input_.touchMove(it->second, toDesign(e.tfinger.x * static_cast<float>(w),
                                                  e.tfinger.y * static_cast<float>(h), w, h));
            return Result::None;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) return Result::None;
            // The number is copied out because erasing the entry invalidates the iterator.
            int id = it->second;
            fingers_.erase(it);
            input_.touchUp(id, toDesign(e.tfinger.x * static_cast<float>(w),
                                        e.tfinger.y * static_cast<float>(h), w, h));
            return Result::None;
        }

        case SDL_KEYDOWN: {
            // Holding a key sends repeats; without this, holding F11 would switch fullscreen back
            // and forth.
            if (e.key.repeat) return Result::None;
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F11) return Result::ToggleFullscreen;
            if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
                enterSwallowed_ = true;
                return Result::ToggleFullscreen;
            }
            // Other presses are not reported: the game hears of a key when it is released.
            return Result::None;
        }
        case SDL_KEYUP: {
            SDL_Keycode k = e.key.keysym.sym;
            // The flag is tested rather than Alt, since Alt may be let go before Enter, and that
            // release would otherwise reach the game as a plain Enter.
            if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && enterSwallowed_) {
                enterSwallowed_ = false;
                return Result::None;
            }
            KeyCode code = keyCodeFor(k);
            if (code != KeyCode::None) input_.keyRelease(code);
            return Result::None;
        }
        default:
            return Result::None;
    }
}

// Resizing, exposing and maximising appear only here; handle() answers None for them. Shown and
// restored windows matter to both, so a caller needs to ask both functions.
bool losesDrawing(const SDL_Event& e) {
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) return true;
    if (e.type != SDL_WINDOWEVENT) return false;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            return true;
        default:
            return false;
    }
}

}  // namespace engine::sdl
