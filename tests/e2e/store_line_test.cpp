// The window's store line: said when progress cannot be kept, gone after a few seconds, and
// said again, in other words, once it is kept again.
#include "desktop/store_line.h"

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/settings.h"
#include "engine/store_lines.h"

namespace {

using desktop::StoreLine;
using engine::Settings;

// A back end whose writes fail while `refusing` is set.
class SwitchableBackend : public engine::SettingsBackend {
  public:
    // Points at the test's own local, so the test can turn failures on and off after the store has
    // taken ownership of the back end; that local must outlive the store.
    bool* refusing;
    explicit SwitchableBackend(bool* r) : refusing(r) {}
    Loaded load(Settings&) override { return {}; }
    Result write(Settings&, unsigned long, const Values& changes, const Values&, bool,
                 Values* stored, std::string* problem) override {
        // Read afresh on each write, so a flip between two flushes takes effect at the next one.
        if (*refusing) {
            *problem = "the disk is full";
            return Result::Failed;
        }
        *stored = changes;
        // Reports the changes back as what is now stored, with no merging, as no other writer
        // exists here.
        return Result::Saved;
    }
    std::filesystem::path location() const override { return "a test's disk"; }
};

TEST(StoreLine, SaysWhenProgressCannotBeKeptAndWhenItIsKeptAgain) {
    bool refusing = false;
    Settings store(std::make_unique<SwitchableBackend>(&refusing));
    engine::Assets assets;
    StoreLine line(assets);
    // The steps share one store and one line, so their order matters: each expects what the
    // earlier ones left showing.
    struct Step {
        const char* name;
        // Seconds handed to update() as the clock, so nothing sleeps. The trouble line must still
        // show 0.1 s before kTroubleSeconds have passed since step two, and be gone exactly when
        // they have.
        double at;
        bool refuse;
        // Expected from update(): true when the text appears, is replaced or goes away, false
        // while it stays as it was.
        bool changed;
        const char* shows;
    } steps[] = {
        {"all is well: nothing is said", 0, false, false, ""},
        {"a save is refused", 1, true, true, engine::kProgressNotKeptLine},
        {"still refused, a few seconds on: the line stays", 1 + StoreLine::kTroubleSeconds - 0.1,
         true, false, engine::kProgressNotKeptLine},
        {"still refused, later: the line has gone, once", 1 + StoreLine::kTroubleSeconds, true,
         true, ""},
        {"still refused: not said again", 30, true, false, ""},
        {"a save gets through", 31, false, true, engine::kProgressKeptAgainLine},
        {"a few seconds later: gone", 31 + StoreLine::kKeptSeconds, false, true, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        refusing = s.refuse;
        store.setInt("CASE1_1", static_cast<int>(s.at));
        // Comes after the switch is set and before update(), so the line is judged on a store
        // flushed under this step's setting.
        store.flush();
        EXPECT_EQ(line.update(store, s.at), s.changed);
        EXPECT_EQ(line.shown(), s.shows);
    }
}

}  // namespace
