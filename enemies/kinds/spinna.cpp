/*
 * Runs three kinds of propeller drone through one shared routine, which takes the kind's movement
 * as a function pointer. The first successful run sets up collision shapes and enemy work; later
 * runs move the drone, sense the player, test for hits and draw, then report its position and
 * register its collision. A hit only changes the mode, so the blast, the debris and the release
 * come on the following run. Phases share one frame counter, and angles count 65536 to a full
 * turn.
 */
#include "enemies/kinds/spinna.h"

#include <cmath>

#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "frontend/missions/mission_set.h"
#include "frontend/missions/missions.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

EnemySpinnaModelSet EnemySpinnaModels;

namespace {

// Ranges are squared so they can be compared without a square root: 57600 is 240 units, and the
// 14400 of the shock sound is 120.
constexpr float kPropellerRangeSq = 57600.0f;
constexpr float kShockSoundRangeSq = 14400.0f;
constexpr uint16_t kShockFrames = 120;
constexpr uint16_t kRestFrames = 180;
constexpr int32_t kLevelKindAction = 2;
// Angle units in one degree, about 182.04, so 8 degrees become 1456.
constexpr float kDegree = 65536.0f / 360.0f;
enum SoundId : int32_t { kSoundPropeller = 859, kSoundShock = 860 };

constexpr uint32_t kDroneEntryFlags = 0x8400;
// Entry 2, the wide sphere, starts disabled and is switched by that index in SpinnaCDrive, so the
// order of these rows matters.
const CollisionEntry kSpinnaShapes[3] = {
    {0, kShapeUprightCylinder, 1, 0x21, kDroneEntryFlags, {0, 5.5f, 0}, 11.2f, 0.7f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 7, 0x21, kDroneEntryFlags, {0, 7.5f, 0}, 6.0f, 6.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 1, 0x2A, kDroneEntryFlags | kEntryDisabled, {0, 5.0f, 0}, 20.0f, 0, 0, 0, {0, 0, 0}},
};

using SpinnaDrive = void (*)(Task*, TaskWork*, EnemyWork*);

// Raised at the end of spinnaMain, so a drive that resets it to 0 sees 1 on its next run.
uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
int32_t GetFrameCounter() { return static_cast<int32_t>(FrameCount); }

// The swing's angle steps wrap at 32 bits: a negative speed byte becomes a
// large step after the shift, and only the low 16 bits matter as an angle.
int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// The work is done unsigned because signed overflow is undefined in C++, and a speed times the
// frame counter can outgrow 32 bits.
int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// The oscillation angle at this frame: speed x frame counter + phase.
int32_t swingAngleNow(const TaskWork* tw) { return wrapAdd(wrapMul(tw->rotation.z, GetFrameCounter()), tw->rotation.x); }

void setFlag(TaskWork* tw, uint16_t flag, bool on) {
    tw->flags = static_cast<uint16_t>(on ? tw->flags | flag : tw->flags & ~flag);
}

// Splits the placed rotation.z in two: the low byte is the hunt target id, the rest the swing
// speed, so 0x0305 gives id 5 and 3 angle units a frame. The id must be taken before the shift,
// and the starting phase after it, because swingAngleNow reads the shifted speed.
void SpinnaSetup(Task* task, TaskWork* tw) {
    InitCollision(task, kSpinnaShapes, 3, 2);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    // Without enemy work the mode stays kSpinnaSetUp, so the next run tries the setup again.
    if (ew == nullptr) return;
    SpinnaWords& s = ew->spinna;
    tw->subMode = kSpinnaShocking;
    frameCounter(tw) = 0;
    s.huntTargetId = static_cast<int8_t>(tw->rotation.z & 0xFF);
    // Zeros come in at the top, but the angle's low 16 bits keep a negative speed: 0xFFFFFE05
    // becomes 0x00FFFFFE, which still steps by -2.
    tw->rotation.z = static_cast<int32_t>(static_cast<uint32_t>(tw->rotation.z) >> 8);
    ew->searchRangeSq = 6400.0f;
    ew->nearRangeSq = 400.0f;
    ew->viewAngle = 0x71C7;
    ew->turnSpeed = 0x180;
    ew->velocity.x = 0.4f;
    s.propellerAngle = static_cast<int32_t>(Random01() * 65536.0f);
    s.phaseAngle = swingAngleNow(tw);
    s.cruiseHeight = tw->position.y;
    EnemySetHome(tw, ew);
    tw->mode = kSpinnaActive;
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        // The id sits in a signed byte, so the mask undoes the sign extension: 200 is stored as
        // -56 and passed on as 200.
        ReportHuntTargetPosition(static_cast<uint32_t>(hunt->spinna.huntTargetId) & 0xFF, &tw->position);
    }
    task->display = SpinnaDisplay;
}

