#pragma once
// A fresh heap, task system and matrix stack for tests that run a stage's
// objects, with the beach level current and player 0 as a bare task.
#include <gtest/gtest.h>

#include "core/draw/drawing.h"
#include "core/draw/scene_state.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "host/gfx/recording_device.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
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

// A recording device with a frame's view of the origin from 300 in front,
// drawing with a texture list that counts as loaded (the stage's pictures
// are not), for tests that count what an object draws.
class RecordedView {
public:
    RecordedView() {
        // A fixture's member view is made before its SetUp: the matrix
        // stack start-up gives the drawing services is made here too.
        InitStartupMatrixStack();
        kvSetDevice(&device_);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvLoadIdentity(nullptr);
        kvDevSetProjection(1.0f, 1.0f, 10000.0f);
        kvTranslate(nullptr, 0.0f, -20.0f, 300.0f);
        SetTexlist(stand_in::NoTextures());
    }
    ~RecordedView() {
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    RecordedView(const RecordedView&) = delete;
    RecordedView& operator=(const RecordedView&) = delete;
    void Clear() { device_.clearCalls(); }
    // The draw calls the device saw since the last Clear.
    int Draws() const {
        int n = 0;
        for (const host::gfx::RecordedCall& c : device_.calls()) {
            using host::gfx::CallKind;
            n += c.kind == CallKind::DrawPrimitive || c.kind == CallKind::DrawIndexedPrimitive ||
                 c.kind == CallKind::DrawPrimitiveUP || c.kind == CallKind::DrawIndexedPrimitiveUP;
        }
        return n;
    }

private:
    host::gfx::RecordingDevice device_;
};
