/*
 * Runs scene props as tasks. Apart from the event light, which changes the lighting once and then
 * idles, a prop has an exec that steps its state and then draws it if DrawingPass holds, and a
 * display that draws without stepping. State sits in the general fields of TaskWork, so scale,
 * position or spareByteB mean different things from one prop to the next. Frog, light and
 * gathering are single tasks held in globals, while the stage model, hand and missile go back to
 * the caller. Models and texture lists come from the shared EffectModelSlots, and drawing is
 * skipped while the main model there is null.
 */
#include "events/objects/effects/event_props.h"

#include <cmath>

#include "core/draw/stage_fog.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/effect_records.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/effect_sprites.h"
#include "events/player_control.h"
#include "objects/node_matrices.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/fog.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

// One running task of each kind, or null. The create functions set these and the destructors clear
// them, so a task deleted from elsewhere leaves no stale pointer behind.
Task* FrogTask = nullptr;
Task* EventLightTask = nullptr;
Task* GatherTask = nullptr;

namespace {

constexpr int32_t kPropTaskList = 5;
constexpr int32_t kLightTaskList = 1;
constexpr int32_t kActorTaskList = 3;
// Angles count 65536 to a full turn, so 512 a pass brings the frog round in 128 passes.
constexpr int32_t kFrogTurn = 512;
constexpr int32_t kEventLightSlot = 2;
constexpr uint8_t kEventLightType = 0x83;
constexpr int32_t kSavedPalette = 8;
constexpr uint32_t kSortedDrawControl = 16;
constexpr uint8_t kMissileStartFlags = MissileFlag::Glow | MissileFlag::Smoke | MissileFlag::FlameScroll;
constexpr uint16_t kMissileSmokeTimer = 4;
constexpr int32_t kMissileScrollStep = 11;
constexpr int32_t kMissileGlowTurn = 512;
constexpr uint32_t kMissileZCompare = 3;
constexpr Vec3 kMissileExhaust = {0.0f, -350.0f, 0.0f};
constexpr Vec3 kMissileExhaustAhead = {0.0f, -370.0f, 0.0f};
constexpr float kMissileSmokeDrop = 30.0f;
constexpr float kMissileSmokeRiseKept = 0.2f;
constexpr Vec3 kMissileGlowPoints[4] = {
    {0.0f, -447.5f, -150.0f}, {150.0f, -447.5f, 0.0f}, {0.0f, -447.5f, 150.0f}, {-150.0f, -447.5f, 0.0f}};

using namespace effects;

// Leaves its matrix on the stack, so the caller has to pop it after drawing. The turn order z, x,
// y matters, since turns about different axes do not commute; MissilePlacement repeats the same
// order.
void PushPlacement(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// ---- frog ----

void FrogDisplay(Task* t) {
    const Action* frog = EffectModelSlots.frog;
    if (frog == nullptr || frog->object == nullptr || frog->motion == nullptr) return;
    SetTexlist(EffectModelSlots.frogTexlist);
    // The frog's place is fixed here, and from the task comes only the turn about y. That turn is
    // applied innermost, inside the scale, so the flattening along z (1.5 against 6) keeps its
    // direction while the frog spins within it.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, 140.0f, -430.0f);
    kvRotateX(nullptr, 6144);
    kvScale(nullptr, 6.0f, 6.0f, 1.5f);
    if (t->work->rotation.y) kvRotateY(nullptr, t->work->rotation.y);
    // Joins the vertexes for frame 0, the same frame DrawAction uses below; the two have to agree
    // or the joined seams would belong to another pose.
    if (EffectModelSlots.frogJoins != nullptr)
        JoinMotionVertexes(frog->object, frog->motion, 0.0f, EffectModelSlots.frogJoins);
    DrawAction(frog, 0.0f);
    kvPopMatrix1();
}

void FrogExec(Task* t) {
    t->work->rotation.y += kFrogTurn;
    if (DrawingPass()) FrogDisplay(t);
}

void FrogDestructor(Task* t) { ClearGlobal(FrogTask, t); }

// ---- light ----

void EventLightInit(Task* t) {
    SetLightType(kEventLightSlot, kEventLightType);
    SetLightParams(kEventLightSlot, 0.0f, 0 * 0.1f, -30 * 0.1f);
    SetLightColor(kEventLightSlot, 1.0f, 1.0f, 1.0f);
    SetLightDirection(kEventLightSlot, 0.0f, 0.0f, 1.0f);
    // Palette 0 is saved before it is darkened, because the destructor restores it from this copy.
    CopyLightPalette(kSavedPalette, 0);
    DarkenLightPalette(0);
    t->exec = NullFunction;
    t->display = NullFunction;
}

// A skip deletes the light without its free call: the palette comes back here.
void EventLightDestructor(Task* t) {
    LightOff(kEventLightSlot);
    CopyLightPalette(0, kSavedPalette);
    ClearGlobal(EventLightTask, t);
}

// ---- gathering ----

// The gathering's own generator, the runtime's formula seeded 1, so its
// layout is the same every time without disturbing the game's draws.
struct GatherRandom {
    uint32_t state = 1;
    // Takes bits 16 to 30 of the state, giving 0 up to but not including 1. From seed 1 the first
    // state is 2745024, whose upper part is 41, so the first draw is 41 / 32768, about 0.00125.
    // The state is unsigned because the product is meant to wrap.
    float next() {
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f;
    }
};

GatherPiece* PiecesOf(Task* t) {
    return t != nullptr && t->work != nullptr ? static_cast<GatherPiece*>(t->work->workPtrB) : nullptr;
}

// The gathering keeps its glow point in its position, the glow's alpha in
// scale x and the pieces' scale in scale y.
struct GatherView {
    Vec3& glowPoint;
    float& glowAlpha;
    float& pieceScale;
};
// The view holds references into the TaskWork, so writing through it changes the task itself.
GatherView GatherOf(TaskWork* tw) { return {tw->position, tw->scale.x, tw->scale.y}; }

// Without a player the gathering falls back to the world origin.
Vec3 PlayerAt() {
    Task* p = GetPlayerTask(0);
    return p != nullptr && p->work != nullptr ? p->work->position : Vec3{0.0f, 0.0f, 0.0f};
}

// The far ring shrunk to 3 percent and set about the player. A piece with radius 50 and height 80
// circles 1.5 units out and 6.4 units above the player's position, its centre 4 units back along
// z.
Vec3 NearRing(const GatherPiece& p, const Vec3& player) {
    return {player.x + 0.03f * p.radius * kvSin(p.angle), player.y + 0.03f * p.height + 4.0f,
            player.z + 0.03f * p.radius * kvCos(p.angle) - 4.0f};
}

Vec3 FarRing(const GatherPiece& p) {
    return {kGatherPoint.x + p.radius * kvSin(p.angle), kGatherPoint.y + p.height,
            kGatherPoint.z + p.radius * kvCos(p.angle)};
}

// The counter restarts with the state. GatheringExec sees that the mode changed and does not count
// that pass, so the new state's first step runs with counter 0.
void ChangeGatherState(TaskWork* tw, int8_t state) {
    tw->mode = state;
    tw->spareWord = 0;
}

// Works out one pass from the mode and its counter, without advancing the counter itself. A state
// of 60 passes sees the counters 0 to 59 and changes on the last one, hence the tests on spareWord
// + 1.
void StepGathering(Task* t) {
    TaskWork* tw = t->work;
    GatherView g = GatherOf(tw);
    GatherPiece* pieces = PiecesOf(t);
    const int32_t n = tw->spareByteB;
    const float counter = tw->spareWord;
    const Vec3 player = PlayerAt();
    switch (tw->mode) {
    case GatherState::Glow:
        g.glowPoint = {player.x, player.y + 4.0f, player.z - 4.0f};
        g.glowAlpha = counter / 60.0f;
        if (tw->spareWord + 1 >= 60) ChangeGatherState(tw, GatherState::Ring);
        break;
    case GatherState::Ring:
        // Recomputed in each pass, so the ring follows a moving player, while the glow point stays
        // where the Glow state last put it and fades out.
        for (int32_t i = 0; i < n; ++i) pieces[i].position = NearRing(pieces[i], player);
        g.pieceScale = 0.5f;
        g.glowAlpha = 1.0f - counter / 60.0f;
        if (tw->spareWord + 1 >= 60) ChangeGatherState(tw, GatherState::Fly);
        break;
    case GatherState::Fly: {
        // Eases out: s rises from 0 towards 1, fast at first. At counter 45, u is 0.5 and s is
        // 0.75, so a piece has covered three quarters of the way and the scale is 0.875. The near
        // end is taken from the player's present position.
        const float u = 1.0f - counter * (1.0f / 90.0f);
        const float s = 1.0f - u * u;
        for (int32_t i = 0; i < n; ++i) {
            const Vec3 near = NearRing(pieces[i], player), far = FarRing(pieces[i]);
            pieces[i].position = land::Add(land::Scale(land::Sub(far, near), s), near);
        }
        g.pieceScale = (s + 1.0f) / 2.0f;
        if (tw->spareWord + 1 >= 90) ChangeGatherState(tw, GatherState::Spiral);
        break;
    }
    case GatherState::Spiral: {
        const float u = counter / 180.0f;
        for (int32_t i = 0; i < n; ++i) {
            GatherPiece& p = pieces[i];
            // The step itself grows with the counter, from 0 to 1018 units a pass at counter 179,
            // so the ring spins up as it closes. It is added to the stored angle, which makes this
            // state depend on running once per pass.
            p.angle += static_cast<int32_t>(counter * 1024.0f / 180.0f);
            // Radius shrinks towards a tenth and height towards zero. At counter 90, u is 0.5,
            // leaving 55 percent of the radius and 75 percent of the height.
            p.position = {kGatherPoint.x + p.radius * kvSin(p.angle) * (1.0f - 0.9f * u),
                          kGatherPoint.y + p.height * (1.0f - u * u),
                          kGatherPoint.z + p.radius * kvCos(p.angle) * (1.0f - 0.9f * u)};
        }
        if (tw->spareWord + 1 >= 180) ChangeGatherState(tw, GatherState::Pulse);
        break;
    }
    case GatherState::Pulse:
        // Half a sine wave over the 90 passes: alpha starts at 0.5, reaches 1 at counter 45 and
        // sinks back towards 0.5.
        g.glowAlpha = (kvSin(static_cast<int32_t>(counter * 32768.0f / 90.0f)) + 1.0f) / 2.0f;
        if (tw->spareWord + 1 >= 90) ChangeGatherState(tw, GatherState::Held);
        break;
    default:
        break;
    }
}

// Alpha scales only the last two material values; the first stays at 1. The material is left
// changed, so the caller resets it once after its last piece.
void DrawGlowPiece(const Vec3& at, float scale, float alpha) {
    ObjectNode* piece = EffectModelSlots.gatherPiece;
    if (piece == nullptr) return;
    SetMaterial(1.0f, 0.0f, 2.0f * alpha, 0.6f * alpha);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvScale(nullptr, scale, scale, scale);
    DrawObjectCulled(piece, scale);
    kvPopMatrix1();
}

void GatheringDisplay(Task* t) {
    TaskWork* tw = t->work;
    GatherView g = GatherOf(tw);
    const GatherPiece* pieces = PiecesOf(t);
    SetTexlist(EffectModelSlots.gatherTexlist);
    // The draw control is global state, saved here and put back at the end so that later drawing
    // is not affected.
    const uint32_t saved = kvDrawControl;
    kvSetDrawControl(kSortedDrawControl);
    if (tw->mode >= GatherState::Ring && tw->mode <= GatherState::Spiral && pieces != nullptr) {
        // FrameCount drives the flicker, not the state's counter: 2048 units a frame make one
        // cycle in 32 frames, with all pieces in step.
        const float v = (kvSin(static_cast<int32_t>(FrameCount * 2048)) + 1.0f) / 2.0f;
        for (int32_t i = 0; i < tw->spareByteB; ++i) DrawGlowPiece(pieces[i].position, g.pieceScale * 0.7f, v);
    }
    if (tw->mode == GatherState::Glow || tw->mode == GatherState::Ring) DrawGlowPiece(g.glowPoint, 0.7f, g.glowAlpha);
    if (tw->mode == GatherState::Pulse) DrawGlowPiece(kGatherPoint, 6.5f, g.glowAlpha);
    ResetMaterial();
    kvSetDrawControl(saved);
}

void GatheringExec(Task* t) {
    TaskWork* tw = t->work;
    const int8_t before = tw->mode;
    StepGathering(t);
    // Held does not count, as it has no end to reach.
    if (tw->mode == before && tw->mode != GatherState::Held) ++tw->spareWord;
    if (DrawingPass()) GatheringDisplay(t);
}

void GatheringDestructor(Task* t) {
    // The pieces belong to the task and go with it, so a pointer obtained from GatherPieces is
    // good only while the gathering lives.
    EV_FreeTaskWorkBlock(t);
    ClearGlobal(GatherTask, t);
}

// ---- stage model ----

void StageModelDisplay(Task* t) {
    ObjectNode* o = EffectModelSlots.gatherPiece;
    if (o == nullptr) return;
    SetTexlist(EffectModelSlots.gatherTexlist);
    PushPlacement(t->work);
    DrawObjectCulled(o, 1.0f);
    kvPopMatrix1();
}

void StageModelExec(Task* t) {
    if (DrawingPass()) StageModelDisplay(t);
}

// ---- hand ----

GrabHandWork* HandOf(Task* t) { return ViewOf<GrabHandWork>(t->motionWork); }

// Each node is pushed and popped on its own, so nodes do not inherit one another's turns; all of
// them hang from the hand's position. The arm gets a fixed stretch in place of the uniform scale,
// and cull is a separate size for the culling test.
void DrawHandNode(const ObjectNode* node, const int32_t turn[3], float scale, float cull, bool arm) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    if (turn[2]) kvRotateZ(nullptr, turn[2]);
    if (turn[0]) kvRotateX(nullptr, turn[0]);
    if (turn[1]) kvRotateY(nullptr, turn[1]);
    if (arm) kvScale(nullptr, 0.5f, 2.0f, 0.5f);
    else kvScale(nullptr, scale, scale, scale);
    if (node->model != nullptr) DrawModelCulled(static_cast<Model*>(node->model), cull);
    kvPopMatrix1();
}

void GrabHandDisplay(Task* t) {
    const TaskWork* tw = t->work;
    ObjectNode* const* nodes = EffectModelSlots.hand;
    if (nodes[0] == nullptr) return;
    SetTexlist(EffectModelSlots.handTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    for (int i = 0; i < kHandNodeCount; ++i) {
        const ObjectNode* n = nodes[i];
        if (n == nullptr) continue;
        int32_t turn[3] = {n->rotation[0], n->rotation[1], n->rotation[2]};
        // The task's rotation is added to node 0 alone, on top of the node's own.
        if (i == 0) {
            turn[0] += tw->rotation.x;
            turn[1] += tw->rotation.y;
            turn[2] += tw->rotation.z;
        }
        // Nodes 3 and 4 turn by the grip angle in opposite directions, which closes them on each
        // other.
        if (i == 3) turn[2] += tw->objectInt;
        if (i == 4) turn[2] -= tw->objectInt;
        DrawHandNode(n, turn, 0.5f, i == 0 ? 1.0f : 0.5f, i == 0);
    }
    kvPopMatrix1();
}

// Steps the grip or the move, and falls back to Rest when it is done. With the starting steps,
// closing from 0 takes 12288 / 32 = 384 passes and opening from fully closed 12288 / 512 = 24. The
// clamps keep an uneven step from overshooting.
void GrabHandExec(Task* t) {
    TaskWork* tw = t->work;
    GrabHandWork* h = HandOf(t);
    if (h == nullptr) return;
    switch (tw->mode) {
    case GrabHandMode::Close:
        tw->objectInt += h->closeStep;
        if (tw->objectInt >= kGrabHandClosed) {
            tw->objectInt = kGrabHandClosed;
            tw->mode = GrabHandMode::Rest;
        }
        break;
    case GrabHandMode::Open:
        tw->objectInt -= h->openStep;
        if (tw->objectInt <= 0) {
            tw->objectInt = 0;
            tw->mode = GrabHandMode::Rest;
        }
        break;
    // Velocity, frame and length have to be set before this mode starts. The frame is not reset
    // here, so a further move needs it put back as well.
    case GrabHandMode::Move:
        tw->position = land::Add(tw->position, h->velocity);
        h->frame += 1.0f;
        if (h->frame >= h->length) tw->mode = GrabHandMode::Rest;
        break;
    default:
        break;
    }
    if (DrawingPass()) GrabHandDisplay(t);
}

// ---- missile ----

Sprite MissileGlow{};

// Shifts both coordinates of three corners per polygon. The mesh is shared, so two missiles with
// the flag on scroll it twice a pass. The sum is cut back to 16 bits and wraps: 32760 + 11 becomes
// -32765.
void ScrollFlame(TaskWork* tw) {
    ModelMesh* flame = EffectModelSlots.missileFlame;
    if (flame == nullptr || flame->uvs == nullptr) return;
    const int32_t values = flame->polygonCount * 3 * 2;
    for (int32_t i = 0; i < values; ++i)
        flame->uvs[i] = static_cast<int16_t>(static_cast<uint16_t>(flame->uvs[i]) + tw->workIntB);
}

// Builds the placement MissileDisplay uses, but in a matrix of its own, so that points on the
// missile can be turned into positions without touching the matrix stack.
Matrix MissilePlacement(const TaskWork* tw) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    kvScale(&m, tw->scale.x, tw->scale.y, tw->scale.z);
    return m;
}

void DrawMissileGlow(TaskWork* tw) {
    // Advanced before the drawing test, so the pulse keeps its pace in passes that do not draw; a
    // cycle takes 128 passes.
    tw->workIntA += kMissileGlowTurn;
    tw->objectFloat = kvSin(tw->workIntA);
    if (!DrawingPass()) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(tw->objectFloat, 1.0f, 1.0f, 1.0f);
    kvDisableFog();
    const Matrix m = MissilePlacement(tw);
    MissileGlow = {{0.0f, 0.0f, 0.0f}, tw->scale.x, tw->scale.x, 0, EffectModelSlots.sparkTexlist,
                   EffectModelSlots.sparkFrames};
    for (const Vec3& p : kMissileGlowPoints) {
        // Only the transformed point goes on the stack, so the missile's turn moves the glows
        // without tilting the sprites; their size comes from scale x.
        const Vec3 at = land::TransformPoint(m, p);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, at.x, at.y, at.z);
        LateDrawWorldSprite(&MissileGlow, SpriteInModel{}, 0, 51, 4);
        kvPopMatrix1();
    }
    ResetMaterial();
    // Back to ordinary alpha blending, since the additive mode above would otherwise carry over to
    // whatever is drawn next.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// A puff leaves the exhaust along the missile's axis, a rising axis damped
// to a fifth, and starts 30 x the axis' height below the exhaust.
void SpawnMissileSmoke(const TaskWork* tw) {
    const Matrix m = MissilePlacement(tw);
    const Vec3 from = land::TransformPoint(m, kMissileExhaust);
    // The difference of two transformed points gives the axis with the missile's turn in it and
    // its position cancelled out. Unturned at scale 1 it is (0, -20, 0), or (0, -1, 0) after
    // normalising, so the puff starts at y -320. Upside down, y is 1, damped to 0.2, and the puff
    // starts 6 below the exhaust.
    Vec3 axis = land::Sub(land::TransformPoint(m, kMissileExhaustAhead), from);
    const float length = land::Length(axis);
    // A missile scaled to nothing has no axis, and dividing by its length would fail.
    if (length <= 0.0f) return;
    axis = land::Scale(axis, 1.0f / length);
    if (axis.y > 0.0f) axis.y *= kMissileSmokeRiseKept;
    SpawnMissileSmokePuff({from.x, from.y - kMissileSmokeDrop * axis.y, from.z}, axis, tw->scale.x);
}

void MissileDisplay(Task* t) {
    TaskWork* tw = t->work;
    if (EffectModelSlots.missile == nullptr) return;
    kvSetZCompare(kMissileZCompare);
    SetTexlist(EffectModelSlots.missileTexlist);
    PushPlacement(tw);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    // The missile is long: the fog's view range opens wide while it draws.
    // Only a running fog emulation has a stage range to go back to.
    const bool fogged = FogEmulationRunning();
    if (fogged) FogEmulationPass(-1.0f, -65535.0f);
    DrawObjectCulled(EffectModelSlots.missile, MaxAbsComponent(&tw->scale));
    if (fogged) FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    kvPopMatrix1();
    RestoreZCompare();
}

void MissileExec(Task* t) {
    TaskWork* tw = t->work;
    // Movement comes first, so the glow, the smoke and the model all use this pass's position.
    if (tw->control != nullptr && tw->control->pathQueue != nullptr) FollowControlPath(tw);
    if (tw->spareByteB & MissileFlag::FlameScroll) ScrollFlame(tw);
    if (tw->spareByteB & MissileFlag::Glow) DrawMissileGlow(tw);
    if (tw->spareByteB & MissileFlag::Smoke) {
        // The timer counts 4, 3, 2, 1, 0 and spawns at 0, which puts puffs five passes apart.
        if (tw->spareWord == 0) {
            tw->spareWord = kMissileSmokeTimer;
            SpawnMissileSmoke(tw);
        } else {
            --tw->spareWord;
        }
    }
    if (DrawingPass()) MissileDisplay(t);
}

template <TaskFunc Display>
void InstallDisplay(Task* t) {
    t->display = Display;
}

} // namespace