// Home wins over the player: past the limit the drone turns back even if it still sees its target.
// With scale.x at 40 the limit is 100 units, tested as 10000. For the swinging kinds this changes
// only the facing, as swing sets their position.
void senseAndTurn(TaskWork* tw, EnemyWork* ew) {
    setFlag(tw, kSpinnaSeesPlayer, EnemyCanSeePlayer(tw, ew) != 0);
    const float range = tw->scale.x + 60.0f;
    setFlag(tw, kSpinnaTooFar, EnemyDistSqToHome(tw, ew) > range * range);
    if (tw->flags & kSpinnaTooFar) {
        EnemyTurnToHome(tw, ew);
    } else if (tw->flags & kSpinnaSeesPlayer) {
        EnemyTurnToPlayer(tw, ew, 0);
    }
}

// Nothing is drawn while LogicPassesLeft is nonzero, so such passes leave the sway and propeller
// angles alone too. The advance argument lets SpinnaDisplay redraw the same pose without moving
// the animation on.
void drawDrone(TaskWork* tw, EnemyWork* ew, bool advance) {
    if (LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 20.0f)) return;
    SpinnaWords& s = ew->spinna;
    DrawTexlist = EnemySpinnaModels.texlist;
    if (advance) {
        s.swayAngles[0] += 0x340;
        s.swayAngles[1] += 0x240;
        s.swayAngles[2] += 0x300;
    }
    ApplyLightSet(6);
    const uint32_t control = kvDrawControl;
    kvSetDrawControl(control | kDrawControlConstReplace);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y + 0x4000) kvRotateY(nullptr, tw->rotation.y + 0x4000);
    // Lifting by 5 before the sway and lowering by 5 after it rocks the body about a point 5 above
    // its origin. The sine adds a vertical bob of up to 2.
    kvTranslate(nullptr, 0.0f, kvSin(s.swayAngles[2]) * 2.0f + 5.0f, 0.0f);
    const auto swayZ = static_cast<int32_t>(kvSin(s.swayAngles[0]) * 8.0f * kDegree);
    const auto swayX = static_cast<int32_t>(kvSin(s.swayAngles[1]) * 8.0f * kDegree);
    if (swayZ) kvRotateZ(nullptr, swayZ);
    if (swayX) kvRotateX(nullptr, swayX);
    kvTranslate(nullptr, 0.0f, -5.0f, 0.0f);
    kvScale(nullptr, 1.5f, 1.5f, 1.5f);
    if (EnemySpinnaModels.body != nullptr) DrawModelCulled(EnemySpinnaModels.body, 1.5f);
    // This offset follows the 1.5 scale, so it raises the propeller by 7.5 world units. The tilt,
    // about 8 degrees, must come before the spin so that the blades turn about the tilted axis.
    kvTranslate(nullptr, 0.0f, 5.0f, 0.0f);
    kvRotateX(nullptr, 0x5B0);
    if (s.propellerAngle) kvRotateY(nullptr, s.propellerAngle);
    if (EnemySpinnaModels.propeller != nullptr) DrawModelCulled(EnemySpinnaModels.propeller, 1.5f);
    kvPopMatrix1();
    ResetMaterial();
    kvSetDrawControl(control);
    ApplyLightSet(0);
    if (advance) s.propellerAngle += 0x3000;
}

void SpinnaDraw(TaskWork* tw, EnemyWork* ew) { drawDrone(tw, ew, true); }

// Only marks the drone: the drive goes on to draw it, and spinnaMain explodes it on its next run.
void hitTest(TaskWork* tw, EnemyWork* ew) {
    if (!EnemyCheckDamaged(tw, ew)) return;
    tw->mode = kSpinnaExploding;
    frameCounter(tw) = 0;
    EnemySetHome(tw, ew);
}

void droneSound(TaskWork* tw, int32_t sound, float rangeSq) {
    if (EnemyDistSqToPlayer(tw, 0) < rangeSq) PlaySoundWithinRadius(sound, tw, 1, 0, 1, 200.0f, tw);
}

