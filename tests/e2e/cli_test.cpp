// The casefile command line, run as the real program.
#include <gtest/gtest.h>

#include "automation/time_scale.h"
#include "desktop/command_line.h"
#include "e2e/script_process.h"

namespace {

using e2e::runCasefile;

// Without a newline, find gives npos and substr returns the whole text, so one unfinished line or
// an empty string works too.
std::string firstLine(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

// One row of the table below. Its what text labels the failures and also becomes the test's name,
// so it must stay unique even after the name function has replaced spaces and signs with
// underscores.
struct BadCommandLine {
    const char* what;
    // An argument that is exactly "@FILE" is replaced by the path of a real file when the test
    // runs. Inside a longer argument, such as "--assets=@FILE", it would be passed on unchanged.
    std::vector<std::string> args;
    const char* message;  // part of the one line on standard error
};

class CommandLineErrors : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(CommandLineErrors, GiveOneLineTheUsageAndStatus2) {
    const BadCommandLine& c = GetParam();
    e2e::TempDir dir;
    std::vector<std::string> args;
    // The table is built before any test has its temporary folder, so the path can only be filled
    // in here.
    for (const std::string& a : c.args)
        args.push_back(a == "@FILE" ? (dir / "file").string() : a);
    // The file must exist before the program starts: the rows that use it expect complaints other
    // than a missing file.
    e2e::writeFile(dir / "file", "not a folder");
    // The input asks for the state, so a run that got past its options would print something and
    // fail the check for empty output.
    auto r = runCasefile(args, "state\n", {}, 20);
    EXPECT_EQ(r.status, 2) << c.what;
    // rfind with position 0 looks only at the start of the text, so this is a "starts with" check.
    // The usage may follow, but the message has to be the first line.
    EXPECT_EQ(firstLine(r.err).rfind("casefile: ", 0), 0u) << r.err;
    EXPECT_NE(firstLine(r.err).find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("usage: casefile"), std::string::npos) << c.what;
    // Nothing ran: no state was printed, and the file named as a folder is untouched.
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "file"));
}

