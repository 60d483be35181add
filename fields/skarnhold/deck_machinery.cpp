/*
 * Runs a lift between two landings, sliding doors, a parked plane and a box that bursts into
 * pieces, with a task for each. The Main functions read the placement record, set up collision and
 * install an exec; the exec then updates state, refreshes collision or the live flag, and ends by
 * calling its own draw function. Drawing is skipped unless LogicPassesLeft is 0, so movement and
 * timers count logic passes, not drawn images. The lift and the flying pieces keep their state in
 * motionWork, while the doors reuse spare TaskWork fields that exec and draw both reach through
 * the same accessors.
 */
#include "fields/skarnhold/deck_machinery.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/skarnhold/exits.h"
#include "fields/skarnhold/field_objects.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace {

// The first byte, the field after the sizes and the three angles are fixed at zero, so a shape
// that needs any of them cannot be built with this helper.
constexpr CollisionEntry Row(uint8_t shape, Vec3 centre, float a, float b, float c, uint8_t push = 0x77,
                             uint8_t damage = 0x00, uint32_t flags = 0) {
    return {0x00, shape, push, damage, flags, centre, a, b, c, 0, {0, 0, 0}};
}

// When several logic passes run in a row, only the one that finds the count at zero draws; the
// others just advance state.
bool Drawing() { return LogicPassesLeft == 0; }

Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// Draws the node's own model alone: its rotation, scale, children and siblings are ignored, and
// the current matrix is restored afterwards.
void DrawNodeModelAt(const ObjectNode* node, float dx, float dy, float dz) {
    Model* m = ModelOf(node);
    if (m == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, node->position.x + dx, node->position.y + dy, node->position.z + dz);
    DrawModelCulled(m, 1.0f);
    kvPopMatrix1();
}

// ---- side lift ----

struct SideLiftWork {
    // World positions of the two landings, and the displacement of one frame's travel from bottom
    // to top; sinking uses the same step negated.
    Vec3 bottom, top, step;
    int32_t gear, gearStep;
    // Shared by Resting, which counts frames with a rider aboard, and Settle, which counts frames
    // since arrival, so each state must leave it at zero for the next.
    int32_t counter;
    int32_t atTop; // where it rests
};
SideLiftWork* SideLiftOf(Task* t) { return ViewOf<SideLiftWork>(t->motionWork); }

namespace SideLift {
// A trip goes Resting, Rising or Sinking, AtTop or AtBottom for a single frame, Settle, WaitOff,
// and back to Resting.
enum : int8_t { Resting = 0, WaitOff = 1, Settle = 2, Rising = 5, Sinking = 6, AtTop = 7, AtBottom = 8 };
}
constexpr float kCallRadius = 40.0f, kCallHalfHeight = 5.0f;

// Gives every carry record the same displacement, so it must be called again whenever the lift's
// motion changes, and with zero when it stops.
void SetMovement(Task* task, Vec3 v) {
    if (task->extWork != nullptr)
        for (PlayerCarryRecord& c : task->extWork->Carries()) c.displacement = v;
}

// Moves the work position and the collision node together. The node keeps entry 3's offset, the
// same one ObjSideLiftMain attached it with; without it the surface would shift away from the lift
// on the first move.
void MoveSideLift(Task* task, const Vec3& to) {
    TaskWork* tw = task->work;
    tw->position = to;
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) {
        const ObjectNode* entry = SkOutsideObject(3);
        const Vec3 offset = entry != nullptr ? entry->position : Vec3{};
        node->position = {to.x + offset.x, to.y + offset.y, to.z + offset.z};
    }
}

void DrawSideLift(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    const SideLiftWork* w = SideLiftOf(task);
    PushFieldObjectFrame(tw, tw->rotation.y);
    if (Model* body = ModelOf(SkOutsideObject(0))) DrawModelCulled(body, 1.0f);
    if (const ObjectNode* gear = SkOutsideObject(1); ModelOf(gear) != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, gear->position.x, gear->position.y, gear->position.z);
        kvRotateX(nullptr, -(w != nullptr ? w->gear : 0));
        DrawModelCulled(ModelOf(gear), 1.0f);
        kvPopMatrix1();
    }
    if (const ObjectNode* arm = SkOutsideObject(2); ModelOf(arm) != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, arm->position.x, arm->position.y, arm->position.z);
        kvScale(nullptr, arm->scale.x, arm->scale.y, arm->scale.z);
        // The cull scale is the largest axis scale, so a stretched arm is not culled by a bound
        // that is too small.
        DrawModelCulled(ModelOf(arm), std::max({std::fabs(arm->scale.x), std::fabs(arm->scale.y), std::fabs(arm->scale.z)}));
        kvPopMatrix1();
        // Drawn after the pop, so the arm's scale does not reach its sibling.
        DrawNodeModelAt(arm->sibling, 0.0f, 0.0f, 0.0f);
    }
    kvPopMatrix1();
}

