/*
 * Runs two scripted pods and the jets of the first. The flying pod hovers or glides to a target,
 * turning and banking on the way, while a second task made with it blends the jet models between
 * two shapes and draws them at the pod's placement. The landing pod is a task with its own modes:
 * it probes the ground, waits, falls, plays its landing and throws dust. Scripts reach the tasks
 * through three globals that name the latest made, and jets work only while GraxolPodTask is their
 * own pod. The pod's destructor ends its jets before it frees the block they read.
 */
#include "events/objects/actors/graxol_pod.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/actors/actor_draw.h"
#include "events/objects/actors/actor_models.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"

Task* GraxolPodTask = nullptr;
Task* GraxolJetTask = nullptr;
Task* GraxolPodBTask = nullptr;

namespace {

constexpr int32_t kPodTaskList = 5;
constexpr int32_t kJetTaskList = 3;
constexpr int32_t kPodLightSet = 2;
// At 5 degrees a pass one bob takes 72 passes.
constexpr float kBobStep = 5.0f;          // degrees a frame
// A circle is 65536 units, so a degree is 182.04, cut to a whole number.
constexpr int32_t kOneDegree = 182;
constexpr int32_t kBankStep = 91;
// 5461 units, which is 30 degrees.
constexpr int32_t kBankLimit = 0x1555;
constexpr int32_t kAheadLow = 0x3F4A;     // within a degree of a right angle to the side
constexpr int32_t kAheadHigh = 0x40B6;
constexpr float kSnap = 1.0f;
constexpr float kJetStep = 0.05f;
constexpr float kFlameShown = 0.3f;
constexpr uint32_t kFlameAttributes = 48;
constexpr uint32_t kFlameQueue = 4;
// The top three bits of a texture word are kept; the other 29 take the jet's texture number.
constexpr uint32_t kTextureKeptBits = 0xE0000000u;
constexpr float kFallAcceleration = 0.09f;
constexpr float kLandFrameStep = 0.2f;
constexpr float kLandStartFrame = 40.0f;
constexpr float kProbeLength = 1000.0f;
constexpr uint8_t kPodBShadowOn = 0x02;
constexpr uint8_t kPodBStarted = 0x01;
constexpr uint32_t kSeatNode = 3;
constexpr float kAngleUnitsPerRadian = 65536.0f / 6.283185307f;

// Where the three jets sit on the pod: the main cluster and the two sides.
constexpr Vec3 kMainJets = {0.0f, 9.0f, -44.0f};
constexpr Vec3 kSideJets[2] = {{14.0f, 2.0f, -29.0f}, {-14.0f, 2.0f, -29.0f}};
constexpr Vec3 kDustPoints[4] = {{-34.7f, 0, 51.4f}, {34.7f, 0, 51.4f}, {-34.7f, 0, -51.4f}, {34.7f, 0, -51.4f}};

// The texture cycles' periods; their counters and phases start staggered.
constexpr int32_t kTexturePeriods[kGraxolJetCount] = {3, 4, 5, 3, 4};
constexpr int32_t kTextureCounters[kGraxolJetCount] = {0, 0, 1, 1, 1};
constexpr int32_t kTexturePhases[kGraxolJetCount] = {0, 1, 2, 0, 1};
constexpr int32_t kSpritePeriod = 2;

// The landing pod's motion block: its drop shadow.
struct GraxolPodBShadow {
    float shadowSize;
    // Keeps shadowHeight at byte 52 (4 + 12 * 4) of the motion block this struct is laid over, so
    // it must not be dropped or resized.
    float reserved[12];
    float shadowHeight;
};

// Gives null for a missing task, work or block, which is how the script calls notice that there is
// no pod to act on.
GraxolPodBlock* BlockOf(Task* t) {
    return (t != nullptr && t->work != nullptr) ? static_cast<GraxolPodBlock*>(t->work->workPtrB) : nullptr;
}

// objectFloat counts degrees: 90 becomes 16384, where the sine is 1, so the pod moves one unit up
// and down. The height is added only for drawing and never enters position, so it does not disturb
// the glide.
float BobHeight(const TaskWork* tw) { return kvSin(static_cast<int32_t>(tw->objectFloat * 65536.0f / 360.0f)); }

// Serves the pod and its jets, so both get the same bob and bank. The bank comes after the turn
// about y and therefore rolls the pod about its own z axis, the one it flies along. The caller has
// to pop the matrix.
void PushPodPlacement(const TaskWork* tw, const GraxolPodBlock* b) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + BobHeight(tw), tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (b->bank) kvRotateZ(nullptr, b->bank);
}

