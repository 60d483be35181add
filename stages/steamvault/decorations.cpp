/*
 * Runs each steamvault fitting as its own task through one template, SteamvaultDecorationMain,
 * compiled once per enum member, with the rows of kMembers choosing its range, draw call, loop and
 * collision. A pass tests the range first, then sets the task up if its mode is still 0, draws,
 * and only then advances the animation or smoke and registers the collision. SetUp also installs
 * DrawDecoration as the display callback, so the same drawing serves both routes. Models come from
 * the global SteamvaultDecorations, and a member whose model is null runs on undrawn.
 */
#include "stages/steamvault/decorations.h"

#include <cmath>

#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/steamvault.h"

SteamvaultDecorationModels SteamvaultDecorations{};

namespace {

// Each value picks one draw call in DrawThrough; Plain is the one that ignores the row's draw
// flags.
enum class Drawer : uint8_t { Plain, Deferred, Sorted, SortedMesh, Clamped };
enum class Shape : uint8_t { None, Fence, Ornament1, Ornament2, DrumCan, Tukikou, Support, Light1, GateSide };

// Ranges are squared distances, so 250000 means 500 units. The -1 and 0 are markers that
// SteamvaultDecorationMain compares against before it passes a range on, so a real range must be
// neither.
constexpr float kDefaultRange = -1.0f, kNoRange = 0.0f, kNear = 250000.0f;

struct MemberRow {
    float rangeSq; // kDefaultRange: the common range; kNoRange: never ends
    Drawer drawer;
    uint32_t drawFlags;
    float depthBias;
    int32_t loopFrames; // 0: no animation
    Shape shape;
};

// Rows are indexed by SteamvaultDecoration, so their order has to follow the enum in the header
// exactly; a row in the wrong place would silently give a fitting another one's range, drawer and
// shape. For instance, kDecoBlueLight is 6 and picks the seventh row: default range, deferred
// drawing and a 19-frame loop.
constexpr MemberRow kMembers[kDecorationCount] = {
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::None},                         // "O WCMARK1"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::None},                         // "O WCMARK2"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::None},                         // "O KANSO"
    {kNear, Drawer::Deferred, 1, kFenceDepthBias, 0, Shape::Fence},          // "O FENS"
    {kNear, Drawer::Sorted, 4, 0.0f, 0, Shape::None},                        // "O HIKARI"
    {kNear, Drawer::Clamped, 4, 0.0f, 200, Shape::None},                     // "O LIGHT4"
    {kDefaultRange, Drawer::Deferred, 4, 0.0f, 19, Shape::None},             // "O BLUELIGHT"
    {kNoRange, Drawer::Plain, 0, 0.0f, 0, Shape::GateSide},                  // "O GATESIDE"
    {kNear, Drawer::Plain, 0, 0.0f, 50, Shape::None},                        // "O COMPUTER"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::None},                         // "O SYOUMEI"
    {kNear, Drawer::SortedMesh, 0, kDecoDepthBias, 0, Shape::Ornament1},     // "O KAZARI1"
    {kNear, Drawer::Sorted, 4, kDecoDepthBias, 0, Shape::Ornament2},         // "O KAZARI2"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::DrumCan},                      // "O DRUMCAN"
    {kNear, Drawer::Plain, 0, 0.0f, 100, Shape::None},                       // "O PROPELLER"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::Tukikou},                      // "O TUKIKOU"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::Support},                      // "O SASAE1A"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::Support},                      // "O SASAE1B"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::Support},                      // "O SASAE1C"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::Support},                      // "O SASAE1D"
    {kNear, Drawer::SortedMesh, 4, kDecoDepthBias, 0, Shape::Light1},        // "O LIGHT1"
    {kNear, Drawer::Sorted, 4, 0.0f, 0, Shape::None},                        // "O LIGHT2"
    {kNear, Drawer::Sorted, 4, 0.0f, 0, Shape::None},                        // "O LIGHT3"
    {kNear, Drawer::Plain, 0, 0.0f, 0, Shape::None},                         // "O ENTOTSU"
};

