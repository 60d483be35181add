/*
 * Sets up and runs the scenery that an act of the Orlumbra puts at set places.
 * CreateOrlumbraFixedObjects makes the act's tasks and calls each Main at once; a Main here stores
 * the place and starting state, then hands over to an exec that steps the state and draws, while
 * the display function draws without stepping. The state lives in generic fields of each task's
 * work, reached through small accessors. Gates, doors and statue follow event flags, the swinging
 * gate follows the nearest player, and the shaft moves player 0 between its top and its rope. The
 * wave band has no task and is drawn from a queued callback.
 */
#include "fields/orlumbra/fixed_objects.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_sky.h"
#include "fields/field_water.h"
#include "fields/orlumbra/ladders.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/rising_pillar.h"
#include "fields/orlumbra/treasure_ways.h"
#include "fields/skarnhold/exits.h"
#include "objects/common/path_objects.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/effects/strips_beams.h"
#include "objects/node_matrices.h"
#include "objects/path.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

// These accessors give names to generic work fields, and several share one field: workFloatA is a
// gate frame, a door width, a swing or a fade. That holds because each kind of task has its own
// work; two values of the same task must not be put in one field.
float& GateSetFrame(TaskWork* tw) { return tw->workFloatA; }
float& SideGateFrame(TaskWork* tw) { return tw->workFloatB; }
float& SlidingDoorsWidth(TaskWork* tw) { return tw->workFloatA; }
float& SlidingDoorsSpeed(TaskWork* tw) { return tw->workFloatB; }
uint8_t& FlagStatueStateOf(TaskWork* tw) { return tw->spareByteA; }
float& SwingingGateOpening(TaskWork* tw) { return tw->workFloatA; }
float& SwingingGateSpeed(TaskWork* tw) { return tw->workFloatB; }
float& ShaftFade(TaskWork* tw) { return tw->workFloatA; }
Task* ShaftRope(Task* shaft) { return shaft->firstChild; }

namespace {

constexpr int kWaveTexlist = 38;
constexpr uint32_t kWaveTextures[2] = {127, 128};
constexpr FieldWaterStrip kWaveBand = {kWaveBandOrigin, 60, 30, 256.0f, 50.0f};

// Squared so that no root is needed; callers compare it with a squared radius, as the swinging
// gate does with 900 for 30 units.
float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bool CameraWithin(const Vec3& at, float radius) { return DistanceSq(CameraData.position, at) < radius * radius; }

// A missing action draws nothing, so callers pass table entries unchecked. The push and pop keep
// the placement from leaking into the next draw.
void DrawActionAt(const Action* action, const Vec3& at, int32_t yaw, float frame) {
    if (action == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (yaw != 0) kvRotateY(nullptr, yaw);
    DrawAction(action, frame);
    kvPopMatrix1();
}

// Null both for an empty table entry and for a node without a model, so one test by the caller
// covers both.
Model* ModelOf(int object) {
    const ObjectNode* node = Orlumbra.objects[object];
    return node != nullptr ? static_cast<Model*>(node->model) : nullptr;
}

// Frames count from 0, so an action of 31 frames ends at 30. An action of no frames gives -1,
// which Open guards against.
float LastFrame(const Action* action) { return static_cast<float>(OrlumbraActionFrames(action)) - 1.0f; }

// ---- the wave band ----

void DrawWaveStrips() {
    const SegmentChainSlot& s = SegmentChainSlots[0];
    // The cap keeps the copy inside the local array, which has room for four vertices for each of
    // at most kSegmentChainMaxQuads quads.
    const int quads = std::min<int>(s.quadsPerStrip, kSegmentChainMaxQuads);
    const StripVertex* v = SegmentChainVertices[0];
    StripVertex3D strip[kSegmentChainMaxQuads * 4];
    // The vertices are copied once and the same strip is drawn for each place in the band; only
    // the matrix differs between them.
    for (int k = 0; k < 4 * quads; ++k) strip[k] = {v[k].x, v[k].y, v[k].z, v[k].u, v[k].v, v[k].colour};
    // The offset swings between minus and plus waveAmplitude with the frame count and is used for
    // x and z alike, so the whole band drifts along a diagonal.
    const float sway = kvSin(static_cast<Angle>(FrameCount * 64u)) * s.waveAmplitude;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, s.origin.x + sway, s.origin.y, s.origin.z + sway);
    for (int i = 0; i < s.strips; ++i) {
        // The lower layer gets half the sway again, 1.5 times in all, while the upper one, a unit
        // higher, gets it once. The two textures thus slide against each other. Each layer has its
        // own push and pop so that its offset does not add up from strip to strip.
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, sway / 2.0f, 0.0f, sway / 2.0f);
        SelectTexture(kWaveTextures[0]);
        kvDrawStrip3DVertices(strip, 4 * quads);
        kvPopMatrix1();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, 1.0f, 0.0f);
        SelectTexture(kWaveTextures[1]);
        kvDrawStrip3DVertices(strip, 4 * quads);
        kvPopMatrix1();
        // Outside the inner pushes on purpose: the step adds up, so strip i lies i times quadSize
        // along x. The outer pop drops the sum.
        kvTranslate(nullptr, s.quadSize, 0.0f, 0.0f);
    }
    kvPopMatrix1();
}

