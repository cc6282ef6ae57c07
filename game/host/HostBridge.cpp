#include "game/host/HostBridge.h"

#include "engine/engine.h"
#include "game/app/RunningEngine.h"

namespace HostBridge {

namespace {
void call(const host_methods::HostMethod& m, std::vector<std::string> args = {}) {
    if (!hasRunningEngine()) return;
    runningEngine().host().callStatic(m.classPath, m.name, m.signature, args);
}
}  // namespace

void openURL(const char* text) {
    call(host_methods::kOpenUrl, {text ? text : ""});
}

void ExitByBackKey() {
    call(host_methods::kExitByBackKey);
}

void showBanner() {
    call(host_methods::kShowBanner);
}

void hideBanner() {
    call(host_methods::kHideBanner);
}

void Share(const char* a, const char* b, const char* c, const char* d, const char* e) {
    auto s = [](const char* p) { return std::string(p ? p : ""); };
    call(host_methods::kShare, {s(a), s(b), s(c), s(d), s(e)});
}

}  // namespace HostBridge
