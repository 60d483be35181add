/*
 * Runs a gondola that catches player 0, swings him about a pivot and lets him go. TurnAsiMain is
 * the state machine, and its child task, TurnAsiGripExec, finds the catch. The two talk through
 * the parent's work: the grip writes the catch report and the catch speed, while the parent's
 * scale fields tell the grip that a rider is held or was just released. CheckTurnAsiCatch reads
 * the report one pass after the grip leaves it, SwingTurnAsi then drives the angle until a
 * release, and the grip waits out a delay before it can catch again. Angles count 65536 to a full
 * turn.
 */
#include "stages/rushvane/swing_gondola.h"
#include "stages/common/address_word.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"

GondolaModels RushvaneGondola{};

namespace {

constexpr uint8_t kKind4 = 4;
constexpr CollisionEntry Box(Vec3 c, float a, float b, float d) {
    return WithPerFrameFlags({0, kShapeBox, 0x77, 0, 0x2000, c, a, b, d, 0, {0, 0, 0}}, 0xE0);
}
// Body shapes, placed relative to the gondola's pivot. CheckTurnAsiCatch is what registers them,
// so the body is solid while the gondola waits but not while it swings or winds back.
constexpr CollisionEntry kGondolaShapes[] = {
    WithPerFrameFlags({0, kShapeUprightCylinder, 0x77, 0, 0x2000, {0, -20, 0}, 3, 17, 0, 0, {0, 0, 0}}, 0xE0),
    Box({0, -61, 0}, 34.5f, 2.5f, 17),
    Box({0, -53, 0}, 34.5f, 4, 4),
    Box({33, -74, 0}, 2.5f, 14, 14),
    Box({-33, -74, 0}, 2.5f, 14, 14),
    Box({0, -93, 0}, 34.5f, 6, 14),
    Box({0, -74, -15}, 34.5f, 18, 6),
};
constexpr CollisionEntry kGripShape = WithPerFrameFlags({0, kShapeBox, 0, 0, 0, {0, 0, 5.0f}, 40.5f, 14.0f, 5.0f, 0, {0, 0, 0}}, 0xE0);
constexpr Vec3 kArmAt{0, -51.0f, 0}, kGondolaAt{0, -24.0f, 0};
constexpr float kStrong = 5.0f, kReleased = 5.0f, kHeld = 20.0f, kCaught = 10.0f;
// 65536 / 360 is 182.04, cut to a whole number.
constexpr int32_t kOneDegree = 182;

uint8_t& CatchReport(TaskWork* tw) { return tw->spareByteB; }
uint16_t& SwingFrames(TaskWork* tw) { return tw->spareWord; }
AddressWord<Task> Grip(TaskWork* tw) { return AddressWord<Task>(tw->workPtrA); }
float& CatchSpeed(TaskWork* tw) { return tw->workFloatB; }
float& GripZOffset(TaskWork* grip) { return grip->workFloatA; }

int32_t DegreesToAngle(float d) { return static_cast<int32_t>(d * 65536.0f / 360.0f); }

// Ends a ride on the parent's side. TurnAsiGripFollow picks up kReleased in scale.y and starts the
// re-arm delay, and clearing scale.z from kHeld lets the grip test for hits again afterwards. The
// frame count must return to zero because the swing step is computed from it.
void Release(TaskWork* tw, bool strong) {
    CatchSpeed(tw) = 0.0f;
    SwingFrames(tw) = 0;
    tw->scale.y = kReleased;
    tw->scale.z = 0.0f;
    if (strong) tw->scale.x = 0.0f;
}

void LetGo(TaskWork* tw, float speed, uint16_t noControl) {
    const Vec3 local{speed, 0.0f, 0.0f};
    const PlayerTurn turn{0, Heading::OfObjectZ(ObjectYaw(tw->rotation.y)), 0};
    SetPlayerSpeedAndAngle(0, &local, turn, noControl);
    RequestPlayerAction(0, kActionLetGo);
    PlaySound(kGondolaReleaseSound, nullptr, 0, 0);
}

} // namespace

// Step of a swing caught below speed 4: it starts at the 4.3 degree limit and falls with time,
// turning negative if the swing lasts long enough. For s = 2, frame 10 gives 8 - 5 * 0.63 = 4.85,
// limited to 4.3, and frame 26 gives -0.19, so the gondola falls back. Above s = 3 the smaller
// factor keeps the step at the limit, and the half turn is reached in about 42 frames.
int32_t GondolaWeakStep(uint16_t n, float s) {
    const float k = s <= 3.0f ? 0.63f : 0.13f;
    float w = 8.0f - (static_cast<float>(n) / s) * k;
    if (std::fabs(w) > 4.3f) w = std::copysign(4.3f, w);
    return DegreesToAngle(w);
}

void TurnAsiMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kGondolaStart:
        Grip(tw) = CreateChildTask(kTaskWork, TurnAsiGripExec, task);
        InitCollision(task, kGondolaShapes, static_cast<uint32_t>(std::size(kGondolaShapes)), kKind4);
        if (task->extWork != nullptr) {
            // No turn and no move for a rider yet.
            PlayerCarryRecord& rider = task->extWork->Carry(0);
            for (int32_t& step : rider.rotationStep) step = 0;
            rider.displacement = {0.0f, 0.0f, 0.0f};
        }
        tw->mode = kGondolaWaiting;
        CatchReport(tw) = 0;
        tw->scale = {0.0f, 0.0f, 0.0f};
        tw->rotation.x = 0;
        DrawTurnAsi(task);
        task->destructor = DeleteTaskNow;
        task->display = DrawTurnAsi;
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 100.0f);
        break;
    case kGondolaWaiting:
        DrawTurnAsi(task);
        // The check runs ahead of the children, so it reads the report from the grip's previous
        // pass before the grip's next pass clears it.
        CheckTurnAsiCatch(task);
        RunChildTasks(task);
        break;
    case kGondolaSwinging:
        DrawTurnAsi(task);
        // The grip moves first, because SwingTurnAsi hangs the player from the grip's position and
        // then stores the step that the grip adds on its next pass.
        RunChildTasks(task);
        SwingTurnAsi(task);
        break;
    case kGondolaWinding:
        DrawTurnAsi(task);
        // Winds back about one degree a pass, so a gondola let go near 32768 needs about 180
        // passes. The children don't run in this mode, so the grip's re-arm delay starts only once
        // the gondola waits again.
        tw->rotation.x -= kOneDegree;
        if (tw->rotation.x < 1) {
            tw->flags |= 0x0100;
            tw->mode = kGondolaWaiting;
            tw->rotation.x = 0;
        }
        break;
    default: KillObjectAndForget(task); break;
    }
}

void CheckTurnAsiCatch(Task* task) {
    TaskWork* tw = task->work;
    if (tw->collision != nullptr) RegisterCollision(tw);
    if (CatchReport(tw) != kGondolaCaught) return;
    const float s = CatchSpeed(tw);
    // Too slow to swing: the catch is undone on both tasks. Without clearing the grip's kCaught
    // mark, the grip would skip its hit test and could not catch anyone again.
    if (s < 1.5f) {
        CatchReport(tw) = 0;
        tw->scale = {0.0f, 0.0f, 0.0f};
        tw->rotation.x = 0;
        if (Task* g = Grip(tw); g != nullptr && g->work != nullptr) g->work->scale.z = 0.0f;
        return;
    }
    PlaySound(kGondolaCatchSound, nullptr, 0, 0);
    tw->mode = kGondolaSwinging;
    // The limit of 4 is the same one SwingTurnAsi uses to choose the strong swing, so the player's
    // action matches the motion.
    RequestPlayerAction(0, s < 4.0f ? kActionSwingSlow : kActionSwingFast);
}

void SwingTurnAsi(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    Task* grip = Grip(tw);
    if (p == nullptr || PlayerWorks[0] == nullptr || grip == nullptr || grip->work == nullptr) return;
    TaskWork* g = grip->work;
    tw->scale.z = kHeld;
    // The rider keeps the sideways offset he had at the catch, and hangs 7.5 below the grip.
    p->position = {g->position.x + g->scale.x, g->position.y - 7.5f, g->position.z};
    const float s = CatchSpeed(tw);
    const uint16_t n = ++SwingFrames(tw);
    // Strong swing. The step starts near 4 degrees and shrinks slowly: at s = 4 it is 4 - 0.025 *
    // n, which adds up to a half turn in about 55 frames. The kStrong mark keeps the ride in this
    // branch until it is released.
    if (s >= 4.0f || tw->scale.x == kStrong) {
        tw->scale.x = kStrong;
        const float w = (8.0f - (static_cast<float>(n) / s) * 0.2f) * 0.5f;
        const int32_t step = DegreesToAngle(w);
        tw->rotation.x += step;
        g->rotation.x = step;
        if (tw->rotation.x < 0) {
            tw->mode = kGondolaWaiting;
            const float v = s + 2.0f;
            SetPlayerVelocity(0, kvSin(tw->rotation.y) * v, 0.0f, kvCos(tw->rotation.y) * v);
            RequestPlayerAction(0, kActionLetGo);
            Release(tw, true);
        } else if (tw->rotation.x >= 32768) {
            tw->mode = kGondolaWinding;
            LetGo(tw, s + 1.0f, 10);
            Release(tw, true);
        }
        return;
    }
    const int32_t step = GondolaWeakStep(n, s);
    tw->rotation.x += step;
    g->rotation.x = step;
    // Past the half turn the rider is thrown on with his catch speed plus 3. If the angle drops
    // below zero first, he leaves with plus 1 and a longer noControl value, 20 against 10.
    if (tw->rotation.x >= 32769) {
        tw->mode = kGondolaWinding;
        LetGo(tw, s + 3.0f, 10);
        Release(tw, false);
    } else if (tw->rotation.x < 0) {
        tw->mode = kGondolaWaiting;
        LetGo(tw, s + 1.0f, 20);
        Release(tw, false);
    }
}