constexpr CollisionEntry Cylinder(Vec3 centre, float radius, float height) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, centre, radius, height, 0.0f, 0, {0, 0, 0}};
}
constexpr CollisionEntry Box(Vec3 centre, float a, float b, float c) {
    return {0, kShapeBox, 0x77, 0, 0, centre, a, b, c, 0, {0, 0, 0}};
}
const CollisionEntry kFence = Box({0.0f, 0.0f, 0.0f}, 24.0f, 20.5f, 2.2f);
const CollisionEntry kOrnament1 = Cylinder({0.0f, 14.5f, 0.0f}, 9.0f, 14.5f);
const CollisionEntry kOrnament2 = Cylinder({0.0f, 14.5f, 0.0f}, 8.0f, 14.5f);
const CollisionEntry kDrumCan = Cylinder({0.0f, 8.0f, 0.0f}, 8.5f, 8.5f);
const CollisionEntry kTukikou = Box({0.0f, -3.0f, 0.0f}, 6.0f, 6.0f, 1.0f);
const CollisionEntry kSupport = Cylinder({0.0f, 0.0f, 0.0f}, 17.0f, 1.5f);
const CollisionEntry kLight1 = Cylinder({0.0f, 2.5f, 0.0f}, 8.0f, 2.5f);
// InitShape passes a count of 2 for this pair, so that count must change along with the array.
const CollisionEntry kGateSide[2] = {Box({10.0f, 0.0f, -2.0f}, 8.0f, 46.0f, 0.0f),
                                     Box({-10.0f, 0.0f, -2.0f}, 8.0f, 46.0f, 0.0f)};
constexpr uint8_t kDecoKind = 4, kGateSideKind = 6;
constexpr float kGateSideRadius = 70.0f;
constexpr Vec3 kGateSideOffset = {-12.5f, -54.0f, 40.0f};
constexpr uint32_t kComputerLandFlags = 1;

// Both accessors look at the object word, which SetUp clears. They can share it because no member
// uses both: the chimney's row has no loop, and only the chimney smokes.
float& Frame(TaskWork* tw) { return tw->objectFloat; }
int32_t& SmokeCounter(TaskWork* tw) { return tw->objectInt; }

// Shape::None leaves the task without a collision, which is why SteamvaultDecorationMain skips
// RegisterCollision for those members.
void InitShape(Task* task, Shape shape) {
    switch (shape) {
    case Shape::None: return;
    case Shape::Fence: InitCollision(task, &kFence, 1, kDecoKind); return;
    case Shape::Ornament1: InitCollision(task, &kOrnament1, 1, kDecoKind); return;
    case Shape::Ornament2: InitCollision(task, &kOrnament2, 1, kDecoKind); return;
    case Shape::DrumCan: InitCollision(task, &kDrumCan, 1, kDecoKind); return;
    case Shape::Tukikou: InitCollision(task, &kTukikou, 1, kDecoKind); return;
    case Shape::Support: InitCollision(task, &kSupport, 1, kDecoKind); return;
    case Shape::Light1: InitCollision(task, &kLight1, 1, kDecoKind); return;
    case Shape::GateSide:
        InitCollision(task, kGateSide, 2, kGateSideKind);
        // This radius replaces the one InitCollision left, so it has to be set after that call;
        // the null check covers a task that ended up with no collision.
        if (task->work->collision != nullptr) task->work->collision->radius = kGateSideRadius;
        return;
    }
}

void DrawThrough(ObjectNode* model, const MemberRow& m) {
    switch (m.drawer) {
    case Drawer::Plain: DrawObject(model); return;
    case Drawer::Deferred: LateDrawObjectCulled(model, m.drawFlags, 1.0f); return;
    case Drawer::Sorted: DrawObjectCulledSorted(model, m.drawFlags, 1.0f); return;
    case Drawer::SortedMesh: DrawObjectCulledMesh(model, m.drawFlags, 1.0f); return;
    case Drawer::Clamped: DrawObjectCulledClamped(model, m.drawFlags, 1.0f); return;
    }
}

