#include "desktop/progress_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/progress_copy.h"
#include "engine/settings.h"
#include "game/app/GameState.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

// A copy is one short line; anything much longer is not one.
constexpr std::streamsize kMaxCopyBytes = 1 << 20;

std::unique_ptr<engine::Settings> openStore(const fs::path& dataDir) {
    auto store = engine::Settings::open(dataDir / "casefile.sqlite");
    // The game's own rules: a level won stays won, the better star rating is kept.
    GameState::registerProgressMerging(*store);
    return store;
}

// `text` without what the store says of a game that plays on and keeps trying: these commands
// try once and end.
std::string once(std::string text) {
    const std::string tail = engine::Settings::kKeepsTrying;
    for (size_t at; (at = text.find(tail)) != std::string::npos;)
        text.erase(at, tail.size());
    return text;
}

void tellNotice(const std::string& notice, std::ostream& err) {
    if (!notice.empty()) err << "casefile: " << once(notice) << "\n";
}

// Writes `text` to `file` whole or not at all: a temporary file beside it, synced, renamed in.
bool writeWhole(const fs::path& file, const std::string& text, std::string* why) {
    fs::path temp = file;
    temp += ".part-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok) *why = std::strerror(errno);
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        *why = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

int exportProgress(const fs::path& dataDir, const fs::path& file, std::ostream& err) {
    std::error_code ec;
    if (!fs::exists(dataDir / "casefile.sqlite", ec)) {
        err << "casefile: no progress copy written: there is no progress store in "
            << dataDir.string() << " (--data-dir names another folder)\n";
        return 1;
    }
    auto store = openStore(dataDir);
    tellNotice(store->notice(), err);
    if (!store->problem().empty() && store->entries().empty()) {
        err << "casefile: no progress copy written: the store could not be read\n";
        return 1;
    }
    const std::string copy = engine::writeProgressCopy(*store);
    std::string why;
    if (!writeWhole(file, copy + "\n", &why)) {
        err << "casefile: cannot write the progress copy " << file.string() << ": " << why << "\n";
        return 1;
    }
    const size_t keys = store->entries().size();
    err << "casefile: progress kept in " << file.string() << " (" << keys
        << (keys == 1 ? " key" : " keys") << (keys == 0 ? ": the store holds no progress yet" : "")
        << ")\n";
    return 0;
}

int importProgress(const fs::path& dataDir, const fs::path& file, std::ostream& err) {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) {
        text.resize(static_cast<size_t>(kMaxCopyBytes) + 1);
        in.read(text.data(), kMaxCopyBytes + 1);
        text.resize(static_cast<size_t>(in.gcount()));
    }
    if (!in && !in.eof()) {
        err << "casefile: cannot read the progress copy " << file.string() << "\n";
        return 1;
    }
    if (static_cast<std::streamsize>(text.size()) > kMaxCopyBytes) {
        err << "casefile: " << file.string()
            << " was not brought back: it is far too long for a progress copy\n";
        return 2;
    }
    // Checked before the store is opened, so a wrong file touches nothing.
    engine::ProgressCopyRead copy = engine::readProgressCopy(text);
    if (!copy.ok) {
        err << "casefile: " << file.string() << " was not brought back: " << copy.error << "\n";
        return 2;
    }
    auto store = openStore(dataDir);
    engine::ProgressCopyImport result = engine::importProgressCopy(*store, text);
    if (!result.read) {
        err << "casefile: " << file.string() << " was not brought back: " << result.message << "\n";
        return 2;
    }
    if (result.saved) {
        tellNotice(store->notice(), err);
        err << "casefile: " << result.message << "\n";
        return 0;
    }
    // Not saved: the store is left as it was, and the one line says why (a notice that only
    // told the same trouble is not said twice).
    store->giveUpUnsaved();
    std::string notice = store->notice();
    const std::string& problem = store->problem();
    if (!problem.empty() && notice.size() >= problem.size() &&
        notice.compare(notice.size() - problem.size(), problem.size(), problem) == 0) {
        notice.erase(notice.size() - problem.size());
        while (!notice.empty() && (notice.back() == ' ' || notice.back() == ';'))
            notice.pop_back();
    }
    tellNotice(notice, err);
    err << "casefile: " << file.string() << " was not brought back: "
        << (problem.empty() ? std::string("the progress store cannot be written right now")
                            : once(problem))
        << "; the store is as it was: bring the copy back again once that is fixed\n";
    return 1;
}

}  // namespace desktop
