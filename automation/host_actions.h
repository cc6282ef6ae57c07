// What the game's requests to its host application do on a platform without the Java bridge
// (the desktop window and the browser page): the platform hands in its own actions.
//
// "openURL" with "moreshow" opens the "More" page the platform gives (on the desktop --more-url,
// else the game's own page from the pack, see desktop/shipped_page.h; with none the request is
// logged); any other text is an advertising unit, logged and ignored. "exitByBackKey" asks the
// platform to quit, "Share" copies its text to the clipboard, and the banners are logged (there
// are none).
#pragma once

#include <functional>
#include <string>

#include "engine/host.h"

namespace automation {

struct HostActions {
    std::function<bool(const std::string& url)> openUrl;  // false when it could not be opened
    std::function<void()> quit;
    std::function<bool(const std::string& text)> copyToClipboard;
    std::function<void(const std::string& line)> log;
};

// Registers the five methods under both host class paths.
void registerHostActions(engine::HostRegistry& registry, const std::string& moreUrl,
                         HostActions actions);

// Headless: each request is only written to `log` ("host: openURL moreshow"), nothing happens.
void registerLoggingHost(engine::HostRegistry& registry,
                         std::function<void(const std::string& line)> log);

// The text "Share" puts on the clipboard: its non-empty parts, one a line.
std::string shareText(const std::vector<std::string>& parts);

}  // namespace automation
