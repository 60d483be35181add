#pragma once
// A small world of colliding tasks: each object is a task with a TaskWork and
// a collision record, registered by hand before a check pass.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_slots.h"

inline CollisionEntry MakeEntry(uint8_t shape, float a, float b = 0.0f, float c = 0.0f, uint8_t push = 0,
                                uint32_t flags = 0) {
    CollisionEntry e{};
    e.shape = shape;
    e.a = a;
    e.b = b;
    e.c = c;
    e.push = push;
    e.flags = flags;
    return e;
}

class CollisionWorld : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ClearPlayerSlotTables();
        ResetCollisionQueryState();
        CurrentLevel = 1;
    }
    void TearDown() override {
        ClearPlayerSlotTables();
        ResetCollisionQueryState();
    }

    TaskWork* Object(uint8_t kind, Vec3 pos, std::initializer_list<CollisionEntry> entries) {
        Task* t = CreateTask(kTaskWork, 2, nullptr);
        EXPECT_NE(t, nullptr);
        t->work->position = pos;
        InitCollision(t, entries.size() ? entries.begin() : nullptr, static_cast<uint32_t>(entries.size()), kind);
        return t->work;
    }

    // A player in a slot with a body of radius r, half height hb, foot radius
    // c, standing at pos; its history holds pos one pass back too.
    TaskWork* Player(int slot, Vec3 pos, float r = 5.0f, float hb = 5.0f, float c = 3.0f, uint8_t push = 0x00) {
        TaskWork* w = Object(0, pos, {MakeEntry(kShapeBody, r, hb, c, push)});
        w->objectWord = static_cast<uint32_t>(slot);
        PlayerTaskWorks[slot] = w;
        PlayerTasks[slot] = w->collision->owner;
        RecordPlayerHistory(slot);
        RecordPlayerHistory(slot);
        return w;
    }

    // Moves a player as its frame would: the new position ends up in the
    // newest history entry, last pass's one entry back.
    void MovePlayer(TaskWork* w, Vec3 to) {
        w->position = to;
        RecordPlayerHistory(static_cast<int>(w->objectWord & 0xFF));
    }

    static void Register(std::initializer_list<TaskWork*> works) {
        for (TaskWork* w : works) ASSERT_EQ(RegisterCollision(w), 1u);
    }
};
