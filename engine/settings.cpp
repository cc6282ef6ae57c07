/*
 * Holds the keys in memory and reconciles them with a back end that does the actual storing.
 * Setters change the in-memory value and stamp the key with a rising counter; flush, retryPending
 * and the destructor pass the stamped keys to write. Its result comes back through writeEnded, at
 * once or later, which clears the stamps the write covered and adopts the stored values. Merge
 * rules have to be registered before a write for it to use them, since an unknown key resolves to
 * this copy's value.
 */
#include "engine/settings.h"

#include <cstdlib>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

Settings::Settings() = default;

Settings::Settings(std::unique_ptr<SettingsBackend> backend) : backend_(std::move(backend)) {
    SettingsBackend::Loaded loaded = backend_->load(*this);
    values_ = std::move(loaded.values);
    notice_ = std::move(loaded.notice);
    problem_ = std::move(loaded.problem);
    // A write that may not have reached the main store counts as this copy's: it is merged
    // with the stored value by its key's rule (once the rule is known) and written again.
    for (const auto& [key, value] : loaded.pending) {
        auto& writes = startWrites_[key];
        // The stored value goes in once, ahead of the first pending write; after that write
        // values_ no longer holds it.
        if (writes.empty()) {
            auto it = values_.find(key);
            if (it != values_.end()) writes.push_back(it->second);
        }
        writes.push_back(value);
        values_[key] = value;  // the last write, until the rule merges them
        dirty_[key] = ++sets_;
    }
}

Settings::~Settings() {
    // Ordinary dirty keys are not written here, only named in the log, so the owner must flush
    // before destroying the store.
    if (!backend_) return;
    // A file put in the store's place since the last save gets this copy's progress, merged.
    if (backend_->needsWholeWrite()) write(false);
    const std::vector<std::string> unsaved = unsavedKeys();
    if (unsaved.empty()) return;
    std::string keys;
    for (const auto& key : unsaved)
        keys += (keys.empty() ? "" : ", ") + key;
    logWarning("quitting with progress not saved to " + file().string() + " (" + keys + ")" +
               (problem_.empty() ? std::string() : ": " + problem_));
}

std::vector<std::string> Settings::unsavedKeys() const {
    std::vector<std::string> keys;
    const bool all = backend_ && backend_->needsWholeWrite();
    for (const auto& [key, value] : values_)
        if (all || dirty_.count(key)) keys.push_back(key);
    return keys;
}

fs::path Settings::file() const {
    return backend_ ? backend_->location() : fs::path();
}

int Settings::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second.value;
}

bool Settings::getBool(const std::string& key) const {
    return getInt(key) != 0;
}

bool Settings::has(const std::string& key) const {
    return values_.count(key) > 0;
}

void Settings::setInt(const std::string& key, int value) {
    values_[key] = {false, value};
    dirty_[key] = ++sets_;
    // A fresh set supersedes the writes left from start-up; kept, they would be folded over this
    // value when the rule arrives.
    startWrites_.erase(key);
    if (observer_) observer_("set", key);
}

void Settings::setBool(const std::string& key, bool value) {
    values_[key] = {true, value ? 1 : 0};
    dirty_[key] = ++sets_;
    startWrites_.erase(key);
    if (observer_) observer_("set", key);
}

void Settings::setMergeRule(const std::string& key, MergeRule rule) {
    rules_[key] = std::move(rule);
    // Folds the start-up writes from left to right. With keepHigher, a stored 5 followed by writes
    // 3 and 7 gives 5, then 7. The key is still dirty from the constructor, so the result reaches
    // the store with the next write.
    if (auto writes = startWrites_.find(key); writes != startWrites_.end()) {
        int value = writes->second.front().value;
        for (auto it = std::next(writes->second.begin()); it != writes->second.end(); ++it)
            value = rules_[key](value, it->value);
        values_[key].value = value;
        startWrites_.erase(writes);
    }
}

int Settings::merged(const std::string& key, int stored, int mine) const {
    auto rule = rules_.find(key);
    return rule == rules_.end() ? mine : rule->second(stored, mine);
}

bool Settings::flush() {
    if (observer_) observer_("flush", "");
    if (dirty_.empty()) return true;
    if (!backend_) {
        dirty_.clear();  // memory only
        return true;
    }
    return write(false);
}

void Settings::retryPending() {
    if (!backend_ || Clock::now() - lastTry_ < kRetryInterval) return;
    // Dirty keys with no known problem are left for flush; only a write that has already failed is
    // repeated here.
    if (!dirty_.empty() && !problem_.empty()) {
        write(true);
        return;
    }
    // Stamped even when nothing is written, so the back end is asked at most once per interval,
    // not every frame.
    lastTry_ = Clock::now();
    if (dirty_.empty() && backend_->wantsWrite()) write(true);
}

bool Settings::write(bool retry) {
    lastTry_ = Clock::now();
    Values changes;
    for (const auto& [key, unused] : dirty_)
        changes[key] = values_[key];
    Values stored;
    std::string problem;
    // Marks the newest set this write contains. If the counter is 7 here and a key is set again as
    // 8 before the write ends, writeEnded keeps that key dirty.
    const unsigned long ticket = sets_;
    switch (backend_->write(*this, ticket, changes, values_, retry, &stored, &problem)) {
        case SettingsBackend::Result::Saved:
            writeEnded(ticket, true, stored, {});
            return true;
        case SettingsBackend::Result::Failed:
            problem_ = problem;
            return false;
        case SettingsBackend::Result::Later:
            break;
    }
    // The outcome is still open, so the answer rests on whether an earlier write left a problem.
    return problem_.empty();
}

void Settings::writeEnded(unsigned long ticket, bool ok, const Values& stored,
                          const std::string& problem) {
    if (!ok) {
        problem_ = problem;
        return;
    }
    problem_.clear();
    for (auto it = dirty_.begin(); it != dirty_.end();)
        it = it->second <= ticket ? dirty_.erase(it) : std::next(it);
    // What every copy has saved; a key set again since the write keeps this copy's value.
    for (const auto& [key, value] : stored)
        if (!dirty_.count(key)) values_[key] = value;
}

void Settings::takeStored(const Values& stored) {
    for (const auto& [key, value] : stored) {
        if (dirty_.count(key)) continue;
        auto it = values_.find(key);
        if (it == values_.end()) {
            values_[key] = value;
        } else {
            it->second.isBool = value.isBool;
            // This copy's value takes the stored side and the incoming one the writing side, so
            // without a rule the incoming value wins.
            it->second.value = merged(key, it->second.value, value.value);
        }
    }
}

fs::path defaultDataDir() {
    // A variable that is set but empty counts as unset; with neither usable, the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "casefile";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "casefile";
    return fs::path(".") / "casefile-data";
}

}  // namespace engine
