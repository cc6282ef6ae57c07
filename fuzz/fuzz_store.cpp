// libFuzzer target: the progress store opened on a file of any bytes.
//
// Whatever the file holds, opening never crashes and never leaves the store without its file:
// a file that is not a store of ours is moved aside with a notice and a fresh store starts; one
// that cannot take writes (a newer version's table, say) is kept, with a notice or a warning at
// the flush. A store that opens without a notice and flushes must give the write back when
// opened again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/log.h"
#include "engine/settings.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "casefile-fuzz-store-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return dir;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_store: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setWarningSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec))
        fs::remove(entry.path(), ec);
    const fs::path file = folder() / "casefile.sqlite";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto store = engine::Settings::open(file);
        check(!store->file().empty(),
              "the store fell back to memory");  // a file in a writable folder is always usable
        const bool clean = store->notice().empty();
        store->setInt("fuzz.written", 12345);
        const bool flushed = store->flush();
        // A store the game is handed must keep what it is given.
        if (clean) check(flushed, "a store opened without a notice could not save");
        if (!flushed) return 0;
    }
    auto again = engine::Settings::open(file);
    check(again->notice().empty(), "a store just saved was refused on reopening");
    check(again->getInt("fuzz.written") == 12345, "a saved key was lost on reopening");
    return 0;
}
