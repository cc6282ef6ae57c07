/*
 * Turns the argument list into a single run and hands its exit status back up. runProgram settles
 * the short runs first (usage, version, asset check, progress export or import) and otherwise goes
 * on to the window or the headless script run. A headless run picks a store folder, reads the
 * script's recording head, sets up the engine, puts the recorded store in place, launches the
 * application and only then feeds it the script. That order matters, because the game must launch
 * on the store and time scale its recording started from. Messages go to standard error, each
 * starting with the program's name.
 */
#include "desktop/program.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>

#include "automation/host_actions.h"
#include "automation/recording.h"
#include "automation/script.h"
#include "desktop/check_assets.h"
#include "desktop/progress_files.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/sdl_renderer.h"
#include "game/app/GameApplication.h"
#include "game/tables/AssetNames.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

// A fresh folder for a headless run's store, removed when the run ends.
class TemporaryFolder {
  public:
    // mkdtemp replaces the X's inside `pattern` itself, so afterwards the string holds the real
    // folder name. path_ is set only on success, which is how the destructor knows there is a
    // folder to remove.
    bool create(std::string& error) {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "casefile-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = "cannot make a temporary folder in " + base.string() + ": " +
                    std::generic_category().message(errno);
            return false;
        }
        path_ = pattern;
        return true;
    }
    ~TemporaryFolder() {
        if (path_.empty()) return;
        // With an error code, a folder that cannot be removed is passed over instead of throwing
        // from a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Standard error with "casefile: " at the start of every line, for the script runner, whose
// lines ("line 3: tap: ...") do not name the program themselves.
class ProgramLines : public std::streambuf {
  public:
    explicit ProgramLines(std::ostream& to) : to_(to) {}

  protected:
    // The buffer has no storage of its own, so each character arrives here. The prefix waits for
    // the first character of a line: "a\nb" becomes "casefile: a\ncasefile: b", and a final
    // newline leaves no stray prefix behind it.
    int overflow(int ch) override {
        // End-of-file carries no character to write; any other value returned means success.
        if (ch == traits_type::eof()) return traits_type::not_eof(ch);
        if (lineStart_) to_ << "casefile: ";
        to_.put(static_cast<char>(ch));
        lineStart_ = ch == '\n';
        return ch;
    }
    int sync() override {
        to_.flush();
        return to_ ? 0 : -1;
    }

  private:
    std::ostream& to_;
    bool lineStart_ = true;
};

int usageError(const std::string& message) {
    std::cerr << "casefile: " << message << "\n\n" << usageText();
    return 2;
}

// Before a replay starts: a fresh store takes the contents the recording started from; a store
// that already holds something must hold the same (it is never overwritten).
bool startFromRecordedStore(engine::Settings& store, const automation::StoreContents& recorded,
                            bool check, const fs::path& dataDir, std::ostream& err) {
    if (store.entries().empty()) {
        for (const auto& [key, value] : recorded) {
            // Recorded values are held as numbers with a flag for their type, so a bool goes back
            // as a bool and not as an int.
            if (value.isBool)
                store.setBool(key, value.value != 0);
            else
                store.setInt(key, value.value);
        }
        if (!store.flush()) {
            err << "casefile: cannot write the recorded store into " << dataDir.string() << "\n";
            return false;
        }
        return true;
    }
    // An empty result means the two stores agree. Otherwise --check turns the difference into a
    // failure, while a plain replay gets a warning and goes on with the store it found.
    auto difference = automation::storeDifference(store.entries(), recorded);
    if (!difference) return true;
    err << "casefile: " << (check ? "" : "warning: ") << "the store in " << dataDir.string()
        << " is not the one the recording started from (" << *difference << ")";
    if (check) {
        err << "; leave out --data-dir to replay from the recorded store\n";
        return false;
    }
    err << "; replaying on it anyway\n";
    return true;
}

}  // namespace

