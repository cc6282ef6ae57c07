// The names of the pack's numbered files, as printf patterns of whole numbers counted from 1, the
// case map's picture for each screen size, and the default font. Data only: the game asks for these
// names, the pack generator writes files under them and the asset checker finds them through the
// game, so a name changed here changes everywhere.
#pragma once

#include <array>

namespace asset_names {

// The font every program hands the engine: labels whose own font cannot be opened use it, and a
// missing picture's placeholder is lettered in it.
inline constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

// A level's scene, its objects (1 to 10) and its picture on the level selection:
// case, level (and object).
inline constexpr const char* kLevelScene = "Cs%d_l%d_BG.jpg";
inline constexpr const char* kLevelObject = "Cs%d_l%d_obj%d.png";
inline constexpr const char* kLevelPicture = "LC_C%d_L%d.png";

// The star record of a completed level, one to three stars.
inline constexpr const char* kStars = "star_%d.png";

// The lines of the case messages: the briefing's and the ending's, line by line.
inline constexpr const char* kBriefingLine = "MSG_strt_%d.png";
inline constexpr const char* kEndingLine = "MSG_end_%d.png";

// A case's puzzle: its pieces (case, piece), its board and the finished picture (case).
inline constexpr const char* kPuzzlePiece = "puzzle%d_part%d.png";
inline constexpr const char* kPuzzleBoard = "puzzle%d_bg.png";
inline constexpr const char* kPuzzleFinished = "puzzle%d_object.png";

// The case map's picture for a screen of exactly this size (in pixels); kMapPicture for any other.
struct MapPicture {
    int width;
    int height;
    const char* file;
};
inline constexpr std::array<MapPicture, 8> kMapPictures{{
    {2048, 1536, "mapbg1.png"},
    {960, 704, "mapbg2.png"},
    {960, 640, "mapbg2.png"},
    {2208, 1242, "mapbg4.png"},
    {1136, 640, "mapbg3.png"},
    {1334, 750, "mapbg5.png"},
    {2732, 2048, "mapbg6.png"},
    {1196, 720, "mapbg8.png"},
}};
inline constexpr const char* kMapPicture = "mapbg.png";

}  // namespace asset_names
