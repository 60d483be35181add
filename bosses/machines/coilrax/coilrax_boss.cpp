// The Coilrax head: its record and the fight's globals, the creation of the
// machine's parts, the head's pass (states, pose, hits, collision), the
// opening and the defeat, the motion helpers and the spline every state
// uses, the choice of the next attack, voices, hints and control locks.
#include "bosses/machines/coilrax/coilrax.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "core/draw/stage_lights.h"
#include "core/flow/stage.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "enemies/misc/boss_title.h"
#include "events/event_calls.h"
#include "events/message_boxes.h"
#include "frontend/hud/counters.h"
#include "objects/common/hints.h"
#include "objects/common/object_helpers.h"
#include "objects/common/save_point.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Runs the boss's head as one task whose pass is a state machine: the mode picks a state function,
// the state moves the head, and the rest of the pass poses its nodes, settles hits, registers
// collision and draws. A state ends by asking for the next attack, which comes from a list chosen
// by the attack phase, and losing the last hit point overrides whatever mode the state chose. The
// pods, segments and arena are separate tasks that share the globals below with the head. Paths go
// through one shared spline, which has to be filled and initialised before it is evaluated.
Task* CoilraxHeadTask;
Task* CoilraxPodTasks[2];
Task* CoilraxSegmentTasks[kCoilraxSegments];
// These two arrays point into the work of the segment tasks and own nothing. An entry is null when
// its segment could not be created or has been destroyed.
Vec3* CoilraxSegmentPositions[kCoilraxSegments];
TaskWork* CoilraxSegmentRotations[kCoilraxSegments];
int32_t CoilraxStartYaw;
int32_t CoilraxHitPoints;
static int32_t CoilraxPreviousHitPoints;
int32_t CoilraxHitPause;
int32_t CoilraxOpenTime;
// A flag, not a count: it is raised by a damaging hit and consumed when the current attack list
// runs out, so several hits during one list advance the phase by one.
uint8_t CoilraxPhaseAdvance;
int32_t CoilraxBeamTries;
uint8_t CoilraxCameraStep;
uint8_t CoilraxCameraReady;
// One bit per index into the voice table, set when that voice is really started.
uint32_t CoilraxVoicesPlayed;
uint8_t CoilraxHintPlaying;
uint8_t CoilraxDamageBurst;
const LightSlotRecord* CoilraxLightRecord;
// Node matrices in world space, as of the last pose. States run before the pose in a pass, so they
// read the previous pass's values.
static Matrix CoilraxHeadMatrices[kCoilraxHeadNodes];
CoilraxSpline CoilraxPath;

const int32_t CoilraxVoiceTable[12] = {177, 178, 1902, 1903, 172, 173, 176, 171, 174, 175, 1973, 1977};

