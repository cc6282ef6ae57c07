// The generated pictures, sounds and particle files fit the way the game uses them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pack_picture.h"
#include "engine/assets.h"
#include "engine/particles.h"
#include "game/tables/LevelTable.h"
#include "game/tables/PuzzleTable.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPack = CASEFILE_ASSET_PACK;

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

using pack::Alpha;

std::string name(const char* format, int a, int b = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

}  // namespace

// The game draws the glass 70 units above the finger and clips the lens to a circle of radius 90
// around the finger: the ring must stand there, open in the middle.
TEST(AssetShapes, MagnifierRingSurroundsTheLensBelowThePictureCentre) {
    Alpha glass(kPack / "MgnifyGlass.png");
    ASSERT_TRUE(glass.loaded());
    const int cx = glass.width() / 2, cy = glass.height() / 2 + 70;
    EXPECT_LT(glass.at(cx, cy), 128) << "the lens centre must be see-through";
    EXPECT_LT(glass.at(cx - 40, cy), 128);
    for (auto [dx, dy] : {std::pair{90, 0}, {-90, 0}, {0, 90}, {0, -90}, {64, 64}, {-64, -64}})
        EXPECT_GT(glass.at(cx + dx, cy + dy), 200) << "no ring at offset " << dx << ", " << dy;
}

// A piece snaps when the probe, "CloseNormal.png" at a scale of 0.3, touches the piece's place:
// the picture's size at that scale is how far from its place a fingertip may land, about 45
// units each way (a piece of the 24 units an 80-pixel picture gave was 2 mm on a phone).
TEST(AssetShapes, SnapToleranceIsAboutAFingertip) {
    const auto size = engine::readPictureSize(kPack / "CloseNormal.png");
    ASSERT_TRUE(size.has_value());
    EXPECT_NEAR(size->width * 0.3f, 45, 3);
    EXPECT_NEAR(size->height * 0.3f, 45, 3);
}

// The board shows where the pieces go: faint seams between the places, over the faint guide.
// Along a line from one place to its neighbour's, the board brightens where the two pieces
// meet and nowhere near either place.
TEST(AssetShapes, PuzzleBoardsShowTheSeamsBetweenThePieces) {
    for (int n = 1; n <= level_content::kCases; ++n) {
        SCOPED_TRACE(name("puzzle%d_bg.png", n));
        Alpha board(kPack / name("puzzle%d_bg.png", n));
        ASSERT_TRUE(board.loaded());
        const auto& pz = puzzle::kPuzzleCases[static_cast<size_t>(n - 1)];
        // Board pixel of a design point: the board is centred on the screen.
        const auto at = [&](float x, float y) {
            return std::pair{static_cast<int>(x - 512 + board.width() / 2.0f),
                             static_cast<int>(384 + board.height() / 2.0f - y)};
        };
        const auto brightness = [&](float x, float y) {
            const auto [u, v] = at(x, y);
            int r = 0, g = 0, b = 0;
            board.rgb(u, v, r, g, b);
            return static_cast<float>(r + g + b) / 3;
        };
        // The first piece and the place nearest to it: their seam lies between them.
        const auto a = pz.pieces[0].place;
        engine::Vec2 b = pz.pieces[1].place;
        for (int i = 1; i < pz.pieceCount; ++i) {
            const auto p = pz.pieces[static_cast<size_t>(i)].place;
            if ((p - a).length() < (b - a).length()) b = p;
        }
        float brightest = 0, nearPlaces = 0;
        for (int k = 0; k <= 100; ++k) {
            const float t = k / 100.0f;
            const float x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
            const float l = brightness(x, y);
            if (t > 0.3f && t < 0.7f) brightest = std::max(brightest, l);
            if (t < 0.1f || t > 0.9f) nearPlaces = std::max(nearPlaces, l);
        }
        EXPECT_GT(brightest, nearPlaces + 40) << "no seam between pieces 1 and the nearest";
    }
}

