#pragma once
// A front-end screen over a fresh game: player 0's game port clear and in
// use, the late-draw queue ready.
#include "core/input/game_input.h"
#include "support/fresh_game.h"
#include "support/late_draw_fixture.h"

namespace test_support {

class ScreenFixture : public LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        StartFreshGame();
        GamePortPointers[0] = &GamePorts[0];
        GamePorts[0] = {};
    }
    void TearDown() override {
        GamePorts[0] = {};
        LateDrawFixture::TearDown();
    }
};

} // namespace test_support
