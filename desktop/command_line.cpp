/*
 * Turns the program's arguments into `Options`, checks the paths they name and prints the usage
 * text. All three work from one table, `kOptions`, whose entries carry an option's name, its help,
 * the function that takes its value and, for some, a check of its path. Parsing judges only the
 * text and the way options combine; the file system is consulted by `checkPaths`, which is meant
 * for options that have been read in full. An option added to the table is thereby parsed, checked
 * and documented, while rules between options belong at the end of `parseCommandLine`.
 */
#include "desktop/command_line.h"

#include <cctype>
#include <fstream>
#include <system_error>

#include "automation/script_commands.h"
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
    // Refuses text with no colon, with nothing before it, or with nothing after it: "mailto:"
    // alone fails.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
    // The cast matters: the `<cctype>` functions are undefined for negative values, which a plain
    // char can hold for bytes above 0x7f.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // Reading the bytes as unsigned keeps those from 0x80 up out of the comparison, so UTF-8 text
    // passes while space, control characters and DEL do not.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

}  // namespace

std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
    // Splits at the first x of either case: "800X600" has it at 3, leaving "800" and "600".
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    std::string_view all(text);
    auto w = automation::parseInteger(all.substr(0, x));
    auto h = automation::parseInteger(all.substr(x + 1));
    // Signs are refused here, so "+800x600" is no size even if the number parser takes a sign.
    // Indexing `x + 1` is valid even when the x comes last, as a string ends in a readable null
    // character.
    if (!w || !h || text[0] == '+' || text[0] == '-' || text[x + 1] == '+' || text[x + 1] == '-')
        return std::nullopt;
    // Both limits are allowed values themselves.
    if (*w < kMinWindowSide || *w > kMaxWindowSide || *h < kMinWindowSide || *h > kMaxWindowSide)
        return std::nullopt;
    return std::make_pair(*w, *h);
}