// Tries the running program's link in /proc first, then argv0 made absolute, then argv0 as typed,
// and last the current folder. A program at /opt/game/casefile gives /opt/game.
fs::path executableDir(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.parent_path();
    if (argv0 && *argv0) {
        fs::path p = fs::weakly_canonical(fs::path(argv0), ec);
        if (!ec) return p.parent_path();
        return fs::path(argv0).parent_path();
    }
    return fs::current_path(ec);
}

bool setUpEngine(engine::Engine& eng, const Options& options, const fs::path& dataDir,
                 const fs::path& exeDir, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // is_directory writes to the same `ec`, so the message gives the system's reason when there is
    // one and "not a folder" otherwise.
    if (ec || !fs::is_directory(dataDir, ec)) {
        err << "casefile: cannot use the data folder " << dataDir.string() << ": "
            << (ec ? ec.message() : std::string("not a folder")) << "\n";
        return false;
    }
    auto store = engine::Settings::open(dataDir / "casefile.sqlite");
    // The notice has to be read before the store is moved into the engine on the next line. It is
    // only reported; start-up goes on.
    if (!store->notice().empty()) err << "casefile: " << store->notice() << "\n";
    eng.setSettings(std::move(store));

    // Folders are searched in this order, so pictures from --assets come before those of the pack.
    std::vector<fs::path> folders;
    if (options.assets) folders.push_back(*options.assets);
    fs::path pack = exeDir / "assets";
    if (!fs::is_directory(pack, ec))
        err << "casefile: warning: no asset pack beside the program (" << pack.string()
            << "); missing pictures show as placeholders\n";
    // A missing pack only brings the warning above; its folder is listed all the same.
    folders.push_back(pack);
    eng.assets().setFolders(folders);
    eng.assets().setDefaultFont(asset_names::kDefaultFont);
    // Labels are measured with the real font metrics from the start, whether or not anything is
    // ever drawn, so node boxes do not depend on whether a shot was taken.
    engine::sdl::SdlRenderer::installTextMetrics();
    return true;
}

