/*
 * Files functions under a (class path, method, signature) key and calls them by that key, and can
 * fill a slot with a function that only logs its arguments.
 */
#include "engine/host.h"

namespace engine {

void HostRegistry::add(const std::string& classPath, const std::string& method,
                       const std::string& signature, Method fn) {
    // Adding under an existing key replaces the earlier function.
    methods_[{classPath, method, signature}] = std::move(fn);
}

bool HostRegistry::has(const std::string& classPath, const std::string& method,
                       const std::string& signature) const {
    return methods_.count({classPath, method, signature}) > 0;
}

bool HostRegistry::callStatic(const std::string& classPath, const std::string& method,
                              const std::string& signature, const std::vector<std::string>& args) {
    auto it = methods_.find({classPath, method, signature});
    // An empty function counts for has(), but calling it returns false.
    if (it == methods_.end() || !it->second) return false;
    // Copy: the method may replace the registry's entries while it runs.
    Method fn = it->second;
    fn(args);
    return true;
}

void HostRecorder::install(HostRegistry& registry, const std::string& classPath,
                           const std::string& method, const std::string& signature) {
    registry.add(classPath, method, signature,
                 [this, classPath, method](const std::vector<std::string>& args) {
                     // The function holds `this`, so the recorder must outlive its registrations.
                     calls_.push_back({classPath, method, args});
                 });
}

int HostRecorder::count(const std::string& method) const {
    int n = 0;
    for (auto& c : calls_)
        if (c.method == method) ++n;
    return n;
}

}  // namespace engine