namespace {

// The design size as a window size ("1024x768"): the default window and the example of a size.
const std::string kDesignWindowSize =
    std::to_string(kDesignWidth) + "x" + std::to_string(kDesignHeight);
// Must be defined above `kOptions`, which keeps only a view of it: objects in one file are
// initialised in order, and this string lives as long as the table.
const std::string kWindowHelp = "window size in pixels (default " + kDesignWindowSize + ")";

std::string windowSizeError(const std::string& value) {
    return inQuotes(value) + " is not a size like " + kDesignWindowSize + " (each side " +
           std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + ")";
}

// A file the program is to write: not a folder, in a folder that exists.
std::string fileToWriteCheck(const std::optional<fs::path>& file) {
    // An option that was not given has no path to check, and an empty string means nothing is
    // wrong, as in all the checks here.
    if (!file) return {};
    std::error_code ec;
    if (fs::is_directory(*file, ec)) return "a folder, not a file: " + file->string();
    // A bare name such as "run.txt" has an empty parent path, which would not pass as a folder; it
    // stands for the current one.
    fs::path folder = file->parent_path().empty() ? fs::path(".") : file->parent_path();
    if (!fs::is_directory(folder, ec)) return "no such folder: " + folder.string();
    return {};
}

std::string folderCheck(const std::optional<fs::path>& folder) {
    std::error_code ec;
    if (!folder) return {};
    // Asked before the folder test only so that a missing path and a path to something else get
    // different messages.
    if (!fs::exists(*folder, ec)) return "no such folder: " + folder->string();
    if (!fs::is_directory(*folder, ec)) return "not a folder: " + folder->string();
    return {};
}

// One option of the command line: what it is called, what its value is, what the usage text says
// of it, how its value is taken and what the path it names must be.
struct OptionEntry {
    // The full name with its dashes, compared exactly; abbreviations are not recognised.
    std::string_view name;
    // Being empty is what makes an option a flag: the parser then refuses a value, and the usage
    // text shows the name alone.
    std::string_view value;  // in the usage ("DIR"); empty for a flag
    std::string_view needs;  // what the value must be, for messages ("a folder")
    std::string_view help;   // a '\n' continues it on the next line
    // Takes the value into the options; what is wrong with it (without the option's name)
    // otherwise. A flag is given an empty value.
    std::string (*take)(Options& o, const std::string& value);
    // What the path the option names must be, once the whole line has been read; what is wrong
    // (without the option's name) otherwise.
    std::string (*checkPath)(const Options& o) = nullptr;
};

// The order here is the order of the usage text and also the order in which paths are checked. The
// lambdas capture nothing, which is what lets them convert to the plain function pointers of
// `OptionEntry`.
const OptionEntry kOptions[] = {
    {"--assets", "DIR", "a folder",
     "look for pictures, sounds and fonts in DIR before the generated pack",
     [](Options& o, const std::string& v) {
         o.assets = fs::path(v);
         return std::string();
     },
     [](const Options& o) { return folderCheck(o.assets); }},
    {"--data-dir", "DIR", "a folder",
     "keep the progress store in DIR (default: $XDG_DATA_HOME/casefile, or\n"
     "~/.local/share/casefile; headless: a fresh folder removed at exit)",
     [](Options& o, const std::string& v) {
         o.dataDir = fs::path(v);
         return std::string();
     },
     [](const Options& o) -> std::string {
         std::error_code ec;
         // A folder that does not exist yet passes; only something else already standing at that
         // path is refused.
         if (o.dataDir && fs::exists(*o.dataDir, ec) && !fs::is_directory(*o.dataDir, ec))
             return "not a folder: " + o.dataDir->string();
         return {};
     }},
    {"--window", "WxH", "a size WxH", kWindowHelp,
     [](Options& o, const std::string& v) {
         auto size = parseWindowSize(v);
         if (!size) return windowSizeError(v);
         // Width and height are written only after the whole value has been accepted, so a bad
         // size leaves both as they were.
         o.windowWidth = size->first;
         o.windowHeight = size->second;
         return std::string();
     }},
    {"--fullscreen", "", "", "start in borderless fullscreen (F11 or Alt+Enter toggles it)",
     [](Options& o, const std::string&) {
         o.fullscreen = true;
         return std::string();
     }},
    {"--more-url", "URL", "a URL",
     "the page the More buttons open (default: the game's own about.html)",
     [](Options& o, const std::string& v) {
         if (!looksLikeUrl(v))
             return inQuotes(v) + " is not a URL (like https://example.com/games)";
         o.moreUrl = v;
         return std::string();
     }},
    {"--time-scale", "K", "a number K",
     "run game time K times faster (0.0000116 <= K <= 100; headless: each 1/60 s\n"
     "step covers K/60 s of game time)",
     [](Options& o, const std::string& v) {
         auto k = automation::parseTimeScale(v);
         if (!k) return inQuotes(v) + " is not " + automation::kTimeScaleRange;
         o.timeScale = *k;
         // Records that the option was used, since the number alone cannot show whether a scale
         // was asked for or is the default.
         o.timeScaleGiven = true;
         return std::string();
     }},
    {"--headless", "", "", "run without a window: recording audio and host, fixed 1/60 s steps",
     [](Options& o, const std::string&) {
         o.headless = true;
         return std::string();
     }},
    {"--script", "FILE|-", "a file (or - for standard input)",
     "with --headless: run the commands in FILE, or from standard input\n"
     "line by line with - (also the default for --headless)",
     [](Options& o, const std::string& v) {
         // Kept as text rather than as a path, because "-" stands for standard input and not for a
         // file.
         o.script = v;
         return std::string();
     },
     [](const Options& o) -> std::string {
         if (!o.script || *o.script == "-") return {};
         std::error_code ec;
         fs::path file(*o.script);
         if (!fs::exists(file, ec)) return "no such file: " + *o.script;
         if (fs::is_directory(file, ec)) return "a folder, not a file: " + *o.script;
         // Opening the file is the real test of whether it can be read; the stream closes again on
         // return.
         std::ifstream in(file);
         if (!in) return "cannot read " + *o.script;
         return {};
     }},
    {"--check", "", "",
     "with --script: compare the state at every check line and stop at the\n"
     "first difference (exit status 3); a recording replays from the store and\n"
     "time scale its head names",
     [](Options& o, const std::string&) {
         o.check = true;
         return std::string();
     }},
    {"--record", "FILE", "a file to write",
     "in the window: write the session to FILE as a script, line by line, with\n"
     "check lines of the state; replay it with --headless --script FILE --check",
     [](Options& o, const std::string& v) {
         o.record = fs::path(v);
         return std::string();
     },
     [](const Options& o) { return fileToWriteCheck(o.record); }},
    {"--check-assets", "DIR", "a folder",
     "list every asset name the game can ask for and which of them DIR lacks",
     [](Options& o, const std::string& v) {
         // Has no path check of its own: `checkAssets` tests the folder itself and answers with
         // status 2.
         o.checkAssets = fs::path(v);
         return std::string();
     }},
    {"--export-progress", "FILE", "a file to write",
     "write the progress in the store (see --data-dir) to FILE: one line that\n"
     "is also a code to copy; --import-progress brings it back",
     [](Options& o, const std::string& v) {
         o.exportProgress = fs::path(v);
         return std::string();
     },
     [](const Options& o) { return fileToWriteCheck(o.exportProgress); }},
    {"--import-progress", "FILE", "a file",
     "merge the progress copy in FILE into the store; nothing is ever lowered\n"
     "(a level won in either is won, the better of two star ratings is kept)",
     [](Options& o, const std::string& v) {
         o.importProgress = fs::path(v);
         return std::string();
     },
     [](const Options& o) -> std::string {
         if (!o.importProgress) return {};
         std::error_code ec;
         const fs::path& file = *o.importProgress;
         if (!fs::exists(file, ec)) return "no such file: " + file.string();
         if (fs::is_directory(file, ec)) return "a folder, not a file: " + file.string();
         // Reached only by something that exists and is not a folder, such as a pipe or a device,
         // which is not accepted as a progress copy.
         if (!fs::is_regular_file(file, ec)) return "not a plain file: " + file.string();
         return {};
     }},
    {"--version", "", "", "print the version",
     [](Options& o, const std::string&) {
         o.version = true;
         return std::string();
     }},
    {"--help", "", "", "print this help",
     [](Options& o, const std::string&) {
         o.help = true;
         return std::string();
     }},
};

// The usage line's width, and the column where an option's help starts.
constexpr size_t kUsageWidth = 88;
constexpr size_t kOptionIndent = 2;
// Counted from the start of the line, indent included; an option too long to fit pushes its help
// further right.
constexpr size_t kOptionColumn = 22;

// Returns a pointer into the static table, valid for the whole run, or null when no entry has that
// name.
const OptionEntry* optionNamed(const std::string& name) {
    for (const OptionEntry& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// The option as the user types it, "--assets DIR" or just "--headless"; used for both parts of the
// usage text.
std::string named(const OptionEntry& o) {
    return std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
}

}  // namespace

// Reads from left to right and stops at the first mistake. A repeated option is not an error: its
// value is stored again, so the last one counts. After a failure the options may be half filled
// and only `error` is of use.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    // Returns a copy of the result, so each error can be reported in a single return statement.
    auto fail = [&](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) != 0)
            return fail("unexpected argument " + inQuotes(arg) + " (options start with --)");
        // Only the first '=' separates: "--script=a=b.txt" gives the name "--script" and the value
        // "a=b.txt".
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Comes after the split, so that "--=x" is caught as well as a bare "--".
        if (arg == "--") return fail("unexpected argument '--'");
        const OptionEntry* option = optionNamed(arg);
        if (!option) return fail("unknown option " + inQuotes(arg));

