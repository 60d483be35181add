/*
 * Keeps a box of fish swimming, turning and fleeing player 0. FishSchoolInit runs once, allocates
 * the fish and hands the task over to FishSchoolExec, which on each pass decides from the camera's
 * distance how many fish count, draws them, and then steps the same ones. Fish live in box
 * coordinates around the school's position and are turned with its yaw, both for drawing and for
 * the world position that the camera tests use. A school out of view is neither drawn nor stepped.
 */
#include "stages/tidemarl/fish_school.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/event_props.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "player/step_helpers.h"

Model* FishModels[3];

namespace {

constexpr float kVisibleMargin = 16.0f, kDrawMargin = 20.0f;
constexpr float kFadeSpan = kSchoolRangeDistance - kSchoolFullDistance; // 295
constexpr float kTurnRate = 0.12f, kCameraTurnRate = 0.8f, kSideTurn = 0.2f;
constexpr float kFleeSpeed = 0.7f;
constexpr float kRestSpeedSq = 0.0001f;
constexpr float kNudgeChance = 0.06666667f;

// Work: frame counter in the spare word, fish and visible counts in the
// object word, the radius in word A, the fish in word B, half-sizes in the scale.
uint16_t& FrameCounter(Task* t) { return t->work->spareWord; }
uint16_t& FishCount(Task* t) { return t->work->objectHalves[0]; }
uint16_t& VisibleCount(Task* t) { return t->work->objectHalves[1]; }
float& Radius(Task* t) { return t->work->workFloatA; }
float RangeSq(Task* t) {
    const float r = Radius(t) + kSchoolRangeDistance;
    return r * r + 10.0f;
}
// Half the box's diagonal, so the view test takes in its corners: half-sizes 3, 4 and 12 give 13.
float HalfLength(const TaskWork* tw) { return std::sqrt(tw->scale.x * tw->scale.x + tw->scale.y * tw->scale.y + tw->scale.z * tw->scale.z); }

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
// Wraps a difference of angles to the short way round: from 65280 to 256 is -65024, which becomes
// +512.
int16_t Signed(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a)); }

Vec3 CameraPosition() { return CameraView != nullptr ? CameraView->position : Vec3{0.0f, 0.0f, 0.0f}; }

void SetUpFish(Fish& f, const Vec3& half) {
    f = Fish{};
    f.position = {(Random01() - 0.5f) * 2.0f * half.x, (Random01() - 0.5f) * 2.0f * half.y,
                  (Random01() - 0.5f) * 2.0f * half.z};
    int kind = crt_rand() % 3 + 1;
    if (kind == 3) kind = crt_rand() % 3 + 1; // kind 3 gets one chance in nine
    f.kindFlags = static_cast<uint16_t>(kind);
    f.calmTimer = static_cast<int16_t>(Random01() * 200.0f);
}

// Sets a new course, the most urgent case first: a near player sends the fish off at speed 0.7; a
// fish slowed to 0.01 or less gets a random push of up to 0.7 on each axis; a moving fish far from
// the camera starts to doze. The calm timer set in the first two cases keeps StepFish from calling
// again until it runs out, so the fish holds its course for a while.
void ReAim(Fish& f, const Vec3& offsetOfPlayer, float cameraDistanceSq) {
    const Vec3 q{f.position.x - offsetOfPlayer.x, f.position.y - offsetOfPlayer.y, f.position.z - offsetOfPlayer.z};
    const float speedSq = f.velocity.x * f.velocity.x + f.velocity.y * f.velocity.y + f.velocity.z * f.velocity.z;
    if (q.x * q.x + q.y * q.y + q.z * q.z < kFishFleeDistanceSq) {
        f.calmTimer = static_cast<int16_t>(Random01() * 100.0f);
        const float len = Length(q);
        // A fish exactly on the player has no direction to flee in and keeps its velocity.
        if (len > 0.0f) f.velocity = {q.x * kFleeSpeed / len, q.y * kFleeSpeed / len, q.z * kFleeSpeed / len};
    } else if (speedSq <= kRestSpeedSq) {
        f.calmTimer = static_cast<int16_t>(Random01() * 200.0f);
        f.velocity.x += (Random01() - 0.5f) * 1.4f;
        f.velocity.y += (Random01() - 0.5f) * 1.4f;
        f.velocity.z += (Random01() - 0.5f) * 1.4f;
    } else if (cameraDistanceSq >= kFishWakeDistanceSq) {
        f.kindFlags |= kFishDozing;
    }
    if (Random01() < kNudgeChance) {
        f.velocity.x += (Random01() - 0.5f) * 0.04f;
        f.velocity.z += (Random01() - 0.5f) * 0.04f;
        f.velocity.y += (Random01() - 0.5f) * 0.02f;
    }
}

