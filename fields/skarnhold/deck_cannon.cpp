/*
 * Runs two objects: a cannon that swallows and launches players, and a swinging searchlight with a
 * solid ball at its beam. ObjTaihouMain turns the placement's rotation and scale into shot
 * parameters, copies the model tree and hands over to CannonExec, which steps through idle,
 * loading, aiming and recoil; FreeCannon gives both blocks back. ObjSLightMain fills a record in
 * the task's motion slot and makes the ball as a child task. SLightExec moves the light and runs
 * the child, and a hit on the child writes back into the parent's record to switch the light.
 */
#include "fields/skarnhold/deck_cannon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "fields/skarnhold/field_objects.h"
#include "host/trace.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/task_display.h"

namespace {

// Drawing called from an exec asks here first and goes on only when no logic passes are left.
bool Drawing() { return LogicPassesLeft == 0; }

Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

constexpr CollisionEntry Box(Vec3 centre, Vec3 half, int32_t yaw) {
    return {0, kShapeBox, 0x77, 0, 0, centre, half.x, half.y, half.z, 0, {0, yaw, 0}};
}

// ---- cannon ----

constexpr Vec3 kStave{5.358f, 17.0f, 3.0f};
// The order matters: InitCollision gets 11 of the 12 rows, either from row 0 (lid, no mouth
// sphere) or from row 1 (mouth sphere, no lid). So the lid must stay first and the sphere last.
// The eight staves form a ring about 9.9 from the axis, 8192 (45 degrees) apart.
constexpr CollisionEntry kCannonRows[12] = {
    Box({0.0f, 44.0f, 14.0f}, {7.0f, 7.0f, 0.001f}, 0), // the lid
    Box({3.802f, 17.0f, 9.178f}, kStave, 4096),
    Box({9.178f, 17.0f, 3.802f}, kStave, 12288),
    Box({9.178f, 17.0f, -3.802f}, kStave, 20480),
    Box({3.802f, 17.0f, -9.178f}, kStave, 28672),
    Box({-3.802f, 17.0f, -9.178f}, kStave, 36864),
    Box({-9.178f, 17.0f, -3.802f}, kStave, 45056),
    Box({-9.178f, 17.0f, 3.802f}, kStave, 53248),
    Box({-3.802f, 17.0f, 9.178f}, kStave, 61440),
    {0, kShapeCapsule, 0x77, 0, 0, {0.0f, 27.0f, -20.0f}, 5.8f, 3.0f, 0.0f, 0, {16384, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0.0f, 36.0f, -13.0f}, 3.0f, 5.0f, 0.0f, 0, {0, 0, 16384}},
    {0, kShapeSphere, 0x77, 0, 0, {0.0f, 32.0f, 0.0f}, 7.0f, 0.0f, 0.0f, 0, {0, 0, 0}}, // the mouth blocked
};
constexpr CollisionEntry kFlightSphere = {0, kShapeSphere, 0x70, 0x82, 0, {0.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0,
                                          {0, 0, 0}};

namespace Cannon {
// The modes run in this order and Recoil leads back to Idle; the barrel reaching its elevation is
// what ends Aiming.
enum : int8_t { Idle = 1, Loading = 2, Aiming = 3, Recoil = 4 };
}
// Shut lies 256 beyond Open. The loading step is a quarter of the distance to Shut, so that gap is
// what gets the lid moving; at Shut itself the step would be 0.
constexpr int32_t kLidOpen = 0x5000, kLidShut = 0x5100;
constexpr float kMouthRadiusSq = 81.0f, kMouthHeight = 24.0f, kLidReach = 40.0f;

CannonParams* ParamsOf(TaskWork* tw) { return static_cast<CannonParams*>(tw->workPtrB); }
ObjectNode* TreeOf(TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrA); }
// Parts are found by their place in the tree: the root's child is the barrel, the barrel's child
// the lid, and the lid's sibling the part that slides back. A missing node makes the ones beyond
// it null too.
ObjectNode* Barrel(TaskWork* tw) { return TreeOf(tw) != nullptr ? TreeOf(tw)->child : nullptr; }
ObjectNode* Lid(TaskWork* tw) { return Barrel(tw) != nullptr ? Barrel(tw)->child : nullptr; }
ObjectNode* Recoil(TaskWork* tw) { return Lid(tw) != nullptr ? Lid(tw)->sibling : nullptr; }
// The lid's and barrel's angles live in the copied nodes; without a tree
// they are kept in the work so that the cannon still plays.
int32_t& LidAngle(TaskWork* tw) { return Lid(tw) != nullptr ? Lid(tw)->rotation[0] : tw->rotation.z; }
int32_t& BarrelAngle(TaskWork* tw) { return Barrel(tw) != nullptr ? Barrel(tw)->rotation[0] : tw->rotation.x; }
// One bit per player slot: slots 0 and 2 aboard give 0x05.
uint8_t& Loaded(TaskWork* tw) { return tw->spareByteA; }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }

