// Running the casefile program from tests: whole runs with a given input, and interactive runs
// that are fed one line at a time.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out, err;
};

// Environment changes for the child: a value sets the variable, nothing unsets it.
using Environment = std::map<std::string, std::optional<std::string>>;

// Runs casefile with `args`, `input` on its standard input, and waits for it (at most
// `timeoutSeconds`, then it is killed and the status is -1).
RunResult runCasefile(const std::vector<std::string>& args, const std::string& input = {},
                      const Environment& env = {}, int timeoutSeconds = 60);

// casefile --headless --script - with a pipe on each side.
class Interactive {
  public:
    explicit Interactive(const std::vector<std::string>& extraArgs = {});
    ~Interactive();
    void send(const std::string& line);
    // The next line of standard output; nothing when none came within the time.
    std::optional<std::string> readLine(int timeoutMs = 10000);
    // Closes standard input and waits for the exit status.
    int finish();

  private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

// casefile running on its own (a window on the dummy video driver, say) until it is signalled.
class Running {
  public:
    Running(const std::vector<std::string>& args, const Environment& env = {});
    ~Running();
    void signal(int sig);
    // The exit status once it has ended; nothing when it is still running after the time.
    std::optional<int> wait(int timeoutMs);
    std::string err() const;

  private:
    pid_t pid_ = -1;
    std::filesystem::path errFile_;
};

// A fresh folder removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Writes a text file.
void writeFile(const std::filesystem::path& file, const std::string& text);

}  // namespace e2e
