/*
 * Lets the player kick over cones, hydrants and buckets and moves what comes loose. Each object
 * waits with a registered shape until a hit flag shows up, then takes its push from the player's
 * forward speed. A cone flies as itself and can be kicked again once it rests, while a hydrant or
 * bucket hands over to child tasks for its top or its two pieces, which the parent's new handler
 * then runs. The scale vector holds speeds and other motion values here, with a different meaning
 * for each object, so none of it may be used as a size. Hit flags have to be read before a frame
 * clears them.
 */
#include "stages/rushvane/knockables.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/tidemarl/pose.h"
#include "stages/common/collision_rows.h"

KnockableModels RushvaneKnockables{};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kNoGround = -1000000.0f;
constexpr uint8_t kKind4 = 4;
constexpr CollisionEntry kConeShape = WithPerFrameFlags({0, kShapeCapsule, 0x20, 0, 0, {0, 2.0f, 0}, 3.0f, 1.5f, 0, 0, {0, 0, 0}}, 0xE0);
constexpr CollisionEntry kHydrantShape = WithPerFrameFlags({0, kShapeUprightCylinder, 0x20, 0, 0, {0, 0, 0}, 2.5f, 10.0f, 0, 0, {0, 0, 0}}, 0xE0);
constexpr CollisionEntry kBucketShape = WithPerFrameFlags({0, kShapeUprightCylinder, 0, 0, 0, {0, 0, 0}, 5.0f, 12.0f, 0, 0, {0, 0, 0}}, 0xE0);

int32_t ToAngle(float radians) { return static_cast<int32_t>(radians * 65536.0f / kTwoPi); }
int32_t DegreesToAngle(float d) { return static_cast<int32_t>(d * 65536.0f / 360.0f); }
bool WasHit(const TaskWork* tw) { return tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0; }
// Starts from 0, so the kick has no strength if the call leaves the value unwritten.
float KickSpeed() {
    float s = 0.0f;
    GetPlayerForwardSpeed(0, &s);
    return s;
}
// Ends the frame's use of the hit flags: whoever calls this must have tested WasHit before.
void RegisterAndClear(Task* task) {
    if (task->work->collision != nullptr) RegisterCollision(task->work);
    ClearObjectHitFlags(task->work, task->motionWork);
}
void DrawTreeAt(const TaskWork* tw, ObjectNode* tree, float lift, int32_t spin) {
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + lift, tw->position.z);
    if (spin) kvRotateY(nullptr, spin);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    DrawObject(tree);
    kvPopMatrix1();
}

// Cone work: model choice in the mode byte, direction in the per-object word.
int32_t& ConeDirection(TaskWork* tw) { return tw->objectInt; }

} // namespace

// The yaw fits kvSin for x and kvCos for z: an object 10 further along +x than the player gives
// 16384, which moves it along +x. Without a player the answer is 0.
int32_t AwayFromPlayerYaw(float x, float z) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return 0;
    return ToAngle(std::atan2(x - p->position.x, z - p->position.z));
}

// ---- cones ----

namespace {
void InitCone(Task* task, int8_t model) {
    TaskWork* tw = task->work;
    tw->mode = model;
    // Both speeds at 0 is what marks a cone as resting and ready to be kicked.
    tw->scale.x = tw->scale.y = 0.0f;
    InitCollision(task, &kConeShape, 1, kKind4);
    task->destructor = NullFunction;
    task->exec = ConeExec;
    task->display = DrawCone;
}
} // namespace

void InitCone1(Task* task) { InitCone(task, 0); }
void InitCone2(Task* task) { InitCone(task, 1); }

