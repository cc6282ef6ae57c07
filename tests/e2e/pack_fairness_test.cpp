// The generated pack plays fair: every tray icon is recognisable at its icon scale, every puzzle
// piece lies whole on the screen where it waits, and every line-up can be solved by looking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/pack_picture.h"
#include "engine/assets.h"
#include "game/play/LevelContent.h"
#include "game/tables/AssetNames.h"
#include "game/tables/LevelTable.h"
#include "game/tables/LineUpTable.h"
#include "game/tables/PuzzleTable.h"
#include "tools/assetgen/lineup_traits.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPack = CASEFILE_ASSET_PACK;

std::string objectFile(int caseNo, int levelNo, int index) {
    char buf[64];
    std::snprintf(buf, sizeof buf, asset_names::kLevelObject, caseNo, levelNo, index + 1);
    return buf;
}

struct Factors {
    float kx = 1, ky = 1;
};

Factors iconFactors(int caseNo, int levelNo, int index) {
    for (const auto& s : level_content::kIconScales)
        if (s.caseNo == caseNo && s.levelNo == levelNo && s.icon == index) return {s.kx, s.ky};
    return {};
}

// Longer side of what an icon shows in the tray, in design pixels: big enough to be told apart,
// small enough for its place on the tray line.
constexpr float kSmallestIcon = 40, kLargestIcon = 90;
// Within one tray the largest icon is at most this many times the smallest.
constexpr float kTraySpread = 1.5f;

TEST(PackFairness, EveryTrayIconIsRecognisableAndTheIconsOfATrayAlike) {
    for (int c = 1; c <= level_content::kCases; ++c)
        for (int l = 1; l <= level_content::kLevels; ++l) {
            float smallest = 1e9f, largest = 0;
            for (int i = 0; i < level_content::kObjects; ++i) {
                const std::string file = objectFile(c, l, i);
                SCOPED_TRACE(file);
                pack::Alpha picture(kPack / file);
                ASSERT_TRUE(picture.loaded());
                const auto box = picture.drawnBox();
                const Factors k = iconFactors(c, l, i);
                const float side = std::max(box.width * k.kx, box.height * k.ky);
                EXPECT_GE(side, kSmallestIcon) << "icon " << i << " is too small to recognise";
                EXPECT_LE(side, kLargestIcon) << "icon " << i << " crowds the tray";
                smallest = std::min(smallest, side);
                largest = std::max(largest, side);
            }
            EXPECT_LE(largest, smallest * kTraySpread)
                << "case " << c << " level " << l << ": icons from " << smallest << " to "
                << largest << " pixels";
        }
}

// In level 2 the objects are seen only as their copies in the lens: what the lens shows must lie
// on the object that a tap there finds, and the lens picture behind the copies must fill the
// lens wherever it is dragged on the screen.
TEST(PackFairness, WhatTheLensShowsLiesWhereATapFindsIt) {
    for (int c = 1; c <= level_content::kCases; ++c) {
        const std::string lens = level_content::lensBackground(c);
        const auto size = engine::readPictureSize(kPack / lens);
        ASSERT_TRUE(size.has_value()) << lens;
        EXPECT_GE(size->width, 1024) << lens;  // drawn at the screen's centre
        EXPECT_GE(size->height, 768) << lens;
        for (int i = 0; i < level_content::kObjects; ++i) {
            const std::string file = objectFile(c, 2, i);
            SCOPED_TRACE(file);
            pack::Alpha picture(kPack / file);
            ASSERT_TRUE(picture.loaded());
            const auto box = picture.drawnBox();
            // The drawn part's centre, from the picture's centre (design axes: y up).
            const float dx = box.x0 + box.width / 2.0f - picture.width() / 2.0f;
            const float dy = picture.height() / 2.0f - (box.y0 + box.height / 2.0f);
            const engine::Vec2 copy = level_content::kLensOffsets[c - 1][i];
            const engine::Vec2 object = level_content::kObjectPositions[c - 1][1][i];
            const float seenX = 512 + copy.x + dx, seenY = 384 + copy.y + dy;
            EXPECT_NEAR(seenX, object.x, 2) << "the lens shows object " << i << " off its place";
            EXPECT_NEAR(seenY, object.y, 2) << "the lens shows object " << i << " off its place";
        }
    }
}