// Keeps the cruise height apart from the bob, so the sine never builds up in it. The height creeps
// 0.2 a frame toward 6 above the player but stays within 20 of home: with home at 50 and the
// player at 100 it stops at 70. Without a player it keeps its last value.
void SpinnaAFly(TaskWork* tw, EnemyWork* ew) {
    SpinnaWords& s = ew->spinna;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const float h = p->position.y + 6.0f;
        s.cruiseHeight += h > s.cruiseHeight ? 0.2f : -0.2f;
    }
    const float lo = ew->homePos.y - 20.0f, hi = ew->homePos.y + 20.0f;
    s.cruiseHeight = s.cruiseHeight < lo ? lo : (s.cruiseHeight > hi ? hi : s.cruiseHeight);
    tw->position.x += kvCos(tw->rotation.y) * 0.4f;
    tw->position.z -= kvSin(tw->rotation.y) * 0.4f;
    tw->position.y = s.cruiseHeight + kvSin(s.bobPhase) * 1.6f;
    // At 640 units a frame one bob lasts about 102 frames.
    s.bobPhase += 640;
}

// The sine runs from -1 to 1, so scale is the reach to either side of home: a scale.x of 30 covers
// home.x - 30 to home.x + 30. Working from home afresh keeps rounding errors from adding up.
void swing(TaskWork* tw, EnemyWork* ew, int32_t a) {
    const float k = kvSin(a);
    tw->position = {ew->homePos.x + k * tw->scale.x, ew->homePos.y + k * tw->scale.y, ew->homePos.z + k * tw->scale.z};
}

void SpinnaADrive(Task*, TaskWork* tw, EnemyWork* ew) {
    senseAndTurn(tw, ew);
    SpinnaAFly(tw, ew);
    hitTest(tw, ew);
    SpinnaDraw(tw, ew);
    droneSound(tw, kSoundPropeller, kPropellerRangeSq);
}

void SpinnaBDrive(Task*, TaskWork* tw, EnemyWork* ew) {
    senseAndTurn(tw, ew);
    swing(tw, ew, swingAngleNow(tw));
    ew->spinna.phaseAngle = wrapAdd(ew->spinna.phaseAngle, tw->rotation.z);
    hitTest(tw, ew);
    SpinnaDraw(tw, ew);
    droneSound(tw, kSoundPropeller, kPropellerRangeSq);
}

// Three white segments from 5 above the drone, each turned at random.
void lightningBolt(const TaskWork* tw) {
    Vec3 p{tw->position.x, tw->position.y + 5.0f, tw->position.z};
    // The first segment may point anywhere and is 5 to 15 long. The next two bend by up to 60
    // degrees in pitch and 40 in heading, with lengths of 4 to 8 and then 2 to 4.
    auto pitch = static_cast<int32_t>((0.5f - Random01()) * 180.0f * kDegree);
    auto heading = static_cast<int32_t>(Random01() * 360.0f * kDegree);
    float length = (Random01() + 0.5f) * 10.0f;
    for (int segment = 0; segment < 3; ++segment) {
        if (segment > 0) {
            pitch += static_cast<int32_t>((0.5f - Random01()) * 120.0f * kDegree);
            heading += static_cast<int32_t>((0.5f - Random01()) * 80.0f * kDegree);
            length = (Random01() + 1.0f) * (segment == 1 ? 4.0f : 2.0f);
        }
        const float cp = kvCos(pitch);
        const Vec3 q{p.x + kvCos(heading) * cp * length, p.y + kvSin(pitch) * length, p.z + kvSin(heading) * cp * length};
        DrawLine3DV(&p, &q);
        p = q;
    }
}

// Steps its own stored angle instead of reading the global counter as SpinnaBDrive does, so the
// swing resumes where it left off after runs that skip the drive.
void SpinnaCDrive(Task*, TaskWork* tw, EnemyWork* ew) {
    senseAndTurn(tw, ew);
    swing(tw, ew, ew->spinna.phaseAngle);
    ew->spinna.phaseAngle = wrapAdd(ew->spinna.phaseAngle, tw->rotation.z);
    hitTest(tw, ew);
    SpinnaDraw(tw, ew);
    droneSound(tw, kSoundPropeller, kPropellerRangeSq);
    if (tw->subMode == kSpinnaShocking) {
        // Only the bolts depend on drawing and visibility; the sound and the phase timer below go
        // on regardless.
        if (LogicPassesLeft == 0 && CheckPointVisible(tw->position.x, tw->position.y, tw->position.z, 30.0f)) {
            for (int i = 0; i < 16; ++i) lightningBolt(tw);
        }
        droneSound(tw, kSoundShock, kShockSoundRangeSq);
        // The test is strict, so the sphere is switched off on the run that sees 121; in the same
        // way the rest ends at 181.
        if (frameCounter(tw) > kShockFrames) {
            frameCounter(tw) = 0;
            DisableCollisionEntry(tw, 2);
            tw->subMode = kSpinnaResting;
        }
    } else if (frameCounter(tw) > kRestFrames) {
        frameCounter(tw) = 0;
        EnableCollisionEntry(tw, 2);
        tw->subMode = kSpinnaShocking;
    }
}

