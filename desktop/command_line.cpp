#include "desktop/command_line.h"

#include <cctype>
#include <fstream>
#include <system_error>

#include "automation/text.h"
#include "automation/time_scale.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

std::string inQuotes(const std::string& s) {
    return "'" + s + "'";
}

// A URL as far as the desktop can tell: a scheme ("https:", "mailto:") and something after it,
// with no spaces or control characters.
bool looksLikeUrl(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

}  // namespace

std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    std::string_view all(text);
    auto w = automation::parseInteger(all.substr(0, x));
    auto h = automation::parseInteger(all.substr(x + 1));
    if (!w || !h || text[0] == '+' || text[0] == '-' || text[x + 1] == '+' || text[x + 1] == '-')
        return std::nullopt;
    if (*w < kMinWindowSide || *w > kMaxWindowSide || *h < kMinWindowSide || *h > kMaxWindowSide)
        return std::nullopt;
    return std::make_pair(*w, *h);
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    auto fail = [&](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            if (size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        } else {
            return fail("unexpected argument " + inQuotes(arg) + " (options start with --)");
        }

        // Flags without a value.
        auto flag = [&](bool& target) -> bool {
            if (inlineValue) return false;
            target = true;
            return true;
        };
        if (arg == "--fullscreen" || arg == "--headless" || arg == "--version" || arg == "--help" ||
            arg == "--check") {
            bool& target = arg == "--fullscreen" ? o.fullscreen
                           : arg == "--headless" ? o.headless
                           : arg == "--version"  ? o.version
                           : arg == "--check"    ? o.check
                                                 : o.help;
            if (!flag(target)) return fail(inQuotes(arg) + " takes no value");
            continue;
        }

        // Options with a value: inline after '=' or the next argument.
        static const char* const withValue[] = {"--assets",       "--data-dir",   "--window",
                                                "--more-url",     "--time-scale", "--script",
                                                "--check-assets", "--record"};
        bool known = false;
        for (const char* name : withValue)
            known = known || arg == name;
        if (!known) {
            if (arg == "--") return fail("unexpected argument '--'");
            return fail("unknown option " + inQuotes(arg));
        }
        std::string what = arg == "--window"       ? "a size WxH"
                           : arg == "--more-url"   ? "a URL"
                           : arg == "--time-scale" ? "a number K"
                           : arg == "--script"     ? "a file (or - for standard input)"
                           : arg == "--record"     ? "a file to write"
                                                   : "a folder";
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) return fail(inQuotes(arg) + " needs " + what);
            value = args[++i];
            // "--assets --headless" is a forgotten value, not a folder called "--headless".
            if (value.rfind("--", 0) == 0 && value.size() > 2)
                return fail(inQuotes(arg) + " needs " + what + ", not the option " +
                            inQuotes(value));
        }
        if (value.empty()) return fail(inQuotes(arg) + " needs " + what + ", got nothing");

        if (arg == "--assets") {
            o.assets = fs::path(value);
        } else if (arg == "--data-dir") {
            o.dataDir = fs::path(value);
        } else if (arg == "--check-assets") {
            o.checkAssets = fs::path(value);
        } else if (arg == "--script") {
            o.script = value;
        } else if (arg == "--record") {
            o.record = fs::path(value);
        } else if (arg == "--window") {
            auto size = parseWindowSize(value);
            if (!size)
                return fail(
                    "'--window': " + inQuotes(value) + " is not a size like 1024x768 (each side " +
                    std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + ")");
            o.windowWidth = size->first;
            o.windowHeight = size->second;
        } else if (arg == "--time-scale") {
            auto k = automation::parseTimeScale(value);
            if (!k)
                return fail("'--time-scale': " + inQuotes(value) + " is not " +
                            automation::kTimeScaleRange);
            o.timeScale = *k;
            o.timeScaleGiven = true;
        } else if (arg == "--more-url") {
            if (!looksLikeUrl(value))
                return fail("'--more-url': " + inQuotes(value) +
                            " is not a URL (like https://example.com/games)");
            o.moreUrl = value;
        }
    }

    bool running = !o.help && !o.version && !o.checkAssets;
    if (o.script && !o.headless && running)
        return fail("'--script' runs only without a window: add --headless");
    if (o.record && o.headless && running)
        return fail(
            "'--record' records a session in the window: leave out --headless (a headless run "
            "is a script already)");
    if (o.check && !(o.headless && o.script) && running)
        return fail(
            "'--check' compares a replay with its recording: use it with --headless --script "
            "FILE");
    result.ok = true;
    return result;
}

