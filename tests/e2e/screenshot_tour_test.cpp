// The screenshot tour still plays through: every shot the README shows is taken, case 1 is closed
// on the way and case 2's first level runs out of time at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "e2e/script_process.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(CASEFILE_TEST_FIXTURES).parent_path().parent_path();

std::string readAll(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(ScreenshotTour, TakesEveryShotTheReadmeShowsAndPlaysThrough) {
    const std::string tour = readAll(kSource / "docs/screenshots/tour.script");
    ASSERT_FALSE(tour.empty());
    e2e::TempDir shots, data;
    const std::string script =
        std::regex_replace(tour, std::regex("docs/screenshots/"), shots.path().string() + "/");
    const auto r =
        e2e::runCasefile({"--headless", "--data-dir", data.path().string()}, script, {}, 120);
    ASSERT_EQ(r.status, 0) << r.err;

    std::set<std::string> shown;
    const std::string readme = readAll(kSource / "README.md");
    const std::regex picture(R"(docs/screenshots/([a-z0-9_]+\.png))");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), picture);
         it != std::sregex_iterator(); ++it)
        shown.insert((*it)[1]);
    ASSERT_GE(shown.size(), 10u);
    for (const auto& name : shown) {
        EXPECT_TRUE(fs::is_regular_file(shots / name)) << name << " was not taken";
        EXPECT_TRUE(fs::is_regular_file(kSource / "docs/screenshots" / name))
            << name << " is not in docs/screenshots";
    }

    // The last line is the state at the end: case 2's first level, case 1 closed.
    std::string last, line;
    std::istringstream lines(r.out);
    while (std::getline(lines, line))
        if (!line.empty() && line.front() == '{') last = line;
    EXPECT_NE(last.find("\"scene\":\"PlayArea\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"isCaseNo\":2"), std::string::npos) << last;
    EXPECT_NE(last.find("\"actionNo\":2"), std::string::npos) << last;
}

}  // namespace
