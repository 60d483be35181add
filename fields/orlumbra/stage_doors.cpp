#include "fields/orlumbra/stage_doors.h"

#include <utility>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

uint8_t& DoorStateOf(TaskWork* tw) { return tw->spareByteA; }
float& DoorDistance(TaskWork* tw) { return tw->workFloatA; }
float& DoorSpeed(TaskWork* tw) { return tw->workFloatB; }
float& DoorFrame(TaskWork* tw) { return tw->workFloatA; }

namespace {

constexpr float kDoorRangeSq = 250000.0f;
constexpr uint8_t kObjectCollisionKind = 4;

// A land node of a frame object at the door, turned with it.
void BuildDoorNode(Task* task, const ObjectNode* object, uint32_t flags) {
    AttachObjectNode(task, object, flags, true);
    task->destructor = ReleaseDynamicObjectClear;
}

void SolidNear(TaskWork* tw, float radius) {
    if (FindPlayerInSphere(&tw->position, radius) != 0) tw->flags |= kTaskDynamicCollision;
    else tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
}

void AtDoor(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
}

// ---- the sliding double doors ----

struct SlidingDoor {
    int frame, leftWing, rightWing;
    float full, halfWidth;
    CollisionEntry shapes[3];
    int32_t (*openTest)();
    const int16_t (*fullyOpenFlags)[8]; // by current character; null: none
};

constexpr int16_t kGlacimorFullyOpen[8] = {152, -1, 215, -1, -1, -1, -1, 462};
constexpr int16_t kIslandFlags[8] = {154, -1, -1, 274, -1, 334, 404, -1};

int32_t GlacimorDoorOpen() { return GetKeyItemFlag(0); }
int32_t IslandDoorOpen() {
    const int32_t flag = OrlumbraFlagFor(kIslandFlags, GetPlayerCharacter(0));
    return flag >= 0 ? GetEventFlagByte(flag) : 0;
}

constexpr CollisionEntry Box(Vec3 centre, float a, float b, float c) {
    return {0, kShapeBox, 0x77, 0, 0, centre, a, b, c, 0, {0, 0, 0}};
}

const SlidingDoor kGlacimorDoor = {23, 25, 26, 21.0f, 21.0f,
                                   {Box({-21, 24, 2.625f}, 21.25f, 24.25f, 4), Box({21, 24, 2.625f}, 21.25f, 24.25f, 4),
                                    Box({0, 24, 2.625f}, 42.5f, 24.25f, 4)},
                                   GlacimorDoorOpen, &kGlacimorFullyOpen};
const SlidingDoor kIslandDoor = {61, 59, 60, 19.0f, 13.0f,
                                 {Box({-13, 25, -4}, 13, 25, 4), Box({13, 25, -4}, 13, 25, 4), Box({0, 25, -4}, 26, 25, 4)},
                                 IslandDoorOpen, nullptr};

const SlidingDoor& SlidingOf(const Task* task) {
    return task->work->spareByteB == 0 ? kGlacimorDoor : kIslandDoor;
}

void DrawSlidingDoor(Task* task) {
    TaskWork* tw = task->work;
    const SlidingDoor& d = SlidingOf(task);
    const ObjectNode* frame = Orlumbra.objects[d.frame];
    const ObjectNode* left = Orlumbra.objects[d.leftWing];
    const ObjectNode* right = Orlumbra.objects[d.rightWing];
    if (frame == nullptr || left == nullptr || right == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    AtDoor(tw);
    DrawModelCulledMesh(static_cast<Model*>(frame->model), 0, 1.0f);
    const float w = DoorDistance(tw);
    for (const auto& [wing, sign] : {std::pair{left, -1.0f}, std::pair{right, 1.0f}}) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, wing->position.x + sign * w, wing->position.y, wing->position.z);
        DrawModelCulledMesh(static_cast<Model*>(wing->model), 0, 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void SlidingDoorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kDoorRangeSq)) return;
    TaskWork* tw = task->work;
    const SlidingDoor& d = SlidingOf(task);
    const bool open = d.openTest() != 0;
    float& w = DoorDistance(tw);
    float& v = DoorSpeed(tw);
    uint8_t& state = DoorStateOf(tw);
    switch (state) {
    case kDoorOpening:
        v = w < d.full * 0.6f ? (v + 0.05f > 1.5f ? 1.5f : v + 0.05f) : (v - 0.08f < 0.1f ? 0.1f : v - 0.08f);
        w += v;
        if (w < 0.0f) w = 0.0f;
        if (w > d.full) {
            w = d.full;
            state = kDoorOpen;
            host::trace::event("field", task->work->spareByteB == 0 ? "Glacimor door open" : "island door open");
            if (d.fullyOpenFlags != nullptr) {
                const int32_t flag = OrlumbraFlagFor(*d.fullyOpenFlags, GetCurrentCharacter());
                if (flag >= 0) SetEventFlag(flag);
            }
        }
        if (!open) state = kDoorClosing;
        break;
    case kDoorOpen:
        w = d.full;
        if (!open) state = kDoorClosing;
        break;
    case kDoorClosing:
        v = w > d.full * 0.4f ? (v - 0.05f < -1.5f ? -1.5f : v - 0.05f) : (v + 0.08f > -0.1f ? -0.1f : v + 0.08f);
        w += v;
        if (w < 0.0f) {
            w = 0.0f;
            state = kDoorClosed;
        } else if (w > d.full) {
            w = d.full;
        }
        if (open) state = kDoorOpening;
        break;
    default:
        w = 0.0f;
        if (open) state = kDoorOpening;
        break;
    }
    SolidNear(tw, 150.0f);
    if (CollisionInfo* info = tw->collision) {
        info->entries[0].centre.x = -(d.halfWidth + w);
        info->entries[1].centre.x = d.halfWidth + w;
    }
    const bool closed = state == kDoorClosed;
    for (uint32_t i = 0; i < 3; ++i) {
        if ((i == 2) == closed) EnableCollisionEntry(tw, i);
        else DisableCollisionEntry(tw, i);
    }
    RegisterCollision(tw);
    DrawSlidingDoor(task);
}