        std::string value;
        if (option->value.empty()) {
            // Tests whether there was an '=' at all, not what followed it, so "--headless=" is
            // refused too.
            if (inlineValue) return fail(inQuotes(arg) + " takes no value");
        } else {
            // A value inline after '=' or the next argument.
            const std::string needs = inQuotes(arg) + " needs " + std::string(option->needs);
            if (inlineValue) {
                value = *inlineValue;
            } else {
                if (i + 1 >= args.size()) return fail(needs);
                // Steps past the value so the loop does not read it as an option. The check for a
                // forgotten value applies only here: a folder whose name does start with dashes
                // can still be given as "--assets=--name".
                value = args[++i];
                // "--assets --headless" is a forgotten value, not a folder called "--headless".
                if (value.rfind("--", 0) == 0 && value.size() > 2)
                    return fail(needs + ", not the option " + inQuotes(value));
            }
            // Covers "--assets=" as well as an empty argument, so a taker with a value never sees
            // an empty one.
            if (value.empty()) return fail(needs + ", got nothing");
        }
        // The taker's message leaves out the option's name, which is put in front here in the same
        // form for all of them.
        if (std::string wrong = option->take(o, value); !wrong.empty())
            return fail(inQuotes(arg) + ": " + wrong);
    }

    // Checked after the loop, so the order in which the two were typed makes no difference.
    if (o.exportProgress && o.importProgress)
        return fail(
            "'--export-progress' and '--import-progress' go one at a time: import first, then "
            "export");
    // True when the game itself would start. The rules below apply only then, so "--help" beside a
    // stray "--script" still gives help instead of an error.
    bool running =
        !o.help && !o.version && !o.checkAssets && !o.exportProgress && !o.importProgress;
    if (o.script && !o.headless && running)
        return fail("'--script' runs only without a window: add --headless");
    if (o.record && o.headless && running)
        return fail(
            "'--record' records a session in the window: leave out --headless (a headless run "
            "is a script already)");
    // Both are needed: "--check" with "--headless" alone fails, since commands from the default
    // standard input do not count as a given script.
    if (o.check && !(o.headless && o.script) && running)
        return fail(
            "'--check' compares a replay with its recording: use it with --headless --script "
            "FILE");
    result.ok = true;
    return result;
}