void DrawTurnAsi(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (RushvaneGondola.pivot != nullptr) DrawModel(RushvaneGondola.pivot);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, kArmAt.x, kArmAt.y, kArmAt.z);
    if (RushvaneGondola.arm != nullptr && RushvaneGondola.arm->model != nullptr)
        DrawModel(static_cast<Model*>(RushvaneGondola.arm->model));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, kGondolaAt.x, kGondolaAt.y, kGondolaAt.z);
    // Turns back by the swing angle, so the gondola stays level while the arm swings.
    if (tw->rotation.x) kvRotateX(nullptr, -tw->rotation.x);
    if (RushvaneGondola.gondola != nullptr && RushvaneGondola.gondola->model != nullptr)
        DrawModel(static_cast<Model*>(RushvaneGondola.gondola->model));
    kvPopMatrix1();
    kvPopMatrix1();
    kvPopMatrix1();
}

void TurnAsiGripExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        InitCollision(task, &kGripShape, 1, kKind4);
        tw->mode = 1;
        break;
    case 1: TurnAsiGripFollow(task); break;
    default: TurnAsiGripRearm(task); break;
    }
}

void TurnAsiGripFollow(Task* task) {
    TaskWork* g = task->work;
    TaskWork* main = task->parent != nullptr ? task->parent->work : nullptr;
    const TaskWork* p = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (main == nullptr || p == nullptr || pw == nullptr || GetGlobalStopFlags() != 0) return;
    CatchReport(main) = 0;
    // The parent has just let its rider go. The mark is used up here, so one release starts one
    // delay.
    if (main->scale.y == kReleased) {
        g->mode = 2;
        g->scale.y = 10.0f;
        main->scale.y = 0.0f;
        return;
    }
    // The grip hangs at (0, -75, 0) of the gondola, swung with it.
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, main->position.x, main->position.y, main->position.z);
    if (main->rotation.y) kvRotateY(&m, main->rotation.y);
    // During a swing the grip runs before the parent adds its new step, so the last step is added
    // here to place the grip about where the gondola will be after this pass.
    if (const int32_t a = main->rotation.x + g->rotation.x) kvRotateX(&m, a);
    const Vec3 local{0.0f, kArmAt.y + kGondolaAt.y, 0.0f};
    kvTransformPoint(&m, &local, &g->position);
    g->rotation.y = main->rotation.y;
    // While a rider is held, the catch speed must stay as it was, since the whole swing is
    // computed from it, and the grip is not registered, so it takes no new hit.
    if (main->scale.z == kHeld) return;
    if (g->scale.z != kCaught) {
        const Vec3& v = pw->localSpeed;
        // Refreshed on each pass until a catch, so the value that remains is the player's speed at
        // the moment of the hit.
        CatchSpeed(main) = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (g->collision != nullptr && (g->collision->flags & kCollisionHit)) {
            // The hit is used up here, so it can't be counted again as a second catch.
            g->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
            CatchReport(main) = kGondolaCaught;
            g->scale.z = kCaught;
            g->scale.x = std::clamp(p->position.x - g->position.x, -15.0f, 15.0f);
            GripZOffset(g) = std::clamp(p->position.z - g->position.z, -7.0f, 7.0f);
        }
    }
    if (g->collision != nullptr) RegisterCollision(g);
}

// Counts down before the grip may catch again. From 10 the test first sees a negative value on the
// twelfth call; then any leftover hit and the kCaught mark are cleared, so an old contact can't
// start a new ride.
void TurnAsiGripRearm(Task* task) {
    TaskWork* g = task->work;
    const float before = g->scale.y;
    g->scale.y -= 1.0f;
    if (before < 0.0f) {
        g->mode = 1;
        g->scale.y = 10.0f;
        if (g->collision != nullptr) g->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
        g->scale.z = 0.0f;
    }
}