// Runs as a late draw callback, after QueueOrlumbraWaveBand has made the same test; testing again
// draws nothing if the level or act has changed in between.
void DrawWaveBand(uint32_t) {
    if (CurrentLevel != Level::Orlumbra || CurrentAct != 0) return;
    if (TexList* list = Orlumbra.texlists[kWaveTexlist]) SetTexlist(list);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // Additive blending: the strips' colour, weighted by alpha, is added to what is already on
    // screen, so they can only brighten it.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvSetZCompare(1);
    // Without depth writes the two see-through layers do not hide each other or what is drawn
    // behind them later. Writing is turned on again at the end, as other drawing relies on it.
    kvSetZWrite(0);
    kvBegin3DStrips(1);
    DrawWaveStrips();
    kvEnd3DStrips();
    RestoreZCompare();
    kvSetZWrite(1);
}

// ---- the gate set ----

constexpr Vec3 kGateSetPlace = {1487.23f, 172.26f, 802.42f};
constexpr int32_t kGateSetYaw = 6888;
constexpr Vec3 kSideGatePlace = {1421.98f, 191.8f, 734.89f};
constexpr int32_t kSideGateYaw = 23363, kLeftGateYaw = 6779;
constexpr int kSideGateAction = 18, kRightGateAction = 21, kLeftGateAction = 20, kGateSpheres = 67;
// Filled by GateSetMain rather than constant, because the sphere centres come from the loaded
// objects. There is one table, so it serves one gate set at a time.
CollisionEntry GateSetRows[7];

void GateSetEnd(Task*) {
    if (const Action* a = Orlumbra.actions[kRightGateAction]; a != nullptr && a->object != nullptr) {
        kvReleaseObjectBuffers(a->object);
    }
}

// The left and right gates share one place and one frame, so they open together; only their yaws
// differ. The side gate has its own place, yaw and frame because a separate flag drives it.
void DrawGateSet(Task* task) {
    TaskWork* tw = task->work;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    DrawActionAt(Orlumbra.actions[kSideGateAction], kSideGatePlace, kSideGateYaw, SideGateFrame(tw));
    DrawActionAt(Orlumbra.actions[kRightGateAction], tw->position, kGateSetYaw, GateSetFrame(tw));
    DrawActionAt(Orlumbra.actions[kLeftGateAction], tw->position, kLeftGateYaw, GateSetFrame(tw));
}

// Moves on by 0.3 of a frame for each call and stops at the last frame: with 31 frames, 0 to 30
// takes about 100 calls. The inner max holds an action without frames at 0 instead of letting it
// go to -1.
void Open(float& frame, const Action* action) {
    const float last = LastFrame(action);
    frame = std::min(frame + 0.3f, std::max(last, 0.0f));
}

