// The casefile program's command line: what it accepts, what each value must look like, and the
// usage text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/tables/DesignSize.h"

namespace desktop {

// The project's version, from project() in CMakeLists.txt.
inline constexpr const char* kVersion = CASEFILE_VERSION;
inline constexpr int kDefaultWindowWidth = kDesignWidth;
inline constexpr int kDefaultWindowHeight = kDesignHeight;
inline constexpr int kMinWindowSide = 32;
inline constexpr int kMaxWindowSide = 16384;

struct Options {
    std::optional<std::filesystem::path> assets;   // --assets DIR
    std::optional<std::filesystem::path> dataDir;  // --data-dir DIR
    int windowWidth = kDefaultWindowWidth;         // --window WxH
    int windowHeight = kDefaultWindowHeight;
    bool fullscreen = false;                              // --fullscreen
    std::string moreUrl;                                  // --more-url URL (empty: none)
    double timeScale = 1;                                 // --time-scale K
    bool timeScaleGiven = false;                          // --time-scale was on the command line
    bool headless = false;                                // --headless
    std::optional<std::string> script;                    // --script FILE|- ("-": standard input)
    bool check = false;                                   // --check: compare the script's checks
    std::optional<std::filesystem::path> record;          // --record FILE (window)
    std::optional<std::filesystem::path> checkAssets;     // --check-assets DIR
    std::optional<std::filesystem::path> exportProgress;  // --export-progress FILE
    std::optional<std::filesystem::path> importProgress;  // --import-progress FILE
    bool version = false;                                 // --version
    bool help = false;                                    // --help
};

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // one line, without the program name, when !ok
};

// Parses the arguments after the program name. Options take their value as the next argument or
// after '=' ("--window 800x600", "--window=800x600"). Checks only the text of each value; the
// folders and files named are checked by checkPaths.
ParseResult parseCommandLine(const std::vector<std::string>& args);

// Checks what the named paths must be: --assets an existing folder, --data-dir a folder or
// nothing yet, --script a readable file (unless "-"), --record a file (not a folder) in an
// existing folder, --export-progress a file in an existing folder, --import-progress a readable
// file. An empty string when all is well.
std::string checkPaths(const Options& options);

// "WxH" with both sides in range; nothing when the text is not such a size.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text);

std::string usageText();

}  // namespace desktop
