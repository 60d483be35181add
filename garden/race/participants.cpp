// The race's participant tasks: each moves an unseen racing body along the
// course by its own simple physics and actions, and shows a creature made
// from the lane's record on it every frame.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/mopi_task.h"
#include "garden/objects/race_objects.h"
#include "garden/race/race.h"
#include "host/trace.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"
#include "platform/kv/random.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"

struct RaceEntrantWork {
    Vec3 velocity;
    Vec3 acceleration;
    uint32_t flags;
    Vec3 savedPosition;
    Vec3 target;
    uint16_t contact;   // what the last ground step found (kContact* below)
    float groundHeight;
    float waterHeight;
    float motionSpeed;
    float probeHeight;
    float probeConstants[6];
    // The face: the eye pair and mouth shown, their timers (-1 held), the
    // lids, and the face the personality gives, to which they return.
    RaceFace face;
    int32_t mouthTimer, eyeTimer;
    RaceFace ownFace;
    int32_t turnStep;
    uint16_t actionFrames;
    int32_t lastMotion;
    int8_t pending[3];  // increments waiting for the three condition counters
    RaceEntrantDesc* descriptor;
    Task* task;
    Task* creature;
    RaceLane* lane;
};

namespace {

constexpr uint32_t kWorkAllocated = 0x10;
constexpr int32_t kTurnStep = 512;

// The racing body's shape, by which the course's objects feel it: a sphere
// of a grown creature's size over the body (the program's own size).
const CollisionEntry kBodyShape = {0, kShapeSphere, 0, 0, 0, {0.0f, 2.0f, 0.0f}, 2.0f, 0, 0, 0, {}};
constexpr uint8_t kBodyCollision = 9;
constexpr uint16_t kCollisionFlag40 = 0x40;

// Actions (TaskWork mode) and their groups.
enum RaceAction : int8_t { kActStand = 0, kActFloat = 1, kActMoveOn = 2, kActWalk = 3, kActTrip = 4, kActTired = 5,
                           kActUpset = 6, kActSulk = 7, kActGlide = 8, kActSwim = 9, kActClimb = 10, kActStrain = 11,
                           kActAtGoal = 12, kActPlayA = 13, kActPlayB = 14, kActPlayC = 15, kActUse = 16, kActStop = 17,
                           kActHop = 18, kActStruggle = 19, kActPleased = 20, kActPodium3 = 21, kActPodium5 = 22 };
constexpr uint32_t kMayInterrupt = 0x2000, kMayReplace = 0x1000;
// Set by the ground step: a wall stands between the body and its target;
// the ground lies far below and nothing blocks.
constexpr uint16_t kClimbWanted = 0x4000, kGlideWanted = 0x0200;
constexpr uint8_t kGroupRun = 0, kGroupGlide = 1, kGroupWater = 2, kGroupClimb = 3, kGroupStand = 4,
                  kGroupFinished = 5;

// The ground step's findings (the work's contact word): in the water,
// ground found below, standing on it.
constexpr uint16_t kContactWater = 0x0400, kContactGround = 0x0800, kContactStanding = 0x0001;
constexpr float kGravity = 0.05f;
constexpr float kWaterSurface = 0.0f;
// Below this height a body over deep water is in it.
constexpr float kWaterEntry = -0.25f;
// Water shallower than this over the ground is waded through.
constexpr float kWadingDepth = 1.0f;
constexpr float kSwimDepth = 2.5f;
constexpr float kProbeHeight = 7.0f, kClimbProbeHeight = 3.0f;
constexpr float kWallReach = 1.5f, kClimbWallReach = 3.0f, kWallGap = 1.35f;
constexpr float kGlideDrop = 40.0f;

RaceLane* LaneOf(const Task* task) {
    return task != nullptr && task->work != nullptr ? static_cast<RaceLane*>(task->work->objectPtr) : nullptr;
}
RaceEntrantWork* WorkOf(const Task* task) {
    RaceLane* lane = LaneOf(task);
    return lane != nullptr ? lane->work : nullptr;
}

bool IsChild(const RaceEntrantWork& w) { return w.descriptor == nullptr || (w.descriptor->klass & 0x7F) == 0; }
bool InWater(const RaceEntrantWork& w) { return (w.contact & kContactWater) != 0; }
bool Standing(const RaceEntrantWork& w) { return (w.contact & kContactStanding) != 0; }


void SetAction(TaskWork* tw, RaceEntrantWork& w, int8_t action) {
    if (w.lane != nullptr)
        host::trace::event("garden", "race action " + std::to_string(w.lane->laneNumber) + " " + std::to_string(action));
    tw->mode = action;
    tw->subMode = 0;
    w.actionFrames = 0;
    // A new action runs its first frame before anything may replace it.
    tw->flags &= ~(kMayInterrupt | kMayReplace);
}

void ShowMotion(RaceEntrantWork& w, int32_t code) {
    if (w.creature == nullptr || w.lastMotion == code) return;
    w.lastMotion = code;
    AL_SetMotion(w.creature, static_cast<uint32_t>(AL_RaceSetActionMotionRow(code)));
}

float HorizontalSpeed(const RaceEntrantWork& w) {
    return std::sqrt(w.velocity.x * w.velocity.x + w.velocity.z * w.velocity.z);
}

void Brake(RaceEntrantWork& w, float keep) {
    w.velocity.x *= keep;
    w.velocity.z *= keep;
}

void Limit(RaceEntrantWork& w, float limit) {
    const float s = HorizontalSpeed(w);
    if (s > limit && s > 0.0f) Brake(w, limit / s);
}

// The body's facing: the creature shown on it turns a quarter further.
Vec3 Facing(const TaskWork* tw) { return {kvSin(tw->rotation.y + 16384), 0.0f, kvCos(tw->rotation.y + 16384)}; }

bool IsViewed(const RaceLane& lane) {
    int32_t viewed = -1;
    return AL_RaceGetCurrentLane(&viewed) != 0 && viewed == lane.laneNumber;
}

void Sound(int32_t n) { PlaySound(n, nullptr, 0, 0); }

void AtLeast(int8_t& pending, int8_t n) { pending = std::max(pending, n); }

// ---- the face ----

// The eye pairs of the poses, and the first mouth picture.
constexpr int16_t kEyePairs[7][2] = {{174, 174}, {174, 175}, {174, 178}, {174, 179},
                                     {176, 177}, {180, 181}, {174, 182}};
constexpr int16_t kFirstMouth = 164;
constexpr int32_t kPoseSwim = 1, kPoseGlide = 2, kPoseObject = 3, kPoseGoal = 1;
constexpr int32_t kMouthGoal = 2;

// The face of each personality: A, B and C each below -35, -35..34 or
// above 34 (0, 1, 2), the row 9 A + 3 B + C. Its eye pose keeps clear of
// those the actions show (1-3); low spirits (A below -35) lower the lids.
constexpr int8_t kOwnPoses[27] = {4, 4, 6, 4, 0, 6, 0, 0, 6, 4, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 5, 0, 5, 5, 5, 5, 5};
constexpr int8_t kOwnMouths[27] = {3, 3, 7, 3, 0, 7, 0, 0, 4, 3, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 5, 1, 5, 5};
constexpr int32_t kLoweredLids[2] = {-8192, -16384};

int32_t PersonalityClass(int32_t value) { return value < -35 ? 0 : value <= 34 ? 1 : 2; }

// The creature on the racing body shows the face: the pair on its two eyes,
// the mouth on its mouth's first picture.
void ShowFace(const RaceEntrantWork& w) {
    if (w.creature == nullptr || w.creature->work == nullptr) return;
    MopiFace& f = AL_GetMopiWork(w.creature)->face;
    for (int k = 0; k < 2; ++k) {
        Model* m = f.eyeModels[k];
        if (m != nullptr && m->materialCount > 0) m->materials[0].texture = static_cast<uint32_t>(w.face.eyes[k]);
    }
    Model* mouth = f.mouthModel;
    if (mouth != nullptr && mouth->materialCount > 0) mouth->materials[0].texture = static_cast<uint32_t>(w.face.mouth);
}

// The timers count down; at 0 the personality's eyes or mouth return.
void StepFace(RaceEntrantWork& w) {
    if (w.eyeTimer > 0 && --w.eyeTimer == 0) {
        w.face.eyes[0] = w.ownFace.eyes[0];
        w.face.eyes[1] = w.ownFace.eyes[1];
        w.eyeTimer = -1;
    }
    if (w.mouthTimer > 0 && --w.mouthTimer == 0) w.face.mouth = w.ownFace.mouth;
}

void ResetFace(RaceEntrantWork& w) {
    w.face = w.ownFace;
    w.mouthTimer = 0;
    w.eyeTimer = -1;
    ShowFace(w);
}

// How hard the ground climbs under the body: the frame's rise, eased by
// power; 0 on the level or downhill.
float Uphill(const RaceEntrantWork& w, const RaceLane& lane) {
    const int32_t power = w.descriptor != nullptr ? w.descriptor->power : 0;
    return std::max(std::min(lane.rise * 10.0f, 0.5f) - static_cast<float>(power) * 0.000025f, 0.0f);
}

// Drives the body along its facing, slowed on the way up a slope, and
// keeps it to the limit.
void Drive(TaskWork* tw, RaceEntrantWork& w, const RaceLane& lane, float limit) {
    const Vec3 f = Facing(tw);
    const float drive = 0.023f * (1.0f - Uphill(w, lane));
    w.velocity.x += f.x * drive;
    w.velocity.z += f.z * drive;
    Limit(w, limit);
}

void StandAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    Brake(w, 0.95f);
    ShowMotion(w, 155);
    lane.actionGroup = kGroupStand;
    if (InWater(w)) {
        SetAction(tw, w, kActFloat);
        return;
    }
    if (AL_RaceConsumeRequest(&lane, kRequestStart)) {
        SetAction(tw, w, kActMoveOn);
        return;
    }
    tw->flags |= kMayReplace;
}

void MoveOnAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    const RaceEntrantDesc* d = w.descriptor;
    float limit;
    if (IsChild(w)) {
        ShowMotion(w, 47);
        limit = AL_RaceSpeedLimit(&lane, d != nullptr ? d->run : 0, 0.1f, 0.38f);
    } else {
        const int32_t code = d->run < 3501 ? (d->personalityA <= 0 ? 0 : 48) : d->fly < 3501 ? 49 : 10;
        ShowMotion(w, code);
        lane.gaitCode = static_cast<uint8_t>(code);
        limit = AL_RaceSpeedLimit(&lane, d->run, 0.1f, 0.38f);
    }
    Drive(tw, w, lane, limit);
    lane.actionGroup = kGroupRun;
    tw->flags |= kMayInterrupt | kMayReplace;
    AtLeast(w.pending[0], 1);
    AtLeast(w.pending[2], Uphill(w, lane) > 0.0f ? 2 : 1);
    if (w.actionFrames % 120 == 0) lane.voiceCue = Random01() < 0.5f ? 1 : 5;
    // A long run may end in a stumble, the more likely the further back.
    if (w.actionFrames > 300 && Random01() * 100.0f < static_cast<float>(15 - 2 * lane.place)) {
        SetAction(tw, w, kActTrip);
        return;
    }
    if (w.actionFrames <= 60 || d == nullptr) return;
    RaceEntrantDesc& c = *w.descriptor;
    if (c.condition1 >= 200) {
        c.condition1 = 0;
        SetAction(tw, w, kActTired);
    } else if (c.condition3 >= 200) {
        c.condition3 = 0;
        SetAction(tw, w, c.personalityB > 0 ? kActUpset : kActSulk);
    }
}