void ConeExec(Task* task) {
    TaskWork* tw = task->work;
    float& h = tw->scale.x;
    float& v = tw->scale.y;
    // Taken before the kick changes the speeds, so the cone starts to move one frame after the
    // hit.
    const bool atRest = h == 0.0f && v == 0.0f;
    if (KillIfOutOfRange(task)) {
        // A cone that is still moving takes this extra step on leaving the range; a resting one
        // does not.
        if (!atRest) KillObjectAndForget(task);
        return;
    }
    if (atRest && WasHit(tw)) {
        const float s = KickSpeed();
        h = 1.5f * s;
        v = 0.6666667f * s;
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            const int32_t a = ToAngle(std::atan2(tw->position.z - p->position.z, tw->position.x - p->position.x));
            // The quarter turn fits the sine and cosine used below: for a cone along +x from the
            // player the angle is 0, the direction -16384, and taking away kvSin(-16384) * h moves
            // it along +x. The cast wraps the result into 16 bits.
            ConeDirection(tw) = static_cast<int16_t>(a - 16384);
        }
        PlaySound(kConeSound, nullptr, 0, 0);
    } else if (!atRest) {
        int32_t angles[3] = {0, 0, 0};
        const float g = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, angles);
        const int32_t d = ConeDirection(tw);
        tw->position.x -= kvSin(d) * h;
        tw->position.y += v;
        tw->position.z += kvCos(d) * h;
        if (g >= tw->position.y && g != kNoGround) {
            // Touching the ground costs 0.5 of the sliding speed. A fall faster than 1 bounces
            // back at half, so -2 becomes 1, and anything slower becomes 0; once both speeds are 0
            // the cone rests.
            h = std::max(h - 0.5f, 0.0f);
            v = v < -1.0f ? -0.5f * v : 0.0f;
            tw->position.y = g;
        } else {
            v -= 0.1f;
        }
    }
    RegisterAndClear(task);
    DrawCone(task);
}

void DrawCone(Task* task) {
    const TaskWork* tw = task->work;
    // The mask keeps the index at 0 or 1, the two cone models.
    ObjectNode* cone = RushvaneKnockables.cones[tw->mode & 1];
    if (LogicPassesLeft != 0 || cone == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObject(cone);
    kvPopMatrix1();
}

// ---- hydrant ----

namespace {
constexpr int8_t kHydrantKnocked = 2;
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
float& Tipped(TaskWork* tw) { return tw->objectFloat; }
} // namespace

void InitHydrant(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    tw->objectPtr = RushvaneKnockables.hydrant;
    InitCollision(task, &kHydrantShape, 1, kKind4);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 11.0f);
    task->destructor = NullFunction;
    task->display = DrawHydrant;
    task->exec = HydrantExec;
}

void HydrantExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p != nullptr && WasHit(tw)) {
        // Cleared at once, so a kick that is too weak is not judged again next frame.
        tw->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
        const float s = KickSpeed();
        // Needs a speed above 0.65 and a player less than 5 below the hydrant.
        if (s > 0.65f && tw->position.y - p->position.y < 5.0f) {
            // The hydrant changes state just when its top could be made; otherwise it stays whole
            // and can be hit again.
            if (Task* top = CreateChildTask(kTaskWork, HydrantTopExec, task); top != nullptr && top->work != nullptr) {
                top->work->rotation.y = AwayFromPlayerYaw(tw->position.x, tw->position.z);
                top->work->scale.x = std::min(s, 2.0f);
                top->work->position = tw->position;
                task->exec = HydrantSpoutExec;
                tw->mode = kHydrantKnocked;
                PlaySound(kHydrantSound, nullptr, 0, 0);
            }
        }
    }
    // Once knocked, the handler has changed and the shape is no longer registered, so the stump
    // does not collide.
    if (task->exec == HydrantExec && tw->collision != nullptr) RegisterCollision(tw);
    DrawHydrant(task);
}

void HydrantSpoutExec(Task* task) {
    TaskWork* tw = task->work;
    // The flying top is a child and moves through this call.
    RunChildTasks(task);
    const Vec3 up{0.0f, 1.0f, 0.0f};
    SpawnSpriteFxTumble(&tw->position, &up, 0.2f);
    DrawHydrant(task);
    PlaySoundAt(kSpraySound, task, 1, 0, 2, tw->position.x, tw->position.y, tw->position.z);
}

