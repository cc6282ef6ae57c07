// Requests from the game to the host application, through the engine's host registry.
// A request whose method the host lacks does nothing.
#pragma once

#include <string>

#include "game/tables/HostMethods.h"

namespace HostBridge {

// The host's two classes and the advertising unit handed over before each level.
using host_methods::kActivityBaseClass;
using host_methods::kAdUnitId;
using host_methods::kHostActivityClass;

void openURL(const char* text);
void ExitByBackKey();
void showBanner();
void hideBanner();
void Share(const char* a, const char* b, const char* c, const char* d, const char* e);

}  // namespace HostBridge