// Both flags are read every frame, and opening and closing differ: a set flag plays the gate open
// step by step, a cleared one puts it back to frame 0 at once.
void GateSetExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetEventFlag(kGateSetFlag) != 0) {
        // Row 0, the box, takes part only while the gate set's flag is set; the six spheres are
        // left as they are. The switch comes before RegisterCollision so that it counts in this
        // same frame.
        EnableCollisionEntry(tw, 0);
        Open(GateSetFrame(tw), Orlumbra.actions[kRightGateAction]);
    } else {
        DisableCollisionEntry(tw, 0);
        GateSetFrame(tw) = 0.0f;
    }
    if (GetEventFlag(kSideGateFlag) != 0) Open(SideGateFrame(tw), Orlumbra.actions[kSideGateAction]);
    else SideGateFrame(tw) = 0.0f;
    RegisterCollision(tw);
    DrawGateSet(task);
}

// ---- the sliding doors ----

constexpr Vec3 kSlidingDoorsPlace = {441.776f, -319.198f, 896.727f};
// The upper limit of the width. Each door moves by the width in its own direction, so the two end
// up 80 further apart than when shut.
constexpr float kDoorsOpen = 40.0f;

void DrawSlidingDoors(Task* task) {
    TaskWork* tw = task->work;
    const float w = SlidingDoorsWidth(tw);
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The frame is drawn at the doors' place itself, without its node's position, while the three
    // parts below are drawn at their nodes' positions relative to that place.
    if (Model* frame = ModelOf(71)) DrawModel(frame);
    // Object 72 stays put, 70 moves by -w and 69 by +w along x. A part that is missing is passed
    // over and the others still show.
    for (auto [object, dx] : {std::pair{72, 0.0f}, std::pair{70, -w}, std::pair{69, w}}) {
        const ObjectNode* part = Orlumbra.objects[object];
        if (part == nullptr || part->model == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, part->position.x + dx, part->position.y, part->position.z);
        DrawModel(static_cast<Model*>(part->model));
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void SlidingDoorsExec(Task* task) {
    TaskWork* tw = task->work;
    StepSlidingDoors(SlidingDoorsWidth(tw), SlidingDoorsSpeed(tw), GetEventFlagByte(35));
    DrawSlidingDoors(task);
}

// ---- the flag statue ----

constexpr int16_t kFlagStatueFlags[8] = {150, -1, 213, 273, -1, -1, 402, 460};
// The statue has a separate place for each of its three states, since the closed object, the
// action and the open object each have a different origin.
constexpr Vec3 kStatueClosedAt = {-357.5f, 277.55f, 867.65f};
constexpr Vec3 kStatueOpeningAt = {-353.76f, 101.42f, 893.69f};
constexpr Vec3 kStatueOpenAt = {-310.84f, 64.67f, 858.25f};
constexpr int kStatueClosedObject = 64, kStatueOpenObject = 66, kStatueOpenGround = 63, kStatueAction = 19;
constexpr int kStatueNodes = 14;
constexpr uint32_t kStatueRegistration = 0x28000000;
constexpr SpriteFxParams kSparkle = {4.0f, 0.1f, 0.2f, 0.2f, 0.05f, {}, {0.0f, 1.0f, 0.0f}, 1.0f, 1.0f, 1.0f, 1.0f};

float& FlagStatueFrame(TaskWork* tw) { return tw->workFloatB; }

// A character without a flag gives -1, which must be caught before the flag lookup. The answer is
// then no, so the statue stays closed for that character.
bool FlagStatueFlagSet() {
    const int32_t flag = FlagStatueFlag();
    return flag >= 0 && GetEventFlag(flag) != 0;
}

// The statue's ground: shut where it stands, or the open one where it fell.
void StatueGround(Task* task, bool open) {
    TaskWork* tw = task->work;
    // The old ground goes first, so the task never holds two. If the object is missing or no
    // dynamic object is free, the statue is left with no ground at all.
    ReleaseDynamicObjectClear(task);
    const ObjectNode* object = Orlumbra.objects[open ? kStatueOpenGround : kStatueClosedObject];
    if (object == nullptr) return;
    // The new node takes only the flags and model from the table's node and has its own place, no
    // turn, and neither child nor sibling. The shared table entry is not changed.
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    *node = {object->flags, object->model, open ? kStatueOpenAt : kStatueClosedAt, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    tw->objectPtr = node;
    RegisterDynamicCollision(kStatueRegistration, task, node);
}

void Sparkle(const Vec3& at) {
    SpriteFxParams fx = kSparkle;
    fx.position = at;
    SpawnSpriteFxSpinFromDesc(&fx);
}

// Each state has its own picture: the closed object, the action at its current frame, or the open
// object. The open ground is object 63, while the object drawn in that place is 66.
void DrawFlagStatue(Task* task) {
    TaskWork* tw = task->work;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    switch (FlagStatueStateOf(tw)) {
    case kFlagStatueClosed:
        if (ObjectNode* o = Orlumbra.objects[kStatueClosedObject]) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, kStatueClosedAt.x, kStatueClosedAt.y, kStatueClosedAt.z);
            DrawObject(o);
            kvPopMatrix1();
        }
        break;
    case kFlagStatueOpening:
        DrawActionAt(Orlumbra.actions[kStatueAction], kStatueOpeningAt, 0, FlagStatueFrame(tw));
        break;
    default:
        if (ObjectNode* o = Orlumbra.objects[kStatueOpenObject]) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, kStatueOpenAt.x, kStatueOpenAt.y, kStatueOpenAt.z);
            DrawObject(o);
            kvPopMatrix1();
        }
        break;
    }
}

