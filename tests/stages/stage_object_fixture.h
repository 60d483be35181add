#pragma once
// A fresh heap, task system and matrix stack for tests that run a stage's
// objects, with the beach level current and player 0 as a bare task.
#include <gtest/gtest.h>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "player/player_slots.h"
#include "support/startup_drawing.h"

class StageObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        // The effect sprite groups lived in the heap just rebuilt.
        for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr;
        InitStartupMatrixStack();
        ClearPlayerSlotTables();
        CameraView = nullptr;
        LogicPassesLeft = 0;
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        crt_srand(kGameRandomSeed);
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        // A write past a game-heap block fails the test that made it.
        EXPECT_EQ(CheckGameHeap(), 0u);
    }
    Task* player_ = nullptr;
};
