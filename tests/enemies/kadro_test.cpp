// The tracked charger: its glow, the turn after a bump, the aim-charge-brake
// cycle, the scrolled tracks that go back to the model after each drawing,
// and its end after a hit.
#include <gtest/gtest.h>

#include <cstring>

#include "core/bind/slot_binding.h"
#include "enemies/kinds/kadro.h"
#include "enemy_fixture.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"

namespace {

class Kadro : public EnemyCourse {
protected:
    void SetUp() override {
        UseCreatureLevel();
        Floor(-550, -550, 550, 550, 0);
        UseLand();
        saved_ = EnemyKadroModels;
    }
    void TearDown() override { EnemyKadroModels = saved_; }

    Task* Place(Vec3 p, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, EnemyKadroExec);
        t->work->position = p;
        t->work->rotation.y = yaw;
        RunTaskList(3);
        return t;
    }
    static EnemyWork* Work(Task* t) { return EnemyWorkOf(t); }
    static uint8_t Glow(Task* t) { return Work(t)->kindWord0.bytes[0]; }

    EnemyKadroModelSet saved_{};
};

TEST_F(Kadro, SetsUpAdvancingOnTheGround) {
    Player(0, {300, 0, 300});
    Task* t = Place({5, 14, 5}, 0x2000);
    EXPECT_EQ(t->work->mode, kKadroAdvancing);
    EXPECT_FLOAT_EQ(t->work->position.y, 0.0f);
    EXPECT_EQ(t->display, KadroDisplay);
    EXPECT_FLOAT_EQ(Work(t)->searchRangeSq, 10000.0f);
    EXPECT_EQ(Glow(t), 0);
}

// The glow starts at 0 and falls to 35 on its first falling frame; charging
// it rises by 2 a frame up to 252, and falls by 8 braking.
TEST_F(Kadro, GlowRisesChargingAndFallsOtherwise) {
    Player(0, {300, 0, 300});
    Task* t = Place({5, 0, 5});
    RunTaskList(3);
    EXPECT_EQ(Glow(t), kKadroGlowMin);
    t->work->mode = kKadroCharging;
    Player(0, {200, 0, 5});  // ahead of it
    RunTaskList(3);
    EXPECT_EQ(Glow(t), kKadroGlowMin + 2);
    Work(t)->kindWord0.bytes[0] = 251;
    RunTaskList(3);
    EXPECT_EQ(Glow(t), kKadroGlowMax);
    t->work->mode = kKadroBraking;
    RunTaskList(3);
    EXPECT_EQ(Glow(t), kKadroGlowMax - 8);
}

