/*
 * Runs the hold's hatches and the loose cargo they let out. The chamber places its hatches once,
 * then runs them as children; a hatch in turn runs two doors, which read its mode to open or shut.
 * When gravity leans the right way, a waiting hatch releases cargo as a task outside the chamber's
 * tree, so the cargo can outlive its hatch. The two talk through the hatch's flag byte: cargo near
 * its start sets a bit, and the hatch tests it, clears it and closes when it finds it unset.
 * AeroluneCargo must be filled before the chamber's first pass, which reads the hatch count.
 */
#include "stages/aerolune/cargo.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/effect_tasks.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/tidemarl/pose.h"

// Zeroed until it is filled: with a hatch count of 0 the chamber makes no hatches, and the draw
// functions skip null models.
CargoChamberData AeroluneCargo = {};

// Indexed by kind. The middle number is the height of the cargo's position above the floor it
// rests on: over a floor at -100, kind 1 rests at -85.
const CargoKindRow CargoKindTable[kCargoKinds] = {
    {{0, 0, 0}, 4.35f, -0.5f},      {{0, 0xC000, 0}, 15.0f, -0.8f}, {{0, 0, 0}, 4.6f, -0.3f},
    {{0, 0, 0}, 9.39f, -0.6f},      {{0, 0xC000, 0}, 9.39f, -0.7f}, {{0, 0xC000, 0}, 6.38f, -0.4f},
    {{0, 0xC000, 0}, 6.38f, -0.4f}, {{0, 0xC000, 0}, 6.38f, -0.4f}, {{0, 0, 0x4000}, 8.0f, -0.4f},
};