// Calls the lift to the landing where player 0 stands. The upper landing is tested first, 10 units
// above the lift's top position, and a player found there rules out the lower test even when the
// lift is already up.
void SideLiftCalls(Task* task, SideLiftWork* w) {
    TaskWork* tw = task->work;
    const Vec3 upper{w->top.x, w->top.y + 10.0f, w->top.z};
    if (IsPlayer0InCylinder(&upper, kCallRadius, kCallHalfHeight) != 0) {
        if (w->atTop == 0) {
            tw->mode = SideLift::Rising;
            SetMovement(task, w->step);
        }
    } else if (IsPlayer0InCylinder(&w->bottom, kCallRadius, kCallHalfHeight) != 0) {
        if (w->atTop != 0) {
            tw->mode = SideLift::Sinking;
            SetMovement(task, {-w->step.x, -w->step.y, -w->step.z});
        }
    }
}

void SideLiftExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    SideLiftWork* w = SideLiftOf(task);
    if (w == nullptr) return;
    const Model* model = ModelOf(static_cast<const ObjectNode*>(tw->objectPtr));
    // The live flag is worked out afresh each frame: cleared here, then set again only if a player
    // is within the model's radius plus 20.
    tw->flags &= static_cast<uint16_t>(~kFieldLive);
    if (model != nullptr && FindPlayerInSphere(&tw->position, model->radius + 20.0f) != 0) tw->flags |= kFieldLive;
    switch (tw->mode) {
    case SideLift::Resting:
        SideLiftCalls(task, w);
        // A call has just started the lift, so the boarding count below must not pick a direction
        // as well.
        if (tw->mode != SideLift::Resting) break;
        if (IsPlayerOnObject(0, task) == 0) {
            w->counter = 0;
        } else if (++w->counter >= 6) {
            w->counter = 0;
            tw->mode = w->atTop != 0 ? SideLift::Sinking : SideLift::Rising;
            // The carry displacement is set on the frame the mode changes, while the lift itself
            // takes its first step on the next one.
            SetMovement(task, w->atTop != 0 ? Vec3{-w->step.x, -w->step.y, -w->step.z} : w->step);
        }
        break;
    case SideLift::Rising:
    case SideLift::Sinking: {
        const bool up = tw->mode == SideLift::Rising;
        const Vec3 d = up ? w->step : Vec3{-w->step.x, -w->step.y, -w->step.z};
        MoveSideLift(task, {tw->position.x + d.x, tw->position.y + d.y, tw->position.z + d.z});
        w->gear += up ? w->gearStep : -w->gearStep;
        PlaySound3D(560, task, 1, 0, 2);
        const Vec3& end = up ? w->top : w->bottom;
        // Looks one step ahead, on height alone. With the default 100 unit rise at speed 1, the
        // move to 99 gives next = 100, so the mode becomes AtTop with a last displacement of 1,
        // and the next frame places the lift on the landing.
        const float next = tw->position.y + d.y;
        if (up ? next >= end.y : next <= end.y) {
            tw->mode = up ? SideLift::AtTop : SideLift::AtBottom;
            SetMovement(task, {end.x - tw->position.x, end.y - tw->position.y, end.z - tw->position.z});
        }
        break;
    }
    case SideLift::AtTop:
    case SideLift::AtBottom:
        SetMovement(task, {});
        w->atTop = tw->mode == SideLift::AtTop ? 1 : 0;
        // Placing the lift exactly on the landing removes the rounding gathered over many small
        // steps, so repeated trips do not drift.
        MoveSideLift(task, w->atTop != 0 ? w->top : w->bottom);
        PlaySound3D(559, task, 1, 0, 2);
        w->counter = 0;
        tw->mode = SideLift::Settle;
        break;
    case SideLift::Settle:
        // Six frames of rest, then WaitOff holds until player 0 has stepped off. Without that
        // wait, a rider who stayed aboard would be counted as boarding again and carried straight
        // back.
        if (++w->counter >= 6) {
            w->counter = 0;
            tw->mode = SideLift::WaitOff;
        }
        break;
    case SideLift::WaitOff:
        if (IsPlayerOnObject(0, task) == 0) tw->mode = SideLift::Resting;
        break;
    default: break;
    }
    DrawSideLift(task);
}

