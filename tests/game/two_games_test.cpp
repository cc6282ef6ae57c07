// Two games in one program, each launched on an engine of its own (two headless runs side by
// side): a tap on one changes that one's screens and game state and nothing of the other's.
#include <gtest/gtest.h>

#include <string>

#include "automation/headless_session.h"
#include "engine/engine.h"
#include "game/app/GameApplication.h"
#include "game/panzoom/PanZoomLayer.h"
#include "game/screens/HelloWorld.h"
#include "game/screens/MapView.h"
#include "game/tables/AssetNames.h"

namespace {

class LaunchedGame {
  public:
    LaunchedGame() {
        app_.initRenderConfig(session_.eng().renderConfig());
        app_.applicationDidFinishLaunching(session_.eng());
        session_.eng().step(0);
    }

    engine::Engine& eng() { return session_.eng(); }
    GameState& state() { return app_.game()->state(); }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i)
            session_.frame();
    }
    void tap(engine::Node* node) {
        const engine::Rect box = node->worldBoundingBox();
        session_.tap({box.midX(), box.midY()});
    }
    void back() {
        eng().input().keyRelease(engine::KeyCode::Back);
        session_.frame();
    }
    std::string screen() const {
        const engine::Screen* top = session_.top();
        return top && !top->children().empty() ? top->children().front()->kind() : "none";
    }
    template <class T>
    T* layer() const {
        return session_.topLayer<T>();
    }

  private:
    automation::HeadlessSession session_{{{CASEFILE_ASSET_PACK}, asset_names::kDefaultFont}};
    GameApplication app_;
};

TEST(TwoGames, EachTapChangesOnlyItsOwnGamesScreensAndState) {
    LaunchedGame a, b;
    ASSERT_NE(&a.state(), &b.state());
    a.seconds(11.5f);
    b.seconds(11.5f);
    ASSERT_EQ(a.screen(), "HelloWorld");
    ASSERT_EQ(b.screen(), "HelloWorld");

    // Play on the first: its map opens, the second stays on its menu.
    a.tap(a.layer<HelloWorld>()->playButton);
    a.seconds(1);
    b.seconds(1);
    EXPECT_EQ(a.screen(), "MapView");
    EXPECT_EQ(b.screen(), "HelloWorld");
    EXPECT_EQ(a.state().Start_Msg, 1);
    EXPECT_EQ(b.state().Start_Msg, 0);
    ASSERT_NE(a.state().pzLayer, nullptr);
    EXPECT_EQ(&a.state().pzLayer->engine(), &a.eng());
    EXPECT_EQ(b.state().pzLayer, nullptr);

    // The sound switch on the second: only the second is silenced.
    b.tap(b.layer<HelloWorld>()->soundButton);
    EXPECT_EQ(b.state().MUSIC, 0);
    EXPECT_EQ(a.state().MUSIC, 1);

    // Play on the second: each map is its own, and each game's pan-zoom layer is in its tree.
    b.tap(b.layer<HelloWorld>()->playButton);
    b.seconds(1);
    ASSERT_EQ(b.screen(), "MapView");
    ASSERT_NE(b.state().pzLayer, nullptr);
    EXPECT_NE(a.state().pzLayer, b.state().pzLayer);
    EXPECT_EQ(&b.state().pzLayer->engine(), &b.eng());

    // A case chosen on the first: its briefing over its own map; the second's map has none.
    a.tap(a.layer<MapView>()->caseButtons[0]);
    a.seconds(0.5f);
    EXPECT_EQ(a.layer<MapView>()->children().back()->kind(), "Messagescreen");
    EXPECT_NE(b.layer<MapView>()->children().back()->kind(), "Messagescreen");

    // The back key on the second's map: back to its menu; the first stays on its map.
    b.back();
    b.seconds(1);
    a.seconds(1);
    EXPECT_EQ(b.screen(), "HelloWorld");
    EXPECT_EQ(b.state().pzLayer, nullptr);
    EXPECT_EQ(a.screen(), "MapView");
    EXPECT_NE(a.state().pzLayer, nullptr);
}

}  // namespace