// Goes from closed to opening when the flag is set, to open when the action has played, and back
// to closed when the flag is no longer set. While opening it does not look at the flag, so
// clearing it then shows only after the fall has ended.
void FlagStatueExec(Task* task) {
    TaskWork* tw = task->work;
    uint8_t& state = FlagStatueStateOf(tw);
    switch (state) {
    case kFlagStatueClosed:
        if (FlagStatueFlagSet()) {
            PlaySound(kFlagStatueSound, nullptr, 0, 0);
            FlagStatueFrame(tw) = 0.0f;
            state = kFlagStatueOpening;
        }
        break;
    case kFlagStatueOpening: {
        const Action* action = Orlumbra.actions[kStatueAction];
        // About one frame in a hundred puts a sparkle at a random point of a box reaching 30 to
        // each side in x and z and 50 up and down.
        if (Random01() < 0.01f) {
            const float sx = 2.0f * Random01() - 1.0f, sy = 2.0f * Random01() - 1.0f, sz = 2.0f * Random01() - 1.0f;
            Sparkle({kStatueOpeningAt.x + 30.0f * sx, kStatueOpeningAt.y + 50.0f * sy, kStatueOpeningAt.z + 30.0f * sz});
        }
        if (action != nullptr) {
            Matrix base;
            kvLoadIdentity(&base);
            kvTranslate(&base, kStatueOpeningAt.x, kStatueOpeningAt.y, kStatueOpeningAt.z);
            for (int k = 0; k < kStatueNodes; ++k) {
                // The chance is drawn before the matrix is worked out, so most nodes cost almost
                // nothing. With 14 nodes at 2 in 100 this makes about 0.28 sparkles a frame.
                if (Random01() >= 0.02f) continue;
                Matrix m;
                // The base matrix already holds the statue's place, so the translation of the
                // node's matrix, elements 12 to 14, is a point in the world.
                if (CalcMotionNodeMatrices(&base, action, FlagStatueFrame(tw), k, &m) != 0) Sparkle({m.m[12], m.m[13], m.m[14]});
            }
        }
        FlagStatueFrame(tw) += 0.5f;
        // The action runs at half a frame per call and stops one frame short of its last: 60
        // frames give a last frame of 59, so it ends at 58, after 116 calls.
        if (FlagStatueFrame(tw) >= LastFrame(action) - 1.0f) {
            state = kFlagStatueOpen;
            // Only now does the ground change; until the fall is over the closed statue's ground
            // stays in force.
            StatueGround(task, true);
        }
        break;
    }
    default:
        // The flag belongs to the current character, so a change of character can close the statue
        // as well as a cleared flag. It snaps shut without playing the action backwards.
        if (!FlagStatueFlagSet()) {
            state = kFlagStatueClosed;
            StatueGround(task, false);
        }
        break;
    }
    SetSolidNearPlayer(tw, 290.0f);
    DrawFlagStatue(task);
}

// ---- the time-of-day models ----

constexpr Vec3 kModelAAt = {-45.0f, 90.0f, 1180.0f}, kModelBAt = {1432.5f, 240.0f, 780.0f};