// ---- sliding doors ----

constexpr CollisionEntry kSingleDoorRow = Row(kShapeBox, {0.0f, 20.0f, 0.0f}, 15.0f, 20.0f, 5.0f, 0x27, 0xE0);
// Entry 0 is the full doorway and is active while the door is shut. Entry 1 is shorter and centred
// higher, and replaces it in every other state.
constexpr CollisionEntry kFramedDoorRows[] = {
    Row(kShapeBox, {0.0f, 27.5f, 0.0f}, 15.0f, 27.5f, 6.0f, 0x27, 0xE0),
    Row(kShapeBox, {0.0f, 45.0f, 0.0f}, 15.0f, 10.0f, 6.0f, 0x27, 0xE0),
};
// kDoorClosed is cleared on the frame opening starts and set again only when the leaves have fully
// met, so it is narrower than "not open".
constexpr uint16_t kDoorClosed = kFieldFlag200, kDoorFramed = kFieldFlag400;
constexpr float kDoorReach = 50.0f, kDoorAccel = 0.1f, kDoorTopSpeed = 2.0f;
constexpr int32_t kDoorSound = 577;

namespace Door {
enum : int8_t { Closed = 1, Open = 2, Opening = 3, Closing = 4 };
}
float& DoorOffset(TaskWork* tw) { return tw->workFloatA; }
float& DoorSpeed(TaskWork* tw) { return tw->workFloatB; }
uint8_t& DoorKind(TaskWork* tw) { return tw->spareByteA; }
// Set once the door has rested shut or moved: its movements sound from then.
uint8_t& DoorHeard(TaskWork* tw) { return tw->spareByteB; }

// Judges by the nearest player only: a second player farther away has no say, even if the door's
// kind would open for that character. No valid slot or no work for it counts as shut.
bool DoorCondition(TaskWork* tw) {
    if (SceneSequenceRuns()) return false;
    const int32_t slot = FindNearestPlayer(&tw->position);
    const TaskWork* p = slot >= 0 && slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
    if (p == nullptr) return false;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    // Compares squares to spare a root: a player 30 across and 40 along gives 900 + 1600 = 2500,
    // exactly the limit, and still passes.
    if (dx * dx + dy * dy + dz * dz > kDoorReach * kDoorReach) return false;
    return SkDoorKindOpens(DoorKind(tw), GetPlayerCharacter(slot), CurrentAct);
}

// The first call after setup is silent unless the door has already rested shut, so a door that
// finds a player beside it on its first frame opens without a sound.
void DoorSound(TaskWork* tw) {
    if (DoorHeard(tw) != 0) PlaySound(kDoorSound, nullptr, 0, 0);
    DoorHeard(tw) = 1;
}

void DrawSkDoor(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    const ObjectNode* door = SkOutsideObject(28);
    PushFieldObjectFrame(tw, tw->rotation.y);
    if (door != nullptr) {
        if (Model* root = ModelOf(door)) DrawModelCulled(root, 1.0f);
        if (const ObjectNode* left = door->child) {
            // The leaves slide apart along the door's own x axis, inside the pushed frame, so the
            // offset needs no turning by the door's yaw.
            DrawNodeModelAt(left, -DoorOffset(tw), 0.0f, 0.0f);
            DrawNodeModelAt(left->sibling, DoorOffset(tw), 0.0f, 0.0f);
        }
    }
    if ((tw->flags & kDoorFramed) != 0)
        if (ObjectNode* frame = SkOutsideObject(27)) DrawObjectCulled(frame, 1.0f);
    kvPopMatrix1();
}

void SkDoorExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Evaluated every frame but read only in Closed and Open: a movement once begun runs to its
    // end before the door can reverse.
    const bool open = DoorCondition(tw);
    float& offset = DoorOffset(tw);
    float& speed = DoorSpeed(tw);
    switch (tw->mode) {
    case Door::Closed:
        if (open) {
            tw->flags &= static_cast<uint16_t>(~kDoorClosed);
            tw->mode = Door::Opening;
            DoorSound(tw);
        } else {
            DoorHeard(tw) = 1; // rested shut
        }
        break;
    case Door::Opening:
        // Speed grows by 0.1 a frame, so the travel is 0.1 + 0.2 + ... and passes 15 on the
        // seventeenth frame, at 15.3, where it is clamped. The top speed of 2 would matter only
        // for a longer travel.
        speed = std::min(speed + kDoorAccel, kDoorTopSpeed);
        offset += speed;
        if (offset >= kSkDoorTravel) {
            offset = kSkDoorTravel;
            speed = 0.0f;
            tw->mode = Door::Open;
        }
        break;
    case Door::Open:
        if (!open) {
            tw->mode = Door::Closing;
            DoorSound(tw);
        }
        break;
    case Door::Closing:
        // Mirrors the opening with negative speed. It relies on speed having been reset to zero at
        // the end of the last movement.
        speed = std::max(speed - kDoorAccel, -kDoorTopSpeed);
        offset += speed;
        if (offset <= 0.0f) {
            offset = 0.0f;
            speed = 0.0f;
            tw->flags |= kDoorClosed;
            tw->mode = Door::Closed;
        }
        break;
    default: break;
    }
    // A framed door registers in every state and swaps its two entries; a door without a frame
    // registers only while shut, so nothing blocks the way once it starts to open.
    const bool closed = (tw->flags & kDoorClosed) != 0;
    if ((tw->flags & kDoorFramed) != 0) {
        if (closed) {
            EnableCollisionEntry(tw, 0);
            DisableCollisionEntry(tw, 1);
        } else {
            DisableCollisionEntry(tw, 0);
            EnableCollisionEntry(tw, 1);
        }
        RegisterCollision(tw);
    } else if (closed) {
        RegisterCollision(tw);
    }
    DrawSkDoor(task);
}

void StartSkDoor(Task* task, bool framed) {
    TaskWork* tw = task->work;
    // The record carries the door kind in the low byte of rotation.z, so it must be read before
    // the angle is cleared: 0x0102 gives kind 2.
    DoorKind(tw) = static_cast<uint8_t>(tw->rotation.z & 0xFF);
    tw->rotation.z = 0;
    if (framed) {
        tw->flags |= kDoorFramed;
        InitCollision(task, kFramedDoorRows, 2, 4);
        DisableCollisionEntry(tw, 1);
    } else {
        InitCollision(task, &kSingleDoorRow, 1, 4);
    }
    tw->flags |= kDoorClosed;
    DoorOffset(tw) = DoorSpeed(tw) = 0.0f;
    DoorHeard(tw) = 0;
    tw->mode = Door::Closed;
    task->exec = SkDoorExec;
    task->display = DrawSkDoor;
}

// ---- parked plane ----

constexpr float kPlaneRangeSq = 640000.0f;

void DrawVortalk(Task* task) {
    if (!Drawing()) return;
    ObjectNode* plane = SkOutsideObject(61);
    if (plane == nullptr) return;
    TaskWork* tw = task->work;
    PushFieldObjectFrame(tw, tw->rotation.y);
    // The plane's own pack where the level lists it; else the level's.
    if (TexList* list = LevelPackTexlist("SK_VORTALK")) SetTexlist(list);
    DrawObjectCulled(plane, 1.0f);
    kvPopMatrix1();
}

// A negative flag means the character has none, and the test order keeps it from reaching
// GetEventFlag. A nonzero SkarnholdKeyFlag hides the plane for everyone.
bool PlaneWorks() {
    const int32_t flag = PlaneFlagOf(GetCurrentCharacter());
    return (flag < 0 || GetEventFlag(flag) == 0) && SkarnholdKeyFlag == 0;
}

void VortalkExec(Task* task) {
    // The limit is a squared distance: 640000 is 800 units.
    if (KillIfOutOfRangeSq(task, kPlaneRangeSq)) return;
    TaskWork* tw = task->work;
    if (!PlaneWorks()) return;
    SetLiveWhenPlayer0Near(tw, 40.0f);
    DrawVortalk(task);
}

