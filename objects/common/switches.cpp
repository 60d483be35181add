/*
 * Runs floor switches and dynamite sticks as tasks. InitSwitchObject packs a kind and a flag id
 * into the work and hands over to SwitchExec, which on each pass turns contact or an attack into a
 * press and lets the kind decide what happens to the flag. SwitchFlagTable is the state the
 * switches share: several can drive one id, and the changed bit tells a timed switch that
 * something else wrote its flag. Dynamite goes from intact through burning to gone in RunDynamite,
 * and a table of sticks lets a caller ask whether a whole group has been set off.
 */
#include "objects/common/switches.h"

#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_mode.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "enemies/misc/blast_dome.h"
#include "frontend/missions/mission_set.h"
#include "frontend/missions/missions.h"
#include "objects/common/target_marker.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

// One byte per id: bit 0 is the state, bit 1 says the flag was written and no timed switch has
// taken note yet.
uint8_t SwitchFlagTable[kSwitchFlagCount];
ObjectNode* SwitchBaseModel;
ObjectNode* SwitchButtonModel;
ObjectNode* SwitchBaseCollisionModel;
ObjectNode* DynamiteModel;

namespace {

constexpr int32_t kSwitchSound = 13;
// Switches and dynamite both use bit 0x0100 of the work flags, each with its own meaning, so a
// test has to know which object it looks at.
constexpr uint16_t kSwitchPlayerNear = 0x0100;
constexpr uint16_t kDynamiteSetOff = 0x0100;
constexpr uint8_t kGlowFull = 255;
// The plate is registered as ground of the kind that moves (0x4000).
constexpr uint32_t kSwitchBaseCollisionFlags = 0x60004000;

const CollisionEntry kSwitchShape = {0, kShapeSphere, 0x70, 0, 0x2400, {0, 1.0f, 0}, 6.0f, 0, 0, 0, {0, 0, 0}};
const CollisionEntry kDynamiteShape = {0, kShapeSphere, 0x77, 0x20, 0x00800400, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

// Entries below DynamiteCount are dereferenced without a test, so their tasks must stay alive
// until ResetDynamiteTable.
Task* DynamiteTable[kDynamiteTableSize];
uint8_t DynamiteCount;


bool ValidId(int32_t id) { return id >= 0 && id < kSwitchFlagCount; }

// Per-object word: byte 0 held, byte 1 glow, upper half the blink counter.
uint8_t Held(const TaskWork* tw) { return tw->objectWord & 0xFF; }
void SetHeld(TaskWork* tw, uint8_t v) { tw->objectWord = (tw->objectWord & ~0xFFu) | v; }
uint8_t Glow(const TaskWork* tw) { return (tw->objectWord >> 8) & 0xFF; }
// Each setter masks out its own field and keeps the other two: glow 255 set in 0x00100001 gives
// 0x0010FF01.
void SetGlow(TaskWork* tw, uint8_t v) { tw->objectWord = (tw->objectWord & ~0xFF00u) | (uint32_t{v} << 8); }
uint16_t Blink(const TaskWork* tw) { return static_cast<uint16_t>(tw->objectWord >> 16); }
void SetBlink(TaskWork* tw, uint16_t v) { tw->objectWord = (tw->objectWord & 0xFFFFu) | (uint32_t{v} << 16); }
uint16_t Kind(const TaskWork* tw) { return static_cast<uint16_t>(tw->workWordA & 0xFFFF); }
int16_t Id(const TaskWork* tw) { return static_cast<int16_t>(tw->workWordA >> 16); }

// Puts the glow back to full on every call, so the fade in SwitchExec starts only once subMode is
// 0.
void ShowDown(TaskWork* tw) {
    tw->subMode = 1;
    SetGlow(tw, kGlowFull);
}

// Shows what the shared flag says, not what this switch did, so writes by another switch with the
// same id show here too.
void FollowFlag(TaskWork* tw) {
    if (GetSwitchFlag(Id(tw)) != 0) ShowDown(tw);
    else tw->subMode = 0;
}

// Player 0 standing inside the button's ring, or an attack from a kind-1
// party or from Ryn.
bool SwitchPressedThisPass(Task* task) {
    TaskWork* tw = task->work;
    if (IsPlayerOnObject(0, task) != 0) {
        const int32_t slot = FindNearestPlayer(&tw->position);
        if (slot >= 0 && PlayerTaskWorks[slot] != nullptr) {
            // Undoes the turns DrawSwitch applies, with negated angles in the opposite order (z,
            // y, x), so the ring test also works on a tilted switch.
            Matrix m;
            kvLoadIdentity(&m);
            if (tw->rotation.z) kvRotateZ(&m, -tw->rotation.z);
            if (tw->rotation.y) kvRotateY(&m, -tw->rotation.y);
            if (tw->rotation.x) kvRotateX(&m, -tw->rotation.x);
            const Vec3& p = PlayerTaskWorks[slot]->position;
            const Vec3 rel{p.x - tw->position.x, p.y - tw->position.y, p.z - tw->position.z};
            Vec3 local{};
            kvTransformPoint(&m, &rel, &local);
            // The ring has radius 7 and height is ignored: a local offset of x 4, z 5 gives 41 and
            // presses, x 5, z 5 gives 50 and does not.
            if (local.x * local.x + local.z * local.z < 49.0f) return true;
        }
    }
    const CollisionInfo* info = tw->collision;
    if ((tw->flags & kWorkDamaged) == 0 || info == nullptr) return false;
    for (const CollisionHitSlot& hit : info->hits) {
        // A negative entry ends the list of hits.
        if (hit.otherEntry < 0) break;
        if (hit.other != nullptr && hit.other->collision != nullptr && hit.other->collision->kind == 1) {
            DetachLinkedObject(task);
            return true;
        }
    }
    if (info->lastOther != nullptr && info->lastOther->owner != nullptr &&
        GetCharacterOfPlayerTask(info->lastOther->owner) == Character::Ryn)
        return true;
    return false;
}

// The order matters: SwitchPressTimer reads both subMode, set by ShowDown, and the time left in
// spareWord.
void StartTimedOn(TaskWork* tw) {
    ShowDown(tw);
    tw->spareWord = SwitchOnTime(tw->scale.z);
    SwitchPressTimer(tw);
}

// Counts the on time down in passes and blinks meanwhile. While pressed is true each pass restarts
// the full time, so the countdown begins only after the press hold has run out. The id indexes the
// table unchecked and relies on InitSwitchObject having clamped it.
void RunTimedSwitch(TaskWork* tw, bool pressed) {
    const int16_t id = Id(tw);
    // Something else wrote the flag: an off write stops the blinking, an on write starts a full
    // period as a press would.
    if ((SwitchFlagTable[id] & kSwitchChanged) != 0) {
        SwitchFlagTable[id] &= ~kSwitchChanged;
        if ((SwitchFlagTable[id] & kSwitchOn) == 0) {
            tw->subMode = 0;
            SetBlink(tw, 0);
        } else {
            StartTimedOn(tw);
        }
    }
    if (pressed) {
        SetSwitchState(tw, 1);
        SwitchFlagTable[id] &= ~kSwitchChanged; // our own write: the timer is already set
        StartTimedOn(tw);
    } else if ((SwitchFlagTable[id] & kSwitchOn) != 0) {
        // The counter reaching 0 flips the button's shown state and loads the next, usually
        // shorter, period.
        if (Blink(tw) == 0) {
            tw->subMode ^= 1;
            SwitchPressTimer(tw);
        } else {
            SetBlink(tw, Blink(tw) - 1);
        }
        if (tw->spareWord > 0) --tw->spareWord;
        // Also true when a switch is set up again while its flag is on and not marked changed:
        // spareWord is then 0 and the flag goes off in the first unpressed pass.
        if (tw->spareWord == 0) {
            SetSwitchState(tw, 0);
            SwitchFlagTable[id] &= ~kSwitchChanged;
            tw->subMode = 0;
        }
    }
}

// In mission play: the parameters of a switch placed for a mission, or null.
const MissionParamEntry* MissionSwitchParams(const Task* task) {
    return GameMode == GameModeId::Mission ? GetMissionParams(task->status) : nullptr;
}

// A mission switch lives only while its mission is in the state it was
// placed for (a mission number past the table counts as not running).
bool RemovedByMissionState(Task* task) {
    const MissionParamEntry* params = MissionSwitchParams(task);
    if (params == nullptr) return false;
    const uint8_t running = params->mission < sizeof MissionBytes ? MissionBytes[params->mission] & 1 : 0;
    // An entry with state 1 keeps its switch while bit 0 of the mission's byte is set, one with
    // state 0 while it is clear.
    if (params->state == running) return false;
    // Callers must return at once when this function gives true, as the task has been destroyed.
    DestroyTask(task);
    return true;
}

void RunSwitchKind(TaskWork* tw, bool pressed) {
    switch (Kind(tw)) {
    case kSwitchPush:
        // Writes the flag on every pass, pressed or not, so a push switch overrides other writers
        // of the same id.
        SetSwitchState(tw, pressed ? 1 : 0);
        if (pressed) ShowDown(tw);
        else tw->subMode = 0;
        break;
    case kSwitchTimed: RunTimedSwitch(tw, pressed); break;
    case kSwitchOnOnly:
        if (pressed) SetSwitchState(tw, 1);
        FollowFlag(tw);
        break;
    default:
        // Only the first pass of a press flips the flag; Held stays 1 until the press ends,
        // otherwise the flag would flip on each pass. Undefined kinds land here as well.
        if (pressed && Held(tw) == 0) SetSwitchState(tw, GetSwitchFlag(Id(tw)) == 0 ? 1 : 0);
        SetHeld(tw, pressed ? 1 : 0);
        FollowFlag(tw);
        break;
    }
}

} // namespace

// Sets the changed bit even when the state stays the same, so switching on a flag that is already
// on restarts a timed switch.
void SetSwitchFlag(int32_t id, int32_t on) {
    if (!ValidId(id)) return;
    if (on != 0) SwitchFlagTable[id] |= kSwitchOn;
    else SwitchFlagTable[id] &= ~kSwitchOn;
    SwitchFlagTable[id] |= kSwitchChanged;
}

uint8_t GetSwitchFlag(int32_t id) { return ValidId(id) ? (SwitchFlagTable[id] & kSwitchOn) : 0; }

void ResetSwitchFlags() { std::memset(SwitchFlagTable, 0, sizeof SwitchFlagTable); }

// Drops the fraction, so 2.7 gives kind 2. A negative value such as -1 wraps to a huge unsigned
// number and ends up as 4; the step through int64_t keeps that conversion defined.
uint16_t SwitchKindFromScale(float scaleX) {
    const auto k = static_cast<uint32_t>(static_cast<int64_t>(scaleX));
    return static_cast<uint16_t>(k >= kSwitchUndefined ? uint32_t{kSwitchUndefined} : k);
}

// Wraps negative values the same way, so -1 becomes id 47, not 0.
int16_t SwitchIdFromScale(float scaleY) {
    const auto id = static_cast<uint32_t>(static_cast<int64_t>(scaleY));
    return static_cast<int16_t>(id >= kSwitchFlagCount ? kSwitchFlagCount - 1 : id);
}

// Offset 3 gives id 35; offsets above 15 all share id 47.
int16_t MissionSwitchId(uint8_t offset) {
    const int32_t id = kMissionSwitchBase + offset;
    return static_cast<int16_t>(id >= kSwitchFlagCount ? kSwitchFlagCount - 1 : id);
}

uint16_t SwitchOnTime(float scaleZ) {
    const auto t = static_cast<int32_t>(scaleZ);
    return static_cast<uint16_t>(t <= 5 || t >= 30000 ? 5 : t);
}

// The sound plays only on a real change of state, so the kinds that call this on every pass stay
// quiet while nothing changes.
void SetSwitchState(TaskWork* sw, int32_t on) {
    const int16_t id = Id(sw);
    if (!ValidId(id)) return;
    const bool isOn = (SwitchFlagTable[id] & kSwitchOn) != 0;
    if ((on != 0) != isOn) PlaySound(kSwitchSound, nullptr, 0, 0);
    SetSwitchFlag(id, on);
}

// The period shrinks with the time left, so the blinking speeds up toward the end. With 300 passes
// left, t is 260: 16 while shown down, 11 while shown up. From 40 passes down it stays at 1, a
// flip every second pass.
void SwitchPressTimer(TaskWork* sw) {
    const int32_t t = static_cast<int32_t>(sw->spareWord) - 40;
    uint16_t period = 1;
    if (t >= 1) period = static_cast<uint16_t>(1 + static_cast<int32_t>((sw->subMode != 0 ? 0.06f : 0.04f) * t));
    SetBlink(sw, period);
}

// Does its set-up once, guarded by mode. If AllocEnemyWork fails it returns with mode still 0 and
// exec unchanged, so a later call tries again.
void InitSwitchObject(Task* task) {
    TaskWork* tw = task->work;
    if (RemovedByMissionState(task)) return;
    if (tw->mode == 0) {
        task->destructor = ReleaseDynamicObject10A;
        task->display = DrawSwitch;
        // The lock-on's marker links itself through the record.
        if (AllocEnemyWork(task, tw) == nullptr) return;
        InitCollision(task, &kSwitchShape, 1, 2);
        if (tw->collision != nullptr) {
            tw->collision->radius = 50.0f;
            // Not a homing target for the players.
            tw->collision->flags &= static_cast<uint16_t>(~kCollisionAttackable);
        }
        uint16_t kind = SwitchKindFromScale(tw->scale.x);
        int16_t id = SwitchIdFromScale(tw->scale.y);
        // A mission's switch turns on only, and drives a flag past 32.
        if (const MissionParamEntry* params = MissionSwitchParams(task)) {
            kind = kSwitchOnOnly;
            id = MissionSwitchId(params->argument[0]);
        }
        // Kind 2 with id 12 packs to 0x000C0002. The cast through uint16_t keeps a sign from
        // spreading over the upper bits.
        tw->workWordA = kind | (static_cast<uint32_t>(static_cast<uint16_t>(id)) << 16);
        tw->spareByteB = 0;
        tw->spareWord = 0;
        tw->subMode = 0;
        tw->objectWord = 0;
        // Players stand on the switch base, 2.0 below the button.
        tw->workPtrB = nullptr;
        // Without a plate workPtrB stays null, which ReleaseDynamicObject10A takes as nothing to
        // free.
        if (ObjectNode* base = AllocObjectNodeFromTemplate(SwitchBaseCollisionModel)) {
            base->position = {tw->position.x, tw->position.y - 2.0f, tw->position.z};
            base->rotation[0] = tw->rotation.x;
            base->rotation[1] = tw->rotation.y;
            base->rotation[2] = tw->rotation.z;
            RegisterDynamicCollision(kSwitchBaseCollisionFlags, task, base);
            tw->workPtrB = base;
        }
        tw->mode = 1;
        task->exec = SwitchExec;
    }
}

void SwitchExec(Task* task) {
    if (RemovedByMissionState(task)) return;
    TaskWork* tw = task->work;
    DrawSwitch(task);
    const bool pressedNow = SwitchPressedThisPass(task);
    // The hold bridges short gaps in contact: after the last real press the switch still counts as
    // pressed for 17 passes and lets go on the 18th.
    if (pressedNow) tw->spareByteB = kSwitchPressHold;
    else if (tw->spareByteB > 0) --tw->spareByteB;
    RunSwitchKind(tw, tw->spareByteB != 0);
    // Fades by 30 a pass and settles at 20: 255, 225, down to 75, 45, then 20.
    if (tw->subMode == 0) SetGlow(tw, Glow(tw) < 50 ? 20 : static_cast<uint8_t>(Glow(tw) - 30));
    if (FindPlayerInSphere(&tw->position, 70.0f) != 0) tw->flags |= kSwitchPlayerNear;
    else tw->flags &= ~kSwitchPlayerNear;
    RegisterCollision(tw);
}

// SwitchExec calls this on each pass, but it draws only when LogicPassesLeft is 0.
void DrawSwitch(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    if (FindPlayerInSphere(&tw->position, 410.0f) == 0 || !CheckObjectVisible(&tw->position, 12.0f)) return;
    ApplyLightSet(2);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (SwitchBaseModel != nullptr) DrawObjectTree(SwitchBaseModel);
    ApplyLightSet(0);
    // Comes after the rotations, so the button sinks along the switch's own axis. It reads the
    // flag and not subMode, so a timed switch's blinking does not move it.
    kvTranslate(nullptr, 0, GetSwitchFlag(Id(tw)) != 0 ? -1.2f : -0.3f, 0);
    if (SwitchButtonModel != nullptr) DrawObjectTree(SwitchButtonModel);
    kvPopMatrix1();
}

// Unregisters the plate before freeing it, so the collision side is not left with a freed node.
// Clearing workPtrB makes a second call do nothing.
void ReleaseDynamicObject10A(Task* task) {
    TaskWork* tw = task->work;
    auto* base = static_cast<ObjectNode*>(tw->workPtrB);
    if (base == nullptr) return;
    UnregisterDynamicCollision(task, base);
    FreeDynamicObject(base);
    tw->workPtrB = nullptr;
}

// Has no mode guard and must complete only once per stick, or the stick would be listed twice;
// changing exec sees to that.
void InitDynamite(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kDynamiteShape, 1, 2);
    if (AllocEnemyWork(task, tw) == nullptr) return;
    task->exec = RunDynamite;
    task->display = DrawDynamite;
    if (Task* mark = CreateChildTask(kTaskWork, InitDynamiteBlastTask, task)) mark->work->position = tw->position;
    // A stick past the 70th still works but is not listed, so AreDynamitesWithIdArmed does not see
    // it.
    if (DynamiteCount < kDynamiteTableSize) DynamiteTable[DynamiteCount++] = task;
    tw->mode = kDynamiteIntact;
}