namespace {

// Attack lists. Each number is a mode and so an index into kStates, and a negative entry ends the
// list: {2, 5, -1} is CoilraxStatePass, then CoilraxStateBeam.
constexpr int8_t kPhase0[] = {2, 5, -1};
constexpr int8_t kPhase1[] = {2, 3, 5, -1};
constexpr int8_t kPhase3[] = {2, 4, 5, -1};
constexpr int8_t kPhase4[] = {2, 6, 7, -1};
constexpr int8_t kPhase5[] = {8, -1};
constexpr int8_t kPhaseLate[] = {9, 7, -1};

constexpr int32_t kStartHitPoints = 7;
constexpr int32_t kRiseSound = 491;
constexpr int32_t kExplosionSound = 506;
// These are indices into CoilraxVoiceTable, not sound numbers: 4 plays 172 and 9 plays 175.
constexpr int32_t kHitVoice = 4, kLastHitVoice = 9;
constexpr double kTurn = 6.283185307179586;

CollisionEntry HeadSphere(Vec3 centre, float radius) {
    return {0, kShapeSphere, 0x71, 0x20, 0x200, centre, radius, 0.0f, 0.0f, 0, {0, 0, 0}};
}
// The head starts with only the first two spheres active; CoilraxStateInit disables entries 2 to
// 4, so the order of this table matters.
const CollisionEntry kHeadShapes[5] = {
    HeadSphere({0.0f, 0.0f, 0.0f}, 35.0f), HeadSphere({0.0f, 0.0f, -60.0f}, 20.0f),
    HeadSphere({0.0f, 60.0f, -80.0f}, 15.0f), HeadSphere({-50.0f, 10.0f, -80.0f}, 15.0f),
    HeadSphere({50.0f, 10.0f, -80.0f}, 15.0f),
};

// The five hints' texts by text language: Korean (EUC-KR), English,
// French, Spanish and German (Latin-1).
const char* const kHintTexts[kTextLanguageCount][5] = {
    {"\x07\xBE\xC7\xB4\xE7\xC0\xBA \xB8\xF0\xC0\xB8\xB0\xED \xC0\xD6\xB4\xC2 \xBF\xA1\xB3\xCA\xC1\xF6\n\xB9\xD9\xB7\xCE \xB5\xDA\xBF\xA1 \xC0\xD6\xBE\xEE!",
     "\x07\xB7\xCF\xBF\xC2 \xB0\xF8\xB0\xDD\xC0\xBB \xBF\xAC\xBC\xD3\xC0\xB8\xB7\xCE \xC0\xCC\xBE\xEE\xBC\xAD\n\xB1\xD7\xBF\xA1\xB0\xD4 \xB4\xD9\xB0\xA1\xB0\xA1!",
     "\x07\xC1\xB6\xC1\xBE\xBC\xAE\xC0\xBB \xB3\xEB\xB7\xC1!",
     "\x07\xC8\xB8\xC0\xFC\xC7\xCF\xB4\xC2 \xC6\xF7\xB5\xE5\xB8\xA6 \xC5\xB8\xB0\xED\n\xC1\xB6\xC1\xBE\xBC\xAE\xC0\xB8\xB7\xCE \xB0\xA1!",
     "\x07\xC1\xB6\xBD\xC9\xC7\xD8!"},
    {"\x07The villain sits right behind\nthe energy it gathers!",
     "\x07" "Chain several lock-on attacks\nto reach him!",
     "\x07" "Aim for the cockpit!",
     "\x07Ride the spinning pod\nto reach the cockpit!",
     "\x07Watch out!"},
    {"\x07Le m\xE9" "chant se tient juste derri\xE8re\nl'\xE9nergie qu'il rassemble !",
     "\x07" "Encha\xEEne plusieurs attaques cibl\xE9" "es\npour l'atteindre !",
     "\x07Vise le cockpit !",
     "\x07Monte sur la capsule qui tourne\npour atteindre le cockpit !",
     "\x07" "Attention !"},
    {"\x07\xA1" "El villano est\xE1 justo detr\xE1s\nde la energ\xED" "a que re\xFAne!",
     "\x07\xA1" "Encadena varios ataques fijados\npara alcanzarlo!",
     "\x07\xA1" "Apunta a la cabina!",
     "\x07\xA1Sube a la c\xE1psula giratoria\npara llegar a la cabina!",
     "\x07\xA1" "Cuidado!"},
    {"\x07" "Der Schurke sitzt direkt hinter\nder Energie, die er sammelt!",
     "\x07Verkette mehrere Zielangriffe,\num ihn zu erreichen!",
     "\x07Ziele auf das Cockpit!",
     "\x07Reite auf der sich drehenden Kapsel\nzum Cockpit!",
     "\x07Pass auf!"},
};
// Each hint is its own one-page list, so a hint never runs on into the
// next; its frames and voice are the same in every language.
struct HintText {
    // Used twice: as the length of the hint's page and as the time for which the boss's own voices
    // stay silent.
    int32_t frames;
    int32_t voice;
};
constexpr HintText kHints[5] = {{120, 1973}, {120, 1977}, {120, 1978}, {300, 1975}, {120, 1976}};
// Indexed by hint, then language, then page, while kHintTexts goes by language first. The second
// page has a null text and ends the list.
HintPage HintLists[5][kTextLanguageCount][2];
bool HintListsBuilt;

using StateFunc = void (*)(Task*);
// Indexed by mode, so the order has to match the mode numbers, including those written as plain
// numbers in the attack lists.
constexpr StateFunc kStates[kCoilraxStateCount] = {
    CoilraxStateInit,  CoilraxStateIntro, CoilraxStatePass,  CoilraxStateBolt,   CoilraxStateSweep, CoilraxStateBeam,
    CoilraxStatePeek,  CoilraxStateCrawl, CoilraxStateCircle, CoilraxStateBurst, CoilraxStateDefeat,
};

// One 16-bit counter serves all the steps of the opening and the defeat, for passes in some and
// for wall turns in DefeatRun. A step that relies on it needs it set by itself or by the step
// before.
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }

void HeadDestructor(Task* task) {
    // The comparison keeps a head that is destroyed late from clearing the pointer to a newer one.
    if (CoilraxHeadTask == task) CoilraxHeadTask = nullptr;
    FreeSmallWorkBuffer(task);
}

void PartDestructor(Task* task) {
    for (Task*& t : CoilraxPodTasks)
        if (t == task) t = nullptr;
    for (int i = 0; i < kCoilraxSegments; ++i)
        if (CoilraxSegmentTasks[i] == task) {
            CoilraxSegmentTasks[i] = nullptr;
            // Both pointers lead into the work of the task being destroyed, so they have to go
            // together with the task pointer; otherwise readers would follow them into released
            // work.
            CoilraxSegmentPositions[i] = nullptr;
            CoilraxSegmentRotations[i] = nullptr;
        }
    FreeSmallWorkBuffer(task);
}

// Builds a part completely or not at all: if either work block cannot be had, the task is freed
// and the caller gets null. PartDestructor is attached only after both allocations have succeeded.
Task* CreatePart(TaskFunc exec, uint8_t index) {
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 1, exec);
    if (t == nullptr) return nullptr;
    if (AllocEnemyWork(t, t->work) == nullptr || NewCoilraxWork(t) == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    t->destructor = PartDestructor;
    t->work->spareByteB = index;
    return t;
}