// ---- breakable box ----

constexpr CollisionEntry kBoxRows[] = {
    Row(kShapeBox, {0.0f, 11.0f, 0.0f}, 10.0f, 11.0f, 10.0f, 0x77, 0xE4, 0x400),
    Row(kShapeBox, {0.0f, 10.0f, 0.0f}, 2.0f, 15.5f, 10.0f, 0x77, 0xE4, 0x400),
};
constexpr uint16_t kBoxHit = kWorkDamaged;

struct PieceWork {
    Vec3 velocity;
    int32_t spinX, spinZ;
    int32_t count;
    // Points into the box's own object tree, which the piece only reads for its model.
    const ObjectNode* node;
};
PieceWork* PieceOf(Task* t) { return ViewOf<PieceWork>(t->motionWork); }

void PieceExec(Task* task) {
    TaskWork* tw = task->work;
    PieceWork* p = PieceOf(task);
    if (p == nullptr) return;
    // Gravity comes before the drag, so falling speed levels off where v = 0.92 (v - 0.05), at
    // about -0.575 a frame.
    p->velocity.y -= 0.05f;
    p->velocity = {p->velocity.x * 0.92f, p->velocity.y * 0.92f, p->velocity.z * 0.92f};
    tw->position = {tw->position.x + p->velocity.x, tw->position.y + p->velocity.y, tw->position.z + p->velocity.z};
    tw->rotation.x += p->spinX;
    tw->rotation.z += p->spinZ;
    if (++p->count >= 120) {
        // The task is gone after this call, so nothing below may touch it.
        FreeTask(task);
        return;
    }
    // From count 61 on, odd counts are not drawn, so the piece flickers through the second half of
    // its 120 frames.
    if (!Drawing() || (p->count > 60 && (p->count & 1) != 0)) return;
    Model* m = ModelOf(p->node);
    if (m == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateZ(nullptr, tw->rotation.z);
    DrawModelCulled(m, 1.0f);
    kvPopMatrix1();
}

// Throws out up to five of the box's child nodes as separate tasks. If a task cannot be created
// the remaining pieces are dropped, and the caller removes the box all the same.
void BreakBox(const TaskWork* tw) {
    const ObjectNode* box = SkOutsideObject(32);
    const ObjectNode* piece = box != nullptr ? box->child : nullptr;
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    for (int i = 0; i < 5 && piece != nullptr; ++i, piece = piece->sibling) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork, 6, PieceExec);
        if (t == nullptr) return;
        PieceWork* p = PieceOf(t);
        const Vec3 o = piece->position;
        // Turns the piece's offset by the box's yaw, so each piece starts where it sat in the
        // whole box. At a quarter turn (c = 0, s = 1) an offset of (4, 0, 0) becomes (0, 0, -4).
        t->work->position = {tw->position.x + o.x * c + o.z * s, tw->position.y + o.y, tw->position.z - o.x * s + o.z * c};
        const float length = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
        // A piece at the box's origin has no direction; the test avoids dividing by zero and
        // leaves it to drop straight down.
        const Vec3 d = length > 0.0f ? Vec3{o.x / length, o.y / length, o.z / length} : Vec3{};
        // Pieces fly away from the origin, faster vertically than sideways: an offset of (3, 4, 0)
        // has length 5 and gives (1.8, 4, 0).
        const Vec3 local{3.0f * d.x, 5.0f * d.y, 3.0f * d.z};
        p->velocity = {local.x * c + local.z * s, local.y, -local.x * s + local.z * c};
        t->work->rotation.y = tw->rotation.y;
        p->spinX = -1024 + static_cast<int32_t>(Random01() * 2048.0f);
        // Spin about z is full strength either way, so a piece tumbles even when the random x spin
        // comes out near zero.
        p->spinZ = Random01() < 0.5f ? -1024 : 1024;
        p->node = piece;
        SpriteFxParams fx{};
        fx.size = Random01() + 2.0f;
        fx.growth = 0.1f;
        fx.frameStep = 0.2f;
        fx.drag = 0.06f;
        fx.gravity = 0.025f;
        fx.position = t->work->position;
        fx.velocity = {0.1f * p->velocity.x, 0.1f * p->velocity.y, 0.1f * p->velocity.z};
        fx.a = 1.0f;
        fx.r = 0.9f;
        fx.g = 0.9f;
        fx.b = 1.0f;
        SpawnSpriteFxSpinFromDesc(&fx);
    }
}

