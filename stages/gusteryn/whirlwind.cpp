/*
 * Drives a whirlwind that drifts toward its anchor, pulls player 0 in, carries the player round
 * and upward, and throws debris and rubble. WhirlwindExec moves the whirlwind and publishes a
 * pointer to its position; the capture logic, the debris ring and the loose debris find the centre
 * through that pointer, and a null pointer means there is no whirlwind. One spin angle in the
 * task's work drives the layers, the camera shake and the player's orbit. Rubble instead flies to
 * a target given at its creation and then bursts into bridge pieces.
 */
#include "stages/gusteryn/whirlwind.h"

#include <cmath>

#include "characters/ryn/ryn.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/gusteryn/pose.h"

GusterynWhirlwindModels GusterynWhirlwind{};
// Points into the live task's work rather than holding a copy, so it must be cleared before that
// work goes away.
const Vec3* PublishedWhirlwindPosition = nullptr;
static int32_t WhirlwindRumbleCounter = 0;
// Extra height of the pull target. It grows on each pulled frame and returns to zero once the ride
// runs.
float WhirlwindLiftAccumulator = 0.0f;

namespace {

// Whirlwind work: sub-mode = capture state; spare byte A = burst counter,
// B = pulling flag; spare word = frame counter; work word A = spin angle in
// degrees; the object word's low half = ride frame counter.
constexpr uint8_t kPullRequest = 12;
constexpr uint8_t kDebrisFlags = kTaskWork;
constexpr int8_t kDebrisList = 5;
constexpr float kRadians = 3.14159265358979f / 180.0f;

float Deg(float d) { return d * kRadians; }

float HorizontalDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool LowClip() { return GetClipLevelSetting() < 2; }

// A failed task creation just means one piece fewer; callers are not told.
void SpawnDebris(const Vec3& at) {
    Task* t = CreateTask(kDebrisFlags, kDebrisList, WhirlwindDebrisExec);
    if (t != nullptr && t->work != nullptr) t->work->position = at;
}

// Rubble work: spare byte A = fixed target height (1); work word A =
// arrival radius; word B = speed base; the scale slots = target, later the
// unit flight direction; the spare word = age.
void SpawnRubble(const Vec3& from, const Vec3& to, float radius, bool fixedHeight) {
    Task* t = CreateTask(kDebrisFlags | kTaskMotionWork, kDebrisList, FlyingRubbleExec);
    if (t == nullptr || t->work == nullptr) return;
    t->work->position = from;
    t->work->scale = to;
    t->work->workFloatA = radius;
    t->work->spareByteA = fixedHeight ? 1 : 0;
}

// Gets past the first test on every fourth call. The burst counter then runs from 1 to 31, so with
// debris enabled a full cycle takes 124 calls: three pieces of rubble at 15, one at 31, then a
// restart. While LowClip is false the burst counter stands still.
void ThrowDebris(TaskWork* tw) {
    if (++tw->spareWord <= 3) return;
    tw->spareWord = 0;
    if (!LowClip()) return;
    // One sine offset, between -90 and 90, serves all three axes, so these pieces start along a
    // single diagonal through the camera's x and y.
    const float s = 90.0f * kvSin(static_cast<Angle>(Random01() * 65536.0f));
    SpawnDebris({CameraData.position.x + s, CameraData.position.y + s, -1665.0f + s});
    SpawnDebris({3592.0f, -400.0f + Random01() * 50.0f, -1402.0f});
    const Vec3& w = tw->position;
    if (++tw->spareByteA > 30) {
        tw->spareByteA = 0;
        SpawnRubble({w.x, -379.0f, w.z}, kWhirlwindAnchor, 100.0f, true);
    } else if (tw->spareByteA == 15) {
        SpawnRubble(kWhirlwindAnchor, {w.x, -420.0f, w.z}, 150.0f, false);
        SpawnRubble({3592.0f, -400.0f, -1402.0f}, {w.x, w.y + 220.0f, w.z}, 120.0f, false);
        SpawnRubble({3262.0f, -409.0f, -1932.0f}, {w.x, w.y + 220.0f, w.z}, 120.0f, false);
    }
}

// The turn is about the model's own upright axis, because the translation is applied first. With
// queued set, the model goes to the late draw instead of being drawn at once.
void DrawTurned(Model* model, const Vec3& at, float degrees, bool queued) {
    if (model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    const Angle a = DegreesToAngle(degrees);
    if (a) kvRotateY(nullptr, a);
    if (queued) LateDrawModelCulled(model, 0, 1.0f);
    else DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}


} // namespace

// Moves the full length along the line and does not stop at b: from x 0 toward x 3, a length of 5
// gives x 5. Coincident points give back a, which avoids a division by zero.
void StepPointToward(const Vec3* a, const Vec3* b, float length, Vec3* out) {
    const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d == 0.0f) {
        *out = *a;
        return;
    }
    *out = {a->x + dx / d * length, a->y + dy / d * length, a->z + dz / d * length};
}

