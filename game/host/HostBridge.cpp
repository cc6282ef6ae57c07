/*
 * Turns each request into a static method call on the host: class path, name and signature come
 * from the HostMethod entry, and arguments travel as strings.
 */
#include "game/host/HostBridge.h"

#include "engine/engine.h"

namespace HostBridge {

namespace {
void call(engine::Engine& eng, const host_methods::HostMethod& m,
          std::vector<std::string> args = {}) {
    eng.host().callStatic(m.classPath, m.name, m.signature, args);
}
}  // namespace

// A null text is sent as an empty string, because a std::string must not be built from a null
// pointer.
void openURL(engine::Engine& eng, const char* text) {
    call(eng, host_methods::kOpenUrl, {text ? text : ""});
}

void ExitByBackKey(engine::Engine& eng) {
    call(eng, host_methods::kExitByBackKey);
}

void showBanner(engine::Engine& eng) {
    call(eng, host_methods::kShowBanner);
}

void hideBanner(engine::Engine& eng) {
    call(eng, host_methods::kHideBanner);
}

void Share(engine::Engine& eng, const char* a, const char* b, const char* c, const char* d,
           const char* e) {
    auto s = [](const char* p) { return std::string(p ? p : ""); };
    call(eng, host_methods::kShare, {s(a), s(b), s(c), s(d), s(e)});
}

}  // namespace HostBridge