// Each row gives only a part of the expected message. The numeric rows lie outside the limits
// tested at the end of the file: 10x10 is below the least window, 32x32, and 101 is above the
// greatest time scale, 100. The rows with /tmp need that folder to exist, and those under /no/such
// need it to be absent. The last row imports a file that does exist, so the clash of the two
// options is the error left to report.
INSTANTIATE_TEST_SUITE_P(
    Cli, CommandLineErrors,
    ::testing::Values(
        BadCommandLine{"unknown option", {"--bogus"}, "unknown option '--bogus'"},
        BadCommandLine{"single dash", {"-h"}, "unexpected argument '-h'"},
        BadCommandLine{"stray word", {"--headless", "play"}, "unexpected argument 'play'"},
        BadCommandLine{"missing value at the end", {"--window"}, "'--window' needs a size"},
        BadCommandLine{"value forgotten before the next option",
                       {"--assets", "--headless"},
                       "'--assets' needs a folder, not the option '--headless'"},
        BadCommandLine{"empty inline value", {"--data-dir="}, "'--data-dir' needs a folder"},
        BadCommandLine{"window without x", {"--window", "800"}, "'800' is not a size"},
        BadCommandLine{"window too small", {"--window", "10x10"}, "'10x10' is not a size"},
        BadCommandLine{"window with a sign", {"--window=+800x600"}, "is not a size"},
        BadCommandLine{"window not numbers", {"--window=wide x600"}, "is not a size"},
        BadCommandLine{"time scale zero", {"--time-scale", "0"}, "'0' is not a number from"},
        BadCommandLine{"time scale too small", {"--time-scale", "1e-300"}, "at most a day"},
        BadCommandLine{"time scale a day too slow", {"--time-scale", "0.00001"}, "'0.00001'"},
        BadCommandLine{"time scale negative", {"--time-scale=-2"}, "'-2' is not a number"},
        BadCommandLine{"time scale too big", {"--time-scale", "101"}, "'101' is not a number"},
        BadCommandLine{"time scale nan", {"--time-scale", "nan"}, "'nan' is not a number"},
        BadCommandLine{"time scale with unit", {"--time-scale", "2x"}, "'2x' is not a number"},
        BadCommandLine{"flag with a value", {"--fullscreen=yes"}, "'--fullscreen' takes no value"},
        BadCommandLine{"more url without scheme", {"--more-url", "example.com"}, "is not a URL"},
        BadCommandLine{"script without headless", {"--script", "-"}, "add --headless"},
        BadCommandLine{"assets folder missing",
                       {"--headless", "--assets", "/no/such/folder"},
                       "'--assets': no such folder: /no/such/folder"},
        BadCommandLine{"assets is a file", {"--headless", "--assets", "@FILE"}, "not a folder"},
        BadCommandLine{"data dir is a file",
                       {"--headless", "--data-dir", "@FILE"},
                       "'--data-dir': not a folder"},
        BadCommandLine{"script missing",
                       {"--headless", "--script", "/no/such/script.txt"},
                       "'--script': no such file"},
        BadCommandLine{
            "record headless", {"--headless", "--record", "x.txt"}, "leave out --headless"},
        BadCommandLine{"record into a missing folder",
                       {"--record", "/no/such/folder/session.txt"},
                       "'--record': no such folder: /no/such/folder"},
        BadCommandLine{
            "record onto a folder", {"--record", "/tmp"}, "'--record': a folder, not a file"},
        BadCommandLine{"record without a file", {"--record"}, "'--record' needs a file to write"},
        BadCommandLine{"check in the window", {"--check"}, "use it with --headless --script FILE"},
        BadCommandLine{
            "check without a script", {"--headless", "--check"}, "--headless --script FILE"},
        BadCommandLine{"check with a value", {"--check=yes"}, "'--check' takes no value"},
        BadCommandLine{"import of a missing file",
                       {"--import-progress", "/no/such/copy.txt"},
                       "'--import-progress': no such file"},
        BadCommandLine{"import of a folder",
                       {"--import-progress", "/tmp"},
                       "'--import-progress': a folder, not a file"},
        BadCommandLine{"export into a missing folder",
                       {"--export-progress", "/no/such/folder/copy.txt"},
                       "'--export-progress': no such folder"},
        BadCommandLine{"export and import at once",
                       {"--export-progress", "a.txt", "--import-progress", "@FILE"},
                       "one at a time"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and no two may
        // be equal. "window without x" becomes window_without_x.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Cli, HelpAndVersionPrintToStandardOutput) {
    auto help = runCasefile({"--help"});
    EXPECT_EQ(help.status, 0);
    // Asked for, the usage goes to standard output with status 0; after a bad command line it goes
    // to standard error with status 2.
    EXPECT_EQ(help.out.rfind("usage: casefile", 0), 0u);
    EXPECT_NE(help.out.find("--time-scale K"), std::string::npos);
    EXPECT_NE(help.out.find("shot FILE.png"), std::string::npos);
    EXPECT_NE(help.out.find("--record FILE"), std::string::npos);
    EXPECT_NE(help.out.find("check JSON"), std::string::npos);
    EXPECT_EQ(help.err, "");

    auto version = runCasefile({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compared whole, so nothing but this one line may be printed.
    EXPECT_EQ(version.out, std::string("casefile ") + desktop::kVersion + "\n");
}

TEST(Cli, WithoutADisplayTheMessageNamesHeadless) {
    // Neither a named X11 driver nor SDL's own choice may end up in an invisible window.
    for (std::optional<std::string> driver :
         {std::optional<std::string>("x11"), std::optional<std::string>()}) {
        // A new data folder for each driver, so the second run does not start from what the first
        // one left.
        e2e::TempDir data;
        auto r = runCasefile({"--data-dir", data.path().string()}, "",
                             {{"SDL_VIDEODRIVER", driver},
                              {"DISPLAY", std::nullopt},
                              {"WAYLAND_DISPLAY", std::nullopt}},
                             20);
        // Status 1, not 2: the command line itself is valid, and it is the start of the display
        // that fails.
        EXPECT_EQ(r.status, 1) << driver.value_or("(default)");
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    }
}

// The parser on its own: the values it accepts and what they become.
TEST(Cli, ParsesEveryOptionInBothForms) {
    // The list mixes "--option value" with "--option=value". It also covers a capital X in the
    // window size and a lone "-" as a value, which must not be taken for an option. --headless has
    // to be there because a script is refused without it. Nothing here creates art, store or pack,
    // so the test counts on the parser not to require them.
    auto r = desktop::parseCommandLine({"--assets", "art", "--data-dir=store", "--window",
                                        "800X600", "--fullscreen", "--more-url",
                                        "https://example.com/more", "--time-scale=2.5",
                                        "--headless", "--script", "-", "--check-assets", "pack"});
    // Stops here on a refusal, since the options of a failed parse would only add misleading
    // failures.
    ASSERT_TRUE(r.ok) << r.error;
    const auto& o = r.options;
    EXPECT_EQ(o.assets, std::filesystem::path("art"));
    EXPECT_EQ(o.dataDir, std::filesystem::path("store"));
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 600);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.moreUrl, "https://example.com/more");
    EXPECT_DOUBLE_EQ(o.timeScale, 2.5);
    EXPECT_TRUE(o.headless);
    // The dash is kept as given; the parser does not turn it into a path or a stream.
    EXPECT_EQ(o.script, std::optional<std::string>("-"));
    EXPECT_EQ(o.checkAssets, std::filesystem::path("pack"));

    // The list holds the arguments without the program's name, so an empty one is a plain launch
    // and must be accepted.
    auto defaults = desktop::parseCommandLine({});
    ASSERT_TRUE(defaults.ok);
    EXPECT_EQ(defaults.options.windowWidth, 1024);
    EXPECT_EQ(defaults.options.windowHeight, 768);
    EXPECT_DOUBLE_EQ(defaults.options.timeScale, 1);
    EXPECT_FALSE(defaults.options.headless);
    // Empty means that no page was given; desktop::morePage then looks for a page in the asset
    // folders.
    EXPECT_EQ(defaults.options.moreUrl, "");
}

TEST(Cli, WindowSizeAndTimeScaleLimits) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Both limits are themselves allowed: 32 and 16384 pass, 31 and 16385 do not. In the two
    // failing rows the other side is valid, so one bad side is enough. A missing side, a space or
    // a third number is refused because the whole text has to be a size.
    for (Case c : {Case{"32x32", true}, Case{"16384x16384", true}, Case{"31x600", false},
                   Case{"800x16385", false}, Case{"800x", false}, Case{"x600", false},
                   Case{"800x600x2", false}, Case{"800 x600", false}, Case{"0x0", false}})
        EXPECT_EQ(desktop::parseWindowSize(c.text).has_value(), c.ok) << c.text;
    // 100 is the greatest scale and still allowed, while 100.001 is over it. An exponent is fine,
    // so 1e1 is 10. strtod would read "0x10" as 16 and skip the space in " 2", but both must be
    // refused here, so replacing the parser with a bare strtod call would break these rows.
    for (Case c : {Case{"100", true}, Case{"0.01", true}, Case{"1e1", true}, Case{"100.001", false},
                   Case{"0", false}, Case{"inf", false}, Case{"0x10", false}, Case{"", false},
                   Case{" 2", false}})
        EXPECT_EQ(automation::parseTimeScale(c.text).has_value(), c.ok) << c.text;
}

}  // namespace
