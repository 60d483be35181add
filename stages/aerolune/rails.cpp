/*
 * Lays a line of path points for a rail and hands it to a child task that starts the player's
 * ride. A Main routine runs until its part is in range, sets up collision where the part has any,
 * builds the path, then puts an Exec routine in its place and calls that at once. The path lives
 * in the game heap, is shared by the rail and its starter child, and is given back by the
 * destructor. AerolunePathStarter works apart from the rails: it measures a given path on its
 * first pass and then watches both player slots.
 */
#include "stages/aerolune/rails.h"

#include <cmath>
#include <cstdint>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/path_objects.h"
#include "objects/path.h"
#include "objects/range_out.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/collapse.h"
#include "stages/aerolune/deck_parts.h"
#include "stages/common/dynamic_objects.h"

namespace {

// Compared with the z turn cut to 16 signed bits, so a stored turn of 0xC000 counts as upright
// just as -0x4000 does.
constexpr int32_t kDuctUpright = -0x4000;

// The rail's path in work word A (the part's own words are the others).
PathData*& PathIn(TaskWork* tw) { return reinterpret_cast<PathData*&>(tw->workPtrA); }

// x then y of a 16-bit turn about z, the way the library turns a point.
void TurnAboutZ(float& x, float& y, int32_t angle) {
    if (angle == 0) return;
    const float s = kvSin(static_cast<Angle>(angle)), c = kvCos(static_cast<Angle>(angle));
    const float nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
}

void TurnAboutY(float& x, float& z, int32_t angle) {
    if (angle == 0) return;
    const float s = kvSin(static_cast<Angle>(angle)), c = kvCos(static_cast<Angle>(angle));
    const float nx = x * c + z * s, nz = z * c - x * s;
    x = nx;
    z = nz;
}

// Point i of the rail in the world.
Vec3 RailPoint(const TaskWork* tw, const RailLayout& l, int32_t i) {
    // The whole-number half of the count centres the row: 41 points at 6 run from -120 to 120,
    // while 18 points run from -54 to 48, one step short on the far side.
    const float along = i * l.spacing - static_cast<float>(l.count / 2) * l.spacing;
    Vec3 p = l.firstOffset;
    if (l.axis == RailAxis::kUp) p.y += along;
    else p.x += along;
    // The z turn comes before the yaw, so a ladder leans first and is then swung round. Rails
    // along x ignore their z turn here, and so does an upright duct.
    if (l.axis == RailAxis::kUp || (l.axis == RailAxis::kDuct && static_cast<int16_t>(tw->rotation.z) != kDuctUpright))
        TurnAboutZ(p.x, p.y, tw->rotation.z);
    TurnAboutY(p.x, p.z, tw->rotation.y);
    return {tw->position.x + p.x, tw->position.y + p.y, tw->position.z + p.z};
}

// Which ride starter a rail hands its path to, and the angles it starts
// the ride with.
TaskFunc StarterOf(const RailLayout& l) { return l.start == RailStart::kAlong ? PathRideStarter : PathRideStarterFrom; }

void StarterAngles(const TaskWork* tw, const RailLayout& l, TaskWork* starter) {
    starter->rotation = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
    // The mask keeps the sum within 16 bits: a yaw of 0 with a start turn of -0x6000 gives 0xA000.
    if (l.start == RailStart::kFromTurnedYaw) starter->rotation.y = (tw->rotation.y + l.startTurn) & 0xFFFF;
    if (l.start == RailStart::kFromTurnedZ) starter->rotation.z = (tw->rotation.z + l.startTurn) & 0xFFFF;
}

// Reads a turn as -0x8000 to 0x7FFF, so 0xD000 becomes -0x3000 and a roll to either side can be
// compared by its size.
int32_t SignedAngle(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a)); }

// Chosen by part number; a layout that is neither the long nor the middle fence gets the short
// box.
const CollisionEntry* FenceBox(const RailLayout& l) {
    static const CollisionEntry kLong = {0, kShapeBox, 0x77, 0, 0, {0, 8, 0}, 117.0f, 8.0f, 3.0f, 0, {0, 0, 0}};
    static const CollisionEntry kMiddle = {0, kShapeBox, 0x77, 0, 0, {0, 8, 0}, 87.0f, 8.0f, 3.0f, 0, {0, 0, 0}};
    static const CollisionEntry kShort = {0, kShapeBox, 0x77, 0, 0, {0, 8, 0}, 50.0f, 8.0f, 3.0f, 0, {0, 0, 0}};
    return l.part == kFenceL.part ? &kLong : l.part == kFenceM.part ? &kMiddle : &kShort;
}

