// The browser's back end of the settings store: the keys in IndexedDB, one record a key, with a
// safety copy in localStorage (web/browser_store.js). The merge rules are the store's own.
#pragma once

#include "engine/settings.h"

namespace web {

class BrowserStore : public engine::SettingsBackend {
  public:
    BrowserStore() = default;
    ~BrowserStore() override;
    BrowserStore(const BrowserStore&) = delete;
    BrowserStore& operator=(const BrowserStore&) = delete;

    Loaded load(engine::Settings& owner) override;
    Result write(engine::Settings& owner, unsigned long ticket, const Values& changes,
                 const Values& all, bool retry, Values* stored, std::string* problem) override;
    std::filesystem::path location() const override { return "the browser's storage"; }
};

// The store the page's storage serves (null before the game starts).
engine::Settings* servedStore();

}  // namespace web
