// `casefile --check-assets DIR`: every asset name the game can ask for, and which of them DIR
// lacks, so that an artist can deliver a complete pack.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace desktop {

enum class RequiredKind { Picture, Sound, Font, Particles, File };

struct RequiredAsset {
    RequiredKind kind;
    std::string name;
};

// Every name the game can request, found by building every screen variant headless and recording
// what the screens ask for (pictures, fonts, particle files, sounds played). Sorted by kind, then
// name; no duplicates.
std::vector<RequiredAsset> requiredAssets();

// Whether `dir` holds the asset: a sound counts as present under its own name or the same stem
// with .ogg or .wav, as the resolver finds it.
bool assetPresent(const std::filesystem::path& dir, const RequiredAsset& asset);

// Lists every required name with "ok" or "MISSING" and a summary line on `out`; 1 when any name
// is missing, else 0. A DIR that is not a folder is bad input: a line on `err`, and 2.
int checkAssets(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

const char* kindName(RequiredKind kind);

}  // namespace desktop