Vec3 Normalised(Vec3 v) {
    const float l = land::Length(v);
    // A zero vector stays zero instead of being divided by its length; Glide meets this when the
    // pod is right on its target.
    return l > 0.0f ? land::Scale(v, 1.0f / l) : Vec3{0.0f, 0.0f, 0.0f};
}

void EaseBankBack(GraxolPodBlock* b) {
    // A bank of one step or less goes straight to 0, so the pod does not swing past level: 200,
    // 109, 18, 0.
    if (b->bank > kBankStep) b->bank -= kBankStep;
    else if (b->bank < -kBankStep) b->bank += kBankStep;
    else b->bank = 0;
}

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// How far along its way the pod has come, by its ground track. Its height
// follows the straight line from the start on this share, so it stands at
// the target's height whenever it stands over the target, however it turned
// on the way; a share of the distances through the air counts the height
// it is still short of, and a pod that turned came in low and stayed so.
float ShareAlong(const TaskWork* tw, const GraxolPodBlock* b) {
    const float dT = FlatDistance(b->target, tw->position);
    const float dS = FlatDistance(tw->position, b->start);
    // With 30 behind it and 10 to go the share is 30 / 40 = 0.75. When start, pod and target
    // coincide the sum is 0 and the way counts as done, which also avoids 0 / 0.
    return dT + dS > 0.0f ? dS / (dT + dS) : 1.0f;
}

// A degree a frame turns the pod by this many radians.
constexpr float kTurnRadians = static_cast<float>(kOneDegree) * 6.283185307f / 65536.0f;

// The speed at which a degree a frame carries the pod round onto the
// target: the circle that leaves along its forward axis and passes through
// the target. A faster pod has the target inside its turn and only ever
// circles round it, so a turn slows it to this speed.
float SpeedOntoTarget(const TaskWork* tw, const GraxolPodBlock* b, ObjectYaw yaw, float speed) {
    const Vec3 to = {b->target.x - tw->position.x, 0.0f, b->target.z - tw->position.z};
    const float ahead = land::Dot(to, yaw.ZDirection());
    const float aside = std::fabs(land::Dot(to, yaw.XDirection()));
    // A target with no sideways distance has no turning circle, and the radius below would divide
    // by zero.
    if (aside <= 0.0f) return speed;
    // With the target 30 ahead and 10 aside the radius is (900 + 100) / 20 = 50, which at a degree
    // a frame allows a speed of about 0.87. The result can only lower the speed, not raise it.
    const float radius = (ahead * ahead + aside * aside) / (2.0f * aside);
    return std::fmin(speed, radius * kTurnRadians);
}

// Whether this frame's step passes within the snap distance of the target
// by its ground track: a step longer than the snap distance may pass over
// the target between two frames.
bool StepReaches(const TaskWork* tw, const GraxolPodBlock* b, Vec3 forward, float speed) {
    const float dx = b->target.x - tw->position.x, dz = b->target.z - tw->position.z;
    // The point of this step nearest to the target, held between the step's two ends. A target 1.5
    // ahead and 0.5 aside at speed 1.1 leaves 0.4 and 0.5, a distance of about 0.64, so the pod
    // has arrived. For a target behind it is 0, and the distance is taken from where the pod
    // stands.
    const float t = std::fmax(0.0f, std::fmin(speed, dx * forward.x + dz * forward.z));
    return std::hypot(dx - forward.x * t, dz - forward.z * t) <= kSnap;
}