std::string checkPaths(const Options& options) {
    // Reports the first problem in table order, whatever the order on the command line, and looks
    // no further. Entries without a check are skipped.
    for (const OptionEntry& o : kOptions)
        if (o.checkPath)
            if (std::string wrong = o.checkPath(options); !wrong.empty())
                return inQuotes(std::string(o.name)) + ": " + wrong;
    return {};
}

std::string usageText() {
    std::string text = "usage: casefile";
    // Blanks as wide as "usage: casefile", 15 columns; with the space put before each item,
    // continued lines align with the first option.
    const std::string indent(std::string("usage: casefile").size(), ' ');
    // Where the current line begins in `text`, so that its length can be had by subtraction
    // without searching for the last newline.
    size_t lineStart = 0;
    for (const OptionEntry& o : kOptions) {
        std::string item = "[" + named(o) + "]";
        // The 1 is the space before the item. An item is never split, so one that does not fit
        // moves to the next line whole.
        if (text.size() - lineStart + 1 + item.size() > kUsageWidth) {
            text += "\n";
            lineStart = text.size();
            text += indent;
        }
        text += " " + item;
    }
    text += "\n\n";
    for (const OptionEntry& o : kOptions) {
        std::string left = std::string(kOptionIndent, ' ') + named(o);
        // Pads to the help column, or by two spaces when the option reaches too far: "  --assets
        // DIR" is 14 long and gets 8, while "  --export-progress FILE" is 24 long and gets 2, so
        // its help starts at 26.
        left += std::string(left.size() + 2 < kOptionColumn ? kOptionColumn - left.size() : 2, ' ');
        std::string_view help = o.help;
        for (size_t nl; (nl = help.find('\n')) != std::string_view::npos;
             help.remove_prefix(nl + 1)) {
            text += left + std::string(help.substr(0, nl)) + "\n";
            // After the first line the option's name gives way to blanks, so continuation lines
            // start at the help column even where the first one was pushed right.
            left = std::string(kOptionColumn, ' ');
        }
        // Writes what follows the last newline, which is the whole help when it has none.
        text += left + std::string(help) + "\n";
    }
    text += "\nscript commands (one a line; blank lines and lines starting with # are skipped):\n";
    // Taken from the automation code, so the commands listed are the ones that module describes
    // and need no second list here.
    text += automation::scriptCommandsHelp();
    text += "Design points: origin at the bottom left, y up, on a " + std::to_string(kDesignWidth) +
            " x " + std::to_string(kDesignHeight) + " screen.\n";
    return text;
}

}  // namespace desktop