// Walking while told to wait ahead: slower, with drag.
void WalkAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    ShowMotion(w, 0);
    const Vec3 f = Facing(tw);
    const float drive = 0.023f * (1.0f - Uphill(w, lane));
    w.velocity.x += f.x * drive - w.velocity.x * 0.07f;
    w.velocity.z += f.z * drive - w.velocity.z * 0.07f;
    w.motionSpeed = HorizontalSpeed(w) * 0.5f;
    if (w.actionFrames % 72 == 0) lane.voiceCue = 1;
    lane.actionGroup = kGroupRun;
    tw->flags |= kMayInterrupt;
    if (w.actionFrames >= 120) tw->flags |= kMayReplace;
}

// Tripping: down and braking, maybe a rest sitting, then up again.
void TripAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    constexpr uint8_t kSitting = 1;
    const uint16_t f = w.actionFrames;
    lane.flags |= kLaneTripped;
    lane.actionGroup = kGroupRun;
    if (tw->subMode == kSitting) {
        ShowMotion(w, 62);
        w.pending[2] = -3;
        if (f % 64 == 0) lane.voiceCue = 13;
        if (f >= 180) tw->subMode = 2;
        return;
    }
    ShowMotion(w, IsChild(w) ? 46 : 1);
    Brake(w, 1.0f - 0.03f * (1.0f - std::clamp(lane.rise * -10.0f, -1.0f, 1.0f)));
    if (f == 1 && IsViewed(lane)) Sound(610);
    AtLeast(w.pending[2], 3);
    if (f == 30) lane.voiceCue = 15;
    const int32_t personalityB = w.descriptor != nullptr ? w.descriptor->personalityB : 0;
    if (f == 60 && tw->subMode == 0 && Uphill(w, lane) < 0.15f &&
        personalityB + static_cast<int32_t>(Random01() * 100.0f) < 100) {
        tw->subMode = kSitting;
        return;
    }
    if (f > 60) {
        w.acceleration.y += 0.065f;
        tw->flags |= kMayReplace;
    }
}

// The reactions of a full condition counter: a while of its pose, then on.
void ReactAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    static constexpr int32_t kMotion[3] = {78, 63, 84};
    ShowMotion(w, kMotion[tw->mode - kActTired]);
    Brake(w, 0.9f);
    if (w.actionFrames == 1 && tw->mode != kActSulk) Sound(tw->mode == kActTired ? 893 : 889);
    lane.actionGroup = kGroupRun;
    // How long a reaction lasts is the program's own: two seconds.
    if (w.actionFrames >= 120) tw->flags |= kMayReplace;
}

// Straining under a carried load: the gait and the limit by power; it
// holds until the lane is told to run on.
void StrainAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    const int32_t power = w.descriptor != nullptr ? w.descriptor->power : 0;
    // Which of the three gaits by power is the program's own choice.
    ShowMotion(w, power < 5001 ? 159 : power < 7501 ? 128 : 160);
    Drive(tw, w, lane, AL_RaceSpeedLimit(&lane, power, 0.1f, 0.25f));
    if (w.actionFrames % 120 == 1) lane.voiceCue = power > 5000 ? 7 : 5;
    lane.actionGroup = kGroupRun;
    tw->flags |= kMayInterrupt;
    if (AL_RaceConsumeRequest(&lane, kRequestStart)) tw->flags |= kMayReplace;
}

// A hop on the spot.
void HopAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    ShowMotion(w, w.actionFrames < 30 ? 0 : 4);
    if (w.actionFrames == 1) Sound(1170);
    lane.actionGroup = kGroupRun;
    if (w.actionFrames >= 60) tw->flags |= kMayReplace;
}

// The lift that holds a body 2.5 under the water's surface: below that mark
// it rises by `gain` for each unit it lies too deep; above it, `above`.
float Lift(const TaskWork* tw, float above, float gain) {
    const float under = (kWaterSurface - kSwimDepth) - tw->position.y;
    return under > 0.0f ? kGravity + gain * under : above;
}

// Floating where it stood in water, held 2.5 under the surface (or over the
// ground), sinking while more than 3.0 above that mark; standing again
// once neither water nor ground is there.
void FloatAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    ShowMotion(w, 4);
    w.velocity.x -= w.velocity.x * 0.05f;
    w.velocity.z -= w.velocity.z * 0.05f;
    w.velocity.y -= w.velocity.y * 0.01f;
    lane.actionGroup = kGroupStand;
    tw->flags |= kMayReplace;
    if (!(w.contact & (kContactWater | kContactGround))) {
        SetAction(tw, w, kActStand);
        return;
    }
    const float level = (InWater(w) ? kWaterSurface : w.groundHeight) - kSwimDepth;
    const float difference = level - tw->position.y;
    if (difference >= -3.0f) w.acceleration.y += kGravity + 0.001f * difference;
}

// Gliding off a drop: a jump forward and up, then held up by the fly skill
// (now and then strongly), steered along the facing; running again after
// 300 frames if it has not landed first.
void GlideAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    const int32_t fly = w.descriptor != nullptr ? w.descriptor->fly : 0;
    ShowMotion(w, fly < 2000 ? 37 : 14);
    AL_RaceSetMoveParams(&w, kPoseGlide, 2);
    lane.actionGroup = kGroupGlide;
    if (w.actionFrames == 1) {
        const Vec3 f = Facing(tw);
        w.velocity = {f.x * 1.5f, 0.5f, f.z * 1.5f};
        Sound(611);
        return;
    }
    const float r = std::floor(Random01() * 1000.0f);
    w.acceleration.y += r < static_cast<float>(fly) * 0.13f ? 0.045f : AL_RaceSpeedLimit(&lane, fly, 0.0025f, 0.0375f);
    Drive(tw, w, lane, AL_RaceSpeedLimit(&lane, fly, 0.6f, 1.0f));
    tw->flags |= kMayInterrupt;
    if (w.actionFrames >= 300) SetAction(tw, w, kActMoveOn);
}