void DrawHydrant(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->mode != kHydrantKnocked) {
        if (RushvaneKnockables.hydrant != nullptr) DrawObject(RushvaneKnockables.hydrant);
    } else if (RushvaneKnockables.stump != nullptr) {
        DrawModel(RushvaneKnockables.stump);
    }
    kvPopMatrix1();
}

void HydrantTopExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        MoveHydrantTop(task);
        // Set back after the first move, so the second move counts from 0.
        Counter(tw) = 0;
    } else {
        MoveHydrantTop(task);
    }
    DrawHydrantTop(task);
}

void MoveHydrantTop(Task* task) {
    TaskWork* tw = task->work;
    int32_t angles[3] = {0, 0, 0};
    const float g = GetGroundHeightAt(tw->position.x, tw->position.y - 4.0f, tw->position.z, angles);
    const int32_t ax = angles[0], az = angles[2];
    const uint16_t c = Counter(tw);
    // The count of frames since the knock drives the tipping, the spin and the braking below.
    tw->rotation.x = c + ax;
    if (Tipped(tw) == 0.0f) {
        if (tw->rotation.z < az + 16384) {
            // Tips 8 degrees a frame. On flat ground frame 12 gives 96 degrees, and the next frame
            // sets it back to a quarter turn and latches Tipped, after which the tilt is left
            // alone.
            tw->rotation.z = az + DegreesToAngle(static_cast<float>(c) * 8.0f);
        } else {
            tw->rotation.z = az + 16384;
            Tipped(tw) = 1.0f;
        }
    }
    tw->position.y = g;
    tw->position.x += kvSin(tw->rotation.y) * tw->scale.x;
    tw->position.z += kvCos(tw->rotation.y) * tw->scale.x;
    // A spin in degrees, read by DrawHydrantTop, that shrinks with time. Waiting for a count above
    // 10 also keeps the division away from 0.
    if (c > 10) tw->scale.y = 12.0f / static_cast<float>(c);
    Counter(tw) = static_cast<uint16_t>(c + 1);
    // The loss grows with the square of the count. A start speed of 2 is used up at count 14,
    // where the squares add up to 1015 and the loss to 2.03.
    tw->scale.x -= static_cast<float>(c) * static_cast<float>(c) * 0.002f;
    if (tw->scale.x <= 0.0f) tw->scale.x = 0.0f;
}

void DrawHydrantTop(Task* task) {
    const TaskWork* tw = task->work;
    DrawTreeAt(tw, RushvaneKnockables.hydrant, 1.0f, DegreesToAngle(tw->scale.y));
}

// ---- bucket ----

namespace {
constexpr int8_t kBucketBroken = 3;
uint8_t& Settled(TaskWork* tw) { return tw->spareByteB; }
int16_t& Spin(TaskWork* tw) { return tw->workSignedHalvesA[0]; }
// Has to name the same bits as the writable one above: the low half of the word is the first half
// on a little-endian machine.
int16_t Spin(const TaskWork* tw) { return static_cast<int16_t>(tw->workWordA & 0xFFFF); }
} // namespace

void BucketMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kBucketShape, 1, kKind4);
        task->destructor = NullFunction;
        task->display = DrawBucket;
        tw->mode = 1;
        // The first frame just sets the bucket up; knocking, registering and drawing begin with
        // the next.
        return;
    }
    KnockBucket(task);
    // The pieces have taken over, so the whole bucket is neither registered nor drawn again.
    if (tw->mode == kBucketBroken) return;
    RegisterAndClear(task);
    DrawBucket(task);
}