// Turns toward the target and banks into the turn, then flies on along the
// pod's own forward axis, slow at both ends, on the straight line's height.
void Glide(TaskWork* tw, GraxolPodBlock* b) {
    const float along = ShareAlong(tw, b);
    // The sine runs through half a circle along the way: a base of 0.1 gives 0.1 at the start, 1.1
    // in the middle and 0.1 at the end. The base has to be above 0, since the sine adds nothing at
    // the start and the pod would not move off.
    float speed = b->baseSpeed + kvSin(static_cast<int32_t>(along * 32768.0f));
    const ObjectYaw yaw(tw->rotation.y);
    const Vec3 to = Normalised(land::Sub(b->target, tw->position));
    const float side = land::Dot(to, yaw.XDirection());
    // 0x4000, a right angle, means the target lies to neither side; smaller angles lie toward the
    // pod's x axis. The clamp keeps a rounding error past 1 from making acos return NaN.
    const int32_t a = static_cast<int32_t>(std::acos(std::fmax(-1.0f, std::fmin(1.0f, side))) * kAngleUnitsPerRadian);
    // The window is a degree either side of straight ahead; a target straight
    // behind lies at the same right angle and is turned toward instead.
    const bool ahead = land::Dot(to, yaw.ZDirection()) >= 0.0f;
    if (a >= kAheadLow && a <= kAheadHigh && ahead) {
        // Turns by just the angle that is left, so the pod does not swing to and fro across the
        // line: 0x3FC0 adds 0x40.
        tw->rotation.y += 0x4000 - a;
        EaseBankBack(b);
    } else {
        // yaw still holds the heading from before this frame's turn, so the circle is measured
        // from there.
        speed = SpeedOntoTarget(tw, b, yaw, speed);
        if (side >= 0.0f) {
            tw->rotation.y += kOneDegree;
            // The limit is tested before the step, so the bank can end one step past it: from
            // level it reaches 5460 in size, passes the test once more and stops at 5551. The
            // other side does the same.
            if (b->bank >= -kBankLimit) b->bank -= kBankStep;
        } else {
            tw->rotation.y -= kOneDegree;
            if (b->bank <= kBankLimit) b->bank += kBankStep;
        }
    }
    // The share is from before this frame's move, so the height trails the ground track by one
    // step until the arrival below sets the target's own height.
    tw->position.y = b->start.y + (b->target.y - b->start.y) * along;
    const Vec3 forward = ObjectYaw(tw->rotation.y).ZDirection();
    // On arrival the pod is put exactly on the target and goes back to hovering. Without this it
    // would fly on, since the speed never falls below the base by itself on a straight way.
    if (StepReaches(tw, b, forward, speed)) {
        tw->position = b->target;
        tw->mode = GraxolPodMode::Hover;
        return;
    }
    tw->position.x += forward.x * speed;
    tw->position.z += forward.z * speed;
}

void GraxolPodDisplay(Task* t) {
    TaskWork* tw = t->work;
    const GraxolPodBlock* b = BlockOf(t);
    if (b == nullptr) return;
    const EventActorModels& m = EventActorModelSlots;
    ApplyLightSet(kPodLightSet);
    PushPodPlacement(tw, b);
    if (m.graxolBody != nullptr) {
        if (m.graxolBodyTexlist != nullptr) SetTexlist(m.graxolBodyTexlist);
        DrawObject(m.graxolBody);
    }
    if (m.graxolPodAction != nullptr) {
        if (m.graxolPodTexlist != nullptr) SetTexlist(m.graxolPodTexlist);
        // The create call sets workFloatA to 0 and the pod's exec does not advance it, so the
        // action stands at that frame.
        DrawActionSortedMesh(m.graxolPodAction, tw->workFloatA, 0);
    }
    kvPopMatrix1();
    ApplyLightSet(0);
}

void GraxolPodExec(Task* t) {
    TaskWork* tw = t->work;
    GraxolPodBlock* b = BlockOf(t);
    if (b == nullptr) return;
    // Counts in both modes, so the bob carries on through a glide.
    tw->objectFloat += kBobStep;
    if (tw->mode == GraxolPodMode::Glide) Glide(tw, b);
    if (LogicPassesLeft == 0) GraxolPodDisplay(t);
}

