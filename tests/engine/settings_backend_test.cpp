// The store's own rules with a back end whose writes end later (as the browser's do): the
// safety copy's keys merged in at start-up, keys set during a write kept, and what another
// copy saved only ever raising progress.
#include <gtest/gtest.h>

#include "engine/settings.h"

using engine::Settings;
using engine::SettingsBackend;

namespace {

// Keeps its keys in a map; a write ends when the test says so.
class LaterBackend : public SettingsBackend {
  public:
    Values stored;
    std::vector<std::pair<std::string, Settings::Value>> safety;
    struct Write {
        unsigned long ticket;
        Values changes;
    };
    std::vector<Write> writes;

    Loaded load(Settings&) override { return {stored, safety, "", ""}; }
    Result write(Settings&, unsigned long ticket, const Values& changes, const Values&, bool,
                 Values*, std::string*) override {
        writes.push_back({ticket, changes});
        return Result::Later;
    }
    std::filesystem::path location() const override { return "a test's map"; }

    // Ends the oldest write: merged by the owner's rules, as one transaction.
    void finish(Settings& owner, bool ok = true) {
        Write w = writes.front();
        writes.erase(writes.begin());
        if (ok)
            for (const auto& [key, mine] : w.changes) {
                auto it = stored.find(key);
                stored[key] = {mine.isBool, it == stored.end()
                                                ? mine.value
                                                : owner.merged(key, it->second.value, mine.value)};
            }
        owner.writeEnded(w.ticket, ok, ok ? stored : Values{}, ok ? "" : "refused");
    }
};

void progressRules(Settings& s) {
    s.setMergeRule("CURRENT_LEVEL1", Settings::keepHigher);
    s.setMergeRule("Level2", [](int stored, int mine) { return stored == 1 ? 1 : mine; });
}

TEST(SettingsBackend, SafetyCopyMergesInByEachKeysRule) {
    struct Case {
        const char* name;
        int stored, safety, expected;
    } cases[] = {
        {"the safety copy is ahead (a tab closed before its save ended)", 2, 3, 3},
        {"the safety copy is behind (it refused a later save)", 3, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto backend = std::make_unique<LaterBackend>();
        backend->stored = {{"CURRENT_LEVEL1", {false, c.stored}}, {"Level2", {false, 1}}};
        backend->safety = {{"CURRENT_LEVEL1", {false, c.safety}}, {"Level2", {false, 0}}};
        // An earlier copy, read before the safety copy: merged in the same way.
        backend->safety.insert(backend->safety.begin(), {"CURRENT_LEVEL1", {false, 1}});
        auto* b = backend.get();
        Settings s(std::move(backend));
        progressRules(s);
        EXPECT_EQ(s.getInt("CURRENT_LEVEL1"), c.expected);
        EXPECT_EQ(s.getInt("Level2"), 1);  // an open case stays open
        // The merged keys go to the main store with the next save.
        EXPECT_TRUE(s.flush());
        b->finish(s);
        EXPECT_EQ(b->stored.at("CURRENT_LEVEL1").value, c.expected);
        EXPECT_EQ(b->stored.at("Level2").value, 1);
        EXPECT_FALSE(s.hasUnsaved());
    }
}

TEST(SettingsBackend, KeySetWhileAWriteIsUnderWayStaysUnsaved) {
    auto backend = std::make_unique<LaterBackend>();
    auto* b = backend.get();
    Settings s(std::move(backend));
    progressRules(s);
    s.setInt("CURRENT_LEVEL1", 2);
    s.flush();
    s.setInt("CURRENT_LEVEL1", 3);
    b->finish(s);
    EXPECT_TRUE(s.hasUnsaved());
    EXPECT_EQ(s.getInt("CURRENT_LEVEL1"), 3);
    s.flush();
    b->finish(s);
    EXPECT_FALSE(s.hasUnsaved());
    EXPECT_EQ(b->stored.at("CURRENT_LEVEL1").value, 3);
}

TEST(SettingsBackend, FailedWriteKeepsKeysAndSaysWhyUntilOneGetsThrough) {
    auto backend = std::make_unique<LaterBackend>();
    auto* b = backend.get();
    Settings s(std::move(backend));
    s.setInt("CASE1_1", 3);
    EXPECT_TRUE(s.flush());
    b->finish(s, false);
    EXPECT_EQ(s.problem(), "refused");
    EXPECT_TRUE(s.hasUnsaved());
    EXPECT_FALSE(s.flush());  // known trouble: not reported as saved
    b->finish(s);
    EXPECT_TRUE(s.problem().empty());
    EXPECT_FALSE(s.hasUnsaved());
}

TEST(SettingsBackend, WhatAnotherCopySavedOnlyRaisesProgress) {
    auto backend = std::make_unique<LaterBackend>();
    backend->stored = {{"CURRENT_LEVEL1", {false, 3}}, {"Level2", {false, 1}}};
    Settings s(std::move(backend));
    progressRules(s);
    s.setInt("other", 5);
    s.takeStored({{"CURRENT_LEVEL1", {false, 2}},
                  {"Level2", {false, 0}},
                  {"CASE1_1", {false, 2}},
                  {"other", {false, 9}}});
    EXPECT_EQ(s.getInt("CURRENT_LEVEL1"), 3);
    EXPECT_EQ(s.getInt("Level2"), 1);
    EXPECT_EQ(s.getInt("CASE1_1"), 2);
    EXPECT_EQ(s.getInt("other"), 5);  // set here and not yet saved: this copy's value
    s.takeStored({{"CURRENT_LEVEL1", {false, 4}}});
    EXPECT_EQ(s.getInt("CURRENT_LEVEL1"), 4);
}

}  // namespace
