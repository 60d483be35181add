/*
 * Holds the hall's mud level and three kinds of task: a launcher, a mud keeper and a drain. The
 * drain waits for the first player to stand close enough, then lowers the level through
 * SetMudLevel, which also raises mudChanged. The keeper leaves that flag up for a few passes and
 * then clears it. The launcher is separate from the mud: it throws the player along its tilted
 * axis when its collision is hit.
 */
#include "stages/jackorra/mud.h"

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

namespace {

constexpr uint8_t kKindCollision = 4;
// A squared distance, about 250 units, as KillIfOutOfRangeSq takes it.
constexpr float kLauncherRange = 62510.0f;
constexpr float kLauncherRim = 5.0f, kLauncherHeight = 10.0f, kLauncherBaseSpeed = 1.5f, kLauncherFxSize = 5.0f;
constexpr int16_t kKeeperHold = 5;
constexpr uint16_t kDrainSoundAfter = 68;
constexpr uint16_t kPlayerOnGround = 0x0001;

// The keeper counts its passes in the half word; the drain its drain passes
// in the half word and its sound passes in the object word, its trigger
// distance in parameter 1 (-1 once used).
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
int16_t& KeeperCount(TaskWork* tw) { return tw->spareHalf; }
uint32_t& SoundPasses(TaskWork* tw) { return tw->objectWord; }
float& TriggerDistance(TaskWork* tw) { return tw->scale.x; }

void LaunchPlayer(TaskWork* tw) {
    const Vec3 dir = LauncherDirection(tw->scale, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    RequestPlayerAction5(0, kLauncherBaseSpeed + tw->scale.z, &dir);
    SpawnSpriteFxSpin(&tw->position, &dir, kLauncherFxSize);
    if (PlayerWorks[0] != nullptr) PlayerWorks[0]->noControlFrames = kLauncherNoControl;
}

// False in the air or with no player; the distance counts height as well and includes its limit.
bool PlayerStandsWithin(const TaskWork* tw, float distance) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || (p->flags & kPlayerOnGround) == 0) return false;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= distance;
}

} // namespace

float GetMudLevel() { return JackorraState.mudLevel; }

void SetMudLevel(float level) {
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    // Returns before the flag is raised, so draining mud that is already at 0 reports no change.
    if (clamped == JackorraState.mudLevel) return;
    JackorraState.mudLevel = clamped;
    JackorraState.mudChanged = 1;
}

Vec3 LauncherDirection(const Vec3& parameters, Angle x, Angle y, Angle z) {
    Matrix turn{};
    kvLoadIdentity(&turn);
    // The turn is worked out on a pushed identity matrix, so the caller's matrix is neither used
    // nor altered.
    kvPushMatrix(&turn);
    if (y) kvRotateY(nullptr, y);
    if (x) kvRotateX(nullptr, x);
    if (z) kvRotateZ(nullptr, z);
    kvGetMatrix(&turn);
    kvPopMatrix1();
    // The fixed height keeps the vector at least 10 long, so the division below can't meet a zero
    // length. Without a turn, a parameter 2 of 0 points straight up and 10 leans it 45 degrees
    // towards +x.
    const Vec3 along{parameters.y, kLauncherHeight, 0.0f};
    Vec3 out{};
    kvTransformVector(&turn, &along, &out);
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    return {out.x / length, out.y / length, out.z / length};
}

void LauncherMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Built for each task because the radius depends on parameter 1, plus a rim of 5.
    const CollisionEntry shape{0, kShapeOrientedCylinder, 0x77, 0, 0, {0, 0, 0}, tw->scale.x + kLauncherRim,
                               kLauncherHeight, 0.0f, 0, {0, 0, 0}};
    InitCollision(task, &shape, 1, kKindCollision);
    task->exec = LauncherExec;
}

void LauncherExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kLauncherRange)) return;
    TaskWork* tw = task->work;
    if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit)) {
        LaunchPlayer(tw);
    } else {
        Passes(tw) = 0;
    }
    RegisterCollision(tw);
}

void ReturnZeroThunk(Task*) {}

void MudKeeperMain(Task* task) {
    task->exec = MudKeeperExec;
    task->destructor = ReturnZeroThunk;
    // Starting at -1 holds the first change for 7 passes; later ones start from 0 and are held for
    // 6.
    KeeperCount(task->work) = -1;
}

void MudKeeperExec(Task* task) {
    if (JackorraState.mudChanged == 0) return;
    // A new change during the hold doesn't restart the count.
    if (++KeeperCount(task->work) > kKeeperHold) {
        JackorraState.mudChanged = 0;
        KeeperCount(task->work) = 0;
    }
}

void DrainMain(Task* task) {
    // The range is checked only here, so a drain that has started runs on even if the player moves
    // away.
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    task->exec = DrainExec;
    Passes(task->work) = 0;
    SoundPasses(task->work) = 0;
}

void DrainExec(Task* task) {
    TaskWork* tw = task->work;
    if (SoundPasses(tw) != 0) {
        if (SoundPasses(tw) < 0xFFFFFFFFu) ++SoundPasses(tw);
        // The count is 1 on the trigger pass, so this comes 68 passes later. It is cleared whether
        // or not the player is still in the drain action, giving the sound one chance.
        if (SoundPasses(tw) > kDrainSoundAfter) {
            if (PlayerTaskWorks[0] != nullptr && PlayerTaskWorks[0]->mode == kDrainAction)
                PlaySound(kDrainSound, nullptr, 0, 0);
            SoundPasses(tw) = 0;
        }
    }
    if (TriggerDistance(tw) >= 0.0f && PlayerStandsWithin(tw, TriggerDistance(tw))) {
        RequestPlayerAction(0, kDrainAction);
        // A negative distance fails the test above, so a drain triggers once in the task's life.
        TriggerDistance(tw) = -1.0f;
        Passes(tw) = 1;
        SoundPasses(tw) = 1;
    }
    if (Passes(tw) != 0) {
        SetMudLevel(GetMudLevel() - kDrainStep);
        // Starts from 1 in the trigger pass itself, so the level is lowered exactly kDrainPasses
        // times.
        if (++Passes(tw) > kDrainPasses) Passes(tw) = 0;
    }
}
