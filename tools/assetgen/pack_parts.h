// Which of the pack's files the browser site sends in which part, worked out from the game's
// tables: the loading screen's files come with the game, each case's own files (its scenes and
// objects and their sharper copies, its puzzle, the suspects and line-up cards it is the first to
// show) come in that case's part, and everything else is the core part's. web/make_site.py reads
// this listing (as JSON, written by the pack_parts tool) instead of knowing any file name itself.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "game/tables/AssetNames.h"
#include "game/tables/LevelTable.h"
#include "game/tables/LineUpTable.h"
#include "game/tables/PuzzleTable.h"
#include "game/tables/ScreenAssets.h"

namespace assetgen {

struct PackParts {
    std::vector<std::string> first;               // the loading screen's files
    std::vector<std::vector<std::string>> cases;  // case 1 first
};

inline std::string numbered(const char* pattern, int a, int b = 0, int c = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}

inline PackParts packParts() {
    constexpr auto kCases = static_cast<size_t>(level_content::kCases);
    static_assert(arrest::kLineUps.size() == kCases && puzzle::kPuzzleCases.size() == kCases,
                  "every case has its levels, its puzzle and its line-up");
    PackParts parts;
    for (const char* file : asset_names::loading::kFiles)
        parts.first.emplace_back(file);
    std::set<std::string> shown;  // files an earlier case already brings
    for (int n = 1; n <= level_content::kCases; ++n) {
        std::vector<std::string>& files = parts.cases.emplace_back();
        for (int level = 1; level <= level_content::kLevels; ++level) {
            files.push_back(numbered(asset_names::kLevelScene, n, level));
            for (int i = 1; i <= level_content::kObjects; ++i)
                files.push_back(numbered(asset_names::kLevelObject, n, level, i));
        }
        // The sharper copies of the scenes and objects travel with them, never before the
        // first screen.
        for (int level = 1; level <= level_content::kLevels; ++level) {
            files.push_back(
                engine::sharperPictureName(numbered(asset_names::kLevelScene, n, level)));
            for (int i = 1; i <= level_content::kObjects; ++i)
                files.push_back(
                    engine::sharperPictureName(numbered(asset_names::kLevelObject, n, level, i)));
        }
        const puzzle::PuzzleCase& pz = puzzle::kPuzzleCases[static_cast<size_t>(n - 1)];
        for (int piece = 1; piece <= pz.pieceCount; ++piece)
            files.push_back(numbered(asset_names::kPuzzlePiece, n, piece));
        files.push_back(numbered(asset_names::kPuzzleBoard, n));
        files.push_back(numbered(asset_names::kPuzzleFinished, n));
        // Suspects and cards may stand in several line-ups: each comes with the first.
        const arrest::LineUp& lineUp = arrest::kLineUps[static_cast<size_t>(n - 1)];
        std::vector<const char*> pictures{lineUp.leftSuspect, lineUp.rightSuspect};
        pictures.insert(pictures.end(), lineUp.clues.begin(), lineUp.clues.end());
        pictures.push_back(lineUp.leftMarker);
        pictures.push_back(lineUp.rightMarker);
        for (const char* picture : pictures)
            if (shown.insert(picture).second) files.emplace_back(picture);
    }
    return parts;
}

// {"first": [names], "cases": [[names of case 1], ...]}
inline std::string packPartsJson(const PackParts& parts) {
    const auto list = [](const std::vector<std::string>& names) {
        std::string out = "[";
        for (const std::string& name : names) {
            if (out.size() > 1) out += ",";
            out += "\"";
            for (char ch : name) {
                if (ch == '"' || ch == '\\') out += '\\';
                out += ch;
            }
            out += "\"";
        }
        return out + "]";
    };
    std::string out = "{\"first\":" + list(parts.first) + ",\"cases\":[";
    for (size_t i = 0; i < parts.cases.size(); ++i)
        out += (i ? ",\n" : "\n") + list(parts.cases[i]);
    return out + "]}\n";
}

}  // namespace assetgen
