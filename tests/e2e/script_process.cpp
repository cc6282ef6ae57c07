/*
 * Starts the casefile program as a child process and gives tests its exit status and output. A
 * plain run passes input and output through files in a temporary folder, a long-lived run sends
 * its errors to a file, and an interactive run talks over two pipes. All three fork, redirect the
 * standard descriptors and then replace the child with the program. The process id doubles as
 * state: once a child has been reaped, the long-lived and interactive objects set it to -1, so
 * their destructors kill and reap only a child still outstanding.
 */
#include "e2e/script_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace e2e {

namespace {

// Runs in the forked child and never returns. An empty optional removes the variable, so a test
// can hide one it inherited.
[[noreturn]] void execCasefile(const std::vector<std::string>& args, const Environment& env) {
    for (const auto& [name, value] : env) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    std::string program = CASEFILE_BINARY;
    argv.push_back(program.data());
    // execv wants writable char pointers, so the arguments are copied first. The copy is complete
    // before its pointers are taken, which keeps them valid up to the call: args {"a"} gives
    // program, "a", null.
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
    // from the test process, and the parent sees status 127.
    _exit(127);
}

// A file that is missing or cannot be opened reads as an empty string.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Turns a waitpid status into the program's own exit code: exit(2) gives 2, while death by SIGKILL
// gives -1.
int statusOf(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so afterwards the string holds the real folder
    // name.
    std::string pattern = (fs::temp_directory_path() / "casefile-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

RunResult runCasefile(const std::vector<std::string>& args, const std::string& input,
                      const Environment& env, int timeoutSeconds) {
    TempDir io;
    // Files rather than pipes let the child write any amount of output while the parent only polls
    // for its end.
    writeFile(io / "in", input);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open((io / "in").c_str(), O_RDONLY);
        int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execCasefile(args, env);
    }
    RunResult r;
    int raw = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (true) {
        pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            r.status = statusOf(raw);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped, and its output must have stopped before the
            // files are read.
            waitpid(pid, &raw, 0);
            r.status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.out = readAll(io / "out");
    r.err = readAll(io / "err");
    return r;
}

Running::Running(const std::vector<std::string>& args, const Environment& env) {
    // Process id plus object address keeps the files of objects alive at the same time apart.
    errFile_ = fs::temp_directory_path() / ("casefile-running-" + std::to_string(getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
    pid_ = fork();
    if (pid_ == 0) {
        int null = open("/dev/null", O_RDWR);
        int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        execCasefile(args, env);
    }
}

Running::~Running() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove(errFile_, ec);
}

void Running::signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

std::optional<int> Running::wait(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            // The child is reaped, so its id may be reused. Clearing it turns later signals into
            // no-ops and makes another wait return nothing at once.
            pid_ = -1;
            return statusOf(raw);
        }
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

std::string Running::err() const {
    return readAll(errFile_);
}

Interactive::Interactive(const std::vector<std::string>& extraArgs) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // A write end left open here would keep the child's own standard input from ever reaching
        // its end.
        close(toChild[1]);
        close(fromChild[0]);
        std::vector<std::string> args{"--headless", "--script", "-"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        execCasefile(args, {});
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // Writing to a program that has already ended then fails in send instead of killing the test
    // process.
    signal(SIGPIPE, SIG_IGN);
}

Interactive::~Interactive() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
}

void Interactive::send(const std::string& line) {
    std::string text = line + "\n";
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(in_, p, left);
        if (n <= 0) return;
        // A pipe may take only part of the text, so the loop carries on from the first unsent
        // byte.
        p += n;
        left -= static_cast<size_t>(n);
    }
}

std::optional<std::string> Interactive::readLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // Buffered text comes before the clock: one read may bring several lines, and the rest
        // wait here for later calls.
        if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return std::nullopt;
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[65536];
        ssize_t n = read(out_, chunk, sizeof chunk);
        // At end of output an unfinished last line stays in the buffer and is not returned.
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

int Interactive::finish() {
    close(in_);
    in_ = -1;
    int raw = 0;
    // Drain the output so the program never blocks on a full pipe while ending.
    while (true) {
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) break;
        char chunk[4096];
        pollfd fd{out_, POLLIN, 0};
        // Once the output has closed, poll returns immediately, so the sleep keeps this loop from
        // spinning until the child is reaped.
        if (poll(&fd, 1, 10) > 0 && read(out_, chunk, sizeof chunk) <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return statusOf(raw);
}

}  // namespace e2e
