/*
 * Drives a headless session for each test: SetUp builds the engine and connects the recorder to
 * its host methods before a test runs a screen. Input goes straight to the engine, and time passes
 * only when frames are stepped. Lookups start from the session's current top screen.
 */
#include "support/GameTest.h"

#include <cmath>

#include "game/app/GameState.h"
#include "game/tables/AssetNames.h"
#include "game/tables/HostMethods.h"

namespace {
engine::Node* findIn(engine::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->name() == name) return node;
    for (auto* c : node->children())
        if (auto* f = findIn(c, name)) return f;
    return nullptr;
}
}  // namespace

void GameTest::SetUp() {
    session_ = std::make_unique<automation::HeadlessSession>(
        automation::HeadlessSession::Setup{{CASEFILE_ASSET_PACK}, asset_names::kDefaultFont});
    for (const host_methods::HostMethod& m : host_methods::kMethods)
        host_.install(eng().host(), m.classPath, m.name, m.signature);
}

void GameTest::TearDown() {
    // Ends the session while host_ still exists; left to member destruction, host_ would go first,
    // being declared later.
    session_.reset();
}

void GameTest::run(std::unique_ptr<engine::Screen> screen) {
    session_->run(std::move(screen));
}

void GameTest::frame() {
    session_->frame();
}

void GameTest::advance(float seconds) {
    // Rounds because the division may land just below a whole number: 0.1 s must give 6 frames,
    // not 5.
    int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i)
        frame();
}

void GameTest::settle(float limit) {
    int frames = static_cast<int>(limit / kFrame);
    for (int i = 0; i < frames && (eng().screens().inTransition() || eng().screens().hasPending());
         ++i)
        frame();
}

void GameTest::tap(float x, float y) {
    session_->tap({x, y});
}

void GameTest::down(int id, float x, float y) {
    // No frame is stepped here, unlike tap(), so several touches can fall within one frame.
    eng().input().touchDown(id, {x, y});
}
void GameTest::move(int id, float x, float y) {
    eng().input().touchMove(id, {x, y});
}
void GameTest::up(int id, float x, float y) {
    eng().input().touchUp(id, {x, y});
}
void GameTest::back() {
    eng().input().keyRelease(engine::KeyCode::Back);
}

engine::Screen* GameTest::top() const {
    return session_->top();
}

engine::Node* GameTest::find(const std::string& name) const {
    return findIn(top(), name);
}

std::string GameTest::topKind() const {
    auto* s = top();
    // No top screen, or one without layers, gives an empty string.
    if (!s || s->children().empty()) return "";
    return s->children().front()->kind();
}
