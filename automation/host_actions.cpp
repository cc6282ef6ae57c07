/*
 * Binds the game's host calls to plain C++ callbacks. Both register functions go through
 * forEachMethod, which asks them for one handler per method name; the name is looked at when the
 * handler is made, not on each call. The handlers hold copies of the callbacks and therefore
 * outlive the call that registered them.
 */
#include "automation/host_actions.h"

#include "game/tables/HostMethods.h"

namespace automation {

namespace {

// Calls `make` once for each pair of class path and method, so a call through either path finds a
// handler.
template <class Fn>
void forEachMethod(engine::HostRegistry& registry, Fn make) {
    for (const char* classPath :
         {host_methods::kHostActivityClass, host_methods::kActivityBaseClass})
        for (const host_methods::HostMethod& m : host_methods::kMethods)
            registry.add(classPath, m.name, m.signature, make(std::string(m.name)));
}

// A missing argument reads as an empty string, so a handler need not check how many it was given.
std::string arg(const std::vector<std::string>& args, size_t i) {
    return i < args.size() ? args[i] : std::string();
}

}  // namespace

std::string shareText(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) {
        // Skipped before the separator is added, so an empty part leaves no blank line: "a", "",
        // "b" gives two lines.
        if (p.empty()) continue;
        if (!text.empty()) text += '\n';
        text += p;
    }
    return text;
}

void registerHostActions(engine::HostRegistry& registry, const std::string& moreUrl,
                         HostActions a) {
    auto log = [a](const std::string& line) {
        // Calling an empty std::function throws, so an action the platform left out is tested
        // before use.
        if (a.log) a.log(line);
    };
    forEachMethod(registry, [=](const std::string& method) -> engine::HostRegistry::Method {
        if (method == "openURL")
            return [=](const std::vector<std::string>& args) {
                std::string text = arg(args, 0);
                if (text != "moreshow") {
                    log("advertising unit '" + text + "' ignored (no ad units here)");
                    return;
                }
                if (moreUrl.empty()) {
                    log("More: no page to open");
                    return;
                }
                // A missing action and one that returns false are logged alike.
                if (!a.openUrl || !a.openUrl(moreUrl)) log("More: could not open " + moreUrl);
            };
        if (method == "exitByBackKey")
            return [=](const std::vector<std::string>&) {
                if (a.quit) a.quit();
            };
        if (method == "Share")
            return [=](const std::vector<std::string>& args) {
                std::string text = shareText(args);
                if (!a.copyToClipboard || !a.copyToClipboard(text))
                    log("Share: could not copy the text to the clipboard");
                else
                    log("Share: text copied to the clipboard");
            };
        // Reached by any method not named above, and any name but showBanner is logged as hidden.
        // A method added to the table needs its own branch before this one.
        return [=](const std::vector<std::string>&) {
            log(method == "showBanner" ? "banner shown (no ads here)"
                                       : "banner hidden (no ads here)");
        };
    });
}

void registerLoggingHost(engine::HostRegistry& registry,
                         std::function<void(const std::string& line)> log) {
    forEachMethod(registry, [=](const std::string& method) -> engine::HostRegistry::Method {
        return [=](const std::vector<std::string>& args) {
            std::string line = "host: " + method;
            for (const std::string& s : args)
                line += " " + s;
            if (log) log(line);
        };
    });
}

}  // namespace automation
