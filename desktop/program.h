// The casefile program: the command line, the start-up shared by both modes, the window and the
// headless script runs.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "desktop/command_line.h"

namespace engine {
class Engine;
class Audio;
}  // namespace engine

namespace desktop {

// The whole program; returns the exit status (0, 1 when something failed at run time, 2 for a
// bad command line, bad script line or bad start-up value, 3 when a replay with --check departed
// from its recording).
int runProgram(int argc, char** argv);

// Where the program's own file lives (its asset pack is beside it).
std::filesystem::path executableDir(const char* argv0);

// Start-up of the engine in both modes, up to (not including) the application: the store in
// `dataDir`, the asset folders and default font. False with a message on `err` when it failed.
bool setUpEngine(engine::Engine& eng, const Options& options, const std::filesystem::path& dataDir,
                 const std::filesystem::path& exeDir, std::ostream& err);

// The two modes. Each returns the exit status.
int runHeadless(const Options& options, const std::filesystem::path& exeDir);
int runWindow(const Options& options, const std::filesystem::path& exeDir);

}  // namespace desktop