// A turn ends once the remaining signed difference is below 0x800: a
// negative one after a single step. Shape 0 keeps the bits 0x70 it takes
// while turning.
TEST_F(Kadro, TurnEndsBelow0x800AndMarksItsShape) {
    struct Case {
        int32_t wanted;
        int frames;
    } const cases[] = {{-0x1000, 1}, {0x1000, 9}, {0x0700, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Player(0, {300, 0, 300});
        Task* t = Place({5, 0, 5});
        t->work->mode = kKadroTurning;
        Work(t)->wantedAngle = c.wanted;
        int frames = 0;
        while (t->work->mode == kKadroTurning && frames < 100) {
            RunTaskList(3);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(t->work->mode, kKadroAdvancing);
        EXPECT_EQ(t->work->collision->entries[0].push & 0x70, 0x70);
        RunTaskList(3);
        EXPECT_EQ(t->work->collision->entries[0].push & 0x70, 0x70);
    }
}

// Seeing a player it aims; after its timer passes 100 it charges at the
// point where it saw the player; with the player behind it, it brakes, and
// below speed 0.5 it aims again.
TEST_F(Kadro, AimsChargesAndBrakes) {
    Player(0, {60, 0, 5});
    Task* t = Place({5, 0, 5});
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kKadroAiming);
    const Vec3 seen = Work(t)->targetPos;
    t->work->spareWord = 0;
    int frames = 0;
    while (t->work->mode == kKadroAiming && frames < 200) {
        RunTaskList(3);
        ++frames;
    }
    EXPECT_EQ(frames, 102);  // the timer passes 100 on the 102nd frame
    ASSERT_EQ(t->work->mode, kKadroCharging);
    EXPECT_FLOAT_EQ(Work(t)->targetPos.x, seen.x);
    while (t->work->mode == kKadroCharging && frames < 400) {
        RunTaskList(3);
        ++frames;
    }
    ASSERT_EQ(t->work->mode, kKadroBraking);
    EXPECT_GT(t->work->position.x, 60.0f);  // it ran past the player
    while (t->work->mode == kKadroBraking && frames < 600) {
        RunTaskList(3);
        ++frames;
    }
    EXPECT_EQ(t->work->mode, kKadroAiming);
    EXPECT_FLOAT_EQ(Work(t)->velocity.x, 0.0f);
}

// The tracks scroll in the tank's own copies, by speed x 20 plus or minus
// its turning; the meshes get their own arrays back after every frame, so
// no mesh is left pointing at a tank's copy.
TEST_F(Kadro, TracksScrollInTheTanksCopies) {
    int16_t own[2][14 * 6];
    for (int i = 0; i < 14 * 6; ++i) own[0][i] = own[1][i] = static_cast<int16_t>(i);
    ModelMesh meshes[2]{};
    for (int i = 0; i < 2; ++i) {
        meshes[i].uvs = own[i];
        EnemyKadroModels.tracks[i] = &meshes[i];
        EnemyKadroModels.trackUvs[i] = own[i];
    }
    Player(0, {300, 0, 300});
    Task* t = Place({5, 0, 5});
    Work(t)->velocity.x = 1.0f;  // speed; advancing caps it at 0.48 and adds 0.02
    t->work->mode = kKadroTurning;
    Work(t)->wantedAngle = 0x4000;
    RunTaskList(3);  // turning: speed 0, turning rate 0xF0
    EXPECT_EQ(meshes[0].uvs, own[0]);
    EXPECT_EQ(meshes[1].uvs, own[1]);
    EXPECT_EQ(own[0][1], 1);  // the model's own arrays stay as they were
    const auto* copyA = static_cast<const int16_t*>(t->work->workPtrA);
    const auto* copyB = static_cast<const int16_t*>(t->work->workPtrB);
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyB, nullptr);
    const int turn = static_cast<int>(0xF0 * 0.01745328888888889f * 1.5f);  // 6
    for (int j = 0; j < 14 * 3; ++j) {
        EXPECT_EQ(copyA[j * 2], j * 2);
        EXPECT_EQ(copyA[j * 2 + 1], j * 2 + 1 + turn);
        EXPECT_EQ(copyB[j * 2 + 1], j * 2 + 1 - turn);
    }
}

// The program's stand-in tracks are whole tracks of the tank's: it copies
// each one's UVs and scrolls its copies as it turns, the stand-in's own
// arrays left as they were.
TEST_F(Kadro, TheStandInTracksAreWholeTracksThatScroll) {
    RunStandInSlotBinders();
    int16_t own[2][14 * 6];
    for (int i = 0; i < 2; ++i) {
        const ModelMesh* mesh = EnemyKadroModels.tracks[i];
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->polygonCount, 14);
        EXPECT_EQ(meshPolygonType(mesh), kMeshTriangles);
        ASSERT_EQ(mesh->uvs, EnemyKadroModels.trackUvs[i]);
        std::memcpy(own[i], EnemyKadroModels.trackUvs[i], sizeof own[i]);
    }
    Player(0, {300, 0, 300});
    Task* t = Place({5, 0, 5});
    t->work->mode = kKadroTurning;
    Work(t)->wantedAngle = 0x4000;
    RunTaskList(3);
    const int16_t* copies[2] = {static_cast<const int16_t*>(t->work->workPtrA),
                                static_cast<const int16_t*>(t->work->workPtrB)};
    const int turn = static_cast<int>(0xF0 * 0.01745328888888889f * 1.5f);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(copies[i], nullptr);
        EXPECT_EQ(std::memcmp(EnemyKadroModels.trackUvs[i], own[i], sizeof own[i]), 0);
        for (int j = 0; j < 14 * 3; ++j) {
            EXPECT_EQ(copies[i][j * 2], own[i][j * 2]);
            EXPECT_EQ(copies[i][j * 2 + 1], own[i][j * 2 + 1] + (i == 0 ? turn : -turn)) << i << " " << j;
        }
    }
}

// A hit squashes it for 12 frames; then it blows up and sets a creature
// free.
TEST_F(Kadro, HitDestroysItAfterTwelveFrames) {
    Player(0, {300, 0, 300});
    Task* t = Place({5, 0, 5});
    RunTaskList(3);
    StrikeWithPlayer0(t);
    RunTaskList(3);
    ASSERT_EQ(t->work->mode, kKadroHit);
    int frames = 0;
    while (t->work->mode == kKadroHit && frames < 50) {
        RunTaskList(3);
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    const int creatures = CreatureTasks();
    RunTaskList(3);
    EXPECT_EQ(CreatureTasks(), creatures + 1);
    RunTaskList(3);
    EXPECT_FALSE(IsTaskLive(t) && t->exec == EnemyKadroExec);
}

} // namespace
