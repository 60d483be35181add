/*
 * Runs two separate objects: a door that turns down a quarter turn once the giant icicle has
 * landed, and a bridge that swings after a strike. The door's exec steps through shut, opening,
 * open and done, keeps its collision panel at the same angle as the model, and leaves the chain
 * and dust to DrawSnowDoor. The bridge cycles between still, struck and swinging, and hands its
 * motion to the shared floating-piece routines. Door and bridge share only the model set and the
 * collision kind.
 */
#include "stages/glacimor/snow_door.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common/rope_bridge.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/glacimor/giant_icicle.h"

SnowDoorModelSet SnowDoorModels{};

namespace {

constexpr uint8_t kDoorCollisionKind = 4;
constexpr float kDoorRadius = 150.0f, kBridgeRadius = 500.0f;
constexpr uint32_t kPanelEntry = 0, kStopEntry = 3;
constexpr uint8_t kStrikingKind = 3;

// The order is fixed by kPanelEntry and kStopEntry: entry 0 is turned with the door and entry 3 is
// switched off when it starts to open. The two spheres between them are left alone.
constexpr CollisionEntry kDoorShapes[4] = {
    {0, kShapeRolledBlock, 0x07, 0xE0, 0x200, {2.5f, 60, 0}, 2.5f, 60, 30, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x07, 0xE0, 0x200, {0, 110, 25}, 5, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x07, 0xE0, 0x200, {0, 110, -25}, 5, 0, 0, 0, {0, 0, 0}},
    {0, kShapeRolledBlock, 0x07, 0xE0, 0x200, {5, 60, 0}, 5.5f, 60, 30, 0, {0, 0, 0}},
};
constexpr CollisionEntry kBridgeShape = {0, kShapeSphere, 0x70, 0x20, 0x400, {100, 0, 0}, 100, 0, 0, 0, {0, 0, 0}};

// The roots, the measuring points and the dust points are in the door's own space, so they turn
// with it through DoorPointToWorld.
constexpr Vec3 kChainRoots[2] = {{110, 0, 25}, {110, 0, -25}};
constexpr Vec3 kChainFrom = {125, 0, 25}, kChainTo = {110, 0, 25};
constexpr Vec3 kDustPoints[5] = {{110, 0, 30}, {110, 0, -30}, {120, 0, 20}, {120, 0, -20}, {120, 0, 0}};

// The door's work: its angle, its opening speed, and the chain's link
// count (low half) and the dust flag (high half) of work word A.
int32_t& DoorAngle(TaskWork* tw) { return tw->objectInt; }
int32_t& DoorSpeed(TaskWork* tw) { return tw->workIntB; }
uint16_t& LinkCount(TaskWork* tw) { return tw->workHalvesA[0]; }
uint16_t& DustFlag(TaskWork* tw) { return tw->workHalvesA[1]; }

// Changes only the panel's entry, and does nothing if the door got no collision.
void SetPanelTurn(TaskWork* tw, int32_t angle) {
    if (CollisionEntry* e = GetCollisionEntry(tw, kPanelEntry)) e->rotation[2] = angle;
}

// Must apply the same steps in the same order as DoorPointToWorld, or the chains and dust would
// come away from the drawn door.
void PlaceDoor(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
}

// The struck bridge swings for a while, then stills and listens again.
uint8_t& BridgeState(TaskWork* tw) { return tw->subMode; }
// Struck lasts a single call that starts the motion; swinging is handled by the default branch of
// BridgeExec.
enum : uint8_t { kBridgeStill = 0, kBridgeStruck = 1, kBridgeSwinging = 2 };

// The last other object counts only when the hit flag is set too, so a mere leftover pointer isn't
// taken for a strike.
bool StruckByKind(const TaskWork* tw, uint8_t kind) {
    const CollisionInfo* c = tw->collision;
    return c != nullptr && (c->flags & kCollisionHit) != 0 && c->lastOther != nullptr && c->lastOther->kind == kind;
}

} // namespace

// Returns 1 when the icicle's sequence is 0 or its main state is bouncing or resting. Without an
// icicle block the answer is 0 and the door stays shut.
int32_t IsGiantIcicleDown() {
    const IcicleBlock* b = GiantIcicleBlockOf(GiantIcicleTask);
    if (b == nullptr) return 0;
    return b->sequence == 0 || b->mainState == kIcicleBouncing || b->mainState == kIcicleResting ? 1 : 0;
}

// Builds its own matrix instead of using the stack, so it can be called at any point of the
// drawing without a push and pop.
Vec3 DoorPointToWorld(const Vec3* local, const Task* task) {
    const TaskWork* tw = task->work;
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    Vec3 out;
    kvTransformPoint(&m, local, &out);
    return out;
}

void SnowDoorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kSnowDoorRangeSq)) return;
    TaskWork* tw = task->work;
    DoorAngle(tw) = 0;
    DoorSpeed(tw) = 0;
    LinkCount(tw) = 0;
    DustFlag(tw) = 0;
    // The radius is set only when the collision was really made; without one the door still opens
    // and is drawn.
    if (InitCollision(task, kDoorShapes, 4, kDoorCollisionKind) && tw->collision != nullptr)
        SetCollisionRadius(tw->collision, kDoorRadius);
    task->exec = SnowDoorExec;
    task->display = DrawSnowDoor;
    task->destructor = NullFunction;
}

void SnowDoorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kSnowDoorRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kDoorShut:
        if (IsGiantIcicleDown()) {
            PlaySound3D(kSnowDoorOpenSound, task, 1, 0, 90);
            tw->mode = kDoorOpening;
            // The stop entry goes as soon as the door begins to move, while the panel stays and
            // follows the angle.
            DisableCollisionEntry(tw, kStopEntry);
        } else {
            SetPanelTurn(tw, DoorAngle(tw));
        }
        break;
    case kDoorOpening:
        if (DoorAngle(tw) < kSnowDoorOpen) {
            // The speed grows by 2 before it is added, so after n frames the angle is n * (n + 1).
            // At 127 frames it is 16256, at 128 it is 16512, which is cut back to 16384, a quarter
            // turn.
            DoorSpeed(tw) += kSnowDoorSpeedStep;
            DoorAngle(tw) += DoorSpeed(tw);
            SetPanelTurn(tw, DoorAngle(tw));
        }
        if (DoorAngle(tw) >= kSnowDoorOpen) {
            DoorAngle(tw) = kSnowDoorOpen;
            // Asks for the dust once. DrawSnowDoor, called at the end of this same exec, answers
            // it and sets the flag to 2.
            DustFlag(tw) = 1;
            tw->mode = kDoorOpen;
            SetPanelTurn(tw, kSnowDoorOpen);
        }
        tw->rotation.z = -DoorAngle(tw);
        break;
    case kDoorOpen:
        // Reached one call after the door stops, and left at once, so the sound starts only once.
        PlaySound(kSnowDoorStopSound, task, 0, 0);
        tw->mode = kDoorDone;
        break;
    default: break;
    }
    DrawSnowDoor(task);
    RegisterCollision(tw);
}

void DrawSnowDoor(Task* task) {
    if (KillIfOutOfRangeSq(task, kSnowDoorRangeSq)) return;
    TaskWork* tw = task->work;
    // Both points turn with the door and differ by 15 along its x axis, so this yields that axis
    // in world space and a length of about 15.
    const Vec3 a = DoorPointToWorld(&kChainFrom, task), b = DoorPointToWorld(&kChainTo, task);
    Vec3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
    tw->scale = d;
    // The links drawn use the count from the call before. A length of 15 gives 15 / 7.6 + 5, about
    // 6.97, cut to 6 links; the first call has 0 and draws no chain.
    const uint16_t count = LinkCount(tw);
    LinkCount(tw) = static_cast<uint16_t>(length / kChainLink + 5.0f);
    // The chain is measured on every pass, but drawing and dust wait for the last one. A dust flag
    // set on an earlier pass stays 1 until then.
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    if (SnowDoorModels.door != nullptr) {
        kvPushMatrix(nullptr);
        PlaceDoor(tw);
        DrawObjectCulled(SnowDoorModels.door, 1.0f);
        kvPopMatrix1();
    }
    for (const Vec3& root : kChainRoots) {
        const Vec3 r = DoorPointToWorld(&root, task);
        for (uint16_t i = 0; i < count && SnowDoorModels.link != nullptr; ++i) {
            kvPushMatrix(nullptr);
            const float k = static_cast<float>(i) * kChainLink;
            kvTranslate(nullptr, r.x + k * d.x, r.y + k * d.y, r.z + k * d.z);
            if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
            if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
            DrawObjectCulled(SnowDoorModels.link, 1.0f);
            kvPopMatrix1();
        }
    }
    if (DustFlag(tw) == 1) {
        const Vec3 up{0.0f, 1.0f, 0.0f};
        for (const Vec3& p : kDustPoints) {
            const Vec3 at = DoorPointToWorld(&p, task);
            SpawnSpriteFxRise(&at, &up, 2.0f);
        }
        DustFlag(tw) = 2;
    }
}

// ---- the suspension bridge ----

void BridgeMain(Task* task) {
    TaskWork* tw = task->work;
    tw->workPtrB = SnowDoorModels.bridge;
    if (InitCollision(task, &kBridgeShape, 1, kDoorCollisionKind) && tw->collision != nullptr)
        SetCollisionRadius(tw->collision, kBridgeRadius);
    InitFloatingPieceC(task);
    task->exec = BridgeExec;
}

void BridgeExec(Task* task) {
    TaskWork* tw = task->work;
    // While the game is stopped the bridge is only drawn: its state, swing count and collision
    // stay untouched.
    if (GetGlobalStopFlags() != 0) {
        DrawModelAtObjectY(tw);
        return;
    }
    switch (BridgeState(tw)) {
    case kBridgeStill:
        InitFloatingPieceA(task);
        if (StruckByKind(tw, kStrikingKind)) {
            BridgeState(tw) = kBridgeStruck;
            PlaySound(kBridgeStrikeSound, task, 0, 0);
            task->display = FloatingPieceDisplayB;
        }
        // Collision is registered only in this state, so a bridge already swinging isn't struck
        // again.
        RegisterCollision(tw);
        break;
    case kBridgeStruck:
        DrawSharedPiece(tw);
        FloatingPieceExecB(task);
        BridgeState(tw) = kBridgeSwinging;
        break;
    default:
        FloatingPieceExecB(task);
        // The z rotation serves as a frame counter here. It passes 200 on the 201st swinging call,
        // then returns to 0 for the next strike.
        if (++tw->rotation.z > kBridgeSwingFrames) {
            BridgeState(tw) = kBridgeStill;
            tw->rotation.z = 0;
        }
        break;
    }
}
