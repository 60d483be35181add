/*
 * Two fixed tables drive the cannon volleys: one of registered targets, one of running sequences.
 * An object claims a slot with RegisterCannonTarget and fills in its kind, number and flags
 * itself; the lookups find it by those until ReleaseCannonTarget clears the slot. A volley queued
 * with AddPendingSequence is stepped by the manager task, which finds the cannon by number and
 * changes its mode, so the cannon's own task does the moving and firing. Creating the manager
 * empties both tables, so a registration has to come before a volley is queued.
 */
#include "stages/aerolune/cannon_targets.h"

#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/sound/music.h"
#include "player/land/land_math.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/aerolune/cannons.h"

CannonTarget CannonTargets[kCannonTargetCount];
PendingSequence PendingSequences[kPendingSequenceCount];
static Task* CannonTargetManager = nullptr;

// Each next cannon is opened before the previous one fires its second shot, so its opening motion
// overlaps that shot. The closing kVolleyEnd row is required, because nothing else bounds the step
// index.
const VolleyStep VolleyTableA[] = {
    {kVolleyOpen, 1, 0},  {kVolleyFire, 1, 2},  {kVolleyOpen, 2, 0},  {kVolleyFire, 1, 3},  {kVolleyClose, 1, 0},
    {kVolleyFire, 2, 4},  {kVolleyOpen, 3, 0},  {kVolleyFire, 2, 5},  {kVolleyClose, 2, 0}, {kVolleyFire, 3, 6},
    {kVolleyOpen, 4, 0},  {kVolleyFire, 3, 7},  {kVolleyClose, 3, 0}, {kVolleyFire, 4, 8},  {kVolleyOpen, 5, 0},
    {kVolleyFire, 4, 9},  {kVolleyClose, 4, 0}, {kVolleyFire, 5, 10}, {kVolleyFire, 5, 11}, {kVolleyClose, 5, 0},
    {kVolleyEnd, 0, 0},
};
const VolleyStep VolleyTableB[] = {{kVolleyOpen, 6, 0}, {kVolleyFire, 6, 15}, {kVolleyClose, 6, 0}, {kVolleyEnd, 0, 0}};
const VolleyStep VolleyTableC[] = {{kVolleyOpen, 7, 0}, {kVolleyFire, 7, 18}, {kVolleyClose, 7, 0}, {kVolleyEnd, 0, 0}};
const VolleyStep VolleyTableD[] = {
    {kVolleyOpen, 8, 0}, {kVolleyFire, 8, 21}, {kVolleyFire, 8, 22}, {kVolleyClose, 8, 0}, {kVolleyEnd, 0, 0}};

namespace {

// Written straight into the cannon's mode, so these must equal the ScriptedCannonMode values; 3,
// aiming, is set by StartCannonAim instead.
constexpr int8_t kCannonClosed = 0, kCannonOpening = 1, kCannonReady = 2, kCannonClosing = 4;

// Clearing the pointer makes the next registration build a new manager and start from empty
// tables.
void ManagerDestructor(Task* task) {
    if (CannonTargetManager == task) CannonTargetManager = nullptr;
}

// Only bits in the mask count: with flags 0 and mask 0xFE, an entry holding 0x01 matches and one
// holding 0x02 does not.
bool Matches(const CannonTarget& t, uint8_t kind, uint8_t flags, uint8_t mask) {
    return t.owner != nullptr && t.kind == kind && (t.flags & mask) == (flags & mask);
}

} // namespace

CannonTarget* RegisterCannonTarget(TaskWork* owner) {
    // Slots left from before the manager went away may name owners that are gone, so they are
    // wiped first.
    if (CannonTargetManager == nullptr) {
        for (CannonTarget& t : CannonTargets) t = {};
        for (PendingSequence& p : PendingSequences) p = {};
        CannonTargetManager = CreateTask(0, 3, CannonTargetManagerTask);
        if (CannonTargetManager != nullptr) CannonTargetManager->destructor = ManagerDestructor;
    }
    for (CannonTarget& t : CannonTargets) {
        if (t.owner != nullptr) continue;
        t = {};
        t.owner = owner;
        return &t;
    }
    return nullptr;
}

CannonTarget* FindAimableTarget() {
    for (CannonTarget& t : CannonTargets)
        if (t.owner != nullptr && (t.flags & kTargetStoodOn)) return &t;
    return nullptr;
}

CannonTarget* FindTarget(uint8_t kind, uint8_t flags, uint8_t mask, uint8_t identifier) {
    for (CannonTarget& t : CannonTargets)
        if (Matches(t, kind, flags, mask) && t.identifier == identifier) return &t;
    return nullptr;
}