// Counts down its spare half-word; a release task hands the defeat flag to
// the next part each time it runs out.
void ReleaseTask(Task* task, Task* const* parts, int count, int interval, bool downward) {
    // workIntA counts passes and workIntB counts parts already handled. With an interval of 30 and
    // two pods, the flags go out on passes 30 and 60, and the task frees itself on pass 90.
    TaskWork* tw = task->work;
    if (++tw->workIntA < interval) return;
    tw->workIntA = 0;
    const int k = tw->workIntB++;
    if (k >= count) {
        FreeTask(task);
        return;
    }
    // Downward order starts at the highest index, so the segments are released from the tail end
    // towards the head.
    if (CoilraxWork* w = CoilraxWorkOf(parts[downward ? count - 1 - k : k])) w->flags |= kCoilraxDefeated;
}
void PodReleaseExec(Task* task) { ReleaseTask(task, CoilraxPodTasks, 2, 30, false); }
void SegmentReleaseExec(Task* task) { ReleaseTask(task, CoilraxSegmentTasks, kCoilraxSegments, 20, true); }

void HintTaskDestructor(Task*) { CoilraxHintPlaying = 0; }
void HintTaskExec(Task* task) {
    // Set again on every pass, because an earlier hint's task that ends while this one runs clears
    // the flag in its destructor.
    CoilraxHintPlaying = 1;
    if (--task->work->workIntA <= 0) FreeTask(task);
}

// Control comes back through the destructor, so it is restored however the lock task ends, not
// only when its time runs out.
void LockTaskDestructor(Task*) { EV_EnableControl(); }
void LockTaskExec(Task* task) {
    // Repeated each pass so that control enabled elsewhere during the lock is taken away again.
    DisableControl();
    if (--task->work->workIntA <= 0) FreeTask(task);
}

void BuildHintLists() {
    if (HintListsBuilt) return;
    HintListsBuilt = true;
    for (int h = 0; h < 5; ++h)
        for (uint32_t l = 0; l < kTextLanguageCount; ++l) {
            HintLists[h][l][0] = {kHintTexts[l][h], kHints[h].frames};
            HintLists[h][l][1] = {nullptr, 0};
        }
}

void SetHeadPosition(TaskWork* tw, const Vec3& p, Vec3* velocity) {
    // The velocity is the displacement of this pass, so it has to be worked out before the
    // position is overwritten. The opening uses it to turn the head along the curve.
    if (velocity != nullptr) *velocity = {p.x - tw->position.x, p.y - tw->position.y, p.z - tw->position.z};
    tw->position = p;
}

// Overwrites the one shared path and recomputes its knots and coefficients, so a path still being
// followed is lost.
void SetPath(const float* x, const float* y, const float* z, int n) {
    CoilraxPath.count = n;
    for (int i = 0; i < n; ++i) {
        CoilraxPath.x[i] = x[i];
        CoilraxPath.y[i] = y[i];
        CoilraxPath.z[i] = z[i];
    }
    InitCoilraxSpline(&CoilraxPath);
}

// Solves one coordinate's natural spline: sigma is a sixth of the second
// derivative at each point, 0 at both ends.
void SolveSpline(const float* p, const float* knots, int n, float* sigma) {
    for (int i = 0; i < n; ++i) sigma[i] = 0.0f;
    if (n < 3) return;
    float diag[kCoilraxSplinePoints], rhs[kCoilraxSplinePoints];
    for (int i = 1; i < n - 1; ++i) {
        const float h0 = knots[i] - knots[i - 1], h1 = knots[i + 1] - knots[i];
        diag[i] = 2.0f * (h0 + h1);
        // Points that coincide give a segment of length 0; its slope counts as 0 instead of
        // dividing by zero.
        rhs[i] = (h1 > 0.0f ? (p[i + 1] - p[i]) / h1 : 0.0f) - (h0 > 0.0f ? (p[i] - p[i - 1]) / h0 : 0.0f);
    }
    // Forward sweep of the tridiagonal system (second derivatives m: the
    // equations h0 m0 + 2 (h0 + h1) m1 + h1 m2 = 6 (slope differences)).
    for (int i = 2; i < n - 1; ++i) {
        const float h = knots[i] - knots[i - 1];
        // A zero diagonal means that both segments beside the previous point have no length, so
        // there is nothing to eliminate. The back substitution gives such a point m = 0.
        if (diag[i - 1] == 0.0f) continue;
        const float f = h / diag[i - 1];
        diag[i] -= f * h;
        rhs[i] -= f * rhs[i - 1];
    }
    float m[kCoilraxSplinePoints] = {};
    // Runs backwards because each m needs the one after it. The end entries stay 0, which is the
    // natural end condition.
    for (int i = n - 2; i >= 1; --i) {
        const float h1 = knots[i + 1] - knots[i];
        m[i] = diag[i] != 0.0f ? (6.0f * rhs[i] - h1 * m[i + 1]) / diag[i] : 0.0f;
    }
    for (int i = 0; i < n; ++i) sigma[i] = m[i] / 6.0f;
}