// A copy of a whole tree, every node a block of the game heap.
ObjectNode* CopyTree(const ObjectNode* from) {
    if (from == nullptr) return nullptr;
    auto* node = static_cast<ObjectNode*>(AllocMemory(sizeof(ObjectNode)));
    if (node == nullptr) return nullptr;
    *node = *from;
    // The struct copy brought the source's links along. They must be replaced, or FreeTree would
    // later free the shared nodes. A failed allocation leaves null here, which cuts that branch
    // off.
    node->child = CopyTree(from->child);
    node->sibling = CopyTree(from->sibling);
    return node;
}

// Children and siblings go first, because their links are read from the node about to be freed.
void FreeTree(ObjectNode* node) {
    if (node == nullptr) return;
    FreeTree(node->child);
    FreeTree(node->sibling);
    FreeMemory(node);
}

void FreeCannon(Task* task) {
    TaskWork* tw = task->work;
    FreeTree(TreeOf(tw));
    tw->workPtrA = nullptr;
    if (tw->workPtrB != nullptr) FreeMemory(tw->workPtrB);
    tw->workPtrB = nullptr;
}

void TraceCannon(const char* what, const Vec3& v) {
    char text[112];
    std::snprintf(text, sizeof text, "%s %.3f %.3f %.3f", what, static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    host::trace::event("field", text);
}

// A player 5 off in x and z and 10 above the base is in: 50 is below 81 and 10 lies between 0 and
// 24. Both height limits are exclusive.
bool InMouth(const TaskWork* cannon, const TaskWork* p) {
    const float dx = p->position.x - cannon->position.x, dz = p->position.z - cannon->position.z;
    const float h = p->position.y - cannon->position.y;
    return dx * dx + dz * dz < kMouthRadiusSq && h > 0.0f && h < kMouthHeight;
}

// Follows player 0 with a collision sphere and replays the flight sound until the player has one
// of the two tested flags or is gone. The sphere is registered before the test, so it still counts
// on its last frame.
void FlightSphereExec(Task* task) {
    TaskWork* tw = task->work;
    PlaySound3D(557, task, 1, 0, 2);
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) {
        FreeTask(task);
        return;
    }
    tw->position = p->position;
    RegisterCollision(tw);
    if ((p->flags & (kPlayerOnGround | 0x0002)) != 0) {
        TraceCannon("cannon flight ends at", p->position);
        FreeTask(task);
    }
}

