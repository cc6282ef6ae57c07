/*
 * Turns plain callbacks into engine listeners and registers them for a layer with the input of
 * that layer's own engine, handing back the number the registration answers.
 */
#include "game/app/Listeners.h"

#include <utility>

#include "engine/engine.h"

namespace conventions {

int listenForTouches(engine::Node* layer, bool swallow, std::function<void(engine::Touch&)> began,
                     std::function<void(engine::Touch&)> moved,
                     std::function<void(engine::Touch&)> ended,
                     std::function<void(engine::Touch&)> cancelled) {
    engine::TouchListener l;
    l.swallow = swallow;
    // Each callback is tested before its call, since moved, ended and cancelled default to empty
    // and calling an empty std::function throws.
    l.onBegan = [began](engine::Touch& t) {
        if (began) began(t);
        return true;
    };
    l.onMoved = [moved](engine::Touch& t) {
        if (moved) moved(t);
    };
    l.onEnded = [ended](engine::Touch& t) {
        if (ended) ended(t);
    };
    l.onCancelled = [cancelled](engine::Touch& t) {
        if (cancelled) cancelled(t);
    };
    return layer->engine().input().addTouchListener(layer, std::move(l));
}

int listenForKeys(engine::Node* layer, std::function<void(engine::KeyCode)> handler) {
    engine::KeyListener l;
    l.onReleased = std::move(handler);
    return layer->engine().input().addKeyListener(layer, std::move(l));
}

}  // namespace conventions