void GraxolPodDestructor(Task* t) {
    if (GraxolPodTask == t) GraxolPodTask = nullptr;
    // The jets the global names may be another pod's.
    if (GraxolJetTask != nullptr) {
        const GraxolJetBlock* j = SmallWorkRecord<GraxolJetBlock>(GraxolJetTask);
        // The jets have to go first, because drawing them reads this pod's block, which is freed
        // just after.
        if (j != nullptr && j->pod == t) DestroyTask(GraxolJetTask);
    }
    if (GraxolPodBlock* b = BlockOf(t)) {
        FreeMemory(b);
        t->work->workPtrB = nullptr;
    }
}

void GraxolPodInit(Task* t) {
    t->exec = GraxolPodExec;
    t->display = GraxolPodDisplay;
    GraxolPodExec(t);
}

// ---- the jets ----

GraxolJetBlock* JetBlockOf(Task* t) { return SmallWorkRecord<GraxolJetBlock>(t); }

// Moves by 0.05 but stops exactly on the goal, which the comparisons with 0 and 1 in StepJetMode
// rely on.
float Toward(float v, float goal) {
    if (v < goal) return std::fmin(goal, v + kJetStep);
    return std::fmax(goal, v - kJetStep);
}

// Steps the flame shape and the size one after the other, in an order that depends on the mode:
// switching off first draws the flame back and then shrinks the jet, about 20 passes each from
// full. Once both have arrived, settledFrames counts the passes since. Hold falls to the default
// and leaves everything as it stands.
void StepJetMode(GraxolJetBlock* j) {
    switch (j->mode) {
    case GraxolJetMode::Off:
        if (j->flameBlend > 0.0f) j->flameBlend = Toward(j->flameBlend, 0.0f);
        else if (j->scale > 0.0f) j->scale = Toward(j->scale, 0.0f);
        else ++j->settledFrames;
        break;
    case GraxolJetMode::Low:
        if (j->scale < 1.0f) {
            // While a jet still grows in low mode its flame shape is dropped at once, not eased
            // out.
            j->flameBlend = 0.0f;
            j->scale = Toward(j->scale, 1.0f);
        } else if (j->flameBlend > 0.0f) {
            j->scale = 1.0f;
            j->flameBlend = Toward(j->flameBlend, 0.0f);
        } else {
            ++j->settledFrames;
        }
        break;
    case GraxolJetMode::Full:
        if (j->scale < 1.0f) j->scale = Toward(j->scale, 1.0f);
        else if (j->flameBlend < 1.0f) j->flameBlend = Toward(j->flameBlend, 1.0f);
        else ++j->settledFrames;
        break;
    default:
        break;
    }
}

Model* JetModel(int k) {
    ObjectNode* n = EventActorModelSlots.podJets[k];
    return n != nullptr ? static_cast<Model*>(n->model) : nullptr;
}

void ShapeJets(GraxolJetBlock* j) {
    for (int k = 0; k < kGraxolJetCount; ++k) {
        const JetShapes& s = j->shapes[k];
        Model* model = JetModel(k);
        if (model == nullptr || s.copyA == nullptr) continue;
        const float b = j->flameBlend;
        for (uint32_t v = 0; v < s.count; ++v) {
            model->points[v] = land::Add(land::Scale(s.copyA[v], 1.0f - b), land::Scale(s.copyB[v], b));
        }
        // Needed after each change of the points so that the model's buffers match them; the
        // destructor does the same.
        kvRefreshModelBuffers(model);
        if (model->materials != nullptr && model->materialCount > 0) {
            uint32_t& texture = model->materials[0].texture;
            // Phase 2 turns 0xE0000000 into 0xE0000002; the phase runs from 0 to 2.
            texture = (texture & kTextureKeptBits) | static_cast<uint32_t>(j->textureCycles[k].phase);
        }
    }
}

