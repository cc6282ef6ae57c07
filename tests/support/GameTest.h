// A fixture for tests that build real screens on the headless engine: recording audio and host,
// an in-memory store, the generated asset pack, fixed 1/60 s frames and injected touches.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "automation/headless_session.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/host.h"
#include "game/app/Game.h"

class GameTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = automation::HeadlessSession::kFrame;

    void SetUp() override;
    void TearDown() override;

    engine::Engine& eng() { return session_->eng(); }
    engine::RecordingAudio& audio() { return session_->audio(); }
    engine::HostRecorder& host() { return host_; }
    engine::Settings& store() { return eng().settings(); }
    // The game the screens are built for (a fresh launch's state); a test that launches the
    // application reads the application's game instead.
    Game& game() { return session_->game(); }
    GameState& state() { return game().state(); }

    // Runs the screen as the first screen and steps one frame so it is on top.
    void run(std::unique_ptr<engine::Screen> screen);
    // One frame of 1/60 s.
    void frame();
    // Frames of 1/60 s until `seconds` have passed (rounded to whole frames).
    void advance(float seconds);
    // Steps frames until no fade runs (at most `limit` seconds).
    void settle(float limit = 5);

    // Touch 0 down, one frame, up, one frame.
    void tap(float x, float y);
    void down(int id, float x, float y);
    void move(int id, float x, float y);
    void up(int id, float x, float y);
    void back();

    engine::Screen* top() const;
    // The top screen's first layer (the game's screen class), as T.
    template <class T>
    T* topLayer() const {
        return session_->topLayer<T>();
    }
    // The first node of that name in the top screen (depth first, drawing order).
    engine::Node* find(const std::string& name) const;
    std::string topKind() const;

  private:
    std::unique_ptr<automation::HeadlessSession> session_;
    engine::HostRecorder host_;
};
