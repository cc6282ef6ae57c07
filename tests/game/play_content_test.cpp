// The level screen as built: the HUD, and the content of every one of the thirty levels.
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/particles.h"
#include "engine/tree_json.h"
#include "game/play/LevelContent.h"
#include "play_fixture.h"

namespace {

using engine::Vec2;

// Indices count from 0 but the picture files count from 1, so pictureOf(4, 2, 0) gives
// Cs4_l2_obj1.png.
std::string pictureOf(int c, int l, int i) {
    char b[64];
    std::snprintf(b, sizeof b, "Cs%d_l%d_obj%d.png", c, l, i + 1);
    return b;
}

// The parameter is the case number followed by the level number, both counted from 1.
class LevelContentTest : public PlayTest,
                         public ::testing::WithParamInterface<std::tuple<int, int>> {};

// Opens one level and compares the built nodes with the tables in level_content. As the tables are
// the reference, a wrong number in them would pass here; the values read by hand further down
// cover that for a sample of entries.
TEST_P(LevelContentTest, ObjectsIconsEffectsAndLensFollowTheLevelTables) {
    const auto [c, l] = GetParam();
    PlayArea* pa = open(c, l);
    ASSERT_NE(pa, nullptr);
    SCOPED_TRACE("case " + std::to_string(c) + " level " + std::to_string(l));

    char bg[64];
    std::snprintf(bg, sizeof bg, "Cs%d_l%d_BG.jpg", c, l);
    EXPECT_EQ(pa->zoom.background->picture(), bg);
    EXPECT_EQ(pa->finding.casePanel->picture(), l == 1 ? "Case_Panel.png" : "Case_Panel1.png");

    const auto& objectsAt = *level_content::objectPositions(c, l);
    const auto& iconsAt = *level_content::iconPositions(c, l);
    // Level 1 starts with icons 0 to 3 visible, the other levels with 0 to 4. The remaining icons
    // are already built and in place, but fully transparent.
    const int firstHidden = l == 1 ? 4 : 5;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("index " + std::to_string(i));
        auto* obj = pa->finding.objects[i];
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->picture(), pictureOf(c, l, i));
        EXPECT_EQ(obj->name(), "objects[" + std::to_string(i) + "]");
        EXPECT_EQ(obj->position(), objectsAt[i]);
        EXPECT_FLOAT_EQ(obj->scaleX(), 1);
        EXPECT_FLOAT_EQ(obj->scaleY(), 1);
        // On level 2 the objects lie at z-order 0 and are fully transparent; the lens holds copies
        // with the same pictures, checked further down.
        EXPECT_EQ(obj->localZOrder(), l == 2 ? 0 : 11);
        EXPECT_EQ(obj->opacity(), l == 2 ? 0 : 255);

        auto* icon = pa->finding.objectIcons[i];
        EXPECT_EQ(icon->picture(), pictureOf(c, l, i));
        EXPECT_EQ(icon->position(), iconsAt[i]);
        EXPECT_EQ(icon->localZOrder(), 10);
        EXPECT_EQ(icon->opacity(), i >= firstHidden ? 0 : 255);
        // An icon without an entry in iconScales keeps its full size. The two factors may differ,
        // as for icon 7 of case 3 level 2, which is 0.7 wide and 0.4 high.
        float kx = 1, ky = 1;
        for (const auto& s : level_content::iconScales(c, l))
            if (s.icon == i) kx = s.kx, ky = s.ky;
        EXPECT_FLOAT_EQ(icon->scaleX(), kx);
        EXPECT_FLOAT_EQ(icon->scaleY(), ky);
    }

    // The level's effects: particle systems at z-order 0, in table order.
    std::vector<std::tuple<std::string, Vec2, int>> shown, wanted;
    for (auto* child : pa->children())
        if (child->type() == engine::NodeType::ParticleSystem)
            shown.emplace_back(child->pictureName(), child->position(), child->localZOrder());
    for (const auto& e : level_content::effects(c, l))
        wanted.emplace_back(e.file, e.at, 0);
    // Comparing whole vectors also catches a missing, extra or reordered effect, not just a wrong
    // field.
    EXPECT_EQ(shown, wanted);

    // A clipping node that is not inverted draws its children where the stencil covers them, so
    // the background and the object copies must be children of lensClip to appear just inside the
    // glass.
    if (l == 2) {
        ASSERT_NE(pa->lens.lensClip, nullptr);
        EXPECT_EQ(pa->lens.lensClip->position(), Vec2(512, 384));
        EXPECT_FALSE(pa->lens.lensClip->isInverted());
        EXPECT_EQ(pa->lens.lensClip->stencil(), pa->lens.lensStencil);
        ASSERT_EQ(pa->lens.lensStencil->shapes().size(), 1u);
        EXPECT_EQ(pa->lens.lensStencil->shapes()[0].points.size(), 200u);
        // These two points bracket the radius of the 200-point outline between 89 and 91.
        EXPECT_TRUE(pa->lens.lensStencil->containsLocalPoint({89, 0}));
        EXPECT_FALSE(pa->lens.lensStencil->containsLocalPoint({91, 0}));
        EXPECT_EQ(pa->lens.lensBackground->picture(), bg);
        EXPECT_EQ(pa->lens.lensBackground->parent(), pa->lens.lensClip);
        EXPECT_EQ(pa->lens.magnifier->picture(), "MgnifyGlass.png");
        EXPECT_EQ(pa->lens.magnifier->position(), Vec2(512, 384));
        EXPECT_EQ(pa->lens.magnifier->localZOrder(), 9);
        const auto& offsets = *level_content::lensOffsets(c);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(pa->lens.lensCopies[i]->picture(), pictureOf(c, l, i));
            EXPECT_EQ(pa->lens.lensCopies[i]->parent(), pa->lens.lensClip);
            // The offsets are in the coordinates of lensClip, not of the screen.
            EXPECT_EQ(pa->lens.lensCopies[i]->position(), offsets[i]);
        }
    } else {
        // Outside level 2 the lens pointers stay null, so code shared by the levels has to check
        // them before use.
        EXPECT_EQ(pa->lens.lensClip, nullptr);
        EXPECT_EQ(pa->lens.magnifier, nullptr);
        EXPECT_EQ(pa->lens.lensCopies[0], nullptr);
    }
}

