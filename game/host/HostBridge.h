// Requests from the game to the host application, through the engine's host registry.
// A request whose method the host lacks does nothing.
#pragma once

#include <string>

#include "game/tables/HostMethods.h"

namespace engine {
class Engine;
}

namespace HostBridge {

// The host's two classes and the advertising unit handed over before each level.
using host_methods::kActivityBaseClass;
using host_methods::kAdUnitId;
using host_methods::kHostActivityClass;

// Each request goes to the host registry of the engine the game runs on.
void openURL(engine::Engine& eng, const char* text);
void ExitByBackKey(engine::Engine& eng);
void showBanner(engine::Engine& eng);
void hideBanner(engine::Engine& eng);
void Share(engine::Engine& eng, const char* a, const char* b, const char* c, const char* d,
           const char* e);

}  // namespace HostBridge
