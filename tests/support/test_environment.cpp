// Every test program runs without a display or a sound card: SDL's dummy drivers, unless the
// person running the tests chose others. Tests that start the game set their own environment.
#include <cstdlib>

namespace {

struct DummyDrivers {
    DummyDrivers() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} dummyDrivers;

}  // namespace