// ---- the water's effects ----

// Where the effects' own pieces go is drawn from the library's noise.
float Noise01() { return static_cast<float>(kvRandom() % 32768u) / 32768.0f; }

// Bubbles may come once a stroke: the swimmer's stroke (the program's own
// length) loops every 16 frames.
constexpr float kBubbleChance = 0.15f;
constexpr uint16_t kSwimStroke = 16;

Vec3 OnSurface(const TaskWork* tw) { return {tw->position.x, kWaterSurface, tw->position.z}; }

// Into the water: a splash of drops as big as the fall was fast (at most
// 3), and two rings spreading on the surface.
void EnterWater(const TaskWork* tw, const RaceEntrantWork& w) {
    const Vec3 at = OnSurface(tw);
    const float fall = std::max(-w.velocity.y, 0.0f);
    const float size = std::min(fall * 10.0f, 3.0f);
    if (size > 0.0f) {
        for (int k = 0; k < 12; ++k) {
            const Vec3 v{(Noise01() - 0.5f) * 0.6f, 0.2f + size * 0.15f * Noise01(), (Noise01() - 0.5f) * 0.6f};
            SpawnSpriteFxTumble(&at, &v, size);
        }
    }
    // The rings: a wide quick one and a small slow one (the program's own).
    static constexpr ShockRingParams kRings[2] = {{0.06f, 0, 2.5f}, {0.03f, 0, 1.5f}};
    SpawnShockRing(&at, &kRings[0], 0.3f);
    SpawnShockRing(&at, &kRings[1], 0.1f);
}

// The lane's splash where the body breaks the surface, thrown up and a
// little along with the body.
void Splash(const TaskWork* tw, const RaceEntrantWork& w, RaceLane& lane) {
    AL_RaceMarkSplash(&lane, OnSurface(tw), {w.velocity.x * 0.5f, 0.6f, w.velocity.z * 0.5f});
}

// A few bubbles from the swimmer's head, rising to the surface.
void Bubbles(const TaskWork* tw) {
    static const SpriteFxParams kBubble = {0.25f, 0.0f, 0.19f, 0.1f, 0.006f, {}, {}, 0.8f, 0.7f, 0.9f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        SpriteFxParams b = kBubble;
        b.position = {tw->position.x + (Noise01() - 0.5f), tw->position.y + 1.0f + 0.3f * static_cast<float>(k),
                      tw->position.z + (Noise01() - 0.5f)};
        b.velocity = {0.0f, 0.02f, 0.0f};
        SpawnSpriteFxRiseFromDesc(&b);
    }
}

// Swimming: held under the surface, driven by the swim skill; a weak
// swimmer may start to struggle; out of the water onto shallow ground it
// runs on.
void SwimAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    const RaceEntrantDesc* d = w.descriptor;
    const int32_t swim = d != nullptr ? d->swim : 0;
    // Swimmers by type have their own stroke; the others by skill.
    ShowMotion(w, d != nullptr && (d->klass & 0x7F) == 2 ? 100 : swim > 2000 ? 15 : 16);
    AL_RaceSetMoveParams(&w, kPoseSwim, 2);
    lane.actionGroup = kGroupWater;
    if (w.actionFrames == 1) {
        EnterWater(tw, w);
        host::trace::event("garden", "race water " + std::to_string(lane.laneNumber));
        if (IsViewed(lane)) Sound(632);
    }
    Splash(tw, w, lane);
    // The chance from the game's numbers: the bubbles' sprites draw from them
    // too, so a race runs the same way each time it is run alike.
    if (w.actionFrames % kSwimStroke == 0 && Random01() < kBubbleChance) Bubbles(tw);
    // The water's drag on the way up and down (the program's own).
    w.velocity.y *= 0.9f;
    w.acceleration.y += Lift(tw, 0.047f, 0.003f);
    Drive(tw, w, lane, AL_RaceSpeedLimit(&lane, swim, 0.13f, 0.29f));
    tw->flags |= kMayInterrupt;
    if (!InWater(w) && Standing(w)) {
        SetAction(tw, w, kActMoveOn);
        return;
    }
    if (swim < 5000 && Random01() * 100.0f < 10.0f - static_cast<float>(swim) * 0.001f)
        SetAction(tw, w, kActStruggle);
}

// Struggling in the water: afloat but getting nowhere, until 72 frames
// have passed or a cheer comes; then swimming again.
void StruggleAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    ShowMotion(w, 36);
    lane.actionGroup = kGroupWater;
    Splash(tw, w, lane);
    Brake(w, 0.9f);
    w.velocity.y *= 0.9f;
    w.acceleration.y += Lift(tw, 0.047f, 0.003f);
    if (w.actionFrames >= 72 || (lane.flags & kLaneCheered)) tw->flags |= kMayReplace;
}

// Climbing a wall in the way: up it at 0.055 a frame, pressed against it
// by the power skill, with the probes low on the body; over the top (no
// wall left before the probes) it runs on.
void ClimbAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    const int32_t power = w.descriptor != nullptr ? w.descriptor->power : 0;
    ShowMotion(w, 55);
    w.probeHeight = kClimbProbeHeight;
    lane.flags |= kLaneClimbing;
    lane.actionGroup = kGroupClimb;
    AtLeast(w.pending[0], 3);
    AtLeast(w.pending[2], 5);
    if (!(tw->flags & kClimbWanted)) {
        SetAction(tw, w, kActMoveOn);
        return;
    }
    // Gravity is taken off again after the action, so the climb is 0.055 a frame.
    w.velocity.y = 0.055f + kGravity;
    Drive(tw, w, lane, static_cast<float>(power + 14000) * 0.000007f);
    tw->flags |= kMayReplace;
}