// Moves the fish on every call, but spreads the aiming out by k, the frame counter plus the fish's
// index, so that neighbours take turns.
void StepFish(Task* task, Fish& f, int32_t k, const Matrix& boxToWorld, const Vec3& playerOffset) {
    if (f.calmTimer > 0) --f.calmTimer;
    MoveFish(f, task->work->scale);
    f.velocity.x *= 0.98f;
    f.velocity.z *= 0.98f;
    f.velocity.y = (f.velocity.y + 0.00001f) * 0.85f;
    Vec3 world;
    kvTransformPoint(&boxToWorld, &f.position, &world);
    const Vec3 camera = CameraPosition();
    const float cameraSq = DistanceSq(world, camera);
    if (f.kindFlags & kFishDozing) {
        if (cameraSq < kFishWakeDistanceSq) {
            f.kindFlags &= static_cast<uint16_t>(~kFishDozing);
        } else {
            if (k % 8 == 0) return; // left alone this frame
            // A dozing fish uses a slower k: 65 to 71 all become 8, which passes the tests below,
            // and the next turn for ReAim is 129 to 135.
            k /= 8;
        }
    }
    if (k % 8 == 0 && f.calmTimer == 0) ReAim(f, playerOffset, cameraSq);
    if (k % 4 == 0 && std::fabs(f.velocity.z) > 0.0f) {
        f.pitchTarget = static_cast<uint16_t>(-steps::Atan2Angle(f.velocity.y, std::fabs(f.velocity.z)));
        f.yawTarget = static_cast<uint16_t>(steps::Atan2Angle(f.velocity.x, f.velocity.z));
    }
    // Goes 12% of the remaining way per step: a difference of 512 turns the fish 61 units, and one
    // under 9 truncates to 0.
    f.pitch = static_cast<uint16_t>(f.pitch + static_cast<int32_t>(Signed(f.pitchTarget - f.pitch) * kTurnRate));
    f.yaw = static_cast<uint16_t>(f.yaw + static_cast<int32_t>(Signed(f.yawTarget - f.yaw) * kTurnRate));
    if (k % 4 == 0) {
        const int32_t toCamera = steps::Atan2Angle(camera.x - world.x, camera.z - world.z);
        f.cameraAngle += static_cast<int32_t>(Signed(toCamera - f.cameraAngle) * kCameraTurnRate);
    }
}

} // namespace

Fish* SchoolFish(const Task* task) { return static_cast<Fish*>(task->work->workPtrB); }
uint16_t SchoolFishCount(const Task* task) { return task->work->objectHalves[0]; }
uint16_t SchoolVisibleCount(const Task* task) { return task->work->objectHalves[1]; }

uint16_t VisibleFishCount(uint16_t count, float r, float d) {
    if (d <= r + kSchoolFullDistance) return count;
    // Falls evenly to 0 across the fade span and is cut to a whole number: halfway through it 20
    // fish become 10. Fish at the end of the array drop out first.
    return static_cast<uint16_t>(count * std::max(0.0f, (r + kSchoolRangeDistance - d) / kFadeSpan));
}

void MoveFish(Fish& f, const Vec3& half) {
    float* p[3] = {&f.position.x, &f.position.y, &f.position.z};
    float* v[3] = {&f.velocity.x, &f.velocity.y, &f.velocity.z};
    const float h[3] = {half.x, half.y, half.z};
    for (int a = 0; a < 3; ++a) {
        const float moved = *p[a] + *v[a];
        // An axis that would reach the wall keeps its place and turns round: half-size 10,
        // position 9.8 and speed 0.3 stay at 9.8 with speed -0.3. The other axes move on.
        if (std::fabs(moved) >= h[a]) *v[a] = -*v[a];
        else *p[a] = moved;
    }
}