float EvalCoordinate(const float* p, const float* knots, const float* sigma, int n, float t) {
    // Finds the last segment whose first knot is not beyond t. The upper limit n - 2 keeps i + 1
    // valid, so t = 1 falls in the last segment instead of past it. At least two points are
    // needed.
    int lo = 0, hi = n - 2;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (knots[mid] <= t) lo = mid;
        else hi = mid - 1;
    }
    const int i = lo;
    const float h = knots[i + 1] - knots[i];
    const float u = t - knots[i];
    if (h <= 0.0f) return p[i];
    // The cubic in u, the distance from the segment's first knot. With knots 0, 0.5, 1, values 0,
    // 1, 0 and a middle sigma of -2, t = 0.25 gives 0.25 * (2 + 1) - 4 * 0.015625 = 0.6875, above
    // the 0.5 of a straight line.
    return p[i] + u * ((p[i + 1] - p[i]) / h - h * (2.0f * sigma[i] + sigma[i + 1])) + 3.0f * sigma[i] * u * u +
           ((sigma[i + 1] - sigma[i]) / h) * u * u * u;
}

} // namespace

static const int8_t* const CoilraxAttackSequences[] = {
    kPhase0, kPhase1, kPhase1, kPhase3, kPhase4, kPhase5, kPhaseLate, kPhaseLate, kPhaseLate,
    kPhaseLate, kPhaseLate, kPhaseLate, kPhaseLate, kPhaseLate, kPhaseLate, kPhaseLate, kPhaseLate, kPhaseLate,
    nullptr,
};

CoilraxWork* CoilraxWorkOf(const Task* task) { return SmallWorkRecord<CoilraxWork>(task); }

CoilraxWork* NewCoilraxWork(Task* task) {
    // The record hangs on the task's small work, so the task must have been created with
    // kTaskSmallWork.
    if (task == nullptr || task->smallWork == nullptr) return nullptr;
    auto* w = static_cast<CoilraxWork*>(AllocMemoryZero(1, sizeof(CoilraxWork)));
    SetSmallWorkRecord(task, w);
    return w;
}

void CreateCoilraxPodsAndSegments() {
    for (uint8_t pod = 0; pod < 2; ++pod) CoilraxPodTasks[pod] = CreatePart(CoilraxPodExec, pod);
    for (int i = kCoilraxSegments - 1; i >= 0; --i) {
        uint8_t index = static_cast<uint8_t>(i);
        // The spare byte carries both the segment's index and its kind bits, so whoever reads it
        // has to separate the two. Segments 2, 5, 8 and 11 get the spiked bit and 12 the tail bit.
        if (i == 2 || i == 5 || i == 8 || i == 11) index |= kCoilraxSpiked;
        if (i == 12) index |= kCoilraxTail;
        Task* t = CreatePart(CoilraxSegmentExec, index);
        CoilraxSegmentTasks[i] = t;
        CoilraxSegmentPositions[i] = t != nullptr ? &t->work->position : nullptr;
        CoilraxSegmentRotations[i] = t != nullptr ? t->work : nullptr;
    }
}

void CreateCoilraxParts() {
    CreateCoilraxPodsAndSegments();
    CoilraxHeadTask = CreatePart(CoilraxBossExec, 0);
    // Replaces the destructor set by CreatePart, which clears only pod and segment entries and
    // would leave CoilraxHeadTask pointing at a dead task.
    if (CoilraxHeadTask != nullptr) CoilraxHeadTask->destructor = HeadDestructor;
    if (Task* arena = CreateTask(kTaskWork | kTaskSmallWork, 3, CoilraxArenaExec)) (void)arena;
    CoilraxStartYaw = 0;
    InitMusic();
}

void CoilraxBossExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    // The state functions use the record without testing it again, so this check protects them
    // too.
    if (w == nullptr) return;
    const int8_t before = tw->mode;
    // The state runs first. On the first pass CoilraxStateInit fills the hit points before the
    // test for defeat below, and on later passes a state can still see the hit flags before they
    // are cleared here.
    kStates[std::clamp<int>(tw->mode, 0, kCoilraxStateCount - 1)](task);
    CoilraxPoseHead(task);
    CoilraxPreviousHitPoints = CoilraxHitPoints;
    // This bit opens the head and starts the hit pause but costs no hit point; only
    // kCoilraxDamaged does that.
    if (tw->flags & kCoilraxHitBit) {
        tw->flags &= static_cast<uint16_t>(~kCoilraxHitBit);
        CoilraxOpenTime = 10;
        CoilraxHitPause = 30;
    } else if (w->flags & kCoilraxDamaged) {
        w->flags &= ~kCoilraxDamaged;
        tw->flags &= static_cast<uint16_t>(~kCoilraxHitBit);
        --CoilraxHitPoints;
        CoilraxOpenTime = 10;
        CoilraxHitPause = 30;
        CoilraxDamageBurst = 1;
        CoilraxPhaseAdvance = 1;
        CreateCoilraxEffect(CoilraxHitFlashExec, tw->position);
        PlayCoilraxVoice(CoilraxHitPoints > 0 ? kHitVoice : kLastHitVoice);
        TraceBossState("Coilrax hit", tw->mode, static_cast<float>(CoilraxHitPoints));
    }
    BossHitPoints = static_cast<float>(CoilraxHitPoints);
    // A state may have ended the task during this very pass, and a task already set to DestroyTask
    // must not enter the collision list.
    if (task->exec != DestroyTask && !(w->flags & kCoilraxCollisionOff)) RegisterCollision(tw);
    CoilraxBossDisplay(task);
    // Comes after the state has run, so a mode chosen by the state cannot keep a beaten boss
    // fighting.
    if (CoilraxHitPoints < 1) tw->mode = kCoilraxDefeat;
    if (tw->mode != before) {
        // Each new mode begins at step 0. The defeat mode is set again every pass but counts as a
        // change only once, so its steps are not restarted.
        tw->subMode = 0;
        TraceBossState("Coilrax", tw->mode, static_cast<float>(CoilraxHitPoints));
    }
}

void CoilraxPoseHead(Task* task) {
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    // Starting from identity instead of the current matrix leaves the camera out, so the node
    // matrices and the points taken from them are in world space.
    kvLoadIdentity(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    ComputeObjectNodeMatrices(CoilraxData.head, CoilraxHeadMatrices, kCoilraxHeadNodes);
    kvPopMatrix1();
}

Vec3 CoilraxNodePoint(int32_t node) {
    const Matrix& m = CoilraxHeadMatrices[std::clamp(node, 0, kCoilraxHeadNodes - 1)];
    // Elements 12 to 14 hold the matrix's translation, which is the node's position at the last
    // pose.
    return {m.m[12], m.m[13], m.m[14]};
}

Vec3 CoilraxMouthPoint(const TaskWork* tw) {
    // 40 ahead of the head's centre along its pitch and yaw.
    const float c = kvCos(tw->rotation.x) * 40.0f;
    return {tw->position.x + kvSin(tw->rotation.y) * c, tw->position.y - kvSin(tw->rotation.x) * 40.0f,
            tw->position.z + kvCos(tw->rotation.y) * c};
}

int32_t StepCoilraxAngle(int32_t angle, int32_t target, int32_t step) {
    // Taking the difference as a signed 16-bit value turns the short way round. From 0xFF00 to
    // 0x0100 it is +512, so a step of 256 gives 0x0000 rather than a turn backwards through the
    // whole circle.
    const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(target - angle));
    if (diff > step) return (angle + step) & 0xFFFF;
    if (diff < -step) return (angle - step) & 0xFFFF;
    // The target is returned as given, unmasked, so a negative yaw from CoilraxYawOf stays
    // negative. The next call copes with that, since it looks only at the low 16 bits of the
    // difference.
    return target;
}

// Yaw 0 points along +z and +x is a quarter turn, 16384. The result lies between -32768 and 32768.
int32_t CoilraxYawOf(float dx, float dz) {
    return static_cast<int32_t>(std::atan2(static_cast<double>(dx), static_cast<double>(dz)) * 65536.0 / kTurn);
}

int32_t CoilraxPitchOf(const Vec3& v) {
    const double flat = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.z) * v.z);
    // The sign of y is reversed because a negative pitch points the nose up; MoveTowardGoal
    // reverses it again when it turns pitch into vertical speed.
    return static_cast<int32_t>(std::atan2(-static_cast<double>(v.y), flat) * 65536.0 / kTurn);
}

void FaceCoilraxMotion(TaskWork* tw, const Vec3& v, int32_t step) {
    tw->rotation.x = StepCoilraxAngle(tw->rotation.x, CoilraxPitchOf(v), step);
    tw->rotation.y = StepCoilraxAngle(tw->rotation.y, CoilraxYawOf(v.x, v.z), step);
}

// Turns by at most angleStep and then moves along the new facing, so the head approaches in a
// curve. It returns 1 once the goal is nearer than one step but does not snap to it; callers that
// need the exact spot must set it.
int32_t MoveTowardGoal(TaskWork* tw, CoilraxWork* w, const Vec3* goal, int32_t angleStep, float speed) {
    const Vec3 d{goal->x - tw->position.x, goal->y - tw->position.y, goal->z - tw->position.z};
    FaceCoilraxMotion(tw, d, angleStep);
    const float c = kvCos(tw->rotation.x);
    w->velocity = {kvSin(tw->rotation.y) * c * speed, -kvSin(tw->rotation.x) * speed, kvCos(tw->rotation.y) * c * speed};
    tw->position.x += w->velocity.x;
    tw->position.y += w->velocity.y;
    tw->position.z += w->velocity.z;
    const float dx = goal->x - tw->position.x, dy = goal->y - tw->position.y, dz = goal->z - tw->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < speed ? 1 : 0;
}