// The lamp's bias depends on the act and on where it stands, so it is worked out at each draw
// instead of being taken from its row; the other members use their row's value.
template <SteamvaultDecoration Member> float DepthBias(const TaskWork* tw) {
    if constexpr (Member == kDecoLight1) return Light1Biased(tw->position.x, tw->position.z) ? kDecoDepthBias : 0.0f;
    return kMembers[Member].depthBias;
}

// Its place and turn: the gate's sides turn on all three axes and stand
// off their origin; the propeller turns by yaw, then pitch.
template <SteamvaultDecoration Member> void PlaceMatrix(const TaskWork* tw) {
    // Later matrix calls act in the space set by the earlier ones, so the place comes first and
    // the turns follow. The gate's offset comes last and therefore turns with the gate; applied
    // before the rotations it would stay fixed along the world's axes.
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if constexpr (Member == kDecoGateSide) {
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        kvTranslate(nullptr, kGateSideOffset.x, kGateSideOffset.y, kGateSideOffset.z);
    } else {
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if constexpr (Member == kDecoPropeller)
            if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    }
}

// The stand-ins have no animation of their own: the animated members draw
// their one pose at every frame.
template <SteamvaultDecoration Member> void DrawDecoration(Task* task) {
    ObjectNode* model = SteamvaultDecorations.models[Member];
    // Draws only on a pass with no logic passes left, so the others move the fitting on without
    // drawing it. Returning here, before the push, also keeps the matrix stack balanced.
    if (LogicPassesLeft != 0 || model == nullptr) return;
    const TaskWork* tw = task->work;
    const float bias = DepthBias<Member>(tw);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceMatrix<Member>(tw);
    // The late depth bias outlives this call, so it is put back to 0 after the draw; left in place
    // it would shift whatever is drawn next. Members without a bias never touch it.
    if (bias != 0.0f) SetLateDepthBias(bias);
    DrawThrough(model, kMembers[Member]);
    if (bias != 0.0f) SetLateDepthBias(0.0f);
    kvPopMatrix1();
}

// The chimney's smoke: every fourth pass a puff at its top, blown out
// along its -z.
void Smoke(TaskWork* tw) {
    // The counter starts at 0, so the first pass puffs, and then every fourth one after it. The z
    // offset and the speed are both negative: with a z direction of (0, 1) in (x, z), the puff
    // starts 171.8 up and 43.4 towards -z, with a z velocity of -3.
    if (SmokeCounter(tw) % kChimneyPuffEvery == 0) {
        const ObjectYaw yaw(tw->rotation.y);
        const Vec3 z = yaw.ZDirection();
        const Vec3 top{tw->position.x + z.x * kChimneyTopZ, tw->position.y + kChimneyTopY,
                       tw->position.z + z.z * kChimneyTopZ};
        const Vec3 velocity{z.x * kChimneySmokeSpeed, 0.0f, z.z * kChimneySmokeSpeed};
        SpawnSpriteFxSpin(&top, &velocity, kChimneySmokeSize);
    }
    ++SmokeCounter(tw);
}

// Moves on one frame a pass and wraps by subtraction, so the frame stays from 0 up to, but not
// including, loop. With the blue light's 19, frame 18 steps to 19 and wraps to 0. A loop of 0
// would never wrap, so the caller leaves those rows out.
void Animate(TaskWork* tw, int32_t loop) {
    float& f = Frame(tw);
    f += 1.0f;
    if (f >= static_cast<float>(loop)) f -= static_cast<float>(loop);
}

// Runs once, while mode is 0, and sets mode to 1 at its end so that later passes skip it. Clearing
// the object word gives the frame or the smoke counter its starting 0.
template <SteamvaultDecoration Member> void SetUp(Task* task) {
    constexpr MemberRow m = kMembers[Member];
    TaskWork* tw = task->work;
    task->display = DrawDecoration<Member>;
    task->destructor = NullFunction;
    InitShape(task, m.shape);
    tw->objectWord = 0;
    if constexpr (Member == kDecoComputer) {
        // The computer makes a land node of its own, so NullFunction gives way to a destructor
        // that releases it. If the shape is not bound or no node can be had, the computer is still
        // drawn and animated but registers no land collision.
        task->destructor = ReleaseDynamicObject10;
        if (const ObjectNode* shape = SteamvaultDecorations.computerShape) {
            if (ObjectNode* node = NewDynamicNodeFrom(shape, tw, {~0u, false, false})) {
                tw->workPtrB = node;
                RegisterDynamicCollision(kComputerLandFlags, task, node);
            }
        }
    }
    tw->mode = 1;
}

} // namespace