int runHeadless(const Options& options, const fs::path& exeDir) {
    // Declared ahead of the engine's block, so the folder is removed only after the engine that
    // keeps its store there is gone.
    TemporaryFolder temp;
    fs::path dataDir;
    if (options.dataDir) {
        dataDir = *options.dataDir;
    } else {
        std::string error;
        if (!temp.create(error)) {
            std::cerr << "casefile: " << error << "\n";
            return 1;
        }
        dataDir = temp.path();
    }

    // A driving program that goes away closes our output: report it instead of dying of it.
    std::signal(SIGPIPE, SIG_IGN);

    // A script file is read once, whole: a path that is a pipe (bash's <(...)) cannot be read a
    // second time for the lines after the head.
    std::istringstream file;
    // Standard input serves both for "-" and when no script is named.
    std::istream* in = &std::cin;
    if (options.script && *options.script != "-") {
        std::ifstream source(*options.script, std::ios::binary);
        std::ostringstream text;
        text << source.rdbuf();
        // An empty file sets the fail bit of `text`, not of `source`, so it is not reported as
        // unreadable.
        if (!source || source.bad()) {
            std::cerr << "casefile: cannot read the script " << *options.script << "\n";
            return 2;
        }
        file.str(text.str());
        in = &file;
    }

    // A recorded session names what it started from in its head.
    automation::RecordingHead head;
    // The head is read through a second stream over the copied text, which leaves `file` at its
    // start for the runner. Standard input is not searched for a head, since lines taken from it
    // could not be read again.
    if (options.script && *options.script != "-") {
        std::istringstream headIn(file.str());
        std::string error;
        if (!automation::readRecordingHead(headIn, head, error)) {
            std::cerr << "casefile: " << error << "\n";
            return 2;
        }
    }
    // With a recording made at 2: no --time-scale replays at 2, and --time-scale 1 replays at 1,
    // or ends with status 2 under --check.
    double timeScale = options.timeScale;
    if (head.timeScale && !options.timeScaleGiven) {
        timeScale = *head.timeScale;
    } else if (head.timeScale && options.check && *head.timeScale != options.timeScale) {
        std::cerr << "casefile: the recording ran at time scale " << *head.timeScale
                  << "; a replay at --time-scale " << options.timeScale
                  << " cannot reach the same states (leave --time-scale out)\n";
        return 2;
    }
    // The folders are compared as text, and a difference only warns.
    if (head.assets && options.check &&
        (!options.assets || options.assets->string() != *head.assets))
        std::cerr << "casefile: warning: the session looked for pictures in " << *head.assets
                  << " first (--assets); without the same pictures the replay may depart\n";

    int status = 0;
    {
        auto eng = std::make_unique<engine::Engine>();
        if (!setUpEngine(*eng, options, dataDir, exeDir, std::cerr)) return 2;
        // Must come after setUpEngine, which opens the store, and before the launch below, so that
        // the game starts on the recorded values.
        if (head.store && !startFromRecordedStore(eng->settings(), *head.store, options.check,
                                                  dataDir, std::cerr))
            return 2;
        eng->setAudio(std::make_unique<engine::RecordingAudio>());
        automation::registerLoggingHost(eng->host(), [](const std::string& line) {
            std::cerr << "casefile: " << line << std::endl;
        });
        // Declared after the engine, so it is destroyed before it.
        GameApplication app;
        app.initRenderConfig(eng->renderConfig());
        app.applicationDidFinishLaunching(*eng);
        // The launch frame: the first screen is on top before the first command.
        eng->step(0);
        automation::ScriptRunner runner(*app.game(), app, std::cout,
                                        automation::frameStep(timeScale));
        // Shots draw on the SDL back end's software renderer: no window needed.
        runner.setRendererFactory(engine::sdl::SdlRenderer::offscreen);
        runner.setComparing(options.check);
        // `err` writes through `lines`, so `lines` must be declared first and outlive it.
        ProgramLines lines(std::cerr);
        std::ostream err(&lines);
        status = runner.run(*in, err);
        // Any status other than 0 is passed on as the runner gave it. A run that ended well but
        // compared nothing becomes 2, so --check cannot succeed on a script without checks.
        if (options.check && status == 0) {
            if (runner.checksPassed() == 0) {
                std::cerr << "casefile: --check: the script has no check lines; nothing was "
                             "compared\n";
                status = 2;
            } else {
                std::cerr << "casefile: check: the replay matched all " << runner.checksPassed()
                          << " recorded states\n";
            }
        }
    }
    return status;
}

int runProgram(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // A parse error wins over everything, even a --help on the same line. Help, version and the
    // asset check are answered before checkPaths, so a bad path in another option does not stop
    // them.
    ParseResult parsed = parseCommandLine(args);
    if (!parsed.ok) return usageError(parsed.error);
    const Options& o = parsed.options;
    if (o.help) {
        std::cout << usageText();
        return 0;
    }
    if (o.version) {
        std::cout << "casefile " << kVersion << "\n";
        return 0;
    }
    if (o.checkAssets) {
        return checkAssets(*o.checkAssets, std::cout, std::cerr);
    }
    if (std::string problem = checkPaths(o); !problem.empty()) return usageError(problem);
    if (o.exportProgress || o.importProgress) {
        // Without --data-dir this is the default folder the window uses, not the temporary one of
        // a headless run.
        const fs::path dataDir = o.dataDir ? *o.dataDir : engine::defaultDataDir();
        return o.exportProgress ? exportProgress(dataDir, *o.exportProgress, std::cerr)
                                : importProgress(dataDir, *o.importProgress, std::cerr);
    }

    // Only the variable's presence counts; even an empty value turns the debug lines on.
    if (std::getenv("CASEFILE_DEBUG"))
        engine::setDebugSink(
            [](const std::string& line) { std::cerr << "casefile: " << line << "\n"; });

    fs::path exeDir = executableDir(argc > 0 ? argv[0] : nullptr);
    return o.headless ? runHeadless(o, exeDir) : runWindow(o, exeDir);
}

}  // namespace desktop