// The part's set-up the rails share: number, display, no frame, the path.
bool SetUpRail(Task* task, const RailLayout& l) {
    TaskWork* tw = task->work;
    StaticPartNumber(task, l.part);
    tw->spareByteB = 0;
    tw->scale.z = 0.0f;
    tw->objectPtr = nullptr;
    // Cleared before the build, so that FreeRailPath finds null here if the build fails. The part
    // is then still drawn, just without a ride.
    PathIn(tw) = nullptr;
    task->display = DrawStaticPart;
    task->destructor = FreeRailPath;
    tw->mode = 1;
    return BuildRailPath(task, l) != nullptr;
}

void FenceExec(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    TaskWork* tw = task->work;
    DrawStaticPart(task);
    // A roll of exactly 0x3000 is still solid. The starter child is run only in passes where the
    // fence registers no collision, so the two states exclude each other.
    if (std::abs(SignedAngle(DeckRoll)) <= kFenceRideRoll) {
        RegisterCollision(tw);
    } else {
        RunChildTasks(task);
    }
}

void PlainRailExec(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    DrawStaticPart(task);
    RunChildTasks(task);
}

void DuctExec(Task* task) {
    TaskWork* tw = task->work;
    // Once the collapse front has reached it the duct slides away: ten passes turn it by 0x140,
    // lower it by 9 and carry it 18 along x.
    if (CollapseFrontReached(tw->position.x, tw->position.y, tw->position.z)) {
        if (PartOutOfRangeDefault(task)) {
            KillObjectAndForget(task);
            return;
        }
        tw->rotation.z = (tw->rotation.z + 0x20) & 0xFFFF;
        tw->position.y -= 0.9f;
        tw->position.x += 1.8f;
    } else if (PartOutOfRangeDefault(task)) {
        return;
    }
    // The flag follows the players pass by pass: set while one is within the shape's radius, taken
    // off again otherwise.
    if (CollisionInfo* c = tw->collision) {
        if (FindPlayerInSphere(&tw->position, c->radius)) c->flags |= kCollisionAttackable;
        else c->flags &= static_cast<uint16_t>(~kCollisionAttackable);
    }
    DrawStaticPart(task);
    RunChildTasks(task);
    // Called after the slide has moved the duct, so the collision calls see this pass's position.
    UpdatePartCollision(task);
    RegisterCollision(tw);
}

// ---- the stage's path records ----

constexpr float kStarterMargin = 10.0f;
constexpr float kStarterNear = 10.0f;
constexpr uint16_t kStarterRearm = 60;

const PathData* StarterPath(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }

// The halves of one work word count passes, one for each player slot.
uint16_t& StarterCounter(TaskWork* tw, int slot) { return tw->objectHalves[slot]; }

// Measures to the points themselves, not to the lines between them. The last point is left out, so
// it cannot start a ride, and a path of one point matches nobody.
bool NearAPoint(const PathData* path, const Vec3& at) {
    for (int32_t i = 0; i + 1 < path->pointCount; ++i) {
        const PathPoint& p = path->points[i];
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        if (dx * dx + dy * dy + dz * dz < kStarterNear * kStarterNear) return true;
    }
    return false;
}

// The starter's position holds the low corner and its scale the high one, both set on its first
// pass; the faces count as inside.
bool InBox(const TaskWork* tw, const Vec3& p) {
    return p.x >= tw->position.x && p.x <= tw->scale.x && p.y >= tw->position.y && p.y <= tw->scale.y &&
           p.z >= tw->position.z && p.z <= tw->scale.z;
}

} // namespace