// Act 2 biases the lamp everywhere, and acts other than 0 and 2 nowhere. In act 0 the distance
// from the hall's middle decides, compared squared to save a root: a lamp 118.6 away gives about
// 14066 against 10000 and is biased, while one 49.8 away gives about 2480 and is not. Exactly 100
// counts as inside.
bool Light1Biased(float x, float z) {
    if (CurrentAct == 2) return true;
    if (CurrentAct != 0) return false;
    const float dx = x - kLight1HallX, dz = z - kLight1HallZ;
    return dx * dx + dz * dz > kLight1HallReach * kLight1HallReach;
}

float DecorationFrame(const Task* task) { return task->work->objectFloat; }

template <SteamvaultDecoration Member> void SteamvaultDecorationMain(Task* task) {
    constexpr MemberRow m = kMembers[Member];
    // The range test comes first, and a true result means the task has been killed, so the pass
    // must end without touching its work. The gate's sides, with kNoRange, are compiled without a
    // test.
    if constexpr (m.rangeSq == kDefaultRange) {
        if (KillIfOutOfRange(task)) return;
    } else if constexpr (m.rangeSq != kNoRange) {
        if (KillIfOutOfRangeSq(task, m.rangeSq)) return;
    }
    TaskWork* tw = task->work;
    if (tw->mode == 0) SetUp<Member>(task);
    // Turns the blue light about y so that its z axis follows the level direction to the camera;
    // the height difference is ignored. This precedes the draw, so the picture uses the new yaw.
    // With no camera the light keeps the yaw it had.
    if constexpr (Member == kDecoBlueLight) {
        if (const TaskWork* camera = CameraView)
            tw->rotation.y = ObjectYaw::ZAlong(Heading::FromDirection(camera->position.x - tw->position.x,
                                                                     camera->position.z - tw->position.z))
                                 .Units();
    }
    DrawDecoration<Member>(task);
    if constexpr (m.loopFrames != 0) Animate(tw, m.loopFrames);
    if constexpr (Member == kDecoChimney) Smoke(tw);
    // The collision is registered anew on each pass, after any turning or animation, and only for
    // members that SetUp gave a shape.
    if constexpr (m.shape != Shape::None) RegisterCollision(tw);
}

// The template's body lives in this source file, so each member needs an explicit instantiation
// for callers elsewhere to link. A member added to the enum needs a line here as well as a row in
// kMembers.
#define ZX_DECORATION(member) template void SteamvaultDecorationMain<member>(Task*);
ZX_DECORATION(kDecoWcMark1)
ZX_DECORATION(kDecoWcMark2)
ZX_DECORATION(kDecoKanso)
ZX_DECORATION(kDecoFence)
ZX_DECORATION(kDecoBeam)
ZX_DECORATION(kDecoLight4)
ZX_DECORATION(kDecoBlueLight)
ZX_DECORATION(kDecoGateSide)
ZX_DECORATION(kDecoComputer)
ZX_DECORATION(kDecoLamp)
ZX_DECORATION(kDecoOrnament1)
ZX_DECORATION(kDecoOrnament2)
ZX_DECORATION(kDecoDrumCan)
ZX_DECORATION(kDecoPropeller)
ZX_DECORATION(kDecoTukikou)
ZX_DECORATION(kDecoSupportA)
ZX_DECORATION(kDecoSupportB)
ZX_DECORATION(kDecoSupportC)
ZX_DECORATION(kDecoSupportD)
ZX_DECORATION(kDecoLight1)
ZX_DECORATION(kDecoLight2)
ZX_DECORATION(kDecoLight3)
ZX_DECORATION(kDecoChimney)
#undef ZX_DECORATION