float& WhirlwindSpinAngle(TaskWork* tw) { return tw->workFloatA; }
int16_t& WhirlwindRideCounter(TaskWork* tw) { return tw->objectSignedHalves[0]; }

void WhirlwindExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kWhirlwindRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->destructor = WhirlwindDestroy;
        task->display = DrawWhirlwind;
        tw->mode = 1;
        WhirlwindRideDoneFlag = 0;
        // Tested only at start-up, so a later change of the setting neither adds nor removes the
        // ring; ThrowDebris tests it each time.
        if (LowClip()) CreateChildTask(kTaskWork, WhirlwindDebrisRingExec, task);
        CreateWaveField(2, nullptr);
        PlaySoundVolume(kWhirlwindSound, task, 1, 0);
        SetCameraFlag4(0);
    }
    // Spin grows by 4 degrees a frame, so the sine advances by 80 degrees and the camera bobs 1.5
    // up and down about every 4.5 frames.
    const Vec3 shake{0.0f, std::sin(Deg(20.0f * WhirlwindSpinAngle(tw))) * 1.5f, 0.0f};
    AddCameraPositionOffset(&shake);
    // Children run before the move below, so the ring is centred on the position left by the
    // previous frame.
    RunChildTasks(task);
    Vec3 next;
    // The step is measured in three dimensions but only x and z are kept, so the whirlwind holds
    // its height and drifts more slowly where the anchor's height differs.
    StepPointToward(&tw->position, &kWhirlwindAnchor, kWhirlwindDrift, &next);
    tw->position.x = next.x;
    tw->position.z = next.z;
    WhirlwindSpinAngle(tw) += 4.0f;
    PublishedWhirlwindPosition = &tw->position;
    // The old count is compared, so a pulse starts on every 62nd call.
    if (WhirlwindRumbleCounter++ > 60) {
        WhirlwindRumbleCounter = 0;
        StartRumblePulse(0, 4, 59, 6);
    }
    ThrowDebris(tw);
    DrawWhirlwind(task);
    // Comes last because it needs this frame's position, spin and published pointer.
    UpdateWhirlwindCapture(task);
}

void WhirlwindDestroy(Task* task) {
    StopSoundById(kWhirlwindSound);
    StartRumbleTimed(0, 0);
    DestroyChildTasks(task);
    WhirlwindRideDoneFlag = 0;
    PublishedWhirlwindPosition = nullptr;
}

// The layers turn at different rates from one angle: a spin of 30 gives -90, -60 and -30 degrees.
void DrawWhirlwind(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const float spin = tw->workFloatA;
    SetStageObjectTexlist();
    FogOff();
    DrawTurned(GusterynWhirlwind.layers[0], tw->position, -3.0f * spin, false);
    DrawTurned(GusterynWhirlwind.layers[1], tw->position, -2.0f * spin, true);
    DrawTurned(GusterynWhirlwind.layers[2], tw->position, -spin, true);
    FogOn();
}

// Leaves out untouched when it returns 0.
int32_t GetWhirlwindPosition(Vec3* out) {
    if (PublishedWhirlwindPosition == nullptr) return 0;
    *out = *PublishedWhirlwindPosition;
    return 1;
}

// Writes 0 when there is no whirlwind, which looks like standing at the centre, so callers must
// test the return value before the distance.
int32_t GetWhirlwindDistanceXZ(const Vec3* point, float* out) {
    *out = 0.0f;
    if (PublishedWhirlwindPosition == nullptr) return 0;
    *out = HorizontalDistance(*point, *PublishedWhirlwindPosition);
    return 1;
}