void StartSlidingDoor(Task* task, uint8_t which) {
    TaskWork* tw = task->work;
    tw->spareByteB = which;
    const SlidingDoor& d = SlidingOf(task);
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
    BuildDoorNode(task, Orlumbra.objects[d.frame], 0x40000000);
    InitCollision(task, d.shapes, 3, kObjectCollisionKind);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 150.0f);
    const bool open = d.openTest() != 0;
    DoorStateOf(tw) = open ? kDoorOpen : kDoorClosed;
    DoorDistance(tw) = open ? d.full : 0.0f;
    DoorSpeed(tw) = 0.0f;
    tw->mode = 1;
    task->exec = SlidingDoorExec;
    task->display = DrawSlidingDoor;
}

// ---- the volcano door ----

constexpr int kCindrelDoorObject = 114, kCindrelDoorAction = kOlCindrelDoorAction;
constexpr int32_t kDoorSound = 589;
constexpr CollisionEntry kCindrelShapes[3] = {
    Box({0, 30, 0}, 20, 32, 10),
    {0, kShapeUprightCylinder, 0x77, 0, 0, {-20, 30, 0}, 10, 30, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {20, 30, 0}, 10, 30, 0, 0, {0, 0, 0}},
};
constexpr int16_t kCindrelDoor1Closed[8] = {153, -1, -1, 272, -1, -1, 403, -1};
constexpr int32_t kBrakklodPassed = 298;

uint8_t& CindrelDoorNumber(TaskWork* tw) { return tw->spareByteB; }

float CindrelClosedFrame() {
    const uint32_t frames = OrlumbraActionFrames(Orlumbra.actions[kCindrelDoorAction]);
    return frames > 0 ? static_cast<float>(frames - 1) : 0.0f;
}