// Once gone, the task does nothing but is not destroyed here, so its set-off flag can still be
// read through the table.
void RunDynamite(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kDynamiteIntact:
        RunChildTasks(task);
        if ((tw->flags & kWorkDamaged) != 0) {
            if (auto* ew = HungRecord<EnemyWork>(task->motionWork)) ew->flags |= kEnemyDead;
            DetachLinkedObject(task);
            tw->flags |= kDynamiteSetOff;
            // Fuse of 30 passes in the lower half, 8 passes to the next sprite in the upper half.
            tw->workWordA = 30u | (8u << 16);
            tw->mode = kDynamiteBurning;
            DestroyChildTasks(task);
        }
        DrawDynamite(task);
        RegisterCollision(tw);
        break;
    case kDynamiteBurning: {
        uint16_t fuse = static_cast<uint16_t>(tw->workWordA & 0xFFFF);
        uint16_t spark = static_cast<uint16_t>(tw->workWordA >> 16);
        // Sprites appear on burning passes 8, 16 and 24, each up to 6 units off the centre on each
        // axis; the fuse ends on pass 30.
        if (--spark == 0) {
            spark = 8;
            const Vec3 at{tw->position.x + (Random01() * 12.0f - 6.0f),
                          tw->position.y + (Random01() * 12.0f - 6.0f),
                          tw->position.z + (Random01() * 12.0f - 6.0f)};
            SpawnSpriteFxStatic(&at, 1.0f);
        }
        if (--fuse == 0) tw->mode = kDynamiteGone;
        tw->workWordA = fuse | (uint32_t{spark} << 16);
        break;
    }
    default: break;
    }
}

void DrawDynamite(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    if (tw->mode != kDynamiteIntact || !CheckObjectVisible(&tw->position, 10.0f)) return;
    ApplyLightSet(2);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZXY(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    if (DynamiteModel != nullptr) DrawObjectTree(DynamiteModel);
    ApplyLightSet(0);
    kvPopMatrix1();
}

// Returns 1 only if at least one listed stick has this id and every such stick has been set off.
// With ids 3, 3 and 5 and one of the 3s intact, asking for 3 gives 0; an id that no stick has
// gives 0 too.
int32_t AreDynamitesWithIdArmed(int32_t id) {
    int32_t found = 0;
    for (int32_t i = 0; i < DynamiteCount; ++i) {
        const TaskWork* tw = DynamiteTable[i]->work;
        if (static_cast<int32_t>(tw->scale.x) != id) continue;
        if ((tw->flags & kDynamiteSetOff) == 0) return 0;
        found = 1;
    }
    return found;
}

// Only the count goes back to 0; the old pointers stay in the array but are no longer read.
void ResetDynamiteTable() { DynamiteCount = 0; }

int32_t GetDynamiteCount() { return DynamiteCount; }