// Approach pulls the player toward a rising target; ride places the player on a circle. Nothing
// here goes back from ride to approach.
void UpdateWhirlwindCapture(Task* task) {
    TaskWork* p = PlayerTaskWorks[0];
    if (PublishedWhirlwindPosition == nullptr || p == nullptr) return;
    TaskWork* tw = task->work;
    const Vec3 w = *PublishedWhirlwindPosition;
    if (tw->subMode == kCaptureApproach) {
        if (HorizontalDistance(p->position, w) < 190.0f) {
            // The orbit starts on the next frame, after WhirlwindExec has added 4, so the first
            // placement is at 94 degrees.
            WhirlwindSpinAngle(tw) = 90.0f;
            tw->subMode = kCaptureRide;
            return;
        }
        // The pulling flag latches: once caught, the player stays caught even outside the capture
        // volume.
        const bool pulled = Distance(p->position, kWhirlwindCapturePoint) < 90.0f || tw->spareByteB != 0 ||
                            (HorizontalDistance(p->position, kWhirlwindCapturePoint) < 170.0f &&
                             std::fabs(p->position.y - kWhirlwindCapturePoint.y) < 90.0f);
        if (!pulled) return;
        RequestPlayerAction(0, kPullRequest);
        WhirlwindLiftAccumulator += 3.8f;
        // The target is 110 out on both x and z, about 155.6 from the axis, so reaching it brings
        // the player inside the 190 limit that starts the ride. After ten pulled frames it stands
        // 38 higher.
        const Vec3 target{w.x + 110.0f, w.y + 190.0f + WhirlwindLiftAccumulator, w.z + 110.0f};
        Vec3 next;
        StepPointToward(&p->position, &target, 5.5f, &next);
        p->position = next;
        RequestPlayerAction(0, kRequestStop);
        SetPlayerVelocity(0, 0.0f, 0.0f, 0.0f);
        RequestPlayerAction11(0, 0.0f, 0.0f, 0.0f);
        tw->spareByteB = 1;
        return;
    }
    WhirlwindLiftAccumulator = 0.0f;
    RequestPlayerAction(0, kPullRequest);
    const float spin = WhirlwindSpinAngle(tw);
    // At 4 degrees a frame a turn takes 90 frames, in which the 0.9 rise below adds 81 to the
    // height the player was caught at.
    p->position.x = w.x + std::cos(Deg(spin)) * kWhirlwindRideRadius;
    p->position.z = w.z + std::sin(Deg(spin)) * kWhirlwindRideRadius;
    p->position.y += 0.9f;
    RequestPlayerAction(0, kRequestStop);
    RequestPlayerAction11(0, 0.0f, 0.092f, 0.0f);
    if (WhirlwindRideCounter(tw)++ > kWhirlwindRideFrames) WhirlwindRideDoneFlag = 1;
}

// ---- debris ring ----

void WhirlwindDebrisRingExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->workFloatB = Random01() * 10.0f - 451.0f;
        tw->mode = 1;
    }
    float& ring = tw->workFloatA;
    ring -= 5.0f;
    // The ring angle falls by 5 a frame, so the whole ring also sinks by 0.05 a frame.
    const float y = tw->workFloatB + ring * 0.01f;
    Vec3 w;
    if (!GetWhirlwindPosition(&w) || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    // Pieces sit 30 degrees apart and 5 higher each, a rising spiral whose last piece is at 270
    // degrees and 45 up.
    for (int i = 0; i < 10; ++i) {
        const float a = ring + 30.0f * static_cast<float>(i);
        const Vec3 at{w.x + std::cos(Deg(a)) * 100.0f, y + 5.0f * static_cast<float>(i), w.z + std::sin(Deg(a)) * 100.0f};
        DrawWhirlwindDebrisPiece(GusterynWhirlwind.ringDebris[i], at, ring, i);
    }
}