// A waiting piece can be seen whole and picked up: at its scatter point, at its scale of 1, its
// picture lies inside the screen. Its edge is outlined, so it stands out from the board's guide.
TEST(PackFairness, EveryPuzzlePieceLiesWholeOnTheScreenWhereItWaits) {
    for (size_t c = 0; c < puzzle::kPuzzleCases.size(); ++c) {
        const puzzle::PuzzleCase& pc = puzzle::kPuzzleCases[c];
        for (int i = 0; i < pc.pieceCount; ++i) {
            char file[64];
            std::snprintf(file, sizeof file, "puzzle%zu_part%d.png", c + 1, i + 1);
            SCOPED_TRACE(file);
            pack::Alpha piece(kPack / file);
            ASSERT_TRUE(piece.loaded());
            const engine::Vec2 at = pc.pieces[static_cast<size_t>(i)].scatter;
            const auto box = piece.drawnBox();
            ASSERT_GT(box.width, 0);
            // The drawn part, in design units (the picture's rows run down, design y up).
            const float left = at.x - piece.width() / 2.0f + box.x0;
            const float top = at.y + piece.height() / 2.0f - box.y0;
            EXPECT_GE(left, 0);
            EXPECT_LE(left + box.width, 1024);
            EXPECT_LE(top, 768);
            EXPECT_GE(top - box.height, 0);
            // The outline: the piece's edge pixels (drawn, beside an empty one) are dark.
            int edge = 0, dark = 0;
            const auto empty = [&](int x, int y) {
                return x < 0 || y < 0 || x >= piece.width() || y >= piece.height() ||
                       piece.at(x, y) <= 25;
            };
            for (int y = 0; y < piece.height(); ++y)
                for (int x = 0; x < piece.width(); ++x) {
                    if (empty(x, y)) continue;
                    if (!empty(x - 1, y) && !empty(x + 1, y) && !empty(x, y - 1) &&
                        !empty(x, y + 1))
                        continue;
                    int r, g, b;
                    piece.rgb(x, y, r, g, b);
                    ++edge;
                    if (r + g + b < 200) ++dark;
                }
            EXPECT_GE(dark, edge * 9 / 10) << "the piece's edge is not outlined";
        }
    }
}

const char* said(assetgen::lineup::Seen s) {
    using assetgen::lineup::Seen;
    return s == Seen::Yes ? "shows" : (s == Seen::No ? "lacks" : "unclear");
}

// Every clue of a case is seen on the culprit's picture and plainly missing on the other
// suspect's; every marker card is true of the suspect it stands over. Prints the whole table.
TEST(PackFairness, EveryLineUpCanBeSolvedByLooking) {
    using namespace assetgen::lineup;
    for (size_t n = 0; n < arrest::kLineUps.size(); ++n) {
        const arrest::LineUp& l = arrest::kLineUps[n];
        SCOPED_TRACE("case " + std::to_string(n + 1));
        const int culprit = l.culprit == arrest::Side::Left ? 0 : 1, other = 1 - culprit;
        const float y[2] = {l.yL, l.yR};
        const Look& guilty = kLooks[n][static_cast<size_t>(culprit)];
        const Look& innocent = kLooks[n][static_cast<size_t>(other)];
        std::printf("case %2zu  culprit %-5s |", n + 1, culprit == 0 ? "left" : "right");
        for (const char* clue : l.clues) {
            const Card* card = findCard(clue);
            ASSERT_NE(card, nullptr) << clue << " is missing from the trait table";
            const Seen g = shows(guilty, *card, y[culprit] > y[other]);
            const Seen i = shows(innocent, *card, y[other] > y[culprit]);
            std::printf(" %s: culprit %s, other %s |", card->caption, said(g), said(i));
            EXPECT_EQ(g, Seen::Yes) << card->caption << " is not seen on the culprit";
            EXPECT_EQ(i, Seen::No) << card->caption << " is not plainly missing on the other";
        }
        const char* markers[2] = {l.leftMarker, l.rightMarker};
        std::printf(" markers:");
        for (int side = 0; side < 2; ++side) {
            const Card* card = findCard(markers[side]);
            ASSERT_NE(card, nullptr) << markers[side] << " is missing from the trait table";
            const Seen m =
                shows(kLooks[n][static_cast<size_t>(side)], *card, y[side] > y[1 - side]);
            std::printf(" %s %s (%s)", side == 0 ? "left" : "right", card->caption, said(m));
            EXPECT_EQ(m, Seen::Yes)
                << "the " << (side == 0 ? "left" : "right") << " marker says " << card->caption;
        }
        std::printf("\n");
    }
}

}  // namespace