// The lock stands at (42, 208) and the stars at (263, 29) of each level picture, origin
// bottom-left: inside the picture, in its top-left and bottom-right corners.
TEST(AssetShapes, LevelPicturesHoldTheLockAndStarsInTheirCorners) {
    for (int n = 1; n <= level_content::kCases; ++n)
        for (int level = 1; level <= 3; ++level) {
            const std::string file = name("LC_C%d_L%d.png", n, level);
            SCOPED_TRACE(file);
            const auto size = engine::readPictureSize(kPack / file);
            ASSERT_TRUE(size.has_value());
            const auto lock = engine::readPictureSize(kPack / "Lock.png");
            const auto stars = engine::readPictureSize(kPack / "star_3.png");
            ASSERT_TRUE(lock && stars);
            EXPECT_LT(42, size->width / 3);
            EXPECT_GT(208, size->height * 2 / 3);
            EXPECT_LE(208 + lock->height / 2, size->height);
            EXPECT_GT(263, size->width * 2 / 3);
            EXPECT_LT(29, size->height / 3);
            EXPECT_LE(263 + stars->width / 2, size->width);
        }
}

// The case panels are see-through over the scene, solid in the HUD strip and the object strip.
TEST(AssetShapes, CasePanelsCoverOnlyTheTwoStrips) {
    for (const char* file : {"Case_Panel.png", "Case_Panel1.png"}) {
        SCOPED_TRACE(file);
        Alpha panel(kPack / file);
        ASSERT_TRUE(panel.loaded());
        ASSERT_EQ(panel.width(), 1024);
        ASSERT_EQ(panel.height(), 768);
        EXPECT_EQ(panel.at(512, 384), 0);
        EXPECT_EQ(panel.at(40, 200), 0);
        EXPECT_EQ(panel.at(980, 600), 0);
        EXPECT_GT(panel.at(512, 768 - 38), 0) << "icon strip";
        EXPECT_GT(panel.at(100, 10), 0) << "HUD strip";
    }
}

TEST(AssetShapes, EverySoundIsAReadableWaveLongEnoughForItsUse) {
    struct Case {
        const char* file;
        double minSeconds, maxSeconds;
    };
    // The typing covers the whole briefing (about 10.5 s) and ending (about 10.7 s); the
    // effects are short; the siren and the music are loops.
    const Case cases[] = {{"Button.wav", 0.03, 0.5},
                          {"Correct_Object.wav", 0.1, 1.5},
                          {"Hints.wav", 0.1, 1.5},
                          {"gameover1.wav", 0.3, 3},
                          {"Level complete.wav", 0.3, 3},
                          {"Printalphabet.wav", 10.7, 13},
                          {"constant_wail_from_police_siren.wav", 2, 30},
                          {"the_last_crusade.wav", 8, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SDL_AudioSpec wav;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_NE(SDL_LoadWAV((kPack / c.file).string().c_str(), &wav, &buf, &len), nullptr)
            << SDL_GetError();
        const double seconds = static_cast<double>(len) /
                               (wav.freq * wav.channels * (SDL_AUDIO_BITSIZE(wav.format) / 8));
        SDL_FreeWAV(buf);
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
    }
}

// Background effects run for ever; the find burst and the hint marker end by themselves, since
// the level never removes them.
TEST(AssetShapes, ParticleFilesParseAndOnlyTheFindAndHintEffectsEnd) {
    const std::pair<const char*, bool> cases[] = {
        {"Bg_Light_Dot.plist", false}, {"Bg_YelloLight.plist", false}, {"Bg_Leaf.plist", false},
        {"FullBgFeaf.plist", false},   {"BG_Flower.plist", false},     {"SkySmok.plist", false},
        {"Shnow.plist", false},        {"Object_Find.plist", true},    {"Hint.plist", true}};
    for (const auto& [file, finite] : cases) {
        SCOPED_TRACE(file);
        std::string error;
        const auto def = engine::parseParticleDefinition(readAll(kPack / file), &error);
        ASSERT_TRUE(def.has_value()) << error;
        EXPECT_GT(def->maxParticles, 0);
        EXPECT_GT(def->life, 0);
        if (finite) {
            EXPECT_GT(def->duration, 0);
            EXPECT_LT(def->duration + def->life + def->lifeVariance, 5);
        } else {
            EXPECT_LT(def->duration, 0);
        }
    }
}