void DrawWhirlwindDebrisPiece(Model* model, const Vec3& at, float ringAngle, int piece) {
    if (model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    const Angle ax = DegreesToAngle(ringAngle + 10.0f * static_cast<float>(piece)), ay = DegreesToAngle(ringAngle);
    if (ax) kvRotateX(nullptr, ax);
    if (ay) kvRotateY(nullptr, ay);
    LateDrawModelCulled(model, 0, 1.0f);
    kvPopMatrix1();
}

// ---- debris ----

// Debris work: spare word = age; work word A = speed base, B = home height.
void WhirlwindDebrisExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        tw->workFloatB = tw->position.y;
        tw->workFloatA = Random01() + 1.0f;
        tw->rotation.y = tw->rotation.x = static_cast<Angle>(Random01() * 65536.0f);
        task->display = DrawWhirlwindDebris;
    }
    const uint16_t age = ++tw->spareWord;
    tw->rotation.x += 255;
    tw->rotation.y += 255;
    Vec3 w;
    // Without a whirlwind the debris keeps its place and only ages.
    if (GetWhirlwindPosition(&w)) {
        // Aiming at the home height keeps the approach level, whatever the whirlwind's own height.
        const Vec3 target{w.x, tw->workFloatB, w.z};
        Vec3 next;
        // Speeds up with age: at age 50 with a base of 1.5 the step is (6 + 1.5) * 2 = 15.
        StepPointToward(&tw->position, &target, (static_cast<float>(age) * 0.12f + tw->workFloatA) * 2.0f, &next);
        tw->position = next;
    }
    DrawWhirlwindDebris(task);
    float flat = 0.0f;
    // The age limit also ends debris that has no whirlwind to reach, since the distance test then
    // fails.
    if ((GetWhirlwindDistanceXZ(&tw->position, &flat) && flat < 10.0f) || age > 150) FreeTask(task);
}

void DrawWhirlwindDebris(Task* task) {
    if (GusterynWhirlwind.debris == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(task->work);
    LateDrawModelCulled(GusterynWhirlwind.debris, 1, 1.0f);
    kvPopMatrix1();
}

// ---- flying rubble ----

void FlyingRubbleExec(Task* task) {
    TaskWork* tw = task->work;
    uint16_t& age = tw->spareWord;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        tw->workFloatB = Random01() + 1.0f;
        task->display = DrawFlyingRubble;
        [[fallthrough]];
    case 1: {
        ++age;
        const float step = static_cast<float>(age) * 0.012f + tw->workFloatB;
        // Without a fixed height the target itself climbs, so the rubble's path bends upward as it
        // chases it.
        if (tw->spareByteA == 0) tw->scale.y += 0.85f;
        Vec3 next;
        StepPointToward(&tw->position, &tw->scale, step, &next);
        tw->position = next;
        DrawFlyingRubble(task);
        tw->rotation.x += 255;
        tw->rotation.y += 255;
        const float d = Distance(tw->position, tw->scale);
        if (d < tw->workFloatA) {
            age = 0;
            const float dx = tw->scale.x - tw->position.x, dy = tw->scale.y - tw->position.y,
                        dz = tw->scale.z - tw->position.z;
            // The target is no longer needed, so its slots take the unit direction before
            // SpawnBridgePieces receives the task. Zero distance gives a zero direction instead of
            // a division by zero.
            tw->scale = d > 0.0f ? Vec3{dx / d, dy / d, dz / d} : Vec3{0.0f, 0.0f, 0.0f};
            SpawnBridgePieces(task, 1);
            // The rubble itself is no longer drawn, but its task lives on to run the pieces as
            // children.
            task->display = nullptr;
            tw->mode = 2;
        }
        break;
    }
    case 2:
        RunChildTasks(task);
        // Age restarted at the burst, so the pieces get 250 calls; the call after that destroys
        // them and the task.
        if (++age >= 250) tw->mode = 3;
        break;
    default:
        DestroyChildTasks(task);
        FreeTask(task);
        break;
    }
}

void DrawFlyingRubble(Task* task) {
    if (LogicPassesLeft == 0) DrawStageObjectInPose(task->work, GusterynWhirlwind.rubble);
}

// ---- smoke source ----

void SmokeSourceExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) tw->mode = 1;
    if (++tw->spareWord < 16) return;
    tw->spareWord = 0;
    // The scale slots hold settings here: x is added to each velocity component, so 1 gives 6, 5,
    // 3, and y is added to the 10 passed last.
    const float add = tw->scale.x;
    const Vec3 velocity{5.0f + add, 4.0f + add, 2.0f + add};
    SpawnSpriteFxSpin(&tw->position, &velocity, tw->scale.y + 10.0f);
    SpawnDebris(tw->position);
}