// The mode changes first and the counter restarts, so Recoil times its wait from this shot. The
// loaded bits are left standing; Idle clears them when the next loading begins.
void Fire(Task* task) {
    TaskWork* tw = task->work;
    const CannonParams* params = ParamsOf(tw);
    tw->mode = Cannon::Recoil;
    Counter(tw) = 0;
    const Vec3 d = CannonDirection(params->elevation, params->azimuth);
    for (int slot = 0; slot < 8; ++slot) {
        if ((Loaded(tw) & (1u << slot)) == 0) continue;
        RequestPlayerAction5(static_cast<uint8_t>(slot), params->speed, &d);
        TraceCannon("cannon launches a player along", d);
        if (Task* sphere = CreateTask(kTaskWork, 3, FlightSphereExec)) {
            InitCollision(sphere, &kFlightSphere, 1, 5);
            if (sphere->work->collision != nullptr) sphere->work->collision->radius = 40.0f;
        }
    }
    SpriteFxParams smoke{};
    smoke.size = 3.0f;
    smoke.growth = 0.038f;
    smoke.frameStep = 0.19f;
    smoke.drag = 0.06f;
    smoke.gravity = 0.02f;
    // The puff starts 23 along the shot from a point 27 above the base: a level shot toward -z
    // puts it at (x, y + 27, z - 23).
    smoke.position = {tw->position.x + 23.0f * d.x, tw->position.y + 23.0f * d.y + 27.0f, tw->position.z + 23.0f * d.z};
    smoke.velocity = {3.0f * d.x, 3.0f * d.y, 3.0f * d.z};
    smoke.a = smoke.r = smoke.g = smoke.b = 1.0f;
    SpawnSpriteFxSpinB(&smoke);
    if (ObjectNode* recoil = Recoil(tw)) recoil->position.z = 4.0f;
}

void CannonExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    CannonParams* params = ParamsOf(tw);
    if (params == nullptr) return;
    const bool zibex = GetCurrentCharacter() == Character::Zibex;
    int32_t& lid = LidAngle(tw);
    switch (tw->mode) {
    case Cannon::Idle: {
        // A slot outside the range counts as nobody near; the lid then just sinks by the closing
        // step below.
        const int32_t slot = FindNearestPlayer(&tw->position);
        const TaskWork* p = slot >= 0 && slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
        if (p != nullptr && InMouth(tw, p)) {
            if (zibex) {
                tw->mode = Cannon::Loading;
                Loaded(tw) = 0;
            }
        } else if (p != nullptr) {
            const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
            // Beyond 40 on the ground plane the cannon is not registered for collision at all, and
            // the lid drops by 512 on top of the common 384.
            if (dx * dx + dz * dz >= kLidReach * kLidReach) {
                lid = std::max(lid - 512, 0);
            } else {
                // The common closing step below takes 384 back, so the lid gains 128 a frame and
                // settles at 20480 - 384 = 20096. From 0 that takes 157 frames.
                if (zibex) lid = std::min(lid + 512, kLidOpen);
                RegisterCollision(tw);
            }
        }
        // The cast to 16 bits picks the shorter way round: from 65280 to 256 the difference wraps
        // to +512, not -65024. Within 256 the yaw snaps to the azimuth, so it doesn't swing about
        // it.
        const int32_t turn = static_cast<int16_t>(params->azimuth - tw->rotation.y);
        tw->rotation.y = std::abs(turn) <= 256 ? params->azimuth : tw->rotation.y + (turn > 0 ? 256 : -256);
        lid = std::max(lid - 384, 0);
        break;
    }
    case Cannon::Loading:
        for (int slot = 0; slot < 8; ++slot) {
            TaskWork* p = PlayerTaskWorks[slot];
            // A player already aboard is skipped, so the position and the action request are given
            // once per loading.
            if (p == nullptr || (Loaded(tw) & (1u << slot)) != 0 || !InMouth(tw, p)) continue;
            p->position = {tw->position.x, tw->position.y + 24.0f, tw->position.z};
            RequestPlayerAction(static_cast<uint8_t>(slot), 12);
            Loaded(tw) = static_cast<uint8_t>(Loaded(tw) | (1u << slot));
        }
        // The lid falls faster as it goes, the gap to Shut growing by about a quarter a frame: at
        // 19712 the gap is 1024 and the step 256, then 1280 and 320. Passing below 0 ends the
        // loading.
        lid -= (kLidShut - lid) / 4;
        if (lid < 0) {
            lid = 0;
            tw->mode = Cannon::Aiming;
        }
        RegisterCollision(tw);
        break;
    case Cannon::Aiming: {
        int32_t& barrel = BarrelAngle(tw);
        // The cap makes the barrel land exactly on the elevation, which the equality test below
        // relies on. From 0 to 8192 it takes 22 frames, the last one shortened.
        barrel = std::min<int32_t>(params->elevation, barrel + 384);
        RegisterCollision(tw);
        if (barrel == params->elevation) {
            PlaySound(26, nullptr, 0, 0);
            Fire(task);
        }
        break;
    }
    case Cannon::Recoil:
        if (ObjectNode* recoil = Recoil(tw)) {
            recoil->position.z = std::max(recoil->position.z - 0.4f, 0.0f);
            // The cannon stays out of collision while the part slides back from 4 at 0.4 a frame,
            // about ten frames.
            if (recoil->position.z == 0.0f) RegisterCollision(tw);
        } else {
            RegisterCollision(tw);
        }
        if (++Counter(tw) > 60) tw->mode = Cannon::Idle;
        break;
    default: break;
    }
    DisplayTaskMotionY(task);
}

