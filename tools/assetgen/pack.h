// The pack: every file as a job that writes it into the output folder. Jobs are independent, so
// they can run on several threads in any order and still give the same bytes.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/assetgen/raster.h"

namespace assetgen {

class Output {
  public:
    explicit Output(std::filesystem::path dir) : dir_(std::move(dir)) {}
    const std::filesystem::path& dir() const { return dir_; }
    // Writes the picture under `name`; a failure is remembered.
    void picture(const Canvas& c, const std::string& name);
    void bytes(const std::string& name, const std::string& data);
    void fail(const std::string& message);
    std::vector<std::string> failures() const;

  private:
    std::filesystem::path dir_;
    mutable std::mutex mutex_;
    std::vector<std::string> failures_;
};

using Job = std::function<void(Output&)>;

void addPictureJobs(std::vector<Job>& jobs);
void addSoundJobs(std::vector<Job>& jobs);
void addParticleJobs(std::vector<Job>& jobs);
void addAboutJob(std::vector<Job>& jobs);

// Pieces of a puzzle: the part of the finished picture nearest to each place, each centred on
// its place (exposed for the tests through the pack's files; here for the generator).
struct PuzzleLayout {
    int width, height;  // of the finished picture, even
};
PuzzleLayout puzzleLayout(int caseNo);

}  // namespace assetgen