void DrawCindrelDoor(Task* task) {
    TaskWork* tw = task->work;
    const Action* action = Orlumbra.actions[kCindrelDoorAction];
    if (action == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    AtDoor(tw);
    DrawAction(action, DoorFrame(tw));
    kvPopMatrix1();
}

void CindrelDoorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kDoorRangeSq)) return;
    TaskWork* tw = task->work;
    const bool open = IsCindrelDoorOpen(tw) != 0;
    float& frame = DoorFrame(tw);
    uint8_t& state = DoorStateOf(tw);
    bool solid = true;
    switch (state) {
    case kDoorOpening:
        frame -= 0.8f;
        if (frame < 0.0f) {
            frame = 0.0f;
            state = kDoorOpen;
        }
        if (!open) state = kDoorClosing;
        break;
    case kDoorOpen:
        solid = false;
        if (!open) {
            PlaySound(kDoorSound, nullptr, 0, 0);
            state = kDoorClosing;
        }
        break;
    case kDoorClosing:
        frame += 0.8f;
        if (frame >= CindrelClosedFrame()) {
            frame = CindrelClosedFrame();
            state = kDoorClosed;
            if (CindrelDoorNumber(tw) == 1) {
                const int32_t flag = OrlumbraFlagFor(kCindrelDoor1Closed, GetCurrentCharacter());
                if (flag >= 0) SetEventFlag(flag);
            }
        }
        if (open) state = kDoorOpening;
        break;
    default:
        if (open) {
            PlaySound(kDoorSound, nullptr, 0, 0);
            state = kDoorOpening;
        }
        break;
    }
    if (solid) RegisterCollision(tw);
    SolidNear(tw, 80.0f);
    DrawCindrelDoor(task);
}

// ---- the base door ----

constexpr int kBaseDoorAction = kOlBaseDoorAction;
constexpr int32_t kBaseDoorSound = 586;
constexpr float kBaseDoorOpenFrame = 13.99f;
constexpr CollisionEntry kBaseShapes[7] = {
    Box({0, 20, 2}, 20.2f, 20.2f, 2.2f),
    Box({-17.5f, 20, 2}, 2.7f, 20.2f, 2.2f),
    Box({17.5f, 20, 2}, 2.7f, 20.2f, 2.2f),
    {0, kShapeCapsule, 0x77, 0, 0, {0, 32, 4}, 6, 11, 0, 16384, {0, 0, 0}},
    Box({18, 20, -40}, 2.7f, 24, 40),
    Box({-18, 20, -40}, 2.7f, 24, 40),
    Box({0, 44, -40}, 20, 3, 35),
};

uint8_t& BaseDoorKind(TaskWork* tw) { return tw->spareByteB; }

void DrawBaseDoor(Task* task) {
    TaskWork* tw = task->work;
    const Action* action = Orlumbra.actions[kBaseDoorAction];
    if (action == nullptr || !IsGraxolDoorShown(tw)) return;
    FogEmulationPass(-1.0f, -100000.0f);
    FogOff();
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    AtDoor(tw);
    DrawAction(action, DoorFrame(tw));
    kvPopMatrix1();
    FogOn();
    // The field's own view range back (not the fog's start and end, which
    // would clip away everything nearer than the fog starts).
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

bool Player0Near(TaskWork* tw) { return FindPlayerInSphere(&tw->position, 50.0f) == 1; }

void CloseBaseDoorEntries(TaskWork* tw, bool closed) {
    if (closed) {
        EnableCollisionEntry(tw, 0);
        DisableCollisionEntry(tw, 1);
        DisableCollisionEntry(tw, 2);
    } else {
        DisableCollisionEntry(tw, 0);
        EnableCollisionEntry(tw, 1);
        EnableCollisionEntry(tw, 2);
    }
}

void BaseDoorExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (!IsGraxolDoorShown(tw)) return;
    if (tw->mode == 0) {
        DoorFrame(tw) = 0.0f;
        InitCollision(task, kBaseShapes, BaseDoorKind(tw) == 3 ? 7 : 4, kObjectCollisionKind);
        CloseBaseDoorEntries(tw, true);
        DoorStateOf(tw) = kBaseDoorClosed;
        tw->mode = 1;
    }
    float& frame = DoorFrame(tw);
    uint8_t& state = DoorStateOf(tw);
    switch (state) {
    case kBaseDoorClosed:
        if (Player0Near(tw) && MayOpenGraxolDoor(tw)) {
            CloseBaseDoorEntries(tw, false);
            PlaySound(kBaseDoorSound, nullptr, 0, 0);
            state = kBaseDoorOpening;
        }
        break;
    case kBaseDoorOpening:
        frame += 1.0f;
        if (frame >= kBaseDoorOpenFrame) {
            frame = kBaseDoorOpenFrame;
            state = kBaseDoorOpened;
        }
        break;
    case kBaseDoorOpened:
        if (!Player0Near(tw)) {
            PlaySound(kBaseDoorSound, nullptr, 0, 0);
            state = kBaseDoorClosing;
        }
        break;
    default:
        frame -= 1.0f;
        if (frame <= 0.0f) {
            frame = 0.0f;
            CloseBaseDoorEntries(tw, true);
            state = kBaseDoorClosed;
        }
        break;
    }
    DrawBaseDoor(task);
    RegisterCollision(tw);
}

} // namespace

