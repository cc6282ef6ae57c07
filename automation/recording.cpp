/*
 * Writes and reads back what a recording starts from, and compares two stores. storeJson puts a
 * store on one line as a flat JSON object; readRecordingHead hands such a line to readStore, which
 * takes it apart through jsonFields. storeDifference names the first key on which two stores
 * disagree.
 */
#include "automation/recording.h"

#include <istream>

#include "automation/json_fields.h"
#include "automation/text.h"
#include "automation/time_scale.h"
#include "engine/tree_json.h"

namespace automation {

namespace {

std::string valueText(const engine::Settings::Value& v) {
    if (v.isBool) return v.value ? "true" : "false";
    return std::to_string(v.value);
}

bool readStore(std::string_view text, StoreContents& out, std::string& error) {
    std::string why;
    auto fields = jsonFields(text, &why);
    if (!fields) {
        error = "store: not a JSON object: " + why;
        return false;
    }
    for (const JsonField& f : *fields) {
        if (f.path.empty() && f.value == "{}") continue;  // an empty store
        // jsonFields joins nested names with '.' and '[', so a value that is itself an object or
        // array is refused here.
        if (f.path.find_first_of(".[") != std::string::npos) {
            error = "store: " + f.path + " is not a key with a number or true/false";
            return false;
        }
        engine::Settings::Value v;
        // A string keeps its quotes in f.value, so "true" in quotes does not match and is refused
        // below.
        if (f.value == "true" || f.value == "false") {
            v.isBool = true;
            v.value = f.value == "true";
        } else if (auto n = parseInteger(f.value); n && f.number) {
            v.value = *n;
        } else {
            error = "store: the value of " + f.path + " (" + f.value +
                    ") is not an integer or true/false";
            return false;
        }
        out[f.path] = v;
    }
    return true;
}

}  // namespace

// Divides as a double and rounds to float once; scale 2 gives 1/30 of a game second a frame.
float frameStep(double timeScale) {
    return static_cast<float>(timeScale / 60.0);
}

std::string storeJson(const StoreContents& store) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : store) {
        if (!first) out += ",";
        first = false;
        out += "\"" + engine::jsonEscape(key) + "\":" + valueText(value);
    }
    return out + "}";
}

// A field of `head` stays as it was when its line is missing, and a later line of the same kind
// replaces an earlier one. Other comments and blank lines are passed over, and an empty stream
// succeeds. After a failure `head` may already hold values from earlier lines.
bool readRecordingHead(std::istream& in, RecordingHead& head, std::string& error) {
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A byte order mark would hide the '#' of the first line and end the head at once.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        std::string_view t = trim(line);
        if (t.empty()) continue;
        if (t[0] != '#') break;  // the first command: the head is over
        auto after = [&](const char* prefix) -> std::optional<std::string_view> {
            std::string_view p(prefix);
            if (t.substr(0, p.size()) != p) return std::nullopt;
            return trim(t.substr(p.size()));
        };
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (auto k = after(kTimeScaleHead)) {
            auto v = parseTimeScale(std::string(*k));
            if (!v) return fail("time-scale: '" + std::string(*k) + "' is not " + kTimeScaleRange);
            head.timeScale = *v;
        } else if (auto s = after(kStoreHead)) {
            // Read into a local first, so a bad entry leaves head.store untouched.
            StoreContents store;
            std::string why;
            if (!readStore(*s, store, why)) return fail(why);
            head.store = std::move(store);
        } else if (auto a = after(kAssetsHead)) {
            head.assets = std::string(*a);
        }
    }
    return true;
}

std::optional<std::string> storeDifference(const StoreContents& here,
                                           const StoreContents& recorded) {
    auto same = [](const engine::Settings::Value& a, const engine::Settings::Value& b) {
        // A flag and a number differ even when both hold 1.
        return a.isBool == b.isBool && a.value == b.value;
    };
    for (const auto& [key, value] : recorded) {
        auto it = here.find(key);
        if (it == here.end())
            return key + ": absent here, " + valueText(value) + " in the recording";
        if (!same(it->second, value))
            return key + ": " + valueText(it->second) + " here, " + valueText(value) +
                   " in the recording";
    }
    // The first loop looks only at recorded keys, so keys found only here need a second pass.
    for (const auto& [key, value] : here)
        if (!recorded.count(key))
            return key + ": " + valueText(value) + " here, absent in the recording";
    return std::nullopt;
}

}  // namespace automation