// Also serves as a destructor. Clearing the pointer after the release makes a second call
// harmless.
void EV_FreeTaskWorkBlock(Task* task) {
    if (task == nullptr || task->work == nullptr || task->work->workPtrB == nullptr) return;
    FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

void EV_CreateFrog() {
    FreeGlobal(FrogTask);
    Task* t = CreateTask(kTaskWork, kPropTaskList, FrogExec);
    if (t == nullptr) return;
    t->display = FrogDisplay;
    t->destructor = FrogDestructor;
    FrogTask = t;
}

void EV_FreeFrog() { FreeGlobal(FrogTask); }

Task* EV_CreateEventLight() {
    // The old light goes first, so that its destructor restores palette 0 before the new one saves
    // it.
    FreeGlobal(EventLightTask);
    Task* t = CreateTask(0, kLightTaskList, EventLightInit);
    if (t == nullptr) return nullptr;
    t->destructor = EventLightDestructor;
    EventLightTask = t;
    return t;
}

void EV_FreeEventLight() { FreeGlobal(EventLightTask); }

// Unlike the frog, a gathering already running is kept and the new request ignored.
void EV_CreateStageObjTask(int32_t n) {
    if (GatherTask != nullptr) return;
    Task* t = CreateTask(kTaskWork, kPropTaskList, GatheringExec);
    if (t == nullptr) return;
    t->display = GatheringDisplay;
    t->destructor = GatheringDestructor;
    // The count is stored in a byte, hence the limit of 255. A count of 0 still allocates one
    // piece, so a null block always means failure.
    const int32_t count = n < 0 ? 0 : (n > 255 ? 255 : n);
    auto* pieces = static_cast<GatherPiece*>(AllocMemoryZero(static_cast<uint32_t>(count > 0 ? count : 1),
                                                             sizeof(GatherPiece)));
    if (pieces == nullptr) {
        FreeTask(t);
        return;
    }
    GatherRandom random;
    for (int32_t i = 0; i < count; ++i) {
        pieces[i].radius = 10.0f + 40.0f * random.next();
        pieces[i].height = 50.0f + 30.0f * random.next();
        // Spaces the pieces evenly, counting down from a full turn: with 8 pieces the angles run
        // 65536, 57344 and so on to 8192. A count of 0 never reaches the division.
        pieces[i].angle = static_cast<int32_t>(65536 * (count - i) / count);
    }
    TaskWork* tw = t->work;
    tw->workPtrB = pieces;
    tw->spareByteB = static_cast<uint8_t>(count);
    tw->mode = GatherState::Glow;
    tw->position = {0.0f, 0.0f, 0.0f};
    tw->scale = {0.0f, 0.5f, 0.0f};
    // Published last, once the pieces and count are in place, because GatherPieces reads the
    // task's work unchecked.
    GatherTask = t;
}

void EV_FreeStageObjTask() { FreeGlobal(GatherTask); }

const GatherPiece* GatherPieces(int32_t* count) {
    if (count != nullptr) *count = GatherTask != nullptr ? GatherTask->work->spareByteB : 0;
    return PiecesOf(GatherTask);
}

Task* EV_CreateStageObjModel() {
    Task* t = CreateTask(kTaskWork, kActorTaskList, StageModelExec);
    if (t != nullptr) InstallDisplay<StageModelDisplay>(t);
    return t;
}

Task* EV_CreateGrabHand(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, kActorTaskList, GrabHandExec);
    if (t == nullptr) return nullptr;
    t->display = GrabHandDisplay;
    TaskWork* tw = t->work;
    tw->position = {x, y, z};
    tw->rotation = {rx, ry, rz};
    tw->mode = GrabHandMode::Rest;
    tw->objectInt = 0;
    if (GrabHandWork* h = HandOf(t)) {
        h->closeStep = 32;
        h->openStep = 512;
    }
    return t;
}

