#pragma once
// A result task run pass by pass over a fresh game: Zibex in Tidemarl act 0
// of a story, no rings, score or result counters.
#include <gtest/gtest.h>

#include <cstring>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/screens/result.h"
#include "support/fresh_game.h"
#include "support/late_draw_fixture.h"
#include "screen_fixture.h"

namespace test_support {

class ResultTask : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        GameMode = GameModeId::StoryStage;
        SetCurrentCharacterOnly(Character::Zibex);
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        LevelChangeKind = 0;
        ResetRingsAndCounter();
        ResetResultCounters();
        Score = 0;
    }
    void TearDown() override {
        GameMode = GameModeId::Start;
        ScreenFixture::TearDown();
    }

    // Runs the result task pass by pass until it has freed itself; returns
    // the passes run. Calls watch(pass) before each pass.
    template <class Watch>
    int32_t RunResult(Task* t, Watch watch, int32_t limit = 5000) {
        int32_t passes = 0;
        while (IsTaskLive(t) && t->exec == ResultTaskExec && passes < limit) {
            watch(passes);
            RunAllTasks();
            ++passes;
        }
        RunAllTasks();
        return passes;
    }
    int32_t RunResult(Task* t) {
        return RunResult(t, [](int32_t) {});
    }
};

inline int32_t ReadI32(uint32_t offset) {
    int32_t v;
    std::memcpy(&v, SaveBuffer.bytes + offset, 4);
    return v;
}

} // namespace test_support