void SpinnaReturnHome(TaskWork* tw, EnemyWork* ew) {
    Vec3& v = ew->velocity;
    v.x += (ew->homePos.x - tw->position.x) * 0.06f;
    v.y += (ew->homePos.y - tw->position.y) * 0.1f;
    v.z += (ew->homePos.z - tw->position.z) * 0.06f;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    if (frameCounter(tw)++ > 25) tw->mode = kSpinnaExploding;
    SpinnaDraw(tw, ew);
}

// The hunt target is handed in before the kill, while the id and position can still be read from
// the task's work.
void SpinnaRelease(Task* task, TaskWork* tw) {
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        CollectHuntTarget(static_cast<uint32_t>(hunt->spinna.huntTargetId) & 0xFF, &tw->position);
    }
    if (GetLevelKind() == kLevelKindAction) SpawnEnemyCreature(tw->position.x, tw->position.y, tw->position.z);
    KillObjectAndForget(task);
}

void SpinnaExplode(Task* task, TaskWork* tw) {
    StopSoundsBoundToWork(tw);
    CreateExplosionEffect(tw->position.x, tw->position.y + 5.0f, tw->position.z, 1.4f);
    SpawnEnemyPieces(tw, 8);
    // A mission drone with a record returns before SpinnaRelease, so no creature is spawned and no
    // hunt target collected here.
    if (GameMode == GameModeId::Mission && GetMissionSetRecord(task) != nullptr) {
        // Counted once: the mission sets the drone to die; until then it
        // waits without exploding again.
        tw->mode = kSpinnaIdle;
        MissionItemCollected(task);
        return;
    }
    tw->mode = kSpinnaReleased;
    SpinnaRelease(task, tw);
}

void spinnaMain(Task* task, SpinnaDrive drive) {
    TaskWork* tw = task->work;
    if (GameMode == GameModeId::Mission && GetGlobalStopFlags() == 0 && !IsMissionObjectEnabled(task)) {
        DestroyTask(task);
        return;
    }
    EnemyWork* ew = EnemyWorkOf(task);
    // While the game is stopped the drone is drawn but not moved, timed or registered for
    // collision.
    if (GetGlobalStopFlags() != 0) {
        if (ew != nullptr) SpinnaDraw(tw, ew);
        return;
    }
    // Copied before the drive can change it: a drone hit on this run still registers its collision
    // below and explodes on the next.
    const int8_t mode = tw->mode;
    if (mode != kSpinnaSetUp && ew == nullptr) return;
    switch (mode) {
    case kSpinnaSetUp:
        if (GameMode == GameModeId::Mission && !IsMissionObjectReady(task)) return;
        SpinnaSetup(task, tw);
        return;
    case kSpinnaActive:
        drive(task, tw, ew);
        break;
    case kSpinnaReturning:
        SpinnaReturnHome(tw, ew);
        break;
    case kSpinnaExploding:
        SpinnaExplode(task, tw);
        return;
    case kSpinnaReleased:
        SpinnaRelease(task, tw);
        return;
    default:
        break;
    }
    // Comes after the move so that the reported position is this frame's.
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        ReportHuntTargetPosition(static_cast<uint32_t>(hunt->spinna.huntTargetId) & 0xFF, &tw->position);
    }
    EnemySavePosition(tw, ew);
    if (KillIfOutOfRange(task)) {
        ++frameCounter(tw);
        return;
    }
    if (mode == kSpinnaActive) RegisterCollision(tw);
    ++frameCounter(tw);
}

} // namespace

void EnemySpinnaAInit(Task* task) { spinnaMain(task, SpinnaADrive); }
void EnemySpinnaBInit(Task* task) { spinnaMain(task, SpinnaBDrive); }
void EnemySpinnaCInit(Task* task) { spinnaMain(task, SpinnaCDrive); }

void SpinnaDisplay(Task* task) {
    if (EnemyWork* ew = EnemyWorkOf(task)) drawDrone(task->work, ew, false);
}