// Range leaves out its end value, hence the + 1. The generated names read like Case4Level2, so a
// single level can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelContentTest,
                         ::testing::Combine(::testing::Range(1, level_content::kCases + 1),
                                            ::testing::Range(1, level_content::kLevels + 1)),
                         [](const auto& info) {
                             return "Case" + std::to_string(std::get<0>(info.param)) + "Level" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Values read off the level sheets by hand, to catch a table typed into the wrong row or column.
struct SheetValue {
    int caseNo, levelNo;
    // Decides how x and y are read: as a position for Object, Icon and LensCopyOnScreen, and as
    // the two scale factors for IconScale.
    enum { Object, Icon, IconScale, LensCopyOnScreen } what;
    int index;
    float x, y;
};

// Names the failing entry in GoogleTest's output, which would otherwise show the bytes of the
// struct.
void PrintTo(const SheetValue& v, std::ostream* os) {
    *os << "case " << v.caseNo << " level " << v.levelNo << " index " << v.index;
}

class LevelSheetTest : public PlayTest, public ::testing::WithParamInterface<SheetValue> {};

// Checks one number against the built scene and not against the table, so a correct table that is
// applied to the wrong node fails too.
TEST_P(LevelSheetTest, MatchesTheSheet) {
    const SheetValue v = GetParam();
    PlayArea* pa = open(v.caseNo, v.levelNo);
    switch (v.what) {
        case SheetValue::Object:
            EXPECT_EQ(pa->finding.objects[v.index]->position(), Vec2(v.x, v.y));
            break;
        case SheetValue::Icon:
            EXPECT_EQ(pa->finding.objectIcons[v.index]->position(), Vec2(v.x, v.y));
            break;
        case SheetValue::IconScale:
            EXPECT_FLOAT_EQ(pa->finding.objectIcons[v.index]->scaleX(), v.x);
            EXPECT_FLOAT_EQ(pa->finding.objectIcons[v.index]->scaleY(), v.y);
            break;
        // The copy's position is local to the clip node, while the sheet value is on the screen,
        // so it has to be converted before the two can be compared.
        case SheetValue::LensCopyOnScreen: {
            Vec2 p =
                pa->lens.lensClip->convertToWorldSpace(pa->lens.lensCopies[v.index]->position());
            EXPECT_EQ(p, Vec2(v.x, v.y));
            break;
        }
    }
}

// Several entries pick neighbouring rows with close values. Icon 1 of level 2 stands at x = 418 in
// case 8 and at 424 in case 9, so a table shifted by one row fails.
INSTANTIATE_TEST_SUITE_P(
    HandPicked, LevelSheetTest,
    ::testing::Values(SheetValue{1, 1, SheetValue::Object, 0, 968, 536},
                      SheetValue{1, 2, SheetValue::Object, 9, 949, 249},
                      SheetValue{4, 2, SheetValue::Object, 0, 213, 634},
                      SheetValue{6, 3, SheetValue::Object, 2, 485, 640},
                      SheetValue{10, 3, SheetValue::Object, 9, 542, 270},
                      SheetValue{2, 1, SheetValue::Icon, 9, 708, 33},
                      SheetValue{8, 2, SheetValue::Icon, 1, 418, 40},
                      SheetValue{9, 2, SheetValue::Icon, 1, 424, 40},
                      SheetValue{10, 2, SheetValue::Icon, 6, 424, 38},
                      SheetValue{3, 3, SheetValue::Icon, 9, 689, 35},
                      SheetValue{4, 3, SheetValue::Icon, 9, 687, 42},
                      SheetValue{7, 3, SheetValue::Icon, 2, 505, 40},
                      SheetValue{9, 3, SheetValue::Icon, 2, 510, 40},
                      SheetValue{10, 3, SheetValue::Icon, 9, 690, 40},
                      SheetValue{3, 2, SheetValue::IconScale, 7, 0.7f, 0.4f},
                      SheetValue{1, 1, SheetValue::IconScale, 9, 0.3f, 0.3f},
                      SheetValue{8, 3, SheetValue::IconScale, 0, 0.4f, 0.4f},
                      SheetValue{6, 1, SheetValue::IconScale, 8, 1, 1},
                      SheetValue{1, 2, SheetValue::LensCopyOnScreen, 0, 962, 526},
                      SheetValue{10, 2, SheetValue::LensCopyOnScreen, 9, 612, 241}));

TEST_F(PlayTest, HudStartsWithAFullClockAnEmptyScoreAndTheSwitchShowingTheSound) {
    // Set before the level is opened, because the pictures checked below are already chosen when
    // open returns.
    state().MUSIC = 0;
    PlayArea* pa = open(4, 2);
    EXPECT_EQ(pa->clock.timeLabel->text(), "00:00");
    EXPECT_EQ(pa->finding.scoreLabel->text(), "00 /100");
    EXPECT_EQ(pa->hint.hintLabel->text(), "HINT");
    // Both states use the same picture, so the button looks the same while it is pressed.
    EXPECT_EQ(pa->panels.soundButton->normalPicture(), "Panal_Sound_Off.png");
    EXPECT_EQ(pa->panels.soundButton->selectedPicture(), "Panal_Sound_Off.png");
    // The counters already hold 1 and 60 while the label still reads 00:00, so the text just after
    // opening says nothing about the time left.
    EXPECT_EQ(pa->clock.timeMinutes, 1);
    EXPECT_EQ(pa->clock.timeSeconds, 60);
    EXPECT_FLOAT_EQ(pa->hint.hintTimer->percentage(), 0);
    EXPECT_EQ(pa->hint.hintTimer->timerKind(), engine::ProgressTimer::Kind::Radial);
    EXPECT_EQ(pa->hint.hintTimer->parent(), pa->hint.hintBackground);
    // The music starts whatever the sound switch says; with sound off it is silent.
    EXPECT_EQ(audio().music(), "the_last_crusade.mp3");
    EXPECT_TRUE(audio().musicPlaying());
    // The back button lies outside the screen.
    EXPECT_LT(pa->panels.backButton->worldBoundingBox().maxX(), 0);
}

// The four pairs lie just outside the valid ranges: case 0 and case 11, then level 0 and level 4.
// The tap and the second of game time matter as much as the opening, since touch handling and
// updates must also cope with a level that has no content.
TEST_F(PlayTest, ALevelOutsideTheCasesBuildsAnEmptySceneWithoutCrashing) {
    // The first pair is spelled out to give the list its element type, which the bare braces after
    // it cannot do.
    for (auto [c, l] : {std::pair{0, 1}, {11, 3}, {3, 0}, {3, 4}}) {
        PlayArea* pa = open(c, l);
        ASSERT_NE(pa, nullptr);
        EXPECT_EQ(pa->lens.lensClip, nullptr);
        tap(512, 384);
        advance(1);
        EXPECT_EQ(pa->finding.foundCount, 0);
    }
}

}  // namespace

namespace {

// Ties the JSON dump to the live nodes: positions are read from the objects after the tap, so the
// expected text follows an object that has moved.
TEST_F(PlayTest, TheTreeShowsEachObjectWithItsPicturePositionAndOpacity) {
    PlayArea* pa = open(1, 3);
    tapObject(3);
    const std::string tree = engine::treeJson(*top());
    for (int i = 0; i < 10; ++i) {
        auto* obj = pa->finding.objects[i];
        char entry[160];
        // The entry is matched as one string, so the order of the fields in treeJson and its
        // number format, the same as %g, are part of what is tested.
        std::snprintf(entry, sizeof entry,
                      "\"name\":\"objects[%d]\",\"picture\":\"Cs1_l3_obj%d.png\",\"x\":%g,\"y\":%g",
                      i, i + 1, obj->position().x, obj->position().y);
        EXPECT_NE(tree.find(entry), std::string::npos) << entry;
    }
    // Objects on level 3 start at opacity 255, so a 250 in the dump shows that the tapped one has
    // begun to fade.
    EXPECT_NE(tree.find("\"opacity\":250"), std::string::npos) << "the found object";
}

}  // namespace
