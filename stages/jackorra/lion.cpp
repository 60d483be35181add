/*
 * Runs the lion statue as a cycle of timed steps. LionMain allocates a LionBlock for the moving
 * heights, and LionExec then draws, counts down a pause or runs one pass of the current step,
 * moves the paw springs, and sets the pads before registering the collision. RunStep moves from
 * mode to mode and calls Slam as a paw lands, which makes the dust, sound, shake and push and
 * kicks that paw's spring. The drawn paws and their solid pads both follow the same paw and bounce
 * heights. LionDestructor frees the block.
 */
#include "stages/jackorra/lion.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/puffs.h"

// LionDisplay tests only the body for null before drawing all three parts, so they must be set
// together.
LionModels JackorraLion{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint16_t kOnGround = 0x0003;
constexpr uint8_t kEyeCycle = 16;
// A quarter turn, in angles of 65536 to the full turn.
constexpr float kQuarter = 16384.0f;
constexpr float kPadHalf = 20.0f;

// The paw pads (they rise with the paws) and the body. The lion's sixteen
// shapes and its moving nodes as land to stand on are its model's data,
// which the stand-in has not: riders on its parts are not carried.
const CollisionEntry kShapes[] = {
    {0, kShapeBox, 0x77, 0, 0, {-120.0f, 5.0f, 210.0f}, kPadHalf, 5.0f, kPadHalf, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {120.0f, 5.0f, 210.0f}, kPadHalf, 5.0f, kPadHalf, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {0, 60.0f, 60.0f}, 90.0f, 60.0f, 110.0f, 0, {0, 0, 0}},
};

// The pause in subMode, the eye's counter in byte B, the passes of the
// step in word A, the block in word B.
uint8_t& Pause(TaskWork* tw) { return tw->subMode; }
uint8_t& Eye(TaskWork* tw) { return tw->spareByteB; }
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
LionBlock* Block(TaskWork* tw) { return static_cast<LionBlock*>(tw->workPtrB); }

// Maps 0 to 1 onto the first quarter of a sine: quick at first, then easing to a stop. At 0.5 it
// gives about 0.71.
float SinOfQuarter(float t) { return kvSin(static_cast<int32_t>(t * kQuarter)); }

// Does not reset the pass counter. LionExec does that when a pause runs out, so a caller passing a
// pause of 0 must clear Passes itself.
void Next(TaskWork* tw, int8_t mode, uint8_t pause) {
    tw->mode = mode;
    Pause(tw) = pause;
}

void Slam(Task* task, int paw) {
    TaskWork* tw = task->work;
    const Vec3 at = LionSlamPoint(tw->position, tw->rotation.y, paw);
    for (int i = 0; i < kLionDustPuffs; ++i) {
        // Multiplying before dividing keeps the rounding from adding up round the ring: puff 9
        // gets exactly 32768, half a turn.
        const int32_t a = i * 65536 / kLionDustPuffs;
        const Vec3 out{kvSin(a), 0.0f, kvCos(a)};
        const Vec3 p{at.x + out.x * kLionDustRadius, at.y, at.z + out.z * kLionDustRadius};
        const Vec3 v{out.x * kLionDustSpeed, 0.0f, out.z * kLionDustSpeed};
        SpawnSpriteFxSpin(&p, &v, kLionDustSize);
    }
    PlaySound(kLionSlamSound, task, 1, 0);
    StartCameraShake(at, kLionPushRadius, 2.0f);
    // Just the first player is pushed, and only while one of its ground flags is set.
    const TaskWork* player = PlayerTaskWorks[0];
    if (player != nullptr && (player->flags & kOnGround) != 0) {
        const Vec3 push = LionSlamPush(at, player->position);
        // A zero push means the player is out of reach, so its motion is left alone.
        if (push.x != 0.0f || push.y != 0.0f || push.z != 0.0f) SetPlayerMotionVector(0, push.x, push.y, push.z);
    }
    // Added to whatever speed the spring still has; LionExec runs Springs after this, so the
    // bounce starts in the same pass.
    Block(tw)->bounceSpeed[paw] += kLionBounceKick;
}

void Rest(LionBlock* b) {
    *b = {};
    // Everything else is zero, springs included, so a lion waiting for a player stands still with
    // its head up.
    b->head = kLionHeadHeight;
}

// One pass of the current step; the step ends on its last pass.
void RunStep(Task* task) {
    TaskWork* tw = task->work;
    LionBlock* b = Block(tw);
    // Counted up before use, so a step's first pass is 1 and its last equals the step's length,
    // where the curves reach their end exactly.
    const float n = ++Passes(tw);
    // While a player stays in reach the full cycle takes 466 passes: 1 at rest, 130 for each paw
    // (90 + 15 + 15 + 10) and 205 for the head (30 + 150 + 15 + 10).
    switch (tw->mode) {
    case LionMode::Rest: {
        const TaskWork* near = PlayerTaskWorks[FindNearestPlayer(&tw->position)];
        // With no player the distance becomes huge, so the reach test fails without a case of its
        // own.
        const float dx = near ? near->position.x - tw->position.x : 1e7f, dz = near ? near->position.z - tw->position.z : 0;
        const float dy = near ? near->position.y - tw->position.y : 0;
        const bool inReach = std::sqrt(dx * dx + dy * dy + dz * dz) <= kLionReach;
        if (inReach && IsPlayerOrCameraAtHeight(tw->position.y - kLionRiderHeight)) Next(tw, LionMode::LeftRises, 0);
        else Rest(b);
        // Needed on both paths: the pause is 0, so LionExec will not clear the counter before the
        // next step.
        Passes(tw) = 0;
        break;
    }
    case LionMode::LeftRises:
    case LionMode::RightRises: {
        const int paw = tw->mode == LionMode::LeftRises ? 0 : 1;
        b->paw[paw] = SinOfQuarter(n / kLionRise) * kLionPawHeight;
        // Adding 1 relies on the order of LionMode, where each rise is followed by its own slam.
        if (n >= kLionRise) Next(tw, static_cast<int8_t>(tw->mode + 1), kLionPauseAfterRise);
        break;
    }
    case LionMode::LeftSlams:
    case LionMode::RightSlams: {
        const int paw = tw->mode == LionMode::LeftSlams ? 0 : 1;
        // The same curve run backwards, so the paw gathers speed as it falls: about 26 of its 30
        // units up on pass 5, and 0 on pass 15.
        b->paw[paw] = SinOfQuarter(1.0f - n / kLionSlam) * kLionPawHeight;
        if (n >= kLionSlam) {
            // Here adding 1 leads from the left slam to the right rise, and from the right slam to
            // the head. The mode changes in the landing pass, so Slam runs once a landing.
            Next(tw, static_cast<int8_t>(tw->mode + 1), kLionPauseAfterSlam);
            Slam(task, paw);
        }
        break;
    }
    case LionMode::HeadLowers:
        b->head = (1.0f - SinOfQuarter(n / kLionHeadDown)) * kLionHeadHeight;
        if (n >= kLionHeadDown) {
            PlaySound(kLionHeadSound, task, 1, 0);
            Next(tw, LionMode::HeadRises, kLionPauseAfterHead);
        }
        break;
    case LionMode::HeadRises:
        b->head = (1.0f - SinOfQuarter(1.0f - n / kLionHeadUp)) * kLionHeadHeight;
        // Goes through Rest again, so the cycle repeats only if the player is still in reach.
        if (n >= kLionHeadUp) Next(tw, LionMode::Rest, kLionPauseAfterSlam);
        break;
    default: break;
    }
}

// A damped spring for each paw. A kick of 3 from rest gives a bounce of 3 and leaves a speed of
// 0.91 * 3 - 0.75 * 3 = 0.48, so the next pass lifts it to 3.48 before it drops.
void Springs(LionBlock* b) {
    for (int paw = 0; paw < 2; ++paw) {
        b->bounce[paw] += b->bounceSpeed[paw];
        b->bounceSpeed[paw] = kLionBounceDamp * b->bounceSpeed[paw] - kLionBounceSpring * b->bounce[paw];
        // A paw can't sink below its step's height: it is stopped at 0 and its speed turned round.
        if (b->bounce[paw] < 0.0f) {
            b->bounce[paw] = 0.0f;
            b->bounceSpeed[paw] = -b->bounceSpeed[paw];
        }
    }
}

// A paw's pad is solid only while the paw slams or rests, and stands on it.
void Pads(TaskWork* tw) {
    const LionBlock* b = Block(tw);
    // Entries 0 and 1 of kShapes must stay the left and right pads. The mode changes as a paw
    // reaches the top, so its pad is already solid during the pause up there.
    for (uint32_t paw = 0; paw < 2; ++paw) {
        const bool rising = tw->mode == (paw == 0 ? LionMode::LeftRises : LionMode::RightRises);
        if (rising) DisableCollisionEntry(tw, paw);
        else EnableCollisionEntry(tw, paw);
        if (tw->collision != nullptr && tw->collision->entries != nullptr)
            tw->collision->entries[paw].centre.y = kLionSlamPoint[paw].y + b->paw[paw] + b->bounce[paw];
    }
}

} // namespace

