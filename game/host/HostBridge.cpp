#include "game/host/HostBridge.h"

#include "engine/engine.h"

namespace HostBridge {

const char* const kHostActivityClass = "org/casefile/game/AppActivity";
const char* const kActivityBaseClass = "org/casefile/engine/EngineActivity";
const char* const kAdUnitId = "ca-app-pub-3940256099942544/1033173712";

namespace {
void call(const char* classPath, const char* method, const char* signature,
          std::vector<std::string> args = {}) {
    if (!engine::Engine::exists()) return;
    engine::Engine::get().host().callStatic(classPath, method, signature, args);
}
}  // namespace

void openURL(const char* text) {
    call(kActivityBaseClass, "openURL", "(Ljava/lang/String;)V", {text ? text : ""});
}

void ExitByBackKey() {
    call(kHostActivityClass, "exitByBackKey", "()V");
}

void showBanner() {
    call(kHostActivityClass, "showBanner", "()V");
}

void hideBanner() {
    call(kHostActivityClass, "hideBanner", "()V");
}

void Share(const char* a, const char* b, const char* c, const char* d, const char* e) {
    auto s = [](const char* p) { return std::string(p ? p : ""); };
    call(kHostActivityClass, "Share",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
         "String;)V",
         {s(a), s(b), s(c), s(d), s(e)});
}

}  // namespace HostBridge