void AtGoalAction(TaskWork*, RaceEntrantWork& w, RaceLane& lane) {
    Brake(w, 0.9f);
    if (w.actionFrames == 1) {
        AL_RaceSetMouth(&w, kMouthGoal, -1);
        AL_RaceSetMoveParams(&w, kPoseGoal, -1);
    }
    ShowMotion(w, w.actionFrames > 120 ? 155 : 11);
    lane.actionGroup = kGroupFinished;
}

void PodiumAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    Brake(w, 0.875f);
    ShowMotion(w, tw->mode == kActPodium3 ? 82 : tw->mode == kActPodium5 ? 83 : 11);
    lane.actionGroup = kGroupFinished;
}

// Playing with a held toy (actions 13-15): a first pose, then the toy's own
// play; a cheer or the call to run on ends it.
void PlayAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    Brake(w, 0.9f);
    lane.flags |= kLaneSkipPath;
    lane.actionGroup = kGroupFinished;
    tw->flags |= kMayInterrupt;
    const uint16_t f = w.actionFrames;
    if (f == 1) {
        lane.voiceCue = 9;
        Sound(601);
        AL_RaceSetMoveParams(&w, kPoseObject, 35);
    }
    if (f < 60) {
        ShowMotion(w, 20);
    } else if (tw->mode == kActPlayA) {
        ShowMotion(w, 41);
        if (f % 32 == 0) Sound(692);
    } else if (tw->mode == kActPlayB) {
        ShowMotion(w, 116);
        if (f % 64 == 0) Sound(896);
    } else {
        ShowMotion(w, 76);
        if (f % 32 == 0) {
            Sound(Random01() < 0.5f ? 902 : 903);
            lane.voiceCue = 17;
        }
    }
    if (f >= 600 || (lane.flags & kLaneCheered)) SetAction(tw, w, kActMoveOn);
}

// Using an object: its motion played twice (the stand-in motion is 60 frames long).
void UseAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    Brake(w, 0.9f);
    ShowMotion(w, 52);
    if (w.actionFrames == 1) {
        Sound(1132);
        AL_RaceSetMoveParams(&w, kPoseObject, 35);
    }
    lane.actionGroup = kGroupFinished;
    tw->flags |= kMayInterrupt;
    if (w.actionFrames >= 120) SetAction(tw, w, kActMoveOn);
}

// Stopping (eating): stands still, at most 1200 frames.
void StopAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    w.velocity.x = w.velocity.z = 0.0f;
    w.motionSpeed = 1.0f;
    ShowMotion(w, 12);
    lane.actionGroup = kGroupFinished;
    tw->flags |= kMayInterrupt;
    if (w.actionFrames >= 1200) SetAction(tw, w, kActMoveOn);
}

// The requests a running creature (or one busy with an object) answers
// with an object's action.
bool TakeObjectRequest(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    static constexpr struct {
        uint8_t request;
        int8_t action;
    } kRows[] = {{kRequestHoldB, kActPlayA}, {kRequestHoldA, kActPlayB}, {kRequestHoldC, kActPlayC},
                 {kRequestUse, kActUse},     {kRequestStop, kActStop}};
    for (const auto& row : kRows) {
        if (!AL_RaceConsumeRequest(&lane, row.request)) continue;
        if (tw->mode != row.action) SetAction(tw, w, row.action);
        return true;
    }
    return false;
}

bool IsObjectAction(int8_t action) { return action >= kActPlayA && action <= kActStop; }

int8_t PodiumActionOfPlace(int32_t place) {
    return place == 0 ? kActAtGoal : place <= 2 ? kActPleased : place <= 4 ? kActPodium3 : kActPodium5;
}

// What a runner that may change takes next: a trip when asked, a walk
// while waiting ahead, a strain under a load; children do neither of the
// last two and run on.
int8_t RunningChoice(RaceEntrantWork& w, RaceLane& lane) {
    if (AL_RaceConsumeRequest(&lane, kRequestTrip)) return kActTrip;
    if (!IsChild(w)) {
        if (AL_RaceConsumeRequest(&lane, kRequestWaitAhead)) return kActWalk;
        if (AL_RaceConsumeRequest(&lane, kRequestStrain)) return kActStrain;
    }
    return kActMoveOn;
}

// Where the body is decides for the actions that allow it: a drop to glide
// from, water to swim in, a wall to climb, ground to land on; -1 leaves it
// to the requests.
int8_t MediumChoice(const TaskWork* tw, const RaceEntrantWork& w, const RaceLane& lane) {
    const bool climb = (tw->flags & kClimbWanted) != 0, glide = (tw->flags & kGlideWanted) != 0;
    if (tw->flags & kMayInterrupt) {
        switch (lane.actionGroup) {
        case kGroupRun: return glide ? kActGlide : InWater(w) ? kActSwim : climb ? kActClimb : -1;
        case kGroupGlide: return climb ? kActClimb : InWater(w) ? kActSwim : Standing(w) ? kActMoveOn : -1;
        case kGroupWater: return climb ? kActClimb : -1;
        default: break;
        }
    }
    if (tw->flags & kMayReplace) {
        switch (lane.actionGroup) {
        case kGroupGlide: return kActGlide;
        case kGroupWater: return kActSwim;
        case kGroupClimb: return kActClimb;
        default: break;
        }
    }
    return -1;
}