// Mode 0 is Rest for the hand, so a grip or move under way finishes before another can start.
void EV_SetTaskModeIfIdle(Task* task, uint8_t mode) {
    if (task != nullptr && task->work != nullptr && task->work->mode == 0) task->work->mode = static_cast<int8_t>(mode);
}

// Steps are taken as given. With a closeStep of 0 an open hand stays in Close, and
// EV_SetTaskModeIfIdle can then start nothing else.
void EV_SetGrabHandParams(Task* task, int32_t closeStep, int32_t openStep) {
    if (task == nullptr || task->motionWork == nullptr) return;
    GrabHandWork* h = HandOf(task);
    h->closeStep = closeStep;
    h->openStep = openStep;
}

Task* EV_CreateMissile() {
    Task* t = CreateTask(kTaskWork, kActorTaskList, MissileExec);
    if (t == nullptr) return nullptr;
    t->display = MissileDisplay;
    TaskWork* tw = t->work;
    tw->spareByteB = kMissileStartFlags;
    tw->spareWord = kMissileSmokeTimer;
    tw->objectFloat = 0.0f;
    tw->workIntA = 0;
    tw->workIntB = kMissileScrollStep;
    tw->scale = {1.0f, 1.0f, 1.0f};
    AllocPlayerControlWork(tw);
    return t;
}

// Suits tasks whose scale is a size, such as the missile. The gathering keeps its glow alpha and
// piece scale in those fields.
void EV_SetTaskScale(Task* task, float s) {
    if (task != nullptr && task->work != nullptr) task->work->scale = {s, s, s};
}

// For a missile this replaces the whole set of effect flags. For a gathering the byte is the piece
// count, which must not exceed the number allocated.
void EV_SetTaskByte3(Task* task, uint8_t value) {
    if (task != nullptr && task->work != nullptr) task->work->spareByteB = value;
}

void EV_FreeSpareTask() {}