int32_t MoveStraightToward(Vec3* point, const Vec3* goal, float step) {
    const Vec3 d{goal->x - point->x, goal->y - point->y, goal->z - point->z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Landing exactly on the goal prevents overshoot, and for a step of 0 or more it also catches
    // a distance of 0 before the division below.
    if (len <= step) {
        *point = *goal;
        return 1;
    }
    const float k = step / len;
    point->x += d.x * k;
    point->y += d.y * k;
    point->z += d.z * k;
    return 0;
}

int32_t AdvanceActionFrame(CoilraxWork* w) {
    // Without an action or motion the last frame is 0, so a forward step reports the end at once
    // and a waiting state does not hang.
    const float last =
        w->action != nullptr && w->action->motion != nullptr ? static_cast<float>(w->action->motion->frameCount) - 1.0f : 0.0f;
    w->frame += w->frameStep;
    // The frame is held at the last one, so further calls go on returning 1.
    if (w->frame >= last) {
        w->frame = last;
        return 1;
    }
    return 0;
}

int32_t RewindActionFrame(CoilraxWork* w) {
    w->frame -= w->frameStep;
    if (w->frame <= 0.0f) {
        w->frame = 0.0f;
        return 1;
    }
    return 0;
}

// Only meaningful inside a state: the head's pass clears these flags after the state has run.
int32_t CheckCoilraxHit(const TaskWork* tw, const CoilraxWork* w) {
    return (tw->flags & kCoilraxHitBit) || (w->flags & kCoilraxDamaged) ? 1 : 0;
}

void NextCoilraxAttack(Task* head) {
    TaskWork* tw = head->work;
    CoilraxWork* w = CoilraxWorkOf(head);
    if (w == nullptr) return;
    const int8_t* seq = CoilraxAttackSequences[w->attackPhase];
    const int8_t next = seq[w->sequencePosition];
    if (next < 0) {
        w->sequencePosition = 0;
        // The phase changes only at the end of a list, so a hit in the middle lets the remaining
        // attacks play out first.
        if (CoilraxPhaseAdvance) {
            CoilraxPhaseAdvance = 0;
            ++w->attackPhase;
            // The null entry closes the table of phases, and reaching it starts again from the
            // first phase.
            if (CoilraxAttackSequences[w->attackPhase] == nullptr) w->attackPhase = 0;
        }
        tw->mode = CoilraxAttackSequences[w->attackPhase][0];
        return;
    }
    ++w->sequencePosition;
    tw->mode = next;
}

// Has to run after any change to the points or the count. Knots are the summed distances between
// points scaled to 0..1, so equal steps of t cover roughly equal distances.
void InitCoilraxSpline(CoilraxSpline* s) {
    const int n = std::clamp(s->count, 0, kCoilraxSplinePoints);
    if (n == 0) return;
    s->knots[0] = 0.0f;
    for (int i = 1; i < n; ++i) {
        const float dx = s->x[i] - s->x[i - 1], dy = s->y[i] - s->y[i - 1], dz = s->z[i] - s->z[i - 1];
        s->knots[i] = s->knots[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    const float total = s->knots[n - 1];
    // If all points coincide the total is 0, and the later knots become 1 instead of the result of
    // a division by zero.
    for (int i = 1; i < n; ++i) s->knots[i] = total > 0.0f ? s->knots[i] / total : 1.0f;
    SolveSpline(s->x, s->knots, n, s->sigmaX);
    SolveSpline(s->y, s->knots, n, s->sigmaY);
    SolveSpline(s->z, s->knots, n, s->sigmaZ);
}

void EvalCoilraxSpline(const CoilraxSpline* s, float t, Vec3* out) {
    const int n = std::clamp(s->count, 0, kCoilraxSplinePoints);
    // A single point is a path that stands still; with no points the output is left untouched.
    if (n < 2) {
        if (n == 1) *out = {s->x[0], s->y[0], s->z[0]};
        return;
    }
    *out = {EvalCoordinate(s->x, s->knots, s->sigmaX, n, t), EvalCoordinate(s->y, s->knots, s->sigmaY, n, t),
            EvalCoordinate(s->z, s->knots, s->sigmaZ, n, t)};
}

void PlayCoilraxVoice(int32_t index) {
    // A voice refused during a hint does not get its played bit, so PlayCoilraxVoiceOnce can still
    // play it later.
    if (CoilraxHintPlaying || index < 0 || index >= 12) return;
    CoilraxVoicesPlayed |= 1u << index;
    PlayVoice(CoilraxVoiceTable[index]);
}

void PlayCoilraxVoiceOnce(int32_t index) {
    if (index < 0 || index >= 12 || (CoilraxVoicesPlayed & (1u << index))) return;
    PlayCoilraxVoice(index);
}

const HintPage* CoilraxHintList(int32_t hint, uint32_t language) {
    BuildHintLists();
    return HintLists[std::clamp(hint, 0, 4)][language < kTextLanguageCount ? language : 0];
}

void ShowCoilraxHint(int32_t index) {
    index = std::clamp(index, 0, 4);
    Task* t = CreateTask(kTaskWork, 1, HintTaskExec);
    if (t == nullptr) return;
    t->destructor = HintTaskDestructor;
    t->work->workIntA = kHints[index].frames;
    // Set here as well as in the task, so a voice asked for later in this same pass is already
    // held back.
    CoilraxHintPlaying = 1;
    ShowHintMessages(CoilraxHintList(index, TextLanguage), kHints[index].voice);
}

void LockCoilraxControl(int32_t frames) {
    Task* t = CreateTask(kTaskWork, 1, LockTaskExec);
    if (t == nullptr) return;
    t->destructor = LockTaskDestructor;
    t->work->workIntA = frames;
}

// ---- the opening ----

void CoilraxStateInit(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    tw->subMode = 0;
    w->attackPhase = w->sequencePosition = 0;
    w->flags = 0;
    w->action = nullptr;
    w->shapeMotion = nullptr;
    task->display = CoilraxBossDisplay;
    tw->position = {0.0f, 100.0f, 0.0f};
    tw->rotation.x = tw->rotation.z = 0;
    tw->rotation.y = CoilraxStartYaw;
    InitCollision(task, kHeadShapes, 5, 4);
    for (uint32_t e = 2; e < 5; ++e) DisableCollisionEntry(tw, e);
    SetCameraChaseParams(tw, 20.0f, 150.0f, 300);
    SetCameraMode(52, 0);
    CoilraxHitPause = 0;
    CoilraxPhaseAdvance = 0;
    CoilraxDamageBurst = 0;
    CoilraxHitPoints = CoilraxPreviousHitPoints = kStartHitPoints;
    CreateBossLifeGauge(600, 24, kStartHitPoints);
    CoilraxOpenTime = 240;
    CoilraxCameraReady = 0;
    CoilraxLightRecord = FindLightRecord(22, 0, 0);
    StopStageTimer();
    CoilraxVoicesPlayed = 0;
    CoilraxBeamTries = 0;
    tw->mode = kCoilraxIntro;
}

void CoilraxStateIntro(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    switch (tw->subMode) {
    case 0: {
        // The first pass runs through cases 0, 1 and 2, so the path, the title and the wait for
        // the camera all begin together.
        DisableControl();
        static constexpr float kX[5] = {0, 0, 0, 0, 0}, kY[5] = {100, 200, 300, 200, -300}, kZ[5] = {0, 100, 0, -100, 0};
        // The legs are about 141, 141, 141 and 510 long, 934 in all, so the knots are 0, 0.151,
        // 0.303, 0.454 and 1: more than half of the time goes to the final dive from y 200 to
        // -300.
        SetPath(kX, kY, kZ, 5);
        w->t = 0.0f;
        Counter(tw) = 0;
        tw->subMode = 1;
        [[fallthrough]];
    }
    case 1:
        CreateBossTitle("COILRAX", -1, 240, 120);
        tw->subMode = 2;
        [[fallthrough]];
    case 2:
        DisableControl();
        StopStageTimer();
        if (!BossIntroCameraDone) break;
        SetCameraMode(57, 0);
        ResetCoilraxCamera();
        EnableControl();
        EnablePause();
        StartStageTimer();
        PlaySound(kRiseSound, nullptr, 0, 0);
        tw->subMode = 3;
        break;
    case 3: {
        w->t += 1.0f / 240.0f;
        Vec3 p;
        // Summing 1/240 in floats can end slightly above 1, and the limit keeps the head from
        // running past the last point.
        EvalCoilraxSpline(&CoilraxPath, std::min(w->t, 1.0f), &p);
        SetHeadPosition(tw, p, &w->velocity);
        FaceCoilraxMotion(tw, w->velocity, 728);
        if (w->t >= 1.0f) tw->subMode = 4;
        break;
    }
    case 4:
        if (++Counter(tw) > 119) NextCoilraxAttack(task);
        break;
    default: break;
    }
}

// ---- the defeat ----

namespace {

void DefeatRun(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    w->phaseAngle += 1024;
    const Vec3 before = tw->position;
    // Height follows a sine around goal.y rather than a velocity; 1024 of 65536 per pass makes one
    // bob of 20 up and down every 64 passes. This is why the facing below uses the real
    // displacement.
    tw->position.y = w->goal.y + 20.0f * kvSin(w->phaseAngle);
    tw->position.z += w->velocity.z;
    if (tw->position.z >= 480.0f || tw->position.z <= -480.0f) {
        tw->position.z = std::clamp(tw->position.z, -480.0f, 480.0f);
        w->velocity.z = -w->velocity.z;
        ++Counter(tw);
        if (Counter(tw) == 2) ShowCoilraxHint(4);
    }
    FaceCoilraxMotion(tw, {tw->position.x - before.x, tw->position.y - before.y, tw->position.z - before.z}, 1456);
    // The run ends at the third wall turn. Starting at z = 0 with speed 4, the turns come after
    // 120, 360 and 600 passes, and the hint appears at the second.
    if (Counter(tw) >= 3) tw->subMode = 7;
}

void DefeatJump(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const TaskWork* p = PlayerTaskWorks[0];
    const float px = p != nullptr ? p->position.x : 0.0f, pz = p != nullptr ? p->position.z : 0.0f;
    // Aims at the player's side of the arena and at the next multiple of 120 beyond the player's
    // z. For z = 50, 530 / 120 truncates to 4, and -480 + 120 * 5 = 120.
    w->goal = {px > 0.0f ? 260.0f : -260.0f, 15.0f,
               -480.0f + 120.0f * (1.0f + std::trunc((pz + 480.0f) / 120.0f))};
    // The even share of the distance plus a lift against gravity. The divisor has to equal the
    // pass count given to Fall in step 8, and the lift grows with that count: 6.5333333 for 120
    // passes, 9.8 for 180.
    w->velocity = {(w->goal.x - tw->position.x) / 120.0f, (15.0f - tw->position.y) / 120.0f + 6.5333333f,
                   (w->goal.z - tw->position.z) / 120.0f};
    Counter(tw) = 0;
    CoilraxCameraStep = 1;
    PlaySound(kRiseSound, nullptr, 0, 0);
    tw->subMode = 8;
}

bool Fall(TaskWork* tw, CoilraxWork* w, int passes) {
    w->velocity.y -= kCoilraxGravity;
    tw->position.x += w->velocity.x;
    tw->position.y += w->velocity.y;
    tw->position.z += w->velocity.z;
    return ++Counter(tw) >= passes;
}

} // namespace

void CoilraxStateDefeat(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    // Rolls the head once every 32 passes through all defeat steps. FaceCoilraxMotion touches only
    // pitch and yaw, so the roll survives the turning.
    tw->rotation.z = (tw->rotation.z + 2048) & 0xFFFF;
    switch (tw->subMode) {
    case 0:
        w->action = nullptr;
        tw->flags &= static_cast<uint16_t>(~kCoilraxHitBit);
        if (Task* t = CreateTask(kTaskWork, 2, PodReleaseExec)) (void)t;
        CreateCoilraxEffect(CoilraxFinalFlashExec, tw->position);
        w->flags |= kCoilraxDefeated;
        StopMusic();
        tw->subMode = 1;
        break;
    case 1:
        Counter(tw) = 60;
        DisableControl();
        tw->subMode = 2;
        [[fallthrough]];
    case 2:
        if (--Counter(tw) == 0) tw->subMode = 3;
        break;
    case 3:
        w->goal = {0.0f, 50.0f, tw->position.z};
        EnableControl();
        tw->subMode = 4;
        break;
    case 4:
        if (MoveTowardGoal(tw, w, &w->goal, 1820, 4.0f)) tw->subMode = 5;
        break;
    case 5:
        Counter(tw) = 0;
        // Fixes the height around which DefeatRun bobs. The sign of the speed sends the head
        // towards the farther wall first.
        w->goal = tw->position;
        w->velocity.x = 0.0f;
        w->velocity.z = tw->position.z <= 0.0f ? 4.0f : -4.0f;
        w->phaseAngle = 0;
        if (Task* t = CreateTask(kTaskWork, 2, SegmentReleaseExec)) (void)t;
        tw->subMode = 6;
        break;
    case 6: DefeatRun(task); break;
    case 7: DefeatJump(task); break;
    case 8:
        FaceCoilraxMotion(tw, w->velocity, 1456);
        if (Fall(tw, w, 120)) {
            // Puts the head exactly on the goal, so that it stands where the panel is broken and
            // the next leap starts from a known point.
            tw->position = w->goal;
            BreakCoilraxPanelAt(w->goal.x, w->goal.z);
            RequestCoilraxCameraShake();
            StartRumbleTimed(0, 1);
            tw->subMode = 9;
        }
        break;
    case 9:
        // The last leap ends near the centre of the arena at y -400 after 180 passes, the same
        // count that step 10 gives to Fall.
        w->velocity = {-tw->position.x / 180.0f, (-400.0f - tw->position.y) / 180.0f + 9.8f, -tw->position.z / 180.0f};
        Counter(tw) = 0;
        tw->subMode = 10;
        break;
    case 10:
        if (Fall(tw, w, 180)) tw->subMode = 11;
        break;
    case 11: {
        CreateCoilraxExplosions(tw->position);
        PlaySound(kExplosionSound, nullptr, 0, 0);
        w->flags |= kCoilraxFinalFlash;
        DisableControl();
        StopStageTimer();
        Counter(tw) = 0;
        tw->subMode = 12;
        break;
    }
    case 12:
        if (++Counter(tw) >= 300) tw->subMode = 13;
        break;
    case 13:
        EnableControl();
        StageClear();
        // Step 14 has no case, so the stage is cleared once and the head then only keeps rolling.
        tw->subMode = 14;
        break;
    default: break;
    }
}