void SelectAction(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane) {
    if ((lane.actionGroup == kGroupRun || IsObjectAction(tw->mode)) && (tw->flags & kMayInterrupt) &&
        TakeObjectRequest(tw, w, lane))
        return;
    if (IsObjectAction(tw->mode) && (AL_RaceConsumeRequest(&lane, kRequestStart) ||
                                     AL_RaceConsumeRequest(&lane, kRequestApproach))) {
        SetAction(tw, w, kActMoveOn);
        return;
    }
    if (AL_RaceConsumeRequest(&lane, kRequestGoal)) {
        SetAction(tw, w, kActAtGoal);
    } else if (AL_RaceConsumeRequest(&lane, kRequestPodium)) {
        w.velocity.x = w.velocity.z = 0.0f;
        const int8_t pose = PodiumActionOfPlace(lane.place);
        if (tw->mode != pose) SetAction(tw, w, pose);
    } else if (const int8_t medium = MediumChoice(tw, w, lane); medium >= 0) {
        if (medium != tw->mode) SetAction(tw, w, medium);
    } else if (lane.actionGroup == kGroupRun && (tw->flags & kMayReplace)) {
        // Running on is kept without a restart; any other choice starts over.
        const int8_t next = RunningChoice(w, lane);
        if (next != kActMoveOn || tw->mode != kActMoveOn) SetAction(tw, w, next);
    } else if (AL_RaceConsumeRequest(&lane, kRequestWait)) {
        if (tw->mode == kActMoveOn) SetAction(tw, w, kActStand);
    } else if (AL_RaceConsumeRequest(&lane, kRequestStart) || AL_RaceConsumeRequest(&lane, kRequestGo)) {
        if (tw->mode == kActStand) SetAction(tw, w, kActMoveOn);
    }
}

// The condition counters take their pending increments at their own
// points of every 64 frames, and stay within 0..200. A rest's negative
// increment lowers its counter (zeroing it first, as the counters once did,
// left a resting creature's third counter where it was).
void StepConditions(RaceEntrantWork& w, const RaceLane& lane) {
    if (w.descriptor == nullptr) return;
    uint8_t* counters[3] = {&w.descriptor->condition1, &w.descriptor->condition2, &w.descriptor->condition3};
    static constexpr int32_t kPoints[3][2] = {{0, 30}, {10, 40}, {15, 45}};
    const int32_t beat = lane.frameCounter % 64;
    for (int i = 0; i < 3; ++i) {
        if (beat != kPoints[i][0] && beat != kPoints[i][1]) continue;
        *counters[i] = static_cast<uint8_t>(std::clamp(*counters[i] + w.pending[i], 0, 200));
        w.pending[i] = 0;
    }
}

void TurnToTarget(TaskWork* tw, const RaceEntrantWork& w) {
    tw->rotation.y = static_cast<Angle>(AngleApproach(tw->rotation.y, AL_RaceTurnYaw(tw->position, w.target),
                                                       w.turnStep));
}

// The height of the course's path nearest the body: where a body strays
// off the course's land it is held there rather than lost below.
float PathHeightUnder(const Vec3& p) {
    RaceFoundPath found{};
    if (CurrentRace == nullptr || !AL_RaceFindPath(&CurrentRace->course, p, &found, true)) return p.y;
    return AL_RacePathPointAt(AL_RaceGetPath(found.path), found.distance).y;
}

// Keeps the body to the course's land: kept from walls, on the ground (and
// on it down a slope), or in the water over deep ground; wanting to climb
// when a wall stands toward its target, to glide when the ground lies far
// below.
void Ground(TaskWork* tw, RaceEntrantWork& w, RaceLane& lane, float startHeight) {
    static constexpr Vec3 kSides[4] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    Vec3& p = tw->position;
    const bool wasStanding = Standing(w);
    RaceCourseQuery q{};
    AL_RaceQueryCourse({p.x, p.y + w.probeHeight, p.z}, &q);
    w.contact = q.groundFound ? kContactGround : 0;
    w.groundHeight = q.groundFound ? q.groundHeight : PathHeightUnder(p);
    w.waterHeight = kWaterSurface;
    tw->flags &= ~(kClimbWanted | kGlideWanted);
    const float reach = (lane.flags & kLaneClimbing) ? kClimbWallReach : kWallReach;
    const Vec3 ahead = land::Sub(w.target, p);
    const float aheadLength = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    bool blocked = false;
    for (int k = 0; k < 4; ++k) {
        if (!q.wallFound[k] || q.wallDistance[k] >= reach) continue;
        const float push = kWallGap - q.wallDistance[k];
        if (push > 0.0f) {
            p.x += q.wallNormal[k].x * push;
            p.z += q.wallNormal[k].z * push;
        }
        if (aheadLength > 0.0f && (kSides[k].x * ahead.x + kSides[k].z * ahead.z) > 0.5f * aheadLength) blocked = true;
    }
    if (blocked) tw->flags |= kClimbWanted;
    const float ground = w.groundHeight;
    if (p.y <= ground || (wasStanding && w.velocity.y <= 0.0f && p.y - ground < 1.0f)) {
        p.y = ground;
        w.velocity.y = std::max(w.velocity.y, 0.0f);
        w.contact |= kContactStanding;
    }
    if (p.y < kWaterSurface + kWaterEntry && ground < kWaterSurface - kWadingDepth) w.contact |= kContactWater;
    if (!blocked && !InWater(w) && p.y - ground > kGlideDrop) tw->flags |= kGlideWanted;
    // Gliding over the last stretch of the course keeps within its banks.
    if (tw->mode == kActGlide && lane.progress > 2350.0f) p.z = std::clamp(p.z, 190.0f, 400.0f);
    lane.rise = p.y - startHeight;
}

void EntrantExec(Task* task);

void EntrantFree(Task* task) {
    RaceLane* lane = LaneOf(task);
    if (lane == nullptr) return;
    RaceEntrantWork* w = lane->work;
    AL_RaceLaneDetach(lane);
    if (w != nullptr) FreeMemory(w);
}