// Serves as both exec and display, as there is nothing to step. Time of day 2 picks objects 82 and
// 85; every other value picks 81 and 84.
void DrawTimeOfDayModels(Task*) {
    const bool night = GetFieldTimeOfDay() == 2;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    if (Model* a = ModelOf(night ? 82 : 81)) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, kModelAAt.x, kModelAAt.y, kModelAAt.z);
        DrawModel(a);
        kvPopMatrix1();
    }
    // Model A is already drawn here, so this return drops only model B when the camera is 1000 or
    // more away from it.
    if (!CameraWithin(kModelBAt, 1000.0f)) return;
    if (Model* b = ModelOf(night ? 85 : 84)) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, kModelBAt.x, kModelBAt.y, kModelBAt.z);
        if (night) DrawModelCulledMesh(b, 0, 1.0f);
        else LateDrawModelCulledDefault(b, 1);
        kvPopMatrix1();
    }
}

// ---- the swinging gate ----

constexpr int kSwingingGateModel = 2;

// Seen only with the camera within 400 of it, as its exec moves it: a
// paused frame shows no more of the field than play does.
bool SwingingGateInView(const TaskWork* tw) { return CameraWithin(tw->position, 400.0f); }

void DrawSwingingGate(Task* task) {
    TaskWork* tw = task->work;
    Model* gate = Orlumbra.models[kSwingingGateModel];
    if (gate == nullptr || !SwingingGateInView(tw)) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawModel(gate);
    kvPopMatrix1();
}

// With the camera out of range nothing is stepped, so the gate stops mid-swing and goes on from
// there later. Opening and speed are kept apart, which lets the gate carry its speed over when a
// player comes or goes.
void SwingingGateExec(Task* task) {
    TaskWork* tw = task->work;
    if (!SwingingGateInView(tw)) return;
    float& a = SwingingGateOpening(tw);
    float& v = SwingingGateSpeed(tw);
    bool near = false;
    const int32_t nearest = FindNearestPlayer(&tw->position);
    // An index outside the slots, or a slot without a work, counts as nobody near, and the gate
    // closes.
    if (nearest >= 0 && nearest < kPlayerSlotCount && PlayerTaskWorks[nearest] != nullptr) {
        near = DistanceSq(PlayerTaskWorks[nearest]->position, tw->position) < 900.0f;
    }
    if (near) {
        // Up to 0.65 of the 16384 range the speed grows by 40 a frame to 768; past that it drops
        // by 30 a frame but not below 112, so the gate reaches its end. A gate still closing in
        // that last part turns at once, as the lower bound lifts its speed to 112.
        v = a >= 10649.6f ? std::max(v - 30.0f, 112.0f) : std::min(v + 40.0f, 768.0f);
    } else {
        // The mirror of opening, with braking below 0.35 of the range. When a player leaves a
        // fully open gate whose speed is 112, the speed goes 72, 32, -8, so it starts to close on
        // the third frame.
        v = a <= 5734.4f ? std::min(v + 30.0f, -112.0f) : std::max(v - 40.0f, -768.0f);
    }
    // The speed is not cleared at the ends; the clamp alone holds the gate there.
    a = std::clamp(a + v, 0.0f, 16384.0f);
    tw->rotation.y = kSwingingGateBase + static_cast<int32_t>(a);
    DrawSwingingGate(task);
}

// ---- the shaft and its rope ----

constexpr int kRopeObject = 83;
constexpr uint16_t kRopePoints = 33;
constexpr float kRopeStep = 3.0f, kRopeFirst = 6.0f;
// The rope stands at y -400, so a climber has to be more than 60 above its place before the trip
// up begins.
constexpr float kRopeTopY = -340.0f;
constexpr int32_t kShaftWaitFrames = 20, kRideFromPoint = 10;

PathData* RopePathOf(const Task* rope) { return static_cast<PathData*>(rope->work->workPtrB); }
uint8_t& ShaftGoingUp(TaskWork* tw) { return tw->spareByteA; }
int32_t& ShaftWait(TaskWork* tw) { return tw->workIntB; }

