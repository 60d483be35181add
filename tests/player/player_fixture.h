#pragma once
// A stage for player tests: a fresh heap and task system, a land table that
// becomes the current land, and players registered in their slots like the
// characters register themselves. Step runs a plain test chain: fall by the
// gravity factor, walk by the stick, move and collide, the local speed, the
// per-frame reset; then the end-of-pass ground cache update.
#include <cmath>
#include <vector>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/thread.h"
#include "land_fixture.h"
#include "player/gravity.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "player/player_speed_steps.h"
#include "support/matrix_stack_guard.h"

// Bytes the heap can still give: the largest blocks taken one after another.
inline uint32_t FreeHeapBytes() {
    std::vector<void*> taken;
    uint32_t total = 0;
    for (;;) {
        uint32_t lo = 0, hi = kGameHeapSize;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo + 1) / 2;
            void* p = AllocMemory(mid);
            if (p) {
                FreeMemory(p);
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        if (lo < 64) break;
        taken.push_back(AllocMemory(lo));
        total += lo;
    }
    for (void* p : taken) FreeMemory(p);
    return total;
}

class PlayerWorld {
public:
    PlayerWorld() {
        InitGameHeap();
        ResetThreadList();
        InitTaskSystem();
        kvInitMatrixStack(stack_, 64, 0);
        ResetLandState();
        ResetGroundCollisionCache();
        ResetGroundGatherRadius();
        ResetGravityVector();
        ClearPlayerSlotTables();
        CameraView = &camera_;
        CurrentLevel = 1;
        CurrentAct = 0;
        for (int i = 0; i < 8; ++i) {
            GatedAnalogTable[i] = {0, 0.0f};
            PlayerPads[i] = PadState{};
        }
    }
    ~PlayerWorld() {
        CameraView = nullptr;
        ClearPlayerSlotTables();
        ResetLandState();
        ResetGroundCollisionCache();
        KillAllThreads();
        InitGameHeap();
        ResetThreadList();
    }

    void Use(LandTable* table) {
        LandManager.current = table;
        LandManager.collisionSwitch = 1;
    }

    Task* Spawn(int slot, int character, Vec3 at) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, NullFunction);
        if (!t) return nullptr;
        t->work->objectWord = static_cast<uint32_t>(slot | (character << 8));
        t->work->position = at;
        return InitPlayerSlot(slot, t) ? t : nullptr;
    }

    static PlayerMotionWork* Motion(int slot) { return PlayerMotion(PlayerMotionWorks[slot]); }

    // One logic pass of the test chain for every player; the stick of slot
    // 0 steers the walk (angle 0 runs along +x).
    int32_t Step(float walkSpeed = 0.0f) {
        int32_t result = 0;
        for (int s = 0; s < kPlayerSlotCount; ++s) {
            TaskWork* tw = PlayerTaskWorks[s];
            if (!tw) continue;
            MotionWork* m = PlayerMotionWorks[s];
            PlayerWork* pw = PlayerWorks[s];
            PlayerMotionWork* mw = PlayerMotion(m);
            const AnalogEntry& stick = GatedAnalogTable[s];
            const float speed = walkSpeed * stick.magnitude;
            mw->velocity.x = speed * kvCos(static_cast<int32_t>(stick.angle));
            mw->velocity.z = speed * kvSin(static_cast<int32_t>(stick.angle));
            if (tw->flags & kPlayerOnGround)
                mw->velocity.y = std::fmax(mw->velocity.y, -1.0f);
            mw->velocity.y -= pw->physics[PhysParam::Gravity];
            if (mw->velocity.y < -pw->physics[PhysParam::VerticalSpeedCap])
                mw->velocity.y = -pw->physics[PhysParam::VerticalSpeedCap];
            const int32_t r = PlayerGroundContact(tw, m, pw);
            if (s == 0) result = r;
            UpdatePlayerLocalSpeed(tw, m, pw);
            ResetPlayerAction(tw, m, pw);
        }
        UpdateGroundCollisionCache();
        return result;
    }

    // One logic pass of the characters' ground run for slot 0: turn (unless
    // the mode's chain starts at the speed step), speed step, integrator,
    // move and collide, local speed, per-frame reset.
    int32_t RunGroundChain(bool turnStep = true) {
        TaskWork* tw = PlayerTaskWorks[0];
        MotionWork* m = PlayerMotionWorks[0];
        PlayerWork* pw = PlayerWorks[0];
        if (turnStep) PlayerMoveStepE(tw, m, pw);
        PlayerMoveAndCollide(tw, m, pw);
        PlayerSpeedStepAccel(tw, m, pw);
        const int32_t r = PlayerGroundContact(tw, m, pw);
        UpdatePlayerLocalSpeed(tw, m, pw);
        ResetPlayerAction(tw, m, pw);
        UpdateGroundCollisionCache();
        return r;
    }

    TaskWork camera_{};

private:
    Matrix stack_[64];
    test_support::MatrixStackGuard stackGuard;
};