// ---- searchlight ----

constexpr CollisionEntry kLightRows[] = {
    {0x00, kShapeBox, 0x77, 0, 0, {0.0f, 4.2f, 0.0f}, 9.0f, 1.0f, 6.0f, 0, {0, 0, 0}},
    {0x00, kShapeCapsule, 0x77, 0, 0, {0.0f, 11.0f, 0.0f}, 3.0f, 4.0f, 0.0f, 0, {0, 0, 0}},
};
constexpr CollisionEntry kBumperRow = {0, kShapeSphere, 0x77, 0x10, 0x400, {0.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 0.0f, 0,
                                       {0, 0, 0}};

// Kept in the task's motion slot. The angles are in 65536 a turn; level runs from 0 to 1 and
// scales the beam's width.
struct SearchlightWork {
    Vec3 pivot;
    Vec3 beam;
    int32_t pitch, yaw, phase, pitchBias;
    float level, flicker;
    int32_t on;        // 1 lit, 0 dark
    int32_t switching; // frames of a switch left, 0 none
    int32_t dark;      // set up dark: stays dark
};
SearchlightWork* LightOf(Task* t) { return ViewOf<SearchlightWork>(t->motionWork); }

Vec3 EntryOffset(int k) {
    const ObjectNode* e = SkOutsideObject(k);
    return e != nullptr ? e->position : Vec3{};
}

// A hit by something of kind 0 throws player 0 straight away from the ball at speed 2: an offset
// of (0, 3, 4) gives (0, 1.2, 1.6). A zero offset is left undivided and gives no speed. The frame
// that handles a hit does not register the ball again.
void BumperExec(Task* task) {
    TaskWork* tw = task->work;
    if ((tw->flags & kWorkDamaged) != 0) {
        tw->flags &= static_cast<uint16_t>(~kWorkDamaged);
        const CollisionInfo* c = tw->collision;
        const TaskWork* p = PlayerTaskWorks[0];
        if (c != nullptr && c->lastOther != nullptr && c->lastOther->kind == 0 && p != nullptr) {
            Vec3 d{p->position.x - tw->position.x, p->position.y - tw->position.y, p->position.z - tw->position.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
            SetPlayerVelocity(0, 2.0f * d.x, 2.0f * d.y, 2.0f * d.z);
            if (task->parent != nullptr)
                if (SearchlightWork* w = LightOf(task->parent); w != nullptr && w->dark == 0 && w->switching == 0)
                    w->switching = 6;
        }
        return;
    }
    RegisterCollision(tw);
}

// Builds the lamp's transform without the draw stack, so the ball can be placed on passes that
// draw nothing. The task's own yaw is added here because the drawing gets it from the pushed
// frame.
void PlaceBumper(Task* task, const SearchlightWork* w) {
    Task* bumper = task->firstChild;
    if (bumper == nullptr) return;
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, w->pivot.x, w->pivot.y, w->pivot.z);
    kvRotateY(&m, w->yaw + task->work->rotation.y);
    const Vec3 arm = EntryOffset(57);
    kvTranslate(&m, arm.x, arm.y, arm.z);
    if (w->pitch - 16384 != 0) kvRotateX(&m, w->pitch - 16384);
    kvTransformPoint(&m, &w->beam, &bumper->work->position);
}

// Head, lamp and beam build on one matrix without pops between them, so each part inherits the
// turns before it and their order must stay. The early returns come before the push, which keeps
// it matched with the single pop at the end.
void DrawSLight(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    const SearchlightWork* w = LightOf(task);
    if (w == nullptr) return;
    PushFieldObjectFrame(tw, tw->rotation.y);
    if (Model* base = SkOutsideModel(9)) DrawModelCulled(base, 1.0f);
    const ObjectNode* head = SkOutsideObject(56);
    const ObjectNode* lamp = SkOutsideObject(57);
    const ObjectNode* beam = SkOutsideObject(58);
    if (head != nullptr) {
        kvTranslate(nullptr, head->position.x, head->position.y, head->position.z);
        kvRotateY(nullptr, w->yaw);
        if (Model* m = ModelOf(head)) DrawModelCulled(m, 1.0f);
    }
    if (lamp != nullptr) {
        kvTranslate(nullptr, lamp->position.x, lamp->position.y, lamp->position.z);
        if (w->pitch + 16384 != 0) kvRotateX(nullptr, w->pitch + 16384);
        if (Model* m = ModelOf(lamp)) DrawModelCulledClamped(m, 1, 1.0f);
    }
    SaveAttrMasks();
    SetAttrMaskBits(~0u, 0x800000);
    if (w->level > 0.0f && beam != nullptr) {
        if (Model* m = ModelOf(beam)) {
            kvTranslate(nullptr, beam->position.x, beam->position.y, beam->position.z);
            // Only x and y shrink with the level, so a fading beam gets thinner but keeps its
            // length.
            kvScale(nullptr, w->level, w->level, 1.0f);
            SetMaterial(0.0f, w->flicker, w->flicker, w->flicker);
            LateDrawModelCulled(m, 4, 1.0f);
            ResetMaterial();
        }
    }
    RestoreAttrMasks();
    kvPopMatrix1();
}

void SLightExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    SearchlightWork* w = LightOf(task);
    if (w == nullptr) return;
    // The on field changes only when a switch ends, so a light going out keeps swinging through
    // its fade, while one coming on stands still until fully lit.
    if (w->dark == 0 && w->on != 0) {
        // With a swing of 4096 the bias is 5188, so the pitch runs from -9284 to -1092: the bias
        // keeps it on one side of level.
        w->pitch = static_cast<int32_t>(kvSin(w->phase) * tw->scale.z) - w->pitchBias;
        w->yaw += static_cast<int32_t>(tw->scale.y);
        w->phase += static_cast<int32_t>(tw->scale.x);
        const float r = Random01();
        // A draw of 0.5 gives 0, 0.2 gives -0.1 and 0.01 gives the rare deep dip of -0.3.
        w->flicker = r >= 0.4f ? 0.0f : (r < 0.025f ? -0.3f : -0.1f);
    }
    if (w->switching > 0) {
        // From lit the light halves each frame, from dark it doubles; the
        // sixth frame ends it exactly.
        const bool turningOff = w->on != 0;
        // Going out runs 1, 0.5, 0.25, 0.125, 0.0625, 0.03125 and then 0; coming on runs the same
        // values upward from 0.03125 to 1.
        if (w->switching == 6) w->level = turningOff ? 1.0f : 0.03125f;
        else w->level = turningOff ? w->level * 0.5f : w->level * 2.0f;
        if (--w->switching == 0) {
            w->on = turningOff ? 0 : 1;
            w->level = w->on != 0 ? 1.0f : 0.0f;
        }
    } else {
        // The ball is placed before its exec registers it, so its collision matches this frame's
        // beam. During a switch neither happens, so the ball can't be hit until the fade is over.
        PlaceBumper(task, w);
        RunChildTasks(task);
    }
    RegisterCollision(tw);
    DrawSLight(task);
}

} // namespace

