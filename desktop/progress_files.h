// `casefile --export-progress FILE` and `casefile --import-progress FILE`: the progress in the
// store as a file the player can keep (engine/progress_copy.h), and such a file brought back,
// merged into the store by the game's progress rules so that it never lowers anything.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace desktop {

// Each returns the exit status: 0 done, 1 the store or the file could not be written, 2 the
// file is not a sound progress copy (nothing was changed). One line on `err` says what happened.
int exportProgress(const std::filesystem::path& dataDir, const std::filesystem::path& file,
                   std::ostream& err);
int importProgress(const std::filesystem::path& dataDir, const std::filesystem::path& file,
                   std::ostream& err);

}  // namespace desktop