void DrawHBox(Task* task) { DrawFieldObjectAt(task->work, SkOutsideObject(32)); }

void HBoxExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // A hit seen here breaks the box before it registers collision again, so the pieces do not
    // share a frame with a solid box.
    if ((tw->flags & kBoxHit) != 0) {
        BreakBox(tw);
        KillObjectAndForget(task);
        return;
    }
    RegisterCollision(tw);
    DrawHBox(task);
}

} // namespace

bool SceneSequenceRuns() {
    return SceneSequenceIndex >= 0; // -1 whenever no scene sequence runs
}

// Kinds 2 and 3 need their event flag to be exactly 1. Any kind not listed, 0 included, opens for
// everyone.
bool SkDoorKindOpens(int32_t kind, uint32_t character, int32_t act) {
    switch (kind) {
    case 1: return act != 2 && (character == Character::Zibex || character == Character::Torvy);
    case 2: return GetEventFlag(41) == 1;
    case 3: return GetEventFlag(42) == 1;
    default: return true;
    }
}

int32_t PlaneFlagOf(uint32_t character) {
    static constexpr int32_t kFlags[8] = {146, -1, 209, 270, -1, 332, 395, 458};
    return character < 8 ? kFlags[character] : -1;
}

void ObjSideLiftMain(Task* task) {
    TaskWork* tw = task->work;
    SideLiftWork* w = SideLiftOf(task);
    tw->rotation.x = tw->rotation.z = 0;
    task->destructor = ReleaseDynamicObject;
    task->exec = SideLiftExec;
    task->display = DrawSideLift;
    tw->mode = SideLift::Resting;
    if (w == nullptr) return;
    *w = SideLiftWork{};
    // The record's scale holds parameters: x is the speed, with 0 meaning 1, while y and z are the
    // upper landing's offset.
    const float speed = tw->scale.x == 0.0f ? 1.0f : tw->scale.x;
    w->gearStep = static_cast<int32_t>(speed * 1000.0f);
    Vec3 offset{0.0f, tw->scale.y, tw->scale.z};
    // This default also keeps the length below from being zero, which the division for the step
    // depends on.
    if (offset.y == 0.0f && offset.z == 0.0f) offset = {0.0f, 100.0f, 0.0f};
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    // Only the z part turns with the yaw; the height is kept as given.
    const Vec3 turned{offset.z * s, offset.y, offset.z * c};
    // The placed position is the lower landing, and the cleared work leaves atTop at 0, so the
    // lift starts at rest there.
    w->bottom = tw->position;
    w->top = {tw->position.x + turned.x, tw->position.y + turned.y, tw->position.z + turned.z};
    const float length = std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z);
    w->step = {turned.x / length * speed, turned.y / length * speed, turned.z / length * speed};
    SetMovement(task, {});
    tw->workPtrA = SkOutsideObject(3);
    if (const ObjectNode* entry = SkOutsideObject(3))
        AttachEntryNode(task, entry, 0x8000000,
                        {entry->position.x + tw->position.x, entry->position.y + tw->position.y,
                         entry->position.z + tw->position.z});
    tw->flags |= kFieldLive;
}

void ObjSkDoorMain(Task* task) { StartSkDoor(task, true); }
void ObjSkDoorsMain(Task* task) { StartSkDoor(task, false); }

void ObjVortalkMain(Task* task) {
    TaskWork* tw = task->work;
    task->exec = VortalkExec;
    task->destructor = ReleaseDynamicObject;
    // Leaving here skips both the display function and the collision node, so an absent plane
    // cannot be stood on.
    if (!PlaneWorks()) return;
    task->display = DrawVortalk;
    AttachFieldNode(task, SkOutsideObject(62), 0x10, 0x40000001, tw->position, tw->rotation.y);
}

void ObjHBoxMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    InitCollision(task, kBoxRows, 2, 5);
    if (tw->collision != nullptr) tw->collision->radius = 40.0f;
    task->exec = HBoxExec;
    task->display = DrawHBox;
}