float SearchlightLevel(Task* light) {
    const SearchlightWork* w = light != nullptr ? LightOf(light) : nullptr;
    return w != nullptr ? w->level : 0.0f;
}

// A unit vector, half a turn from the azimuth: elevation 0 and azimuth 0 point along -z, and
// elevation 16384 points straight up.
Vec3 CannonDirection(Angle elevation, Angle azimuth) {
    const float ce = kvCos(elevation);
    return {ce * kvSin(azimuth + 32768), kvSin(elevation), ce * kvCos(azimuth + 32768)};
}

void ObjTaihouMain(Task* task) {
    TaskWork* tw = task->work;
    auto* params = static_cast<CannonParams*>(AllocMemory(sizeof(CannonParams)));
    if (params == nullptr) {
        // The destructor is not set yet at this point, so a cannon without parameters just idles
        // with nothing of its own to free.
        task->exec = NullFunction;
        return;
    }
    // Rotation and scale carry the placement's settings and are overwritten below, so they must be
    // read first. The casts fold the angles: 0xE000 becomes an elevation of -8192, and -16384 an
    // azimuth of 49152.
    params->elevation = static_cast<int16_t>(tw->rotation.x);
    params->azimuth = static_cast<uint16_t>(tw->rotation.y);
    params->speed = tw->scale.x < 0.0f ? 0.0f : tw->scale.x;
    tw->workPtrB = params;
    tw->workPtrA = CopyTree(SkOutsideObject(14));
    if (ObjectNode* barrel = Barrel(tw)) barrel->rotation[0] = 0;
    if (ObjectNode* lid = Lid(tw)) lid->rotation[0] = 0;
    // This also zeroes the x and z angles that stand in for barrel and lid when the tree is
    // missing.
    tw->rotation = {0, params->azimuth, 0};
    tw->scale = {0.0f, 0.0f, 0.0f};
    tw->mode = Cannon::Idle;
    // Zibex's cannon opens its mouth; every other character finds it blocked.
    if (GetCurrentCharacter() == Character::Zibex) InitCollision(task, kCannonRows, 11, 4);
    else InitCollision(task, kCannonRows + 1, 11, 4);
    task->destructor = FreeCannon;
    task->display = DisplayTaskMotionY;
    task->exec = CannonExec;
}

