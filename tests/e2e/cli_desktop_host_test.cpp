// What the game's host requests do on the desktop, called through the game's own bridge.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "automation/host_actions.h"
#include "desktop/shipped_page.h"
#include "engine/engine.h"
#include "game/host/HostBridge.h"

namespace {

// Fixture that records what the host actions ask for instead of doing it: pages, clipboard texts
// and log lines go into vectors, quits into a counter. A test calls install first, which registers
// the actions on eng_.host(), then calls HostBridge with eng_ and reads the records. GoogleTest
// builds a new fixture for each test, so the records start empty.
class DesktopHost : public ::testing::Test {
  protected:
    // The callbacks capture this, so they must not be called once the fixture is gone. The opener
    // records the URL before it returns canOpen, so a page that fails to open still appears in
    // opened_.
    void install(const std::string& moreUrl, bool canOpen = true) {
        automation::registerHostActions(
            eng_.host(), moreUrl,
            {[this, canOpen](const std::string& url) { return opened_.push_back(url), canOpen; },
             [this] { ++quits_; },
             [this](const std::string& text) { return clipboard_.push_back(text), true; },
             [this](const std::string& line) { log_.push_back(line); }});
    }
    // Matches a part of a line, so the tests fix the telling words and leave the rest of the
    // wording free.
    bool logged(const std::string& part) const {
        for (const auto& l : log_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    engine::Engine eng_;
    std::vector<std::string> opened_, clipboard_, log_;
    int quits_ = 0;
};

TEST_F(DesktopHost, MoreOpensTheGivenPage) {
    install("https://example.com/more");
    HostBridge::openURL(eng_, "moreshow");
    EXPECT_EQ(opened_, std::vector<std::string>{"https://example.com/more"});
}

TEST_F(DesktopHost, MoreWithoutAPageIsLoggedOnly) {
    install("");
    HostBridge::openURL(eng_, "moreshow");
    EXPECT_TRUE(opened_.empty());
    // The streamed text is evaluated only on failure, and the log may then be empty, hence the
    // check before log_[0].
    EXPECT_TRUE(logged("More: no page to open")) << (log_.empty() ? "" : log_[0]);
}

TEST_F(DesktopHost, APageThatCannotBeOpenedIsLogged) {
    install("https://example.com/more", false);
    HostBridge::openURL(eng_, "moreshow");
    EXPECT_TRUE(logged("could not open https://example.com/more"));
}

TEST_F(DesktopHost, AnAdvertisingUnitIsLoggedAndIgnored) {
    // A page is set here, so an empty opened_ shows that the ad unit's id is not taken for the
    // More request, though both come through openURL.
    install("https://example.com/more");
    HostBridge::openURL(eng_, HostBridge::kAdUnitId);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(logged(HostBridge::kAdUnitId));
    EXPECT_TRUE(logged("no ad units here"));
}

// The same lines go to the desktop's terminal and the browser's console: none names a platform.
TEST_F(DesktopHost, TheLoggedLinesAreTrueOnEveryPlatform) {
    install("");
    HostBridge::openURL(eng_, HostBridge::kAdUnitId);
    HostBridge::openURL(eng_, "moreshow");
    HostBridge::showBanner(eng_);
    HostBridge::hideBanner(eng_);
    // Four requests must give four lines. The assertion stops the test on a wrong count, since the
    // loop below would pass on an empty log.
    ASSERT_EQ(log_.size(), 4u);
    for (const auto& line : log_)
        for (const char* platform : {"desktop", "browser", "web"})
            EXPECT_EQ(line.find(platform), std::string::npos) << line;
}

TEST_F(DesktopHost, ExitShareAndBanners) {
    install("");
    HostBridge::ExitByBackKey(eng_);
    EXPECT_EQ(quits_, 1);
    // The empty and the null argument add no line: what remains is joined with single newlines,
    // with none at the end.
    HostBridge::Share(eng_, "Casefile", "", "I closed case 3", nullptr, "https://example.com");
    EXPECT_EQ(clipboard_,
              std::vector<std::string>{"Casefile\nI closed case 3\nhttps://example.com"});
    HostBridge::showBanner(eng_);
    HostBridge::hideBanner(eng_);
    EXPECT_TRUE(logged("banner shown"));
    EXPECT_TRUE(logged("banner hidden"));
    // Counted again, so that neither sharing nor a banner can pass for a quit.
    EXPECT_EQ(quits_, 1);
}

TEST_F(DesktopHost, EveryMethodIsThereUnderBothClasses) {
    install("");
    // The lookup goes by class, name and signature together, so a method registered under one
    // class alone fails here.
    for (const char* cls : {HostBridge::kHostActivityClass, HostBridge::kActivityBaseClass}) {
        EXPECT_TRUE(eng_.host().has(cls, "openURL", host_methods::kOpenUrlSignature));
        EXPECT_TRUE(eng_.host().has(cls, "exitByBackKey", host_methods::kVoidSignature));
        EXPECT_TRUE(eng_.host().has(cls, "showBanner", host_methods::kVoidSignature));
        EXPECT_TRUE(eng_.host().has(cls, "hideBanner", host_methods::kVoidSignature));
        EXPECT_TRUE(eng_.host().has(cls, "Share", host_methods::kShareSignature));
    }
}

// Asset folders in a temporary place, each with or without its own about.html.
class ShippedPage : public DesktopHost {
  protected:
    void SetUp() override {
        // mkdtemp writes over the six X characters in place, so it needs a writable string that
        // outlives the path expression.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "casefile-more-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of TearDown.
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path folder(const std::string& name, bool withPage) {
        std::filesystem::path dir = root_ / name;
        std::filesystem::create_directories(dir);
        // The temporary stream is closed at the end of this statement, so the page is on disk
        // before the folder is returned.
        if (withPage) std::ofstream(dir / desktop::kShippedPage) << "<!doctype html>";
        return dir;
    }
    std::filesystem::path root_;
};

TEST_F(ShippedPage, WithNoPageSetMoreOpensTheGamesOwnPage) {
    std::filesystem::path pack = folder("assets", true);
    // The folder without a page comes first, so this also shows that the search goes on to the
    // next one.
    install(desktop::morePage("", {folder("art", false), pack}));
    HostBridge::openURL(eng_, "moreshow");
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], "file://" + (pack / "about.html").string());
    // log_[0] is read only when the check fails, which means the log has a line.
    EXPECT_TRUE(log_.empty()) << log_[0];
}

TEST_F(ShippedPage, AGivenPageWinsAndDeliveredArtCanBringItsOwn) {
    std::filesystem::path art = folder("art", true), pack = folder("assets", true);
    EXPECT_EQ(desktop::morePage("https://example.com/more", {art, pack}),
              "https://example.com/more");
    // Both folders have a page, so their order in the list decides: art comes before pack.
    EXPECT_EQ(desktop::morePage("", {art, pack}), desktop::fileUrl(art / "about.html"));
}

TEST_F(ShippedPage, APackWithoutThePageLeavesMoreLoggedOnly) {
    // A folder without the page and a folder that does not exist both count as no page.
    install(desktop::morePage("", {folder("assets", false), root_ / "missing"}));
    HostBridge::openURL(eng_, "moreshow");
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(logged("More: no page to open"));
}

TEST(FileUrl, EscapesWhatAUrlCannotCarryAndMakesThePathWhole) {
    // The two UTF-8 bytes of ü are escaped one by one, as %C3%BC, and the percent sign itself
    // becomes %25. Slashes stay as separators.
    EXPECT_EQ(desktop::fileUrl("/opt/Case File/100% #1?/über.html"),
              "file:///opt/Case%20File/100%25%20%231%3F/%C3%BCber.html");
    // The "." is dropped and "assets/.." cancels out, which leaves a single assets.
    EXPECT_EQ(desktop::fileUrl("/opt/casefile/./assets/../assets/about.html"),
              "file:///opt/casefile/assets/about.html");
    // The whole path depends on the working directory, so only its start and its ending are
    // checked.
    std::string relative = desktop::fileUrl("assets/about.html");
    EXPECT_EQ(relative.rfind("file:///", 0), 0u) << relative;
    EXPECT_NE(relative.find("/assets/about.html"), std::string::npos) << relative;
}

TEST(HeadlessHost, EveryRequestIsLoggedWithItsArguments) {
    engine::Engine eng;
    std::vector<std::string> log;
    automation::registerLoggingHost(eng.host(), [&](const std::string& l) { log.push_back(l); });
    HostBridge::openURL(eng, "moreshow");
    HostBridge::ExitByBackKey(eng);
    HostBridge::Share(eng, "a", "b", "c", "d", "e");
    // The exit request is only logged, so Share after it still arrives, and the lines keep the
    // order of the calls.
    EXPECT_EQ(log, (std::vector<std::string>{"host: openURL moreshow", "host: exitByBackKey",
                                             "host: Share a b c d e"}));
}

}  // namespace
