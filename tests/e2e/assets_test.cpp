// The generated asset pack: made the same way every time, complete for everything the game asks
// for, with puzzles that reassemble and objects that fit the screen.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/check_assets.h"
#include "e2e/script_process.h"
#include "engine/assets.h"
#include "game/play/LevelContent.h"
#include "game/puzzle/PuzzleCases.h"
#include "game/tables/AssetNames.h"
#include "game/tables/LevelTable.h"
#include "tools/assetgen/pack_parts.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPack = CASEFILE_ASSET_PACK;
// The generator's path is worked out from the pack's: the folder that holds the pack must also
// hold tools/assetgen/assetgen.
const fs::path kGenerator =
    fs::path(CASEFILE_ASSET_PACK).parent_path() / "tools" / "assetgen" / "assetgen";

// A scratch folder that lives as long as the object. If it cannot be made the path stays empty
// instead of throwing, so a test should assert on path() before building file names from it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "casefile-assets-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in the string's own buffer, so pattern holds the real
        // folder name once the call succeeds.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps a failed clean-up from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct RunResult {
    // Stays -1 when the command could not be started or did not exit by itself, for example when a
    // signal ended it.
    int status = -1;
    std::string out;
};

// Runs a command line through the shell and collects standard output and standard error in one
// string, so a test that must tell the two apart needs e2e::runCasefile instead. A program the
// shell cannot find still gives a normal exit, with the shell's status 127, not -1.
RunResult run(const std::string& command) {
    RunResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before pclose: closing the pipe earlier would lose text and
    // could end the child with a broken pipe.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Single quotes keep spaces and other shell characters in a path literal. The path itself must not
// contain a single quote.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, with no error.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every file under `dir`, by its path relative to `dir`.
std::set<std::string> filesUnder(const fs::path& dir) {
    // Folders themselves are not recorded, and a set makes the comparison independent of the order
    // in which the file system lists entries.
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).generic_string());
    return names;
}

// Picks the names out of the checker's report. From "MISSING  font  fonts/Marker Felt.ttf  (note)"
// the tag is cut first, then the kind up to its two spaces, then the note, leaving "fonts/Marker
// Felt.ttf". The separators are double spaces, so a name may contain single ones. Each tagged line
// must have a kind followed by two spaces.
std::set<std::string> missingNames(const std::string& report) {
    std::set<std::string> names;
    std::istringstream in(report);
    std::string line;
    const std::string tag = "MISSING  ";
    while (std::getline(in, line)) {
        if (line.rfind(tag, 0) != 0) continue;
        // "MISSING  <kind>  <name>[  (note)]"
        std::string rest = line.substr(tag.size());
        rest = rest.substr(rest.find("  ") + 2);
        const auto note = rest.find("  (");
        names.insert(note == std::string::npos ? rest : rest.substr(0, note));
    }
    return names;
}

struct Picture {
    // Both stay 0 when the file could not be loaded; tests check the width before they use the
    // pixels.
    int w = 0, h = 0;
    std::vector<std::array<int, 4>> px;  // RGBA
    // Rows are stored top to bottom without padding. There is no range check, so x and y must lie
    // inside the picture.
    const std::array<int, 4>& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

Picture load(const fs::path& file) {
    Picture pic;
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return pic;
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, which lets the loop below
    // read them by index. A picture without alpha, such as a JPEG, comes out with alpha 255.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return pic;
    pic.w = c->w;
    pic.h = c->h;
    pic.px.resize(static_cast<size_t>(pic.w) * pic.h);
    for (int y = 0; y < pic.h; ++y) {
        // Rows are found through pitch, because a surface may pad its rows beyond 4 * w bytes.
        const auto* row = static_cast<const uint8_t*>(c->pixels) + y * c->pitch;
        for (int x = 0; x < pic.w; ++x)
            pic.px[static_cast<size_t>(y) * pic.w + x] = {row[4 * x], row[4 * x + 1],
                                                          row[4 * x + 2], row[4 * x + 3]};
    }
    SDL_FreeSurface(c);
    return pic;
}

}  // namespace

