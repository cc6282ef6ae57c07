#include "web/browser_store.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "game/app/ProgressRepair.h"

extern "C" {
// In web/browser_store.js; each answers a text the caller frees.
char* casefile_store_start();
char* casefile_store_write(unsigned long ticket, const char* changes, const char* all);
}

namespace web {

namespace {

// The store the page's storage serves (one a page).
engine::Settings* served = nullptr;

std::string takeText(char* p) {
    std::string text = p ? p : "";
    std::free(p);
    return text;
}

// Lines "key kind value"; with a prefix, only the lines that start with it.
engine::Settings::Values parseLines(const std::string& text, const std::string& prefix = "") {
    engine::Settings::Values out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::istringstream fields(line.substr(prefix.size()));
        std::string key;
        int kind = 0, value = 0;
        if (fields >> key >> kind >> value) out[key] = {kind == 1, value};
    }
    return out;
}

std::string lines(const engine::Settings::Values& values) {
    std::string out;
    for (const auto& [key, v] : values)
        out += key + " " + (v.isBool ? "1 " : "0 ") + std::to_string(v.value) + "\n";
    return out;
}

}  // namespace

engine::Settings* servedStore() {
    return served;
}

BrowserStore::~BrowserStore() {
    served = nullptr;
}

engine::SettingsBackend::Loaded BrowserStore::load(engine::Settings& owner) {
    served = &owner;
    const std::string text = takeText(casefile_store_start());
    Loaded loaded;
    loaded.values = parseLines(text, "m ");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 2, "p ") != 0) continue;
        for (const auto& [key, value] : parseLines(line.substr(2))) {
            // An entry that says what the main store says is nothing to write again.
            auto main = loaded.values.find(key);
            if (main != loaded.values.end() && main->second.value == value.value &&
                main->second.isBool == value.isBool)
                continue;
            loaded.pending.emplace_back(key, value);
        }
    }
    return loaded;
}

engine::SettingsBackend::Result BrowserStore::write(engine::Settings&, unsigned long ticket,
                                                    const Values& changes, const Values& all, bool,
                                                    Values* stored, std::string* problem) {
    const std::string answer =
        takeText(casefile_store_write(ticket, lines(changes).c_str(), lines(all).c_str()));
    const std::string head = answer.substr(0, answer.find('\n'));
    const std::string rest = head.size() < answer.size() ? answer.substr(head.size() + 1) : "";
    if (head == "saved") {
        *stored = parseLines(rest);
        return Result::Saved;
    }
    if (head == "failed") {
        *problem = rest;
        return Result::Failed;
    }
    return Result::Later;
}

}  // namespace web

extern "C" {

// What the store keeps for `key` when `mine` is written over `stored`.
EMSCRIPTEN_KEEPALIVE int casefile_store_merge(const char* key, int stored, int mine) {
    return web::served && key ? web::served->merged(key, stored, mine) : mine;
}

// A save handed over as `ticket` ended: `text` is every key stored after it, or why it failed.
EMSCRIPTEN_KEEPALIVE void casefile_store_ended(unsigned long ticket, int ok, const char* text) {
    if (!web::served) return;
    const std::string t = text ? text : "";
    web::served->writeEnded(ticket, ok != 0, ok ? web::parseLines(t) : engine::Settings::Values{},
                            ok ? std::string() : t);
}

// Keys another tab saved, or the main store's records when it answered after the game started.
EMSCRIPTEN_KEEPALIVE void casefile_store_heard(const char* text) {
    if (!web::served || !text) return;
    web::served->takeStored(web::parseLines(text));
    // What came in may prove more than it says (a record dropped on its way).
    ProgressRepair::mendProgressKeys(*web::served);
}

// Keys found in the earlier store after the game started: each taken as stored before this tab's
// own value (so by its merge rule it never lowers what this tab holds), then saved.
EMSCRIPTEN_KEEPALIVE void casefile_store_carry(const char* text) {
    if (!web::served || !text) return;
    engine::Settings& store = *web::served;
    for (const auto& [key, earlier] : web::parseLines(text)) {
        const int now = store.getInt(key);
        const int keep = store.has(key) ? store.merged(key, earlier.value, now) : earlier.value;
        if (store.has(key) && keep == now) continue;
        if (earlier.isBool)
            store.setBool(key, keep != 0);
        else
            store.setInt(key, keep);
    }
    ProgressRepair::mendProgressKeys(store);
    store.flush();
}
}