void FishSchoolInit(Task* task) {
    TaskWork* tw = task->work;
    Radius(task) = std::max({tw->scale.x, tw->scale.y, tw->scale.z});
    // Needs the radius set above, and comes before the allocation so that a school out of range
    // takes no memory.
    if (KillIfOutOfRangeSq(task, RangeSq(task))) return;
    // Only the low byte counts, so a school has 0 to 255 fish; with 0 the array stays null, which
    // the step loop and the drawing both test for.
    FishCount(task) = static_cast<uint16_t>(tw->rotation.z & 0xFF);
    VisibleCount(task) = 0;
    FrameCounter(task) = 0;
    tw->workPtrB = nullptr;
    if (FishCount(task) > 0) {
        auto* fish = static_cast<Fish*>(AllocMemoryZero(FishCount(task), sizeof(Fish)));
        // Without the array there is no school.
        if (fish == nullptr) {
            FreeTask(task);
            return;
        }
        for (int i = 0; i < FishCount(task); ++i) SetUpFish(fish[i], tw->scale);
        tw->workPtrB = fish;
    }
    task->exec = FishSchoolExec;
    task->display = DrawFishSchool;
    task->destructor = EV_FreeTaskWorkBlock;
}

void FishSchoolExec(Task* task) {
    if (KillIfOutOfRangeSq(task, RangeSq(task))) return;
    TaskWork* tw = task->work;
    // Leaves before the frame counter moves too, so the school goes on where it stopped.
    if (!CheckPointVisible(tw->position.x, tw->position.y, tw->position.z, HalfLength(tw) + kVisibleMargin)) return;
    const float d = std::sqrt(DistanceSq(CameraPosition(), tw->position));
    VisibleCount(task) = VisibleFishCount(FishCount(task), Radius(task), d);
    // Needs the visible count set just above; the fish are drawn as the last pass left them.
    DrawFishSchool(task);
    Fish* fish = SchoolFish(task);
    const TaskWork* p = PlayerTaskWorks[0];
    const Vec3 playerOffset = p != nullptr ? Vec3{p->position.x - tw->position.x, p->position.y - tw->position.y,
                                                  p->position.z - tw->position.z}
                                           : Vec3{1.0e6f, 1.0e6f, 1.0e6f};
    // The same move and turn as in DrawFishSchool; the two must stay alike, or the camera tests
    // would use places where the fish are not drawn.
    Matrix boxToWorld;
    kvLoadIdentity(&boxToWorld);
    kvTranslate(&boxToWorld, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(&boxToWorld, tw->rotation.y);
    for (int i = VisibleCount(task) - 1; i >= 0 && fish != nullptr; --i)
        StepFish(task, fish[i], FrameCounter(task) + i, boxToWorld, playerOffset);
    ++FrameCounter(task);
}

void DrawFishSchool(Task* task) {
    if (KillIfOutOfRangeSq(task, RangeSq(task)) || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const Fish* fish = SchoolFish(task);
    if (fish == nullptr) return;
    if (!CheckPointVisible(tw->position.x, tw->position.y, tw->position.z, HalfLength(tw) + kDrawMargin)) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    for (int i = 0; i < SchoolVisibleCount(task); ++i) {
        const Fish& f = fish[i];
        // Kinds 1, 2 and 3 pick models 0, 1 and 2.
        Model* model = FishModels[((f.kindFlags & kFishKindMask) + 2) % 3];
        if (model == nullptr) continue;
        const int32_t d = Signed(f.cameraAngle - f.yaw);
        // Turns the drawn fish a fifth of the way toward showing the camera its flank and leaves
        // its yaw alone: a camera 4096 to one side gives -2457, one at 16384 gives 0.
        const int32_t side = static_cast<int32_t>(kSideTurn * static_cast<float>(d >= 1 ? d - 16384 : d + 16384));
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, f.position.x, f.position.y, f.position.z);
        kvRotateY(nullptr, f.yaw + side);
        kvRotateX(nullptr, f.pitch);
        DrawModelCulled(model, 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}