TEST(AssetPack, TwoRunsOfTheGeneratorGiveTheSameBytes) {
    TempDir a, b;
    ASSERT_FALSE(a.path().empty());
    ASSERT_FALSE(b.path().empty());
    ASSERT_EQ(run(quoted(kGenerator) + " " + quoted(a.path())).status, 0);
    ASSERT_EQ(run(quoted(kGenerator) + " " + quoted(b.path())).status, 0);
    const auto names = filesUnder(a.path());
    // The sets of names must match first: the loop below walks only the first run's names and
    // would not notice an extra file in the second.
    ASSERT_EQ(names, filesUnder(b.path()));
    for (const auto& name : names)
        EXPECT_TRUE(readAll(a.path() / name) == readAll(b.path() / name)) << name << " differs";
}

TEST(AssetPack, GeneratorRejectsAMissingArgumentAndAnUnwritableFolder) {
    EXPECT_EQ(run(quoted(kGenerator)).status, 2);
    // /proc takes no new folders, not even from root, so the failure does not depend on who runs
    // the test.
    const auto r = run(quoted(kGenerator) + " /proc/casefile-no-such-place");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("cannot create"), std::string::npos) << r.out;
}

TEST(AssetPack, CheckerFindsNothingMissingInTheGeneratedPack) {
    const auto r = run(quoted(CASEFILE_BINARY) + " --check-assets " + quoted(kPack));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(missingNames(r.out).empty()) << r.out;
    // The list names what the screens ask for, in all their variants.
    for (const char* name :
         {"Cs10_l3_BG.jpg", "Cs7_l2_obj10.png", "puzzle9_part14.png", "mapbg8.png",
          "nextcharacter_10.png", "Level complete.mp3", "fonts/Marker Felt.ttf", "Hint.plist",
          "star_3.png", "Panal_Sound_Off.png", "MSG_end_7.png"})
        EXPECT_NE(r.out.find(std::string("  ") + name), std::string::npos) << name;
}