PathData* BuildRailPath(Task* task, const RailLayout& l) {
    TaskWork* tw = task->work;
    if (l.count <= 0) return nullptr;
    auto* path = static_cast<PathData*>(AllocMemoryZero(1, sizeof(PathData)));
    auto* points = static_cast<PathPoint*>(AllocMemoryZero(static_cast<uint32_t>(l.count), sizeof(PathPoint)));
    if (path == nullptr || points == nullptr) {
        // One of the two may have been allocated, so both are given back.
        FreeMemory(points);
        FreeMemory(path);
        return nullptr;
    }
    for (int32_t i = 0; i < l.count; ++i) {
        const Vec3 p = RailPoint(tw, l, i);
        // An unturned rail has -0x4000 as its points' z turn. A point holds the distance to the
        // next one and the last holds 0, so the lengths add up to the path's total: 40 steps of 6
        // make 240 for the long fence.
        points[i] = {static_cast<int16_t>(tw->rotation.x), static_cast<int16_t>(tw->rotation.z - 0x4000),
                     i + 1 < l.count ? l.spacing : 0.0f, p.x, p.y, p.z};
    }
    *path = {kPathOpen, 0, static_cast<uint16_t>(l.count), (l.count - 1) * l.spacing, points, StarterOf(l)};
    // Stored before the child is made, so the destructor can free the path even if no starter
    // could be created. The path is returned in that case too, so a result other than null does
    // not prove that there is a ride.
    PathIn(tw) = path;
    if (Task* starter = CreateChildTask(kTaskWork, path->startRoutine, task)) {
        starter->work->workPtrB = path;
        starter->work->workWordA = GetLevelAct() & 0xFFFF;
        StarterAngles(tw, l, starter->work);
    }
    return path;
}

void FreeRailPath(Task* task) {
    TaskWork* tw = task->work;
    // The starter child points to the path, so it goes before the memory does. The points are
    // reached through the path and are therefore freed first.
    DestroyChildTasks(task);
    if (PathData* path = PathIn(tw)) {
        FreeMemory(path->points);
        FreeMemory(path);
        PathIn(tw) = nullptr;
    }
    ReleaseDynamicObjectClear(task);
}

void FenceMain(Task* task, const RailLayout& l) {
    // Tested before the set-up, so a part out of range allocates nothing.
    if (PartOutOfRangeDefault(task)) return;
    InitCollision(task, FenceBox(l), 1, 4);
    SetUpRail(task, l);
    task->exec = FenceExec;
    FenceExec(task);
}

void UnteiMain(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    SetUpRail(task, kUntei);
    task->exec = PlainRailExec;
    PlainRailExec(task);
}

void RadderMain(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    SetUpRail(task, kRadder);
    task->exec = PlainRailExec;
    PlainRailExec(task);
}

void DuctMain(Task* task) {
    static const CollisionEntry kDuctShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {5, 4, 0}, 10.0f, 5.0f, 0.0f, 0, {0, 0, 0}};
    if (PartOutOfRangeDefault(task)) return;
    InitCollision(task, &kDuctShape, 1, 4);
    SetUpRail(task, kDuct);
    task->exec = DuctExec;
    DuctExec(task);
}

void AerolunePathStarter(Task* task) {
    TaskWork* tw = task->work;
    const PathData* path = StarterPath(tw);
    if (tw->mode == 0) {
        if (path == nullptr || path->points == nullptr || path->pointCount == 0) {
            FreeTask(task);
            return;
        }
        Vec3 lo{path->points[0].x, path->points[0].y, path->points[0].z}, hi = lo;
        for (int32_t i = 1; i < path->pointCount; ++i) {
            const PathPoint& p = path->points[i];
            lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
            hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
        }
        // The margin equals the near distance, so the box cannot shut out a player whom NearAPoint
        // would accept.
        tw->position = {lo.x - kStarterMargin, lo.y - kStarterMargin, lo.z - kStarterMargin};
        tw->scale = {hi.x + kStarterMargin, hi.y + kStarterMargin, hi.z + kStarterMargin};
        tw->objectWord = 0;
        tw->spareByteB = 0;
        tw->mode = 1;
        return;
    }
    // Work word A must hold the act the path belongs to; in another act the starter ends itself.
    if (GetLevelAct() != (tw->workWordA & 0xFFFF)) {
        FreeTask(task);
        return;
    }
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* player = PlayerTaskWorks[slot];
        if (player == nullptr) continue;
        const auto bit = static_cast<uint8_t>(1u << slot);
        if ((tw->spareByteB & bit) == 0) {
            uint16_t& counter = StarterCounter(tw, slot);
            // Passes 1 to 59 are skipped and the 60th is the first to test. The counter is then
            // held at 60, so it cannot wrap round.
            if (++counter <= kStarterRearm - 1) continue;
            counter = kStarterRearm;
            if (InBox(tw, player->position) && NearAPoint(path, player->position)) {
                RequestPlayerPath(static_cast<uint8_t>(slot), path);
                tw->spareByteB |= bit;
            }
        } else if ((player->flags & kPlayerAttached) == 0) {
            // Once the player is no longer attached the wait of 60 passes starts afresh, which
            // keeps the path from catching them straight back.
            StarterCounter(tw, slot) = 0;
            tw->spareByteB &= static_cast<uint8_t>(~bit);
        }
    }
}