std::string checkPaths(const Options& o) {
    std::error_code ec;
    if (o.assets) {
        if (!fs::exists(*o.assets, ec)) return "'--assets': no such folder: " + o.assets->string();
        if (!fs::is_directory(*o.assets, ec))
            return "'--assets': not a folder: " + o.assets->string();
    }
    if (o.dataDir && fs::exists(*o.dataDir, ec) && !fs::is_directory(*o.dataDir, ec))
        return "'--data-dir': not a folder: " + o.dataDir->string();
    if (o.record) {
        const fs::path& file = *o.record;
        if (fs::is_directory(file, ec)) return "'--record': a folder, not a file: " + file.string();
        fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        if (!fs::is_directory(folder, ec)) return "'--record': no such folder: " + folder.string();
    }
    if (o.script && *o.script != "-") {
        fs::path file(*o.script);
        if (!fs::exists(file, ec)) return "'--script': no such file: " + *o.script;
        if (fs::is_directory(file, ec)) return "'--script': a folder, not a file: " + *o.script;
        std::ifstream in(file);
        if (!in) return "'--script': cannot read " + *o.script;
    }
    return {};
}

std::string usageText() {
    return R"(usage: casefile [--assets DIR] [--data-dir DIR] [--window WxH] [--fullscreen]
                [--more-url URL] [--time-scale K] [--headless] [--script FILE|-]
                [--check] [--record FILE] [--check-assets DIR] [--version] [--help]

  --assets DIR        look for pictures, sounds and fonts in DIR before the generated pack
  --data-dir DIR      keep the progress store in DIR (default: $XDG_DATA_HOME/casefile, or
                      ~/.local/share/casefile; headless: a fresh folder removed at exit)
  --window WxH        window size in pixels (default 1024x768)
  --fullscreen        start in borderless fullscreen (F11 or Alt+Enter toggles it)
  --more-url URL      the page the More buttons open (default: none, the request is logged)
  --time-scale K      run game time K times faster (0.0000116 <= K <= 100; headless: each 1/60 s
                      step covers K/60 s of game time)
  --headless          run without a window: recording audio and host, fixed 1/60 s steps
  --script FILE|-     with --headless: run the commands in FILE, or from standard input
                      line by line with - (also the default for --headless)
  --check             with --script: compare the state at every check line and stop at the
                      first difference (exit status 3); a recording replays from the store and
                      time scale its head names
  --record FILE       in the window: write the session to FILE as a script, line by line, with
                      check lines of the state; replay it with --headless --script FILE --check
  --check-assets DIR  list every asset name the game can ask for and which of them DIR lacks
  --version           print the version
  --help              print this help

script commands (one a line; blank lines and lines starting with # are skipped):
  wait S                  advance S seconds of game time
  frame S                 one late frame: the steps of S seconds (at most 6) run back to back
  tap X Y                 touch down, one frame, touch up at design point (X, Y)
  down ID X Y | move ID X Y | up ID X Y   raw touches (drags, pinches)
  cancel ID               the touch is cancelled (as when the window goes to the background)
  drag X1 Y1 X2 Y2 S      down, moves every frame for S seconds, up
  key back | key NAME     key release (back, escape, backspace, menu, enter, space, other)
  background S            enter the background, S seconds pass, return
  shot FILE.png           draw the current frame to a PNG
  state                   print the game's state as one JSON line
  tree                    print the running screen's node tree as one JSON line
  check JSON              with --check: the state must hold every field JSON gives (a state
                          line, with "tree" the digest of the node tree, or a part of one)
  quit                    end the run
Design points: origin at the bottom left, y up, on a 1024 x 768 screen.
)";
}

}  // namespace desktop