int32_t IsCindrelDoorOpen(TaskWork* tw) {
    const uint32_t player = GetPlayerCharacter(0);
    const bool brakklod = player == static_cast<uint32_t>(Character::Brakklod);
    if (CindrelDoorNumber(tw) == 0) {
        if (!brakklod) return 1;
        if (GetEventFlag(kBrakklodPassed)) return GetCageFlag(0);
        // He has gone through once he stands beyond the door, close to it.
        const TaskWork* p = PlayerTaskWorks[0];
        if (p != nullptr) {
            const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                        dz = p->position.z - tw->position.z;
            const float localZ = dx * kvSin(tw->rotation.y) + dz * kvCos(tw->rotation.y);
            if (dx * dx + dy * dy + dz * dz < 4900.0f && localZ < -30.0f) {
                SetEventFlag(kBrakklodPassed);
                return 0;
            }
        }
        return 1;
    }
    struct Row {
        uint32_t character;
        int16_t once, then;
    };
    constexpr Row kRows[] = {{Character::Zibex, 171, 173}, {Character::Brakklod, 289, 290}, {Character::Q702, 413, 414}};
    for (const Row& r : kRows) {
        if (r.character == player && GetEventFlag(r.once)) return GetEventFlag(r.then) ? 1 : 0;
    }
    return GetCageFlag(1);
}

int32_t IsGraxolDoorShown(TaskWork* tw) { return BaseDoorKind(tw) < 3 || IsForgemawOpen() ? 1 : 0; }

int32_t MayOpenGraxolDoor(TaskWork* tw) {
    const uint32_t c = GetCurrentCharacter();
    const bool zibex = c == static_cast<uint32_t>(Character::Zibex), ryn = c == static_cast<uint32_t>(Character::Ryn),
               q702 = c == static_cast<uint32_t>(Character::Q702);
    switch (BaseDoorKind(tw)) {
    case 0: return zibex || ryn ? 1 : q702 ? GetEventFlag(399) != 0 : 0;
    case 1:
        if (!q702) return 0;
        return GetEventFlag(415) ? GetEventFlag(411) != 0 : GetEventSeenFlag(177) != 0;
    case 3:
        if (zibex) return GetEventFlag(175) ? GetEventFlag(72) != 0 : 1;
        if (ryn) return GetEventFlag(344) ? GetEventFlag(75) != 0 : 1;
        return q702 ? 1 : 0;
    default: return 0;
    }
}

void GlacimorDoorMain(Task* task) { StartSlidingDoor(task, 0); }
void IslandDoorMain(Task* task) { StartSlidingDoor(task, 1); }

void CindrelDoorMain(Task* task) {
    TaskWork* tw = task->work;
    const int32_t number = tw->rotation.x & 0xFF;
    CindrelDoorNumber(tw) = number >= 2 ? 1 : static_cast<uint8_t>(number);
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
    BuildDoorNode(task, Orlumbra.objects[kCindrelDoorObject], 0x40001001);
    InitCollision(task, kCindrelShapes, 3, kObjectCollisionKind);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 60.0f);
    const bool open = IsCindrelDoorOpen(tw) != 0;
    DoorFrame(tw) = open ? 0.0f : CindrelClosedFrame();
    DoorStateOf(tw) = open ? kDoorOpen : kDoorClosed;
    tw->mode = 1;
    task->exec = CindrelDoorExec;
    task->display = DrawCindrelDoor;
}

void GraxolDoorMain(Task* task) {
    TaskWork* tw = task->work;
    BaseDoorKind(tw) = static_cast<uint8_t>(tw->rotation.x & 0xFF) > 3 ? 3 : static_cast<uint8_t>(tw->rotation.x & 0xFF);
    tw->rotation.x = 0;
    tw->mode = 0;
    task->destructor = NullFunction;
    task->display = DrawBaseDoor;
    task->exec = BaseDoorExec;
}