void DrawJetAt(ObjectNode* jet, Vec3 at, float s) {
    if (jet == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvScale(nullptr, s, s, s);
    LateDrawObjectCulled(jet, 0, 1.0f);
    kvPopMatrix1();
}

void DrawJets(const GraxolJetBlock* j, const TaskWork* pod, const GraxolPodBlock* b) {
    const EventActorModels& m = EventActorModelSlots;
    PushPodPlacement(pod, b);
    if (j->scale > 0.0f) {
        if (m.podJetTexlist != nullptr) SetTexlist(m.podJetTexlist);
        // Models 0 to 2 are drawn on the same spot, 3 and 4 one to each side.
        for (int k = 0; k < 3; ++k) DrawJetAt(m.podJets[k], kMainJets, j->scale);
        for (int k = 0; k < 2; ++k) DrawJetAt(m.podJets[3 + k], kSideJets[k], j->scale);
    }
    // The sprites have a fixed size, so they show only while the jets are larger than 0.3 and are
    // gone for about the last six steps of shrinking.
    if (j->scale > kFlameShown && m.podFlameTexlist != nullptr && m.podFlameFrames != nullptr) {
        const Vec3 points[3] = {kMainJets, kSideJets[0], kSideJets[1]};
        const Sprite flame{{}, 0.3f, 0.3f, 0, m.podFlameTexlist, m.podFlameFrames};
        for (int k = 0; k < 3; ++k)
            LateDrawWorldSprite(&flame, SpriteInModel{points[k]}, j->spriteCycles[k].phase, kFlameAttributes, kFlameQueue);
    }
    kvPopMatrix1();
}

// Also the jets' display, so the frames that only draw show them too.
void GraxolJetDisplay(Task* t) {
    const GraxolJetBlock* j = JetBlockOf(t);
    // A pod other than the one in GraxolPodTask may already be freed, so the pointer is compared
    // before it is followed.
    if (j == nullptr || j->pod == nullptr || j->pod != GraxolPodTask) return;
    DrawJets(j, j->pod->work, BlockOf(j->pod));
}

void GraxolJetExec(Task* t) {
    GraxolJetBlock* j = JetBlockOf(t);
    if (j == nullptr || j->pod == nullptr || j->pod != GraxolPodTask) return;
    // The order matters: the mode step sets the blend, ShapeJets puts it into the models, and
    // drawing comes last so that it shows this pass's shape.
    StepJetMode(j);
    ShapeJets(j);
    EV_StepFrameCycles(j);
    if (LogicPassesLeft == 0) GraxolJetDisplay(t);
}

void GraxolJetDestructor(Task* t) {
    if (GraxolJetTask == t) GraxolJetTask = nullptr;
    GraxolJetBlock* j = JetBlockOf(t);
    if (j == nullptr) return;
    for (int k = 0; k < kGraxolJetCount; ++k) {
        JetShapes& s = j->shapes[k];
        Model* model = JetModel(k);
        if (model != nullptr && s.copyA != nullptr) {
            // The model outlives the task, so its plain shape is put back. CreateJetTask takes
            // copyA from these same points, and a half-blended jet would otherwise become the next
            // pod's plain shape.
            for (uint32_t v = 0; v < s.count; ++v) model->points[v] = s.copyA[v];
            kvRefreshModelBuffers(model);
        }
        if (s.copyA != nullptr) FreeMemory(s.copyA);
        if (s.copyB != nullptr) FreeMemory(s.copyB);
    }
    FreeMemory(j);
    SetSmallWorkRecord(t, nullptr);
}

void CreateJetTask(Task* pod) {
    Task* t = CreateTask(kTaskSmallWork, kJetTaskList, GraxolJetExec);
    if (t == nullptr) return;
    auto* j = static_cast<GraxolJetBlock*>(AllocMemoryZero(1, sizeof(GraxolJetBlock)));
    if (j == nullptr) {
        FreeTask(t);
        return;
    }
    for (int k = 0; k < kGraxolJetCount; ++k) {
        j->textureCycles[k] = {kTextureCounters[k], kTexturePeriods[k], kTexturePhases[k]};
        Model* model = JetModel(k);
        const Vec3* flame = EventActorModelSlots.podJetFlames[k];
        if (model == nullptr || flame == nullptr) continue;
        const uint32_t bytes = model->vertexCount * static_cast<uint32_t>(sizeof(Vec3));
        auto* a = static_cast<Vec3*>(AllocMemory(bytes));
        auto* b = static_cast<Vec3*>(AllocMemory(bytes));
        if (a == nullptr || b == nullptr) {
            if (a != nullptr) FreeMemory(a);
            if (b != nullptr) FreeMemory(b);
            // The entry stays zero, so ShapeJets and the destructor pass over this jet and its
            // model keeps its own shape while the others go on.
            continue;
        }
        for (uint32_t v = 0; v < model->vertexCount; ++v) {
            a[v] = model->points[v];
            // Read to the model's vertex count, so a flame table must hold at least that many
            // points.
            b[v] = flame[v];
        }
        j->shapes[k] = {a, b, model->vertexCount};
    }
    for (SpriteCycle& c : j->spriteCycles) c = {0, kSpritePeriod, 0};
    j->pod = pod;
    j->scale = 1.0f;
    // The block came zeroed, so the jets start at full size with no flame shape and stay so until
    // a script picks a mode.
    j->mode = GraxolJetMode::Hold;
    SetSmallWorkRecord(t, j);
    t->display = GraxolJetDisplay;
    t->destructor = GraxolJetDestructor;
    GraxolJetTask = t;
}

void SetJetMode(int32_t mode) {
    if (GraxolJetBlock* j = JetBlockOf(GraxolJetTask)) {
        j->mode = mode;
        // Starts the count anew, so settledFrames speaks of the mode just set.
        j->settledFrames = 0;
    }
}

// ---- the landing pod ----

GraxolPodBShadow* ShadowOf(Task* t) { return ViewOf<GraxolPodBShadow>(t->motionWork); }

void ThrowDust(const TaskWork* tw) {
    // A matrix of its own, built in the order of PushPodPlacement but without bob and bank, so the
    // drawing stack is not touched.
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    // The sprites read their description while they live: one each.
    static SpriteFxParams puffs[4][15];
    for (int point = 0; point < 4; ++point) {
        const Vec3 p = land::TransformPoint(m, kDustPoints[point]);
        for (int k = 0; k < 15; ++k) {
            // k = 4 gives 16384, a quarter circle: that puff starts 10 along z from the point and
            // drifts along z at 2. The last, k = 14, lies at 315 degrees.
            const int32_t a = k * 4096; // 22.5 degrees apart
            const float c = kvCos(a), s = kvSin(a);
            // The 60 descriptions are static because they have to outlive this call; each throw
            // fills the same ones again.
            SpriteFxParams& d = puffs[point][k];
            d = {3.0f, 0.0f, 1.0f, 0.05f, 0.0f, {p.x + 10.0f * c, p.y, p.z + 10.0f * s}, {2.0f * c, 0.0f, 2.0f * s},
                 0.8f, 0.7f, 0.6f, 0.5f};
            SpawnSpriteFxSpinFromDesc(&d);
        }
    }
}

void GraxolPodBDisplay(Task* t) {
    TaskWork* tw = t->work;
    const EventActorModels& m = EventActorModelSlots;
    ApplyLightSet(kPodLightSet);
    PushTaskPlacement(tw);
    if (m.graxolPodBAction != nullptr) {
        if (m.graxolPodBTexlist != nullptr) SetTexlist(m.graxolPodBTexlist);
        DrawAction(m.graxolPodBAction, tw->objectFloat);
        Matrix here, seat;
        kvGetMatrix(&here);
        // The body that the flying pod also draws is set on node 3 at the same frame, so it
        // follows the motion through the landing.
        if (m.graxolBody != nullptr &&
            CalcMotionNodeMatrices(&here, m.graxolPodBAction, tw->objectFloat, kSeatNode, &seat) &&
            NodeMatrices.nodeCount > kSeatNode) {
            kvPushMatrix(&seat);
            if (m.graxolBodyTexlist != nullptr) SetTexlist(m.graxolBodyTexlist);
            DrawObject(m.graxolBody);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
    ApplyLightSet(0);
}

void GraxolPodBDestructor(Task* t) {
    if (GraxolPodBTask == t) GraxolPodBTask = nullptr;
}

// Start normally runs once and hands over to Still, which waits until a script sets Fall. Fall and
// Land then lead on by themselves, and Landed lasts a single pass before the pod is Still again.
void GraxolPodBExec(Task* t) {
    TaskWork* tw = t->work;
    // Without an action the landing is timed as 60 frames. A bound action must have a motion.
    const float frames = EventActorModelSlots.graxolPodBAction != nullptr
                             ? static_cast<float>(EventActorModelSlots.graxolPodBAction->motion->frameCount)
                             : 60.0f;
    switch (tw->mode) {
    case GraxolPodBMode::Start: {
        RayProbe ray{};
        ray.maxDistance = kProbeLength;
        ray.origin = tw->position;
        ray.direction = {0.0f, -1.0f, 0.0f};
        // With no ground within 1000 below there is nothing to land on, so the pod frees itself
        // and returns without using the task again.
        if (!ProbeGroundBelow(&ray)) {
            FreeTask(t);
            return;
        }
        // The ground height is taken once here; the fall and the shadow both go by it.
        tw->workFloatB = ray.hitPoint.y;
        tw->workFloatA = 0.0f;
        tw->subMode = 0;
        // The landing action stands at frame 40 during the fall and goes on from there in Land.
        tw->objectFloat = kLandStartFrame;
        tw->mode = GraxolPodBMode::Still;
        // Set only now, so the pod is not drawn before its ground is known.
        t->display = GraxolPodBDisplay;
        t->destructor = GraxolPodBDestructor;
        break;
    }
    case GraxolPodBMode::Fall:
        // The speed grows before it is used: after 10 passes it is 0.9 and the pod has dropped
        // 0.09 * 55 = 4.95.
        tw->workFloatA += kFallAcceleration;
        tw->position.y -= tw->workFloatA;
        // The last step can end below the ground, so the pod is put back on it.
        if (tw->position.y < tw->workFloatB) {
            tw->position.y = tw->workFloatB;
            tw->mode = GraxolPodBMode::Land;
        }
        break;
    case GraxolPodBMode::Land:
        tw->objectFloat += kLandFrameStep;
        // With 60 frames the dust comes between 45 and 46, about 25 passes after frame 40. At 0.2
        // a pass several passes fall into that window, so subMode lets the dust out once.
        if (tw->subMode == 0 && tw->objectFloat >= frames - 15.0f && tw->objectFloat <= frames - 14.0f) {
            ThrowDust(tw);
            tw->subMode = 1;
        }
        if (tw->objectFloat > frames - 1.0f) {
            tw->objectFloat = 0.0f;
            tw->mode = GraxolPodBMode::Landed;
        }
        break;
    case GraxolPodBMode::Landed:
        tw->mode = GraxolPodBMode::Still;
        break;
    default:
        break;
    }
    const GraxolPodBShadow* shadow = ShadowOf(t);
    if ((tw->spareByteB & kPodBShadowOn) && shadow != nullptr && LogicPassesLeft == 0) {
        int32_t ground[3] = {0, 0, 0};
        // The shadow is placed by the probed ground and not by the pod's own height, so it stays
        // below while the pod falls.
        const float at[3] = {tw->position.x, tw->workFloatB + shadow->shadowHeight, tw->position.z};
        DrawDropShadowAt(ground, at, shadow->shadowSize);
    }
    if (LogicPassesLeft == 0 && t->display != nullptr) GraxolPodBDisplay(t);
}

} // namespace

// The cycles advance independently: with a period of 3 the phase changes on each third pass and
// comes round after 9, while the sprites, with a period of 2, take 6.
void EV_StepFrameCycles(GraxolJetBlock* block) {
    if (block == nullptr) return;
    for (FrameCycle& c : block->textureCycles) {
        if (++c.counter >= c.period) {
            c.counter = 0;
            c.phase = (c.phase + 1) % 3;
        }
    }
    for (SpriteCycle& c : block->spriteCycles) {
        if (++c.counter >= c.period) {
            c.counter = 0;
            c.phase = static_cast<uint16_t>((c.phase + 1) % 3);
        }
    }
}

void EV_CreateGraxolPod(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz) {
    Task* t = CreateTask(kTaskWork, kPodTaskList, GraxolPodInit);
    if (t == nullptr) return;
    auto* b = static_cast<GraxolPodBlock*>(AllocMemoryZero(1, sizeof(GraxolPodBlock)));
    if (b != nullptr) b->baseSpeed = 0.1f;
    TaskWork* tw = t->work;
    tw->workPtrB = b;
    tw->position = {x, y, z};
    tw->rotation = {rx, ry, rz};
    tw->mode = GraxolPodMode::Hover;
    tw->objectFloat = 0.0f;
    tw->workFloatA = 0.0f;
    t->destructor = GraxolPodDestructor;
    // A new pod takes the global over. An earlier one keeps running, but script calls no longer
    // reach it and its jets stop.
    GraxolPodTask = t;
    CreateJetTask(t);
}

void EV_FreeGraxolPod() {
    if (GraxolPodTask == nullptr) return;
    FreeTask(GraxolPodTask);
    // Cleared here as well as in the destructor, so script calls after this find no pod whenever
    // the destructor runs.
    GraxolPodTask = nullptr;
}

void EV_MoveGraxolPod(float x, float y, float z) {
    GraxolPodBlock* b = BlockOf(GraxolPodTask);
    if (b == nullptr) return;
    b->target = {x, y, z};
    // The way is measured from here, so a new target in mid glide starts the share at 0 again and
    // the speed drops back to the base.
    b->start = GraxolPodTask->work->position;
    GraxolPodTask->work->mode = GraxolPodMode::Glide;
}

// Leaves mode and start alone: a glide under way goes on from the new place, with its share
// measured against the old start.
void EV_SetGraxolPodPose(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz) {
    if (GraxolPodTask == nullptr) return;
    GraxolPodTask->work->position = {x, y, z};
    GraxolPodTask->work->rotation = {rx, ry, rz};
}

void EV_SetGraxolPodParam(float speed) {
    if (GraxolPodBlock* b = BlockOf(GraxolPodTask)) b->baseSpeed = speed;
}

void EV_GraxolPodJet0() { SetJetMode(GraxolJetMode::Off); }
void EV_GraxolPodJet1() { SetJetMode(GraxolJetMode::Low); }
void EV_GraxolPodJet2() { SetJetMode(GraxolJetMode::Full); }
void EV_GraxolPodJet3() { SetJetMode(GraxolJetMode::Hold); }

Task* EV_CreateGraxolPodB(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz) {
    // Asks for the motion block as well, because the shadow's size and height are kept there.
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, kPodTaskList, GraxolPodBExec);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    tw->position = {x, y, z};
    tw->rotation = {rx, ry, rz};
    tw->mode = GraxolPodBMode::Start;
    tw->spareByteB = kPodBStarted;
    if (GraxolPodBShadow* s = ShadowOf(t)) *s = {};
    // Cleared by the pod itself when it frees itself over empty space.
    t->destructor = GraxolPodBDestructor;
    GraxolPodBTask = t;
    return t;
}

void EV_SetGraxolPodBMode(int8_t mode) {
    // The pod's first run has to come before this call. A mode set earlier replaces Start, and
    // then no ground height is probed and no display is set.
    if (GraxolPodBTask != nullptr) GraxolPodBTask->work->mode = mode;
}

void EV_SetGraxolPodBTarget(float size, float height) {
    if (GraxolPodBTask == nullptr) return;
    GraxolPodBShadow* s = ShadowOf(GraxolPodBTask);
    // A size of 0 or more turns the shadow on; a negative one turns it off and leaves the stored
    // size and height. The flag byte is replaced whole, not combined.
    if (size >= 0.0f) {
        GraxolPodBTask->work->spareByteB = kPodBShadowOn;
        if (s != nullptr) {
            s->shadowSize = size;
            s->shadowHeight = height;
        }
    } else {
        GraxolPodBTask->work->spareByteB = kPodBStarted;
    }
}

void EV_FreeGraxolPodB() {
    if (GraxolPodBTask == nullptr) return;
    FreeTask(GraxolPodBTask);
    GraxolPodBTask = nullptr;
}