// The placement's scale holds motion, not size: x is the phase step, y the yaw step and z the
// swing of the pitch. The callbacks are set before the record is checked, so a light without one
// can still be run and deleted.
void ObjSLightMain(Task* task) {
    TaskWork* tw = task->work;
    SearchlightWork* w = LightOf(task);
    task->destructor = DeleteTaskNow;
    task->exec = SLightExec;
    task->display = DrawSLight;
    if (w == nullptr) return;
    InitCollision(task, kLightRows, 2, 4);
    *w = SearchlightWork{};
    const Vec3 a = EntryOffset(55), b = EntryOffset(56);
    w->pivot = {a.x + b.x + tw->position.x, a.y + b.y + tw->position.y, a.z + b.z + tw->position.z};
    w->beam = {0.0f, 0.0f, 9.0f};
    w->pitchBias = static_cast<int32_t>(tw->scale.z) + 1092;
    w->level = 1.0f;
    w->on = 1;
    // A light set up dark neither swings nor switches, but its ball still throws the player.
    if (GetCharacterKeyEventFlag() != 0) {
        w->dark = 1;
        w->on = 0;
        w->level = 0.0f;
    }
    // The child starts with an empty exec and gets its real one after its collision is set up.
    // Without a child the light works on, as PlaceBumper accepts none.
    if (Task* bumper = CreateChildTask(kTaskWork, NullFunction, task)) {
        bumper->work->position = {w->pivot.x, EntryOffset(57).y + w->pivot.y + 9.0f, w->pivot.z};
        InitCollision(bumper, &kBumperRow, 1, 4);
        bumper->exec = BumperExec;
    }
}
