#pragma once
// A course of land pieces and enemies on it: each enemy is a bare task with
// an EnemyWork, moved by hand between the base routines' steps.
#include <gtest/gtest.h>

#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"

class EnemyCourse : public ::testing::Test {
protected:
    // Every test starts the game's generator afresh: the enemies draw from
    // it for their choices, debris and effects.
    // The collision lists start empty: a test that ends between a pass
    // and its check leaves its tasks' records there.
    EnemyCourse() {
        crt_srand(1);
        ResetCollisionLists();
    }
    ~EnemyCourse() override {
        if (levelSet_) CurrentLevel = savedLevel_;
    }

    // Plays on a level whose enemies release creatures (the level goes
    // back after the test).
    void UseCreatureLevel() {
        if (!levelSet_) savedLevel_ = CurrentLevel;
        levelSet_ = true;
        CurrentLevel = Level::Tidemarl;
    }

    // Makes the pieces built so far the level's land.
    void UseLand() {
        world_.Use(land_.Table());
        UpdateGroundCollisionCache();
    }

    // A flat floor in 100-unit tiles (the probes only reach triangles
    // whose corner lies within 220 units).
    void Floor(float x0, float z0, float x1, float z1, float y) {
        for (float x = x0; x < x1; x += 100.0f) {
            for (float z = z0; z < z1; z += 100.0f) {
                land_.Piece(land_.Node(land_.FloorQuad(x, z, x + 100.0f, z + 100.0f, y)), 0x1);
            }
        }
    }

    // A bare task at p with its record; player 0 stands there too (the
    // ground cache gathers around the players).
    EnemyWork* Enemy(Vec3 p) {
        task = CreateTask(kTaskWork, 3, NullFunction);
        tw = task->work;
        tw->position = p;
        ew = AllocEnemyWork(task, tw);
        return ew;
    }

    TaskWork* Player(int slot, Vec3 p) {
        Task* t = CreateTask(kTaskWork, 1, NullFunction);
        t->work->position = p;
        t->work->objectWord = static_cast<uint32_t>(slot);
        PlayerTasks[slot] = t;
        PlayerTaskWorks[slot] = t->work;
        UpdateGroundCollisionCache();  // the land about the new player
        return t->work;
    }

    // Player 0 strikes the enemy task: a level-2 sphere of the players'
    // collision kind overlapping it, checked against its collision as
    // registered by its last pass.
    void StrikeWithPlayer0(Task* enemy) {
        Task* s = CreateTask(kTaskWork, 1, NullFunction);
        s->work->position = enemy->work->position;
        CollisionEntry strike{};
        strike.shape = kShapeSphere;
        strike.a = 8.0f;
        strike.damage = 0x40 | 0x02;  // level 2, aimed at enemies
        InitCollision(s, &strike, 1, 0);
        PlayerTasks[0] = s;
        PlayerTaskWorks[0] = s->work;
        RegisterCollision(s->work);
        RunCollisionChecks();
    }

    // Tasks on the list the released creatures live on.
    static int CreatureTasks() {
        int n = 0;
        for (Task* t = TaskListHeads[4]; t != nullptr; t = t->next) ++n;
        return n;
    }

    LandBuilder land_;
    int16_t savedLevel_ = 0;
    bool levelSet_ = false;
    PlayerWorld world_;
    Task* task = nullptr;
    TaskWork* tw = nullptr;
    EnemyWork* ew = nullptr;
};