CannonTarget* FindTargetInBox(uint8_t kind, const Vec3* point, float halfWidth, float halfHeight, uint8_t flags, uint8_t mask) {
    for (CannonTarget& t : CannonTargets) {
        if (!Matches(t, kind, flags, mask)) continue;
        const Vec3& p = t.owner->position;
        if (std::fabs(p.x - point->x) <= halfWidth && std::fabs(p.z - point->z) <= halfWidth &&
            std::fabs(p.y - point->y) <= halfHeight)
            return &t;
    }
    return nullptr;
}

CannonTarget* FindTargetBelow(uint8_t kind, const Vec3* point, float halfWidth, uint8_t flags) {
    CannonTarget* best = nullptr;
    for (CannonTarget& t : CannonTargets) {
        // The full mask makes the flags match exactly, so a stood-on entry is found only when the
        // caller asks for that bit.
        if (!Matches(t, kind, flags, 0xFF)) continue;
        const Vec3& p = t.owner->position;
        if (std::fabs(p.x - point->x) > halfWidth || std::fabs(p.z - point->z) > halfWidth || !(p.y < point->y)) continue;
        if (best == nullptr || p.y < best->owner->position.y) best = &t;
    }
    return best;
}

// Returns 0 when all slots are busy, which lets the caller try again on a later pass.
int32_t AddPendingSequence(VolleyStepFunc routine, const VolleyStep* table) {
    if (routine == nullptr) return 0;
    for (PendingSequence& p : PendingSequences) {
        if (p.routine != nullptr) continue;
        p = {routine, 0, table};
        return 1;
    }
    return 0;
}

// A result of 1 moves on to the next row, 0 repeats this row on the next pass, and clearing keep
// ends the volley.
int32_t RunVolleyStep(const VolleyStep* table, int32_t step, int32_t* keep) {
    const VolleyStep& row = table[step];
    if (row.command == kVolleyEnd) {
        *keep = 0;
        return 0;
    }
    CannonTarget* cannon = FindTarget(kTargetScriptedCannon, 0, static_cast<uint8_t>(~kTargetStoodOn), row.cannon);
    // A cannon that is not registered has its rows skipped, so the volley cannot hang on it.
    if (cannon == nullptr) return 1;
    TaskWork* cw = cannon->owner;
    switch (row.command) {
    case kVolleyOpen:
        if (cw->mode != kCannonClosed) return 0;
        cw->mode = kCannonOpening;
        return 1;
    case kVolleyFire: {
        // A foothold already shattering or gone fails the flag test, and its shot is skipped.
        const CannonTarget* target = FindTarget(kTargetFoothold, 0, static_cast<uint8_t>(~kTargetStoodOn), row.target);
        if (target == nullptr) return 1;
        // The cannon takes the aim in its waiting mode; until it can, the step waits.
        return StartCannonAim(cw, &target->owner->position);
    }
    case kVolleyClose:
        // While the cannon is still aiming its mode is not ready, so closing waits until the shot
        // has been dealt with.
        if (cw->mode != kCannonReady) return 0;
        cw->mode = kCannonClosing;
        return 1;
    default: return 1;
    }
}

int32_t ReleaseCannonTarget(const TaskWork* owner) {
    for (CannonTarget& t : CannonTargets) {
        // Free slots have a null owner, so without the second test a null argument would match one
        // of them.
        if (t.owner != owner || owner == nullptr) continue;
        t = {};
        return 1;
    }
    return 0;
}

void CannonTargetManagerTask(Task*) {
    for (PendingSequence& p : PendingSequences) {
        if (p.routine == nullptr) continue;
        int32_t keep = 1;
        if (p.routine(p.table, p.step, &keep) != 0) ++p.step;
        if (keep == 0) p = {};
    }
}

void TargetImpact(CannonTarget* entry, const Vec3* point, const Vec3* velocity) {
    if (entry == nullptr || entry->owner == nullptr) return;
    if (entry->onBreak != nullptr) entry->onBreak(entry->owner, point, velocity);
    // The break callback may have released the entry, so its owner is read again before use.
    if (entry->owner == nullptr || (entry->flags & kTargetStoodOn) == 0) return;
    // Whoever stood on it is thrown off, away from it.
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    const TaskWork* target = entry->owner;
    // With x first, atan2 gives 0 along +z; the mask brings negative angles into 0 to 0xFFFF.
    int32_t yaw = land::RadiansToAngle(std::atan2(player->position.x - target->position.x,
                                                  player->position.z - target->position.z)) & 0xFFFF;
    if (CurrentAct == 0 && player->position.z < 2000.0f) yaw = 0;
    const Vec3 speed{3.5f, 2.5f, 0.0f};
    const PlayerTurn turn{0, Heading(yaw), 0}; // the heading from the target to him
    SetPlayerSpeedAndAngle(0, &speed, turn, 60);
    PlayVoice(GetCurrentCharacter() == Character::Zibex ? 1223 : 1239);
}