void EntrantInit(Task* task) {
    RaceLane* lane = LaneOf(task);
    auto* w = static_cast<RaceEntrantWork*>(AllocMemoryZero(1, sizeof(RaceEntrantWork)));
    if (lane == nullptr || w == nullptr || CurrentRace == nullptr) {
        if (w != nullptr) FreeMemory(w);
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    tw->mode = kActStand;
    tw->subMode = 0;
    InitCollision(task, &kBodyShape, 1, kBodyCollision);
    if (tw->collision != nullptr) tw->collision->flags &= static_cast<uint16_t>(~kCollisionFlag40);
    w->flags = kWorkAllocated;
    w->probeHeight = 5.0f;
    const float probes[6] = {15.0f, 15.0f, -3.0f, 0.23f, 1.6f, 1.0f};
    std::copy(std::begin(probes), std::end(probes), w->probeConstants);
    w->savedPosition = tw->position;
    w->target = tw->position;
    w->turnStep = kTurnStep;
    w->lastMotion = -1;
    w->descriptor = &CurrentRace->entrantDescs[lane->laneNumber];
    w->task = task;
    w->lane = lane;
    AL_RaceLaneAttach(lane, tw, w);
    const RaceEntrantDesc& d = *w->descriptor;
    w->ownFace = AL_RacePersonalityFace(d.personalityA, d.personalityB, d.personalityC);
    ResetFace(*w);
    const int32_t r = static_cast<int32_t>(std::floor(Random01() * 100.0f));
    if (d.personalityC + r < 70 && d.swim * 0.01f + static_cast<float>(r) < 100.0f) lane->flags |= kLaneAvoidsA;
    const int32_t r2 = static_cast<int32_t>(std::floor(Random01() * 100.0f));
    if (IsChild(*w) || d.personalityC + r2 > 75) lane->flags |= kLaneWantsObject;
    lane->actionGroup = 0;
    lane->voiceCue = 0;
    w->creature = CreateMopi(AL_GetRecordSlot(d.recordSlot), 0, nullptr, &tw->position, tw->rotation.y + 16384);
    if (MopiWork* mw = AL_GetMopiWork(w->creature)) {
        mw->flags &= ~(kMopiMovement | kMopiCollision | kMopiBehaviorRuns | kMopiSprings | kMopiCourseGround |
                       kMopiGroundRequery | 0x10000u | kMopiParamUpdate);
        mw->flags |= kMopiLightMode;
    }
    ShowFace(*w);
    task->exec = EntrantExec;
    task->destructor = EntrantFree;
}

void EntrantExec(Task* task) {
    RaceLane* lane = LaneOf(task);
    RaceEntrantWork* w = WorkOf(task);
    if (lane == nullptr || w == nullptr) return;
    TaskWork* tw = task->work;
    lane->flags &= ~(kLaneClimbing | kLaneTripped);
    StepFace(*w);
    ++lane->frameCounter;
    StepConditions(*w, *lane);
    tw->flags &= ~(kMayReplace | kMayInterrupt | 0x8000);
    w->turnStep = kTurnStep;
    w->probeHeight = kProbeHeight;
    if (tw->mode != kActStand) TurnToTarget(tw, *w);
    ++w->actionFrames;
    switch (tw->mode) {
    case kActMoveOn: MoveOnAction(tw, *w, *lane); break;
    case kActWalk: WalkAction(tw, *w, *lane); break;
    case kActTrip: TripAction(tw, *w, *lane); break;
    case kActTired:
    case kActUpset:
    case kActSulk: ReactAction(tw, *w, *lane); break;
    case kActStrain: StrainAction(tw, *w, *lane); break;
    case kActFloat: FloatAction(tw, *w, *lane); break;
    case kActGlide: GlideAction(tw, *w, *lane); break;
    case kActSwim: SwimAction(tw, *w, *lane); break;
    case kActStruggle: StruggleAction(tw, *w, *lane); break;
    case kActClimb: ClimbAction(tw, *w, *lane); break;
    case kActHop: HopAction(tw, *w, *lane); break;
    case kActPlayA:
    case kActPlayB:
    case kActPlayC: PlayAction(tw, *w, *lane); break;
    case kActUse: UseAction(tw, *w, *lane); break;
    case kActStop: StopAction(tw, *w, *lane); break;
    case kActAtGoal: AtGoalAction(tw, *w, *lane); break;
    case kActPleased:
    case kActPodium3:
    case kActPodium5: PodiumAction(tw, *w, *lane); break;
    default: StandAction(tw, *w, *lane); break;
    }
    SelectAction(tw, *w, *lane);
    const float startHeight = tw->position.y;
    w->velocity.y += w->acceleration.y - kGravity;
    tw->position.y += w->velocity.y;
    if (!(lane->flags & kLaneTurning)) {
        w->velocity.x += w->acceleration.x;
        w->velocity.z += w->acceleration.z;
        tw->position.x += w->velocity.x;
        tw->position.z += w->velocity.z;
    }
    w->acceleration = {};
    Ground(tw, *w, *lane, startHeight);
    // Touching one of the course's plain objects (a zone) this frame.
    lane->touchingObject = AL_ClassifyPlainHitObject(tw->collision) == 1 ? 1 : 0;
    RegisterCollision(tw);
    if (w->creature != nullptr && w->creature->work != nullptr) {
        w->creature->work->position = tw->position;
        w->creature->work->rotation.y = tw->rotation.y + 16384;
    }
    ShowFace(*w);
}

// Placing (lane states 14 and 15): on the start line of its lane, facing
// along the course.
void PlaceOnStart(Task* task, int32_t laneNumber) {
    TaskWork* tw = task->work;
    const int32_t course = AL_GetRaceCourse();
    tw->position = AL_RaceStartPosition(course, laneNumber);
    RaceFoundPath found{};
    if (CurrentRace != nullptr && AL_RaceFindPath(&CurrentRace->course, tw->position, &found, true)) {
        // The course's own direction there, so every lane sets off straight
        // along its own line, whichever side of the path it stands.
        const RacePath& path = AL_RaceGetPath(found.path);
        const Vec3 along =
            land::Sub(AL_RacePathPointAt(path, found.distance + 25.0f), AL_RacePathPointAt(path, found.distance));
        tw->rotation.y = AL_RaceTurnYaw(tw->position, land::Add(tw->position, along));
    }
}

} // namespace