void KnockBucket(Task* task) {
    TaskWork* tw = task->work;
    if (PlayerTaskWorks[0] == nullptr || !WasHit(tw)) return;
    tw->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
    // Even a player standing still pushes with 0.5, so any hit breaks the bucket.
    const float s = std::max(KickSpeed(), 0.5f);
    tw->mode = kBucketBroken;
    task->exec = RunChildTasks;
    task->display = nullptr;
    const int32_t yaw = AwayFromPlayerYaw(tw->position.x, tw->position.z);
    for (int i = 0; i < 2; ++i) {
        Task* piece = CreateChildTask(kTaskWork, BucketPieceExec, task);
        if (piece == nullptr || piece->work == nullptr) continue;
        TaskWork* pw = piece->work;
        pw->rotation.y = yaw;
        // x is the speed across, y the number of the piece and z the lift. The weakest kick gives
        // 1 across and 1.5 of lift.
        pw->scale = {2.0f * s, static_cast<float>(i), 3.0f * s};
        pw->objectPtr = RushvaneKnockables.bucket[i];
        pw->position = tw->position;
    }
}

void DrawBucket(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    for (Model* m : RushvaneKnockables.bucket)
        if (m != nullptr) DrawModel(m);
    kvPopMatrix1();
}

void BucketPieceExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        Counter(tw) = 0;
    } else {
        MoveBucketPiece(task);
    }
    if (KillIfOutOfRange(task)) return;
    DrawBucketPiece(task);
}

void MoveBucketPiece(Task* task) {
    TaskWork* tw = task->work;
    // The piece number comes back out of the float that KnockBucket stored.
    const int i = static_cast<int>(tw->scale.y);
    int32_t angles[3] = {0, 0, 0};
    const float g = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, angles);
    const int32_t ax = angles[0], az = angles[2];
    // The ground's up direction: (0, 1, 0) turned about z, then about x.
    const float upY = kvCos(az) * kvCos(ax);
    // Ground steeper than about 45 degrees does not count as a floor, so a piece is not held up by
    // it.
    const float floor = upY < 0.7f ? -10000.0f : g;
    const float c = static_cast<float>(Counter(tw));
    if (!Settled(tw)) {
        // The lift raises the piece while the growing count pulls it down. Below the floor the
        // count goes back to 0, which lets the remaining lift carry it up again, so it hops.
        tw->position.y += 0.25f * tw->scale.z - 0.0625f * c;
        tw->scale.z -= 0.012f;
        tw->rotation.x += DegreesToAngle(static_cast<float>(i + 1));
        // Stops the roll at 92 degrees from the slope. On flat ground piece 0 is put there in its
        // first move, while piece 1 rolls 2 degrees a frame and gets there after 46.
        if (static_cast<int16_t>(tw->rotation.x - ax - i * 16384) > 0) tw->rotation.x = ax + 16748;
        // The lift loses 0.012 a frame, so the weakest kick settles after about 125 frames; from
        // then on the piece sticks to the floor.
        if (tw->scale.z < 0.0f) Settled(tw) = 1;
        if (i == 1) Spin(tw) = static_cast<int16_t>(Spin(tw) + 1);
        if (floor > tw->position.y) Counter(tw) = 0;
    } else {
        tw->position.y = floor;
    }
    // Piece 1 heads 20 degrees aside from piece 0, so the two part.
    const int32_t direction = tw->rotation.y + DegreesToAngle(static_cast<float>(i) * 20.0f);
    tw->position.x += kvSin(direction) * tw->scale.x * 0.25f;
    tw->position.z += kvCos(direction) * tw->scale.x * 0.25f;
    Counter(tw) = static_cast<uint16_t>(Counter(tw) + 1);
    // Goes on after settling too, so a piece may still slide along the floor until this reaches 0.
    tw->scale.x = std::max(tw->scale.x - 0.01f, 0.0f);
}

void DrawBucketPiece(Task* task) {
    const TaskWork* tw = task->work;
    Model* piece = static_cast<Model*>(tw->objectPtr);
    if (LogicPassesLeft != 0 || piece == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + 3.0f, tw->position.z);
    if (const int32_t spin = DegreesToAngle(static_cast<float>(Spin(tw)))) kvRotateY(nullptr, spin);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    DrawModel(piece);
    kvPopMatrix1();
}