TEST(AssetPack, CheckerNamesExactlyTheRemovedFiles) {
    // One change to a copy of the pack: files to delete, files to rename (from, to), and the exact
    // names the checker must then report.
    struct Case {
        const char* what;
        std::vector<std::string> remove;
        std::vector<std::pair<std::string, std::string>> rename;
        std::set<std::string> missing;
    };
    // The game asks for sounds by their .mp3 names while the pack holds .wav files. Deleting
    // Button.wav is therefore reported as Button.mp3, and a sound renamed to .ogg or .mp3 still
    // satisfies the request.
    const Case cases[] = {
        {"pictures, a font and a particle file",
         {"Cs3_l2_obj7.png", "mapbg8.png", "fonts/Marker Felt.ttf", "Hint.plist"},
         {},
         {"Cs3_l2_obj7.png", "mapbg8.png", "fonts/Marker Felt.ttf", "Hint.plist"}},
        {"a sound is named as the game asks for it", {"Button.wav"}, {}, {"Button.mp3"}},
        {"a sound under another stem of the same name still counts",
         {},
         {{"Hints.wav", "Hints.ogg"}, {"gameover1.wav", "gameover1.mp3"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir copy;
        ASSERT_FALSE(copy.path().empty());
        // Each case alters its own copy, so the shared pack stays whole for the other tests.
        fs::copy(kPack, copy.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // fs::remove returns false for a file that was not there, so a misspelt name fails here
        // instead of weakening the case.
        for (const auto& name : c.remove)
            ASSERT_TRUE(fs::remove(copy.path() / name)) << name;
        for (const auto& [from, to] : c.rename)
            fs::rename(copy.path() / from, copy.path() / to);
        const auto r = run(quoted(CASEFILE_BINARY) + " --check-assets " + quoted(copy.path()));
        // The exit status is 0 for a complete pack and 1 when something is missing; 2 is kept for
        // bad input, as the next test shows.
        EXPECT_EQ(r.status, c.missing.empty() ? 0 : 1) << r.out;
        EXPECT_EQ(missingNames(r.out), c.missing);
    }
}

TEST(AssetPack, CheckerReportsAFolderThatIsNotThereOnStandardErrorAsBadInput) {
    const auto r = e2e::runCasefile({"--check-assets", "/no/such/folder"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("casefile: /no/such/folder is not a folder"), std::string::npos) << r.err;
}

// The browser site sends the pack in parts as this listing says: a name it lists that the pack
// does not hold leaves the real file in the core part, away from the case that shows it.
TEST(AssetPack, TheSitePartsListFilesOfThePackEachOnce) {
    const assetgen::PackParts parts = assetgen::packParts();
    ASSERT_EQ(parts.cases.size(), static_cast<size_t>(level_content::kCases));
    // One set serves the first part and all the cases, so a name repeated across two parts is
    // caught as well as one repeated within a part.
    std::set<std::string> listed;
    auto check = [&](const std::string& name) {
        EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice";
        const auto kind =
            name.ends_with(".mp3") ? desktop::RequiredKind::Sound : desktop::RequiredKind::Picture;
        EXPECT_TRUE(desktop::assetPresent(kPack, {kind, name})) << name << " is not in the pack";
    };
    for (const auto& name : parts.first)
        check(name);
    for (const auto& files : parts.cases)
        for (const auto& name : files)
            check(name);
    // A sharper copy travels with its picture's case (unlisted, it would come with the core
    // part, before the main menu).
    for (const auto& files : parts.cases) {
        // Built afresh for each case: a copy listed only in another case's part does not count.
        const std::set<std::string> inCase(files.begin(), files.end());
        for (const auto& name : files) {
            const std::string copy = engine::sharperPictureName(name);
            // An empty name means the file has no sharper form, and a copy the pack does not hold
            // need not be listed.
            if (!copy.empty() && fs::exists(kPack / copy)) {
                EXPECT_TRUE(inCase.count(copy)) << copy << " is not in the part of " << name;
            }
        }
    }
}

// Every scene and object comes with its sharper copy: exactly twice the size, and the same
// picture (each 2 x 2 block of the copy, averaged, is the ordinary picture's pixel but for the
// anti-aliased edges and the JPEG's rounding), so that zooming in never moves or changes a thing.
TEST(AssetPack, SharperCopiesAreTheScenesAndObjectsAtTwiceTheSize) {
    for (int n = 1; n <= level_content::kCases; ++n)
        for (int level = 1; level <= level_content::kLevels; ++level) {
            std::vector<std::string> names{assetgen::numbered(asset_names::kLevelScene, n, level)};
            for (int i = 1; i <= level_content::kObjects; ++i)
                names.push_back(assetgen::numbered(asset_names::kLevelObject, n, level, i));
            for (const auto& name : names) {
                SCOPED_TRACE(name);
                const Picture ordinary = load(kPack / name);
                const Picture copy = load(kPack / engine::sharperPictureName(name));
                ASSERT_GT(ordinary.w, 0);
                // A copy that failed to load has width 0 and fails here, before its pixels are
                // read.
                ASSERT_EQ(copy.w, 2 * ordinary.w);
                ASSERT_EQ(copy.h, 2 * ordinary.h);
                // Mean difference per channel, alpha-weighted colour and alpha.
                double off = 0;
                for (int y = 0; y < ordinary.h; ++y)
                    for (int x = 0; x < ordinary.w; ++x) {
                        // Each of the block's four pixels adds a quarter of its value, channel by
                        // channel.
                        std::array<double, 4> mean{};
                        for (int j = 0; j < 2; ++j)
                            for (int i = 0; i < 2; ++i)
                                for (int k = 0; k < 4; ++k)
                                    mean[k] += copy.at(2 * x + i, 2 * y + j)[k] / 4.0;
                        const auto& o = ordinary.at(x, y);
                        // Colour differences count in proportion to the ordinary pixel's opacity,
                        // since the colour stored under a transparent pixel is never seen. The
                        // alpha difference below counts in full.
                        const double a = o[3] / 255.0;
                        for (int k = 0; k < 3; ++k)
                            off += std::abs(mean[k] - o[k]) * a;
                        off += std::abs(mean[3] - o[3]);
                    }
                // The sum covers four channels per pixel. If every pixel were opaque and off by 2
                // in red, green and blue with equal alpha, each would add 6 and the mean would be
                // 6 / 4 = 1.5, inside the limit of 3.
                off /= 4.0 * ordinary.w * ordinary.h;
                EXPECT_LT(off, 3.0) << "mean difference per channel";
            }
        }
}

// A delivered pack with only the ordinary pictures plays as the generated pack does: the same
// states, the same picture at 1 x; zoomed, its own pictures are drawn (never the generated
// pack's copies, which would show the generated art over the delivered one).
TEST(AssetPack, APackWithoutSharperCopiesPlaysTheSame) {
    // The first shot is taken before the wheel zooms in and the second after it. The last tap and
    // state run while zoomed, so comparing the output also covers where a tap lands in a zoomed
    // scene.
    const std::string script =
        "wait 11\ntap 201 360\nwait 1.5\ntap 113 468\nwait 6\ntap 521 182\nwait 2\n"
        "tap 300 481\nwait 11.5\nstate\nshot {dir}/one.png\nwheel 512 384 12\nwait 0.5\n"
        "shot {dir}/three.png\ntap 414 467\nwait 0.3\nstate\n";
    TempDir delivered, withCopies, without;
    ASSERT_FALSE(delivered.path().empty() || withCopies.path().empty() || without.path().empty());
    std::vector<std::string> shown{assetgen::numbered(asset_names::kLevelScene, 1, 1)};
    for (int i = 1; i <= level_content::kObjects; ++i)
        shown.push_back(assetgen::numbered(asset_names::kLevelObject, 1, 1, i));
    for (const auto& name : shown) {
        // Without a generated copy of each delivered picture, the zoomed comparison at the end
        // would prove nothing.
        ASSERT_TRUE(fs::exists(kPack / engine::sharperPictureName(name))) << name;
        fs::copy_file(kPack / name, delivered.path() / name);
    }
    auto play = [&](const fs::path& shots, std::vector<std::string> args) {
        std::string lines = script;
        // Fills in the shot folder until no placeholder is left; 5 is the length of "{dir}".
        for (size_t at; (at = lines.find("{dir}")) != std::string::npos;)
            lines.replace(at, 5, shots.string());
        // Each run starts with its own empty data folder, so progress saved by one cannot change
        // what the other shows.
        TempDir data;
        args.insert(args.end(), {"--headless", "--data-dir", data.path().string()});
        return e2e::runCasefile(args, lines, {}, 120);
    };
    const auto a = play(withCopies.path(), {});
    const auto b = play(without.path(), {"--assets", delivered.path().string()});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
    EXPECT_TRUE(readAll(withCopies.path() / "one.png") == readAll(without.path() / "one.png"));
    EXPECT_FALSE(readAll(withCopies.path() / "three.png") == readAll(without.path() / "three.png"));
}

// Every piece drawn centred on its place rebuilds the finished picture shown at its position; only
// the outlines along the seams between pieces differ from it.
TEST(AssetPack, PuzzlePiecesReassembleTheFinishedPicture) {
    constexpr int W = 1024, H = 768;
    for (int n = 1; n <= level_content::kCases; ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        const auto* pz = puzzle::puzzleCase(n);
        ASSERT_NE(pz, nullptr);
        const Picture fin = load(kPack / puzzle::finishedPicturePicture(n));
        ASSERT_GT(fin.w, 0);
        std::vector<std::array<float, 4>> screen(static_cast<size_t>(W) * H, {0, 0, 0, 0});
        // 0 means no piece; where pieces overlap, the one drawn last owns the pixel.
        std::vector<int> owner(static_cast<size_t>(W) * H, 0);  // the piece drawn there
        for (int i = 1; i <= pz->pieceCount; ++i) {
            const Picture piece = load(kPack / puzzle::piecePicture(n, i));
            ASSERT_GT(piece.w, 0) << "piece " << i;
            const auto place = pz->pieces[i - 1].place;
            // Places are centres with y counted upwards, while pixel rows count downwards. A 100 x
            // 80 piece at (512, 384) gets left = 512 - 50 = 462 and top = 768 - (384 + 40) = 344.
            // A piece of odd width or height needs a centre on a half pixel to pass the checks
            // below.
            const float left = place.x - piece.w / 2.0f, top = H - (place.y + piece.h / 2.0f);
            ASSERT_EQ(left, std::floor(left)) << "piece " << i << " is not on whole pixels";
            ASSERT_EQ(top, std::floor(top)) << "piece " << i << " is not on whole pixels";
            for (int y = 0; y < piece.h; ++y)
                for (int x = 0; x < piece.w; ++x) {
                    const auto& s = piece.at(x, y);
                    const int sx = static_cast<int>(left) + x, sy = static_cast<int>(top) + y;
                    // Skipping fully transparent pixels leaves the owner of the pixel beneath
                    // unchanged, and keeps oa above zero for the division below.
                    if (s[3] == 0 || sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                    auto& d = screen[static_cast<size_t>(sy) * W + sx];
                    owner[static_cast<size_t>(sy) * W + sx] = i;
                    // Ordinary "over" blending with colour in 0..255 and alpha in 0..1, not
                    // premultiplied. White at alpha 153 (a = 0.6) over opaque black gives oa = 0.6
                    // + 0.4 = 1 and colour 255 * 0.6 = 153.
                    const float a = s[3] / 255.0f, oa = a + d[3] * (1 - a);
                    for (int k = 0; k < 3; ++k)
                        d[k] = (s[k] * a + d[k] * d[3] * (1 - a)) / oa;
                    // Stored last, because the colour loop still needs the old alpha.
                    d[3] = oa;
                }
        }
        // The finished picture's top left corner, with the same turn of the y axis as for the
        // pieces. The picture must lie wholly on the 1024 x 768 screen, as the comparison below
        // indexes it without a range check.
        const int fl = static_cast<int>(pz->finishedPosition.x) - fin.w / 2;
        const int ft = H - (static_cast<int>(pz->finishedPosition.y) + fin.h / 2);
        // A seam: within 3 pixels of another piece or of the picture's edge.
        const auto seam = [&](int sx, int sy) {
            const int own = owner[static_cast<size_t>(sy) * W + sx];
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int x = sx + dx, y = sy + dy;
                    if (x < 0 || y < 0 || x >= W || y >= H) return true;
                    // Owner 0 differs from every piece, so the outer edge of the assembled picture
                    // counts as a seam too.
                    if (owner[static_cast<size_t>(y) * W + x] != own) return true;
                }
            return false;
        };
        int wrong = 0, covered = 0;
        for (int y = 0; y < fin.h; ++y)
            for (int x = 0; x < fin.w; ++x) {
                const auto& f = fin.at(x, y);
                const auto& s = screen[static_cast<size_t>(ft + y) * W + fl + x];
                const float alpha = s[3] * 255;
                if (f[3] > 0) ++covered;
                // Opacity is checked at every pixel, seams included: it must match within 3, or
                // the pieces must be practically opaque where the picture shows anything at all.
                bool same = std::abs(alpha - f[3]) <= 3 || (f[3] > 0 && s[3] > 0.99f);
                const bool inside = !seam(fl + x, ft + y);
                // Colour is compared only away from seams and where the picture's alpha is above
                // 32. A pixel that already failed on opacity skips this loop and is counted once.
                for (int k = 0; k < 3 && same && f[3] > 32 && inside; ++k)
                    same = std::abs(s[k] - f[k]) <= 3;
                if (!same) ++wrong;
            }
        // Guards against an empty pass: a blank picture with blank pieces would have no wrong
        // pixels.
        EXPECT_GT(covered, fin.w * fin.h / 2);
        EXPECT_EQ(wrong, 0) << "pixels that differ from the finished picture";
    }
}

TEST(AssetPack, EveryObjectLiesInsideThePlayfieldAndIsLargeEnoughToTap) {
    for (int n = 1; n <= level_content::kCases; ++n)
        for (int level = 1; level <= 3; ++level) {
            const auto* pos = level_content::objectPositions(n, level);
            ASSERT_NE(pos, nullptr);
            for (int i = 0; i < 10; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "Cs%d_l%d_obj%d.png", n, level, i + 1);
                SCOPED_TRACE(name);
                const auto size = engine::readPictureSize(kPack / name);
                ASSERT_TRUE(size.has_value());
                // Positions are indexed from 0 while file names count from 1. They are centres, so
                // half the size is taken off each side: an object 40 high must have its centre
                // between y = 100 and y = 692 to stay within 80 to 712.
                const auto p = (*pos)[i];
                EXPECT_GE(size->width, 40);
                EXPECT_GE(size->height, 40);
                EXPECT_GE(p.x - size->width / 2, 0);
                EXPECT_LE(p.x + size->width / 2, 1024);
                // Clear of the object tray at the bottom and the HUD strip at the top.
                EXPECT_GE(p.y - size->height / 2, 80);
                EXPECT_LE(p.y + size->height / 2, 712);
            }
        }
}
