// assetgen OUTDIR [FONTDIR LICENCE]: writes the complete placeholder pack into OUTDIR.
//
// Every file is made by an independent job; jobs run on all cores and the result does not depend
// on their order, so two runs give the same bytes.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "game/tables/AssetNames.h"
#include "game/tables/ScreenAssets.h"
#include "tools/assetgen/pack.h"

namespace fs = std::filesystem;

namespace assetgen {

// A failed save is recorded and the job carries on, so one run can report several bad files.
void Output::picture(const Canvas& c, const std::string& name) {
    std::string error;
    if (!c.save((dir_ / name).string(), &error)) fail(error);
}

// A failed open also leaves the stream in a failed state, so the single test after the write
// catches it too.
void Output::bytes(const std::string& name, const std::string& data) {
    std::ofstream f(dir_ / name, std::ios::binary | std::ios::trunc);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!f) fail("cannot write " + (dir_ / name).string());
}

// Workers share one Output, so the mutex guards the list; the order of messages depends on thread
// timing.
void Output::fail(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.push_back(message);
}

// The copy is made while the lock is held, so the caller can walk it without locking.
std::vector<std::string> Output::failures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failures_;
}

}  // namespace assetgen

int main(int argc, char** argv) {
    using namespace assetgen;
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: assetgen OUTDIR [FONTDIR [LICENCE]]\n"
                     "  writes the placeholder asset pack into OUTDIR\n";
        return 2;
    }
    const fs::path outDir = argv[1];
    const fs::path fontDir =
        argc > 2 ? fs::path(argv[2]) : fs::path("/usr/share/fonts/truetype/dejavu");
    const fs::path licence =
        argc > 3 ? fs::path(argv[3]) : fs::path("/usr/share/doc/fonts-dejavu-core/copyright");

    std::error_code ec;
    // Creates OUTDIR too when it is absent; a directory that already exists is no error.
    fs::create_directories(outDir / "fonts", ec);
    if (ec) {
        std::cerr << "assetgen: cannot create " << (outDir / "fonts") << ": " << ec.message()
                  << "\n";
        return 1;
    }
    const fs::path sans = fontDir / "DejaVuSans.ttf", bold = fontDir / "DejaVuSans-Bold.ttf";
    const fs::path serif = fontDir / "DejaVuSerif-Bold.ttf";
    // Inputs are checked before anything is copied or drawn; a path that cannot be queried counts
    // as missing.
    for (const auto& f : {sans, bold, serif, licence})
        if (!fs::is_regular_file(f, ec)) {
            std::cerr << "assetgen: " << f << " is missing (install fonts-dejavu-core)\n";
            return 1;
        }
    fonts() = {sans.string(), bold.string(), serif.string(), sans.string()};

    // Flag 0 starts no SDL subsystem, so no display is needed.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::cerr << "assetgen: cannot start SDL: " << SDL_GetError() << "\n";
        return 1;
    }

    // The fonts the game names, all free DejaVu faces, with their licence.
    const std::pair<fs::path, const char*> fontCopies[] = {
        {sans, asset_names::kDefaultFont},
        {sans, asset_names::level::kArialFont},
        {sans, asset_names::level::kCaseFont},
        {bold, asset_names::level::kMarkerFeltFont},
        {licence, "fonts/LICENSE-DejaVu.txt"}};
    // Three of the targets are copies of the same sans face; overwriting lets a rerun use the same
    // OUTDIR.
    for (const auto& [from, to] : fontCopies) {
        fs::copy_file(from, outDir / to, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::cerr << "assetgen: cannot copy " << from << ": " << ec.message() << "\n";
            return 1;
        }
    }

    // The list is complete before the threads start and is only read by index afterwards, so it
    // needs no lock.
    std::vector<Job> jobs;
    addPictureJobs(jobs);
    addSoundJobs(jobs);
    addParticleJobs(jobs);
    addAboutJob(jobs);

    Output out(outDir);
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0 when unknown; the clamp turns 0 into 1, keeps 8 and cuts
    // 64 to 16.
    const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment gives each index to one worker. With 100 jobs and 16 threads,
            // indexes 0 to 99 run once, and each thread stops on its first index past the end,
            // leaving next at 116.
            for (size_t i = next++; i < jobs.size(); i = next++)
                jobs[i](out);
        });
    // Joining comes first because the workers use out, next and jobs by reference, and fonts must
    // not close under a running job.
    for (auto& t : pool)
        t.join();

    // Fonts have to be closed while SDL_ttf is still initialised.
    closeFonts();
    TTF_Quit();
    SDL_Quit();
    const auto failures = out.failures();
    for (const auto& f : failures)
        std::cerr << "assetgen: " << f << "\n";
    return failures.empty() ? 0 : 1;
}