namespace {

constexpr uint32_t kHatchLand = 0x20000000;
constexpr float kWakeDistance = 1000.0f, kNearStart = 185.0f;
constexpr float kCargoSpeed = 7.0f, kCargoBlast = 1.4f;
constexpr uint8_t kDoorUp = 9, kDoorDown = 10;
constexpr float kDoorTravel = 25.0f;

// Squared, so callers compare it with a squared distance and need no root.
float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// ---- cargo ----

CargoRecord* RecordOf(TaskWork* tw) { return static_cast<CargoRecord*>(tw->workPtrB); }
// For cargo the scale slot holds the velocity, not a size.
Vec3& VelocityOf(TaskWork* tw) { return tw->scale; }
// A kind outside the table counts as kind 0, which keeps lookups by kind within the nine rows.
uint8_t KindOf(const TaskWork* tw) { return tw->subMode < kCargoKinds ? tw->subMode : 0; }

// A task's place can be taken by another after the hatch ends, so being live is not enough: the
// work block and the exec function must match too. The live test has to come before the reads
// through the pointer.
bool HatchAlive(const CargoRecord* r) {
    return r->hatch != nullptr && IsTaskLive(r->hatch) && r->hatch->work == r->hatchWork && r->hatch->exec == CargoHatchExec;
}

void DrawCargo(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t k = KindOf(tw);
    const CargoRecord* r = RecordOf(tw);
    if (LogicPassesLeft != 0 || r == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    if (const Action* action = AeroluneCargo.cargoAction[k]) DrawAction(action, r->frame);
    else if (ObjectNode* object = AeroluneCargo.cargo[k]) DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}

void CargoDestructor(Task* task) {
    FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

// Turns the cargo by an eighth of a gravity angle: an angleZ of 0x800 adds 0x100 a pass. The mask
// wraps a full turn, so 0x10 less 0x20 becomes 0xFFF0. Kind 4 steps its animation instead, and the
// default kinds also lose a random amount on two axes, so they do not roll in step.
void Tumble(TaskWork* tw, CargoRecord* r) {
    const uint8_t k = KindOf(tw);
    switch (k) {
    case 1:
    case 2: tw->rotation.z = (tw->rotation.z + (Gravity.angleZ >> 3)) & 0xFFFF; break;
    case 4: {
        const Action* a = AeroluneCargo.cargoAction[4];
        const float frames = a != nullptr && a->motion != nullptr ? static_cast<float>(a->motion->frameCount) : 0.0f;
        // Wraps at the motion's length. A missing or empty motion holds frame 0, since fmod by
        // zero gives no usable number.
        r->frame = frames > 0.0f ? std::fmod(r->frame + 1.0f, frames) : 0.0f;
        break;
    }
    case 8: tw->rotation.y = (tw->rotation.y - (Gravity.angleX >> 3)) & 0xFFFF; break;
    default:
        tw->rotation.x = (tw->rotation.x + (Gravity.angleX >> 3) - static_cast<int32_t>(Random01() * 0x100)) & 0xFFFF;
        tw->rotation.z = (tw->rotation.z + (Gravity.angleZ >> 3) - static_cast<int32_t>(Random01() * 0x100)) & 0xFFFF;
        break;
    }
}

void Pushed(TaskWork* tw) {
    ResetCollisionQueryCursor();
    if (TaskWork* p = GetHitPlayerWork(tw)) {
        // SetPlayerVelocity takes a slot number, so the work that was hit is matched to its slot
        // first. The push uses the size of Gravity.y and therefore never points down.
        for (uint8_t slot = 0; slot < 2; ++slot)
            if (PlayerTaskWorks[slot] == p) SetPlayerVelocity(slot, Gravity.x, std::fabs(Gravity.y), Gravity.z);
    }
    ResetCollisionQueryCursor();
    if (GetHitWorkOfKind1(tw) != nullptr) {
        Vec3& v = VelocityOf(tw);
        // Reverses the slide, turns a fall upward and adds a push of 5 toward -z: {3, -1, 2}
        // becomes {-3, 1, -7}. The step is applied at once, so the cargo moves off within this
        // pass.
        v = {-v.x, std::fabs(v.y), -5.0f - v.z};
        tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    }
}

} // namespace

// Two floor areas, edges included. Their x ranges do not overlap, so the order of the tests does
// not matter; between them, say at x = -300, there is no floor.
float CargoFloorAt(float x, float z) {
    if (x >= -850.0f && x <= -550.0f && z >= -454.0f && z <= 362.0f) return -198.0f;
    if (x >= 0.0f && x <= 850.0f) return -100.0f;
    return kNoCargoFloor;
}

// The floor is looked up where the step ends. With a floor of -100 and a margin of 4.35 the limit
// is -95.65: a point at -95 stepping by -1 would reach -96, so it is set to -95.65. On 0 the
// position is untouched and the caller must take the step itself.
int32_t CargoFloorHeight(Vec3* position, const Vec3* step, float margin) {
    const float floor = CargoFloorAt(position->x + step->x, position->z + step->z);
    if (floor == kNoCargoFloor || position->y + step->y >= floor + margin) return 0;
    *position = {position->x + step->x, floor + margin, position->z + step->z};
    return 1;
}

void CargoExec(Task* task) {
    TaskWork* tw = task->work;
    CargoRecord* r = RecordOf(tw);
    if (r == nullptr) return;
    // A hatch that has gone is forgotten here, before its work is written to further down.
    if (!HatchAlive(r)) r->hatch = nullptr;
    if (GetGlobalStopFlags() != 0) {
        DrawCargo(task);
        return;
    }
    const uint8_t k = KindOf(tw);
    const CargoKindRow& row = CargoKindTable[k];
    Vec3& v = VelocityOf(tw);
    // Built afresh from gravity, so cargo gathers no speed from pass to pass: a Gravity.x of 0.5
    // moves it 3.5 a pass.
    v = {Gravity.x * kCargoSpeed, Gravity.y, Gravity.z * kCargoSpeed};
    if (CargoFloorHeight(&tw->position, &v, row.floorOffset) == 0) {
        tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
        // Where no floor catches it, the cargo stays at or above its start height plus the kind's
        // offset, so it does not drop through the gap between the floor areas.
        tw->position.y = std::fmax(tw->position.y, r->start.y + row.floorOffset);
    } else {
        v.y *= row.bounce;
        if (Random01() < 0.34f) {
            const Vec3 spark{-v.x * 0.2f, 1.0f, -v.z * 0.2f};
            SpawnSpark(&tw->position, &spark);
        }
    }
    Pushed(tw);
    Tumble(tw, r);
    // Near its hatch it keeps the hatch open.
    if (r->hatch != nullptr && DistanceSq(tw->position, r->start) < kNearStart * kNearStart)
        r->hatch->work->spareByteB |= kHatchCargoNear;
    const float limit = k == 8 ? 650.0f : 550.0f;
    if (DistanceSq(tw->position, r->start) > limit * limit) {
        // The return below matters: a freed task must not go on to register a collision or draw.
        CreateExplosionEffect(tw->position.x, tw->position.y, tw->position.z, kCargoBlast);
        FreeTask(task);
        return;
    }
    RegisterCollision(tw);
    DrawCargo(task);
}

namespace {

// A released piece of cargo: a task of its own, so that it slides on while
// the hatch closes. Null when no task or memory is left.
Task* Release(Task* hatch, uint8_t kind) {
    static const CollisionEntry kShape = {0, kShapeSphere, 0x77, 0, 0, {0, 8, 0}, 9.0f, 0, 0, 0, {0, 0, 0}};
    // The record is allocated before the task and given back if no task can be made. Once it is
    // stored in the work, CargoDestructor frees it.
    auto* r = static_cast<CargoRecord*>(AllocMemoryZero(1, sizeof(CargoRecord)));
    // List 3 is the one CargoOfHatch searches, so the two numbers must stay the same.
    Task* cargo = r != nullptr ? CreateTask(kTaskWork, 3, CargoExec) : nullptr;
    if (cargo == nullptr) {
        FreeMemory(r);
        return nullptr;
    }
    TaskWork* tw = cargo->work;
    const TaskWork* hw = hatch->work;
    *r = {hatch, hatch->work, hw->position, 0.0f};
    tw->workPtrB = r;
    tw->subMode = kind;
    tw->position = hw->position;
    tw->rotation.x = CargoKindTable[kind].rotation[0];
    // The kind's own turn is added to the hatch's yaw and wrapped: 0xC000 plus 0xC000 is 0x18000,
    // kept as 0x8000.
    tw->rotation.y = (hw->rotation.y + CargoKindTable[kind].rotation[1]) & 0xFFFF;
    tw->rotation.z = CargoKindTable[kind].rotation[2];
    tw->mode = 1;
    InitCollision(cargo, &kShape, 1, 4);
    cargo->display = DrawCargo;
    cargo->destructor = CargoDestructor;
    return cargo;
}

uint16_t& CounterOf(TaskWork* tw) { return tw->spareWord; }
uint8_t& FlagsOf(TaskWork* tw) { return tw->spareByteB; }

// The modes share one counter, so a change of mode also restarts it.
void SetHatchMode(TaskWork* tw, CargoHatchMode mode, uint16_t counter = 0) {
    tw->mode = mode;
    CounterOf(tw) = counter;
}

bool Player0Within(const Vec3& p, float distance) {
    const TaskWork* pw = PlayerTaskWorks[0];
    return pw != nullptr && DistanceSq(pw->position, p) < distance * distance;
}

// The tilt that opens a hatch: toward +z for one facing 0, toward -x for
// one facing 0xC000; level gravity opens none.
int32_t KindToRelease(const TaskWork* tw) {
    const int32_t yaw = tw->rotation.y & 0xFFFF;
    // The other axis must be exactly 0: with Gravity.x at -0.5 and Gravity.z at 0.1, neither
    // facing opens.
    if (yaw == 0 && Gravity.z > 0.0f && Gravity.x == 0.0f) return 8;
    if (yaw == 0xC000 && Gravity.x < 0.0f && Gravity.z == 0.0f) return static_cast<int32_t>(Random01() * 8.0f);
    return -1;
}

void HatchWaiting(Task* task) {
    TaskWork* tw = task->work;
    if (++CounterOf(tw) <= kHatchWaitFrames || !Player0Within(tw->position, kWakeDistance)) return;
    const int32_t kind = KindToRelease(tw);
    if (kind < 0) {
        // Held at 60, so the next pass counts to 61 and tests the tilt again without a new wait.
        CounterOf(tw) = kHatchWaitFrames;
        return;
    }
    tw->subMode = static_cast<uint8_t>(kind);
    SetHatchMode(tw, kHatchReleasing);
    // A special hatch opens its doors but lets nothing out; the counter in CargoHatchExec closes
    // it.
    if (FlagsOf(tw) & kHatchSpecial) return;
    // The bit is set here on the cargo's behalf, so the hatch does not close before the cargo has
    // had its first pass.
    if (Release(task, static_cast<uint8_t>(kind)) != nullptr) FlagsOf(tw) |= kHatchCargoNear;
}

void DrawHatch(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* object = (FlagsOf(tw) & kHatchSpecial) ? AeroluneCargo.specialHatch : AeroluneCargo.hatch;
    if (LogicPassesLeft != 0 || object == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}

// ---- doors ----

float& RestOf(TaskWork* tw) { return tw->workFloatA; }

void DrawDoor(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* object = tw->spareByteA == kDoorUp ? AeroluneCargo.doorUp : AeroluneCargo.doorDown;
    if (LogicPassesLeft != 0 || object == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}

void CreateDoor(Task* hatch, uint8_t type) {
    Task* door = CreateChildTask(kTaskWork, CargoHatchDoorExec, hatch);
    if (door == nullptr) return;
    TaskWork* tw = door->work;
    tw->spareByteA = type;
    tw->position = hatch->work->position;
    tw->rotation.y = hatch->work->rotation.y;
    // The shut height, from which the door's travel is measured.
    RestOf(tw) = tw->position.y;
    door->display = DrawDoor;
}

void HatchDestructor(Task* task) {
    ReleaseDynamicObjectClear(task);
    DestroyChildTasks(task);
}

} // namespace

Task* CargoOfHatch(const Task* hatch) {
    // Stops at the first match, though an earlier piece from the same hatch may still be sliding.
    // The argument must be a real hatch: null would match cargo whose hatch has gone.
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
        if (t->exec != CargoExec) continue;
        const CargoRecord* r = static_cast<const CargoRecord*>(t->work->workPtrB);
        if (r != nullptr && r->hatch == hatch) return t;
    }
    return nullptr;
}

// Offset is the distance from the shut height, positive for both doors once dir is applied: a
// lower door at rest height 40 and now at 38 has an offset of 2. Opening goes 1 a pass up to 25;
// closing takes the smaller of 1 and what is left, so the door ends on its rest height.
void CargoHatchDoorExec(Task* task) {
    TaskWork* tw = task->work;
    const Task* hatch = task->parent;
    if (hatch != nullptr && GetGlobalStopFlags() == 0) {
        const bool open = hatch->work->mode == kHatchReleasing;
        const float dir = tw->spareByteA == kDoorUp ? 1.0f : -1.0f;
        const float offset = (tw->position.y - RestOf(tw)) * dir;
        if (open && offset < kDoorTravel) tw->position.y += dir;
        if (!open && offset > 0.0f) tw->position.y -= dir * std::fmin(1.0f, offset);
    }
    DrawDoor(task);
}

void CargoHatchExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() == 0) {
        switch (tw->mode) {
        case kHatchWaiting: HatchWaiting(task); break;
        case kHatchReleasing:
            // The cargo sets its bit again each pass while it is near.
            ++CounterOf(tw);
            // The bit is tested before it is cleared, so a report made since the hatch's last pass
            // counts, whichever of the two tasks runs first.
            if ((FlagsOf(tw) & kHatchSpecial) ? CounterOf(tw) >= kHatchWaitFrames : !(FlagsOf(tw) & kHatchCargoNear))
                SetHatchMode(tw, kHatchClosing);
            FlagsOf(tw) &= static_cast<uint8_t>(~kHatchCargoNear);
            break;
        case kHatchClosing:
            // Thirty passes outlast the doors' 25 of travel. The next wait starts from a random
            // count, so hatches drift out of step: from 40 it takes 21 more passes to get past 60.
            if (++CounterOf(tw) >= 30) SetHatchMode(tw, kHatchWaiting, static_cast<uint16_t>(Random01() * 60.0f));
            break;
        default: break;
        }
    }
    // The node registered as land has to follow the hatch's position.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position = tw->position;
    tw->flags |= 0x0100;
    DrawHatch(task);
    RunChildTasks(task);
}

namespace {

Task* CreateHatch(Task* chamber, const CargoHatchPlace& place, bool special) {
    Task* hatch = CreateChildTask(kTaskWork, CargoHatchExec, chamber);
    if (hatch == nullptr) return nullptr;
    TaskWork* tw = hatch->work;
    const TaskWork* cw = chamber->work;
    const auto yaw = static_cast<Angle>(cw->rotation.y & 0xFFFF);
    const float s = kvSin(yaw), c = kvCos(yaw);
    // Turns the offset by the chamber's yaw: with s = 1 and c = 0, an offset of {10, 0, 0} ends up
    // 10 toward -z from the chamber.
    tw->position = {cw->position.x + place.offset.x * c + place.offset.z * s, cw->position.y + place.offset.y,
                    cw->position.z + place.offset.z * c - place.offset.x * s};
    tw->rotation.y = (cw->rotation.y + place.yaw) & 0xFFFF;
    FlagsOf(tw) = special ? kHatchSpecial : 0;
    // Stays null when there is no model or no node; the hatch then runs without land of its own.
    tw->objectPtr = nullptr;
    ObjectNode* object = special ? AeroluneCargo.specialHatch : AeroluneCargo.hatch;
    if (object != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(object, tw, {.yawOnly = true})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(kHatchLand, hatch, node);
        }
    }
    hatch->display = DrawHatch;
    hatch->destructor = HatchDestructor;
    CreateDoor(hatch, kDoorUp);
    CreateDoor(hatch, kDoorDown);
    SetHatchMode(tw, kHatchWaiting);
    return hatch;
}

void ChamberExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCargoChamberRangeSq)) return;
    RunChildTasks(task);
}

void ChamberDestructor(Task* task) { DestroyChildTasks(task); }

} // namespace

void CargoChamberMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kCargoChamberRangeSq)) return;
    const int32_t count = AeroluneCargo.hatchCount < 0 ? 0 : AeroluneCargo.hatchCount > kMaxCargoHatches ? kMaxCargoHatches
                                                                                                          : AeroluneCargo.hatchCount;
    // Brakklod finds one of the first six hatches empty.
    int32_t special = -1;
    if (GetCurrentCharacter() == Character::Brakklod && count > 0)
        special = static_cast<int32_t>(Random01() * static_cast<float>(count < 6 ? count : 6));
    for (int i = count - 1; i >= 0; --i) CreateHatch(task, AeroluneCargo.hatches[i], i == special);
    task->work->mode = 1;
    task->destructor = ChamberDestructor;
    task->exec = ChamberExec;
    ChamberExec(task);
}