// Player 0's display height offset, in rope steps.
uint16_t RopeSkip() {
    const PlayerWork* pw = PlayerWorks[0];
    if (pw == nullptr) return 0;
    // Gub's height offset is read from a different physics entry than the other characters'.
    const float h = GetCurrentCharacter() == Character::Gub ? pw->physics[29] : pw->physics[32];
    // Half a unit is added and the result cut to a whole step: an offset of 5.5 gives 2. The clamp
    // leaves the path at least two points, 33 - 31.
    const int k = static_cast<int>((h + 0.5f) / 3.0f);
    return static_cast<uint16_t>(std::clamp(k, 0, kRopePoints - 2));
}

// Seen, and climbable, only with the camera within 200 across of it.
bool RopeInView(const TaskWork* tw) {
    const float dx = CameraData.position.x - tw->position.x, dz = CameraData.position.z - tw->position.z;
    return dx * dx + dz * dz < 200.0f * 200.0f;
}

void DrawRope(Task* task) {
    TaskWork* tw = task->work;
    Model* rope = ModelOf(kRopeObject);
    if (rope == nullptr || !RopeInView(tw)) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawModel(rope);
    // The rope is one model drawn twice, the second 100 higher, to make up its length.
    kvTranslate(nullptr, 0.0f, 100.0f, 0.0f);
    DrawModel(rope);
    kvPopMatrix1();
}

// Out of view the child tasks rest too, not just the drawing.
void RopeExec(Task* task) {
    if (!RopeInView(task->work)) return;
    RunChildTasks(task);
    DrawRope(task);
}

void RopeMain(Task* task) {
    TaskWork* tw = task->work;
    task->destructor = FreeTwoWorkBuffers;
    task->display = DrawRope;
    // A player standing taller starts further up the rope.
    const uint16_t k = RopeSkip();
    // Skipping k points takes k from the count and raises the start by k steps of 3, so the top
    // end stays where it was: k = 2 gives 31 points from 12 instead of 33 from 6. The offset is
    // read once, when the rope is set up.
    BuildClimbPath(task, static_cast<uint16_t>(kRopePoints - k), kRopeFirst + kRopeStep * static_cast<float>(k));
    tw->mode = 1;
    task->exec = RopeExec;
}

void DrawShaftFade(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kShaftArriving || tw->mode == kShaftFadingIn || tw->mode == kShaftFadingOut) {
        DrawPierScreenFade(ShaftFade(tw));
    }
}

// The modes run watching, fading out, arriving, fading in and back to watching, which is not the
// order of their numbers. The fade goes from 1 to 0 and back by 0.02 a frame, about 50 frames each
// way, with the move made at 0 so that the jump is not seen.
void ShaftExec(Task* task) {
    TaskWork* tw = task->work;
    RunChildTasks(task);
    Task* rope = ShaftRope(task);
    switch (tw->mode) {
    case kShaftWatching: {
        const TaskWork* p = PlayerTaskWorks[0];
        bool go = false;
        // The arrival place of the trip up lies about 68 across from the shaft's top, outside this
        // 30 radius; moved closer, it would send the player straight down again.
        if (IsPlayer0InCylinder(&kShaftTop, 30.0f, 30.0f) != 0) {
            ShaftGoingUp(tw) = 0;
            go = true;
        } else if (rope != nullptr && p != nullptr && (GetPlayerOnObjectMask(rope) & 1) != 0 && p->position.y > kRopeTopY) {
            ShaftGoingUp(tw) = 1;
            go = true;
        }
        if (go) {
            // Input stays off through the whole trip and comes back only when the fade in is done,
            // so every way out of the trip must pass that step.
            ClearPlayerInputFlag(0);
            ShaftFade(tw) = 1.0f;
            tw->mode = kShaftFadingOut;
        }
        break;
    }
    case kShaftFadingOut:
        ShaftFade(tw) -= 0.02f;
        if (ShaftFade(tw) <= 0.0f) {
            ShaftFade(tw) = 0.0f;
            ShaftWait(tw) = kShaftWaitFrames;
            tw->mode = kShaftArriving;
        }
        break;
    case kShaftArriving:
        // Counts down before the test, so with 20 set the player is moved on the 20th call in this
        // mode.
        if (--ShaftWait(tw) > 0) break;
        if (ShaftGoingUp(tw) != 0) {
            RequestPlayerAction(0, 24);
            SetPlayerPosition(0, kShaftArrivalUp.x, kShaftArrivalUp.y, kShaftArrivalUp.z);
            SetPlayerAngle(0, 0, PlayerYaw::FromHeading(Heading(kShaftArrivalYaw)), 0);
        } else {
            // The player is put at the rope's place first; without a rope or a path he just stays
            // there. Otherwise he joins the path at point 10, below the height that would start
            // the trip up when no points are skipped.
            SetPlayerPosition(0, kShaftRopePlace.x, kShaftRopePlace.y, kShaftRopePlace.z);
            if (rope != nullptr && RopePathOf(rope) != nullptr) {
                const PlayerTurn turn{0, Heading::OfObjectZ(ObjectYaw(rope->work->rotation.y)), 0};
                RequestPlayerPathFrom(0, RopePathOf(rope), kRideFromPoint, turn);
            }
        }
        ResetCameraFlags();
        tw->mode = kShaftFadingIn;
        break;
    case kShaftFadingIn:
        ShaftFade(tw) += 0.02f;
        if (ShaftFade(tw) >= 1.0f) {
            ShaftFade(tw) = 1.0f;
            SetPlayerInputFlag(0);
            tw->mode = kShaftWatching;
        }
        break;
    default: break;
    }
    DrawShaftFade(task);
}

} // namespace