const LionBlock* LionBlockOf(const TaskWork* tw) { return static_cast<const LionBlock*>(tw->workPtrB); }
uint8_t LionPause(const TaskWork* tw) { return tw->subMode; }

// Turns the paw's offset along the lion's own x and z directions; the height is unaffected by a
// yaw.
Vec3 LionSlamPoint(const Vec3& at, int32_t yaw, int paw) {
    const ObjectYaw turn(yaw);
    const Vec3 x = turn.XDirection(), z = turn.ZDirection(), p = kLionSlamPoint[paw];
    return {at.x + p.x * x.x + p.z * z.x, at.y + p.y, at.z + p.x * x.z + p.z * z.z};
}

Vec3 LionSlamPush(const Vec3& slam, const Vec3& player) {
    const Vec3 d{player.x - slam.x, player.y - slam.y, player.z - slam.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A distance of 0 has no direction and would divide by zero below.
    if (distance > kLionPushRadius || player.y >= slam.y || distance == 0.0f) return {0.0f, 0.0f, 0.0f};
    // Fades evenly with distance: at 125, half the radius, the strength is 1.5, and the lift adds
    // 0.75 of upward push.
    const float k = (1.0f - distance / kLionPushRadius) * kLionPushStrength;
    return {d.x / distance * k, (d.y / distance + kLionPushLift) * k, d.z / distance * k};
}

void LionMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kLionRangeSq)) return;
    TaskWork* tw = task->work;
    auto* b = static_cast<LionBlock*>(AllocMemory(sizeof(LionBlock)));
    if (b == nullptr) {
        // Neither the block nor the destructor is set yet, so there is nothing for this task to
        // free.
        DestroyTask(task);
        return;
    }
    Rest(b);
    tw->workPtrB = b;
    InitCollision(task, kShapes, static_cast<int32_t>(std::size(kShapes)), kKindCollision);
    Next(tw, LionMode::Rest, 0);
    Passes(tw) = 0;
    Eye(tw) = 0;
    task->exec = LionExec;
    task->display = LionDisplay;
    task->destructor = LionDestructor;
}

void LionExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kLionRangeSq)) return;
    TaskWork* tw = task->work;
    LionDisplay(task);
    if (Pause(tw) != 0) {
        // Clearing the counter as the pause ends makes the next pass the first of the new step.
        if (--Pause(tw) == 0) Passes(tw) = 0;
    } else {
        RunStep(task);
    }
    // Runs during pauses too, which is when the bounce after a slam plays out.
    Springs(Block(tw));
    Pads(tw);
    Eye(tw) = static_cast<uint8_t>((Eye(tw) + 1) % kEyeCycle);
    RegisterCollision(tw);
}

void LionDisplay(Task* task) {
    TaskWork* tw = task->work;
    const LionBlock* b = Block(tw);
    if (LogicPassesLeft != 0 || JackorraLion.body == nullptr || CheckObjectVisible(&tw->position, kLionSeen) == 0)
        return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(JackorraLion.body, 1.0f);
    for (int paw = 0; paw < 2; ++paw) {
        kvPushMatrixDup();
        // Leaves out the slam point's height of 5: the paw model stands on its own base, while the
        // pad's box is placed by its centre.
        kvTranslate(nullptr, kLionSlamPoint[paw].x, b->paw[paw] + b->bounce[paw], kLionSlamPoint[paw].z);
        DrawObjectCulled(JackorraLion.paw, 1.0f);
        kvPopMatrix1();
    }
    // Moves the lion's own matrix without a copy, so the head must be drawn last. It sits at 160
    // when raised and 100 when lowered.
    kvTranslate(nullptr, 0.0f, 100.0f + b->head, 170.0f);
    DrawObjectCulled(JackorraLion.head, 1.0f);
    kvPopMatrix1();
}

void LionDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw->workPtrB != nullptr) FreeMemory(tw->workPtrB);
    tw->workPtrB = nullptr;
}

// A golden lion lying facing +z: its body, a paw (drawn twice) and its head.
void BuildLionModels() {
    JackorraLion.body = stand_in::TexturedBoxNode({{0, 60.0f, 60.0f}, {90.0f, 60.0f, 110.0f}}, 66);
    JackorraLion.paw = stand_in::TexturedBoxNode({{0, 10.0f, 0}, {kPadHalf, 10.0f, kPadHalf}}, 67);
    JackorraLion.head = stand_in::TexturedBoxNode({{0, 20.0f, 0}, {45.0f, 40.0f, 40.0f}}, 68);
}
