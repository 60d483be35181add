#pragma once
// Vellgrove's placed kinds as the set manager spawns them from a one-record
// set file, in act 4 of the field, with a bare player 0 on the ground.
#include <cstring>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "fields/vellgrove/lifts.h"
#include "objects/object_lists.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "tests/objects/object_fixture.h"

class VellgroveTest : public objtest::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
        CurrentLevel = Level::VellgroveFirst;
        CurrentAct = 4;
        SetCurrentCharacterOnly(Character::Zibex);
        ClearFlags();
        NextLevel = -1;
        NextAct = -1;
        SetEntrance(-1);
    }
    void TearDown() override {
        ObjectTest::TearDown();
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
        ClearFlags();
        PlayerWorks[0] = nullptr;
    }
    static void ClearFlags() {
        for (int n : {2,   73,  129, 134, 137, 140, 170, 171, 193, 194, 198, 199, 227, 257, 258,
                      261, 291, 300, 320, 321, 324, 384, 387, 448, 449, 450, 454, 471}) {
            ClearEventFlag(n);
        }
        SetEventFlagByte(kElevatorCommandFlag, 0);
    }
    // The record spawned by the set manager around player 0 at `player`.
    Task* Spawn(uint16_t kind, Vec3 at, Vec3 player, int16_t yaw = 0) {
        UseFile(CurrentAct, {{kind, at.x, at.y, at.z}});
        // The record's yaw, in its place after the kind.
        std::memcpy(&image[CurrentAct][32 + 4], &yaw, 2);
        ReadImage();
        PlacePlayer0(player.x, player.y, player.z);
        player0->work->flags |= kWorkOnGround;
        // Its body, whose centre the nearness tests read as a world place.
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(player0, &body, 1, 0);
        player0->work->collision->entries[0].centre = player;
        PlayerWorks[0] = &playerWork;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        RunAllTasks(); // the table is built
        RunAllTasks(); // the record spawns
        return SetStatusTable[0].task;
    }
    void ReadImage() {
        storage[CurrentAct].resize(1);
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image[CurrentAct].data()),
                                static_cast<uint32_t>(image[CurrentAct].size()), &files[CurrentAct],
                                storage[CurrentAct].data(), 1));
    }
    void MovePlayer(Vec3 p) {
        player0->work->position = p;
        player0->work->collision->entries[0].centre = p;
        SetPlayerPosition(0, p.x, p.y, p.z);
    }
    // Runs frames until `done` holds; the frames it took, or -1.
    template <class Done>
    int RunUntil(Done done, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            RunAllTasks();
            if (done()) return frame;
        }
        return -1;
    }
    PlayerWork playerWork{};
};