// Modes 0 and 2 put the doors shut or open at once; 1 closes and 3 opens them with a gentle start
// and end. Any other mode keeps the speed, and the width goes on changing by it.
void StepSlidingDoors(float& w, float& v, uint8_t mode) {
    switch (mode) {
    case 0: w = v = 0.0f; break;
    case 2:
        w = kDoorsOpen;
        v = 0.0f;
        break;
    // Closing gathers speed by 0.03 a frame to -0.5 and, from a width of 16 down, brakes by 0.06
    // to -0.05. It never brakes to zero, or the doors could stop before they are shut.
    case 1: v = w <= 16.0f ? std::min(v + 0.06f, -0.05f) : std::max(v - 0.03f, -0.5f); break;
    // The same the other way round, braking from 24, which is also 16 short of the end at 40.
    case 3: v = w < 24.0f ? std::min(v + 0.03f, 0.5f) : std::max(v - 0.06f, 0.05f); break;
    default: break;
    }
    w = std::clamp(w + v, 0.0f, kDoorsOpen);
}

// Characters 1, 4 and 5 have no flag in the table. The number is held unsigned, so a negative one
// turns large and gives -1 as well.
int32_t FlagStatueFlag() {
    const uint32_t c = GetCurrentCharacter();
    return c < 8 ? kFlagStatueFlags[c] : -1;
}

const PathData* RopePath(const Task* rope) { return rope != nullptr ? RopePathOf(rope) : nullptr; }

void SetUpOrlumbraWaveBand() { SetUpFieldWaterStrip(kWaveBand); }

// No strips means the band has not been laid, so there is nothing to queue.
void QueueOrlumbraWaveBand() {
    if (CurrentLevel != Level::Orlumbra || CurrentAct != 0 || SegmentChainSlots[0].strips == 0) return;
    LateDrawCallback(DrawWaveBand, 0, kFieldWaterDepth, 0);
}

void GateSetMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kGateSetPlace;
    tw->rotation.y = kGateSetYaw;
    GateSetRows[0] = {0, kShapeBox, 0x77, 0xE0, kEntryDisabled, {-4.1614f, 21.3801f, 488.383f}, 35.68f, 7.5f, 489.62f, 0, {0, 0, 0}};
    // The sphere centres are the positions of object 67's children, taken in sibling order. If
    // there are fewer than six, the remaining rows keep their centre at 0, 0, 0.
    const ObjectNode* sphere = Orlumbra.objects[kGateSpheres] != nullptr ? Orlumbra.objects[kGateSpheres]->child : nullptr;
    for (int k = 1; k < 7; ++k) {
        GateSetRows[k] = {0, kShapeSphere, 0x77, 0xE0, 0, {0, 0, 0}, 20.0f, 0, 0, 0, {0, 0, 0}};
        if (sphere != nullptr) {
            GateSetRows[k].centre = sphere->position;
            sphere = sphere->sibling;
        }
    }
    InitCollision(task, GateSetRows, 7, 4);
    // The box reaches 488.4 + 489.6 = 978 along z from the gate set's place, so 1000 takes in all
    // of it. A longer box would need a larger radius.
    if (tw->collision != nullptr) tw->collision->radius = 1000.0f;
    task->destructor = GateSetEnd;
    task->display = DrawGateSet;
    task->exec = GateSetExec;
    tw->mode = 1;
}

void SlidingDoorsMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kSlidingDoorsPlace;
    SlidingDoorsWidth(tw) = SlidingDoorsSpeed(tw) = 0.0f;
    task->display = DrawSlidingDoors;
    task->exec = SlidingDoorsExec;
    tw->mode = 1;
}

// With the flag already set the statue starts open, with the open ground, so the fall is not
// played again each time the act starts.
void FlagStatueMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kStatueClosedAt;
    const bool open = FlagStatueFlagSet();
    FlagStatueStateOf(tw) = open ? kFlagStatueOpen : kFlagStatueClosed;
    FlagStatueFrame(tw) = 0.0f;
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
    StatueGround(task, open);
    task->destructor = ReleaseDynamicObjectClear;
    task->display = DrawFlagStatue;
    task->exec = FlagStatueExec;
    tw->mode = 1;
}

void TimeOfDayModelsMain(Task* task) {
    task->work->position = kModelAAt;
    task->display = DrawTimeOfDayModels;
    task->exec = DrawTimeOfDayModels;
    task->work->mode = 1;
}

void SwingingGateMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kSwingingGatePlace;
    tw->rotation.y = kSwingingGateBase;
    SwingingGateOpening(tw) = SwingingGateSpeed(tw) = 0.0f;
    task->display = DrawSwingingGate;
    task->exec = SwingingGateExec;
    tw->mode = 1;
}

void ShaftEntranceMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kShaftTop;
    task->destructor = DestroyChildTasks;
    task->display = DrawShaftFade;
    if (Task* rope = CreateChildTask(kTaskWork, RopeMain, task)) {
        rope->work->position = kShaftRopePlace;
        rope->work->rotation.y = kShaftRopeYaw;
        // Called by hand once the place and yaw are in the work, so the rope is set up before the
        // shaft first runs. RopeMain then puts RopeExec in its own stead, which keeps the path
        // from being built twice.
        RopeMain(rope);
    }
    ShaftFade(tw) = 1.0f;
    task->exec = ShaftExec;
    tw->mode = kShaftWatching;
}

int CreateOrlumbraFixedObjects(int act, Task** slots, int room) {
    struct Fixed {
        uint8_t flags;
        void (*main)(Task*);
    };
    constexpr uint8_t kWork = kTaskWork, kWorkExt = kTaskWork | kTaskExtWork;
    static constexpr Fixed kAct0[] = {{kWork, GateSetMain},         {kWork, SlidingDoorsMain},  {kWorkExt, FlagStatueMain},
                                      {kWork, TimeOfDayModelsMain}, {kWork, SwingingGateMain}, {kWork, ShaftEntranceMain}};
    static constexpr Fixed kAct1[] = {{kWorkExt, SteppingStonesMain}};
    static constexpr Fixed kAct2[] = {{kWorkExt, RisingPillarMain}, {kWork, SandEntryMain}, {kWork, OrlumbraUvScrollerMain}};
    std::span<const Fixed> list;
    switch (act) {
    case 0: list = kAct0; break;
    case 1: list = kAct1; break;
    case 2: list = kAct2; break;
    default: break;
    }
    int n = 0;
    for (const Fixed& f : list) {
        // Tested before the task is made, so no task exists without a slot to hold it.
        if (n >= room) break;
        Task* t = CreateTask(f.flags, 3, f.main);
        // A task that could not be made takes no slot and the rest follow on, so the filled slots
        // have no gaps and the count returned covers them exactly.
        if (t == nullptr) continue;
        f.main(t);
        slots[n++] = t;
    }
    // The band needs no slot, so it is laid even when the room has run out.
    if (act == 0) SetUpOrlumbraWaveBand();
    return n;
}
