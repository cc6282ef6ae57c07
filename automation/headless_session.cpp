/*
 * Sets up an engine with recorded sound and its own settings, then steps it by hand in fixed
 * frames. run() and tap() both advance through frame().
 */
#include "automation/headless_session.h"

namespace automation {

HeadlessSession::HeadlessSession(const Setup& setup) : engine_(std::make_unique<engine::Engine>()) {
    auto audio = std::make_unique<engine::RecordingAudio>();
    // Ownership moves to the engine on the next line, so the plain pointer has to be taken first.
    audio_ = audio.get();
    engine_->setAudio(std::move(audio));
    engine_->setSettings(std::make_unique<engine::Settings>());
    engine_->assets().setFolders(setup.assetFolders);
    engine_->assets().setDefaultFont(setup.defaultFont);
    engine_->renderConfig().designResolution = setup.design;
}

HeadlessSession::~HeadlessSession() = default;

Game& HeadlessSession::game() {
    if (!game_) game_ = &Game::start(*engine_);
    return *game_;
}

void HeadlessSession::run(std::unique_ptr<engine::Screen> screen) {
    engine_->screens().runFirst(std::move(screen));
    frame();
}

void HeadlessSession::frame() {
    engine_->step(kFrame);
}

void HeadlessSession::tap(engine::Vec2 p) {
    engine_->input().touchDown(0, p);
    // The press gets a frame of its own before the release.
    frame();
    engine_->input().touchUp(0, p);
    frame();
}

}  // namespace automation