int32_t AL_RaceTurnYaw(const Vec3& from, const Vec3& to) {
    // The creature shown on the body turns a quarter further than the body:
    // the body's yaw is a quarter short of the creature's yaw toward the
    // point, so the creature faces it.
    return (AL_YawToward(from, to) - 16384) & 0xFFFF;
}

void AL_RaceSetTarget(RaceLane* lane, const Vec3& point) {
    AL_RaceSetTargetNoTurn(lane, point);
    if ((lane->flags & kLaneLive) && lane->taskWork != nullptr)
        lane->taskWork->rotation.y = AL_RaceTurnYaw(lane->taskWork->position, point);
}

void AL_RaceSetTargetNoTurn(RaceLane* lane, const Vec3& point) {
    lane->flags |= kLaneTargetSet;
    lane->swayAngle = 0;
    if (lane->work != nullptr) lane->work->target = point;
}

Task* AL_RaceLaneCreature(const RaceLane* lane) { return lane->work != nullptr ? lane->work->creature : nullptr; }

Task* AL_RaceLaneTask(const RaceLane* lane) { return lane->work != nullptr ? lane->work->task : nullptr; }

Vec3 AL_RaceCarryPoint(const RaceLane* lane) {
    // In front of the creature at its chest (the program's own point, for
    // creatures of the body's size).
    const TaskWork* tw = lane->taskWork;
    if (tw == nullptr) return {};
    const Vec3 f = Facing(tw);
    return {tw->position.x + f.x * 1.5f, tw->position.y + 2.5f, tw->position.z + f.z * 1.5f};
}

Vec3 AL_RaceParticipantPosition(const RaceLane* lane) {
    return lane->taskWork != nullptr ? lane->taskWork->position : Vec3{};
}

float AL_RaceSpeedLimit(RaceLane* lane, int32_t skill, float low, float high) {
    if (!(lane->flags & kLaneCheered) && skill < 9999) {
        return std::min(low + (high - low) * static_cast<float>(skill) * 0.0001f, 1.25f);
    }
    lane->flags &= ~kLaneCheered;
    const bool slow = (lane->flags & kLaneClimbing) || (lane->progress > 1250.0f && lane->progress < 1340.0f);
    return slow ? 0.75f : 0.9f;
}

void AL_RaceSetMoveParams(RaceEntrantWork* work, int32_t pose, int32_t frames) {
    if (work == nullptr) return;
    const int16_t* pair = kEyePairs[std::clamp(pose, 0, 6)];
    work->face.eyes[0] = pair[0];
    work->face.eyes[1] = pair[1];
    work->eyeTimer = frames;
}

void AL_RaceSetMouth(RaceEntrantWork* work, int32_t mouth, int32_t frames) {
    if (work == nullptr) return;
    work->face.mouth = static_cast<int16_t>(kFirstMouth + std::clamp(mouth, 0, 7));
    work->mouthTimer = frames;
}

void AL_RaceResetFace(RaceLane* lane) {
    if (lane->work != nullptr) ResetFace(*lane->work);
}

bool AL_RaceLaneFace(const RaceLane* lane, RaceFace* out) {
    if (lane->work == nullptr) return false;
    *out = lane->work->face;
    return true;
}

RaceFace AL_RacePersonalityFace(int32_t a, int32_t b, int32_t c) {
    const int32_t a3 = PersonalityClass(a);
    const int32_t row = a3 * 9 + PersonalityClass(b) * 3 + PersonalityClass(c);
    RaceFace f{};
    f.eyes[0] = kEyePairs[kOwnPoses[row]][0];
    f.eyes[1] = kEyePairs[kOwnPoses[row]][1];
    f.mouth = static_cast<int16_t>(kFirstMouth + kOwnMouths[row]);
    if (a3 == 0) {
        f.eyelids[0] = kLoweredLids[0];
        f.eyelids[1] = kLoweredLids[1];
    }
    return f;
}

int32_t AL_RaceSetActionMotionRow(int32_t code) {
    static constexpr int16_t kRows[][2] = {
        {0, 101},  {1, 162},   {4, 242},   {5, 80},    {6, 82},   {7, 20},   {8, 18},   {9, 27},   {10, 132},
        {11, 495}, {12, 0},    {14, 133},  {15, 148},  {16, 146}, {20, 191}, {32, 372}, {33, 374}, {34, 376},
        {35, 378}, {36, 145},  {37, 484},  {41, 363},  {46, 115}, {47, 115}, {48, 120}, {49, 102}, {52, 216},
        {55, 158}, {58, 174},  {62, 479},  {63, 450},  {76, 233}, {78, 37},  {82, 505}, {83, 526}, {84, 1},
        {100, 150}, {116, 238}, {128, 303}, {155, 58}, {159, 303}, {160, 304}};
    for (const auto& row : kRows) {
        if (row[0] == code) return row[1];
    }
    return 153;
}

int32_t AL_RaceCreateEntrants(RaceRecord* race) {
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        Task* task = CreateTask(kTaskWork, 3, EntrantInit);
        if (task == nullptr) return 0;
        const RaceEntrantDesc& d = race->entrantDescs[i];
        race->laneKinds[i] = {static_cast<uint8_t>(d.computer != 0 ? 4 : 0), static_cast<uint8_t>(i)};
        PlaceOnStart(task, i);
        task->work->objectPtr = AL_RaceLaneOpen(&race->lanes[i], i);
        if (d.raceFlags & kEntrantCopy) race->lanes[i].flags |= kLaneCopy;
    }
    return 1;
}

void AL_RaceLaneDestroyTask(RaceLane* lane) {
    RaceEntrantWork* w = lane->work;
    if (w != nullptr && w->task != nullptr && IsTaskLive(w->task)) DestroyTask(w->task);
    lane->flags &= ~(kLaneInUse | kLaneAttached | kLaneLive);
    lane->work = nullptr;
    lane->taskWork = nullptr;
}
