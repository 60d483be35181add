/*
 * Drives three machines that carry the player: a turning crane with two hooks, a lift whose
 * platform rises under him, and an escalator. Each main sets up the parent task, creates its
 * moving parts as children, switches to the exec and runs it at once, so the machine is live in
 * its first frame. The parents then run their children each frame, and the parts take their place
 * from the parent's work, at creation or anew each frame. Parts that are stood on copy their
 * position and yaw into a land node after moving. The global stop flags hold the crane's turn, the
 * lift's modes and the escalator's carry, while drawing goes on.
 */
#include "stages/aerolune/machines.h"

#include <cmath>

#include "bosses/common/boss_helpers.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/tidemarl/pose.h"

// Starts out all null; DrawAt, StartStoodOn and the step code each test for a null model, so a
// machine without one runs undrawn.
AeroluneMachineModels AeroluneMachines = {};

namespace {

constexpr uint16_t kNearPlayerFlag = 0x0100;
// Kept squared so PlayerNear can compare squared distances without a square root.
constexpr float kNearSq = 250.0f * 250.0f;
constexpr uint8_t kHangRequest = 16, kLetGoRequest = 24, kCarriedRequest = 12;
enum : int32_t { kSoundHook = 180 };
enum : int32_t { kVoiceZibex = 1229, kVoiceTorvy = 1246, kVoiceOthers = 1270 };

bool PlayerNear(const TaskWork* tw) {
    // Either player is enough, and an empty slot is passed over. The distance counts height too,
    // so a player far above or below is not near.
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        if (dx * dx + dy * dy + dz * dz < kNearSq) return true;
    }
    return false;
}

void MarkNear(TaskWork* tw) {
    // Only this one bit is touched; the other flags in the word are kept.
    if (PlayerNear(tw)) tw->flags |= kNearPlayerFlag;
    else tw->flags &= static_cast<uint16_t>(~kNearPlayerFlag);
}

void DrawAt(const TaskWork* tw, ObjectNode* object) {
    if (LogicPassesLeft != 0 || object == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}

// A machine part the player stands on: its display and destructor, and a
// land node of its object at the task, registered with the flags and kept
// in the object word.
void StartStoodOn(Task* task, TaskFunc display, TaskFunc destructor, ObjectNode* object, uint32_t flags) {
    TaskWork* tw = task->work;
    task->display = display;
    task->destructor = destructor;
    // Nulled before the early return so FollowNode can tell that there is no land, whether the
    // model is missing or the node could not be made.
    tw->objectPtr = nullptr;
    if (object == nullptr) return;
    if (ObjectNode* node = NewDynamicNodeFrom(object, tw, {})) {
        tw->objectPtr = node;
        RegisterDynamicCollision(flags, task, node);
    }
}

void FollowNode(TaskWork* tw) {
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    if (node == nullptr) return;
    // Call this after the machine has moved, or the land lags a frame behind what is drawn. Only
    // the position and yaw are copied, so tilting a part would not tilt its land.
    node->position = tw->position;
    node->rotation[1] = tw->rotation.y;
}

// ---- crane ----

uint16_t& HookCountdown(TaskWork* tw) { return tw->spareWord; }
int32_t HookSide(const TaskWork* tw) { return tw->subMode; }

void DrawCrane(Task* task) { DrawAt(task->work, AeroluneMachines.crane); }
void DrawHook(Task* task) { DrawAt(task->work, AeroluneMachines.hook); }

void CraneExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCraneRangeSq)) return;
    TaskWork* tw = task->work;
    // The mask keeps the yaw within 0 to 0xFFFF, so it wraps after a full turn instead of growing.
    // It is advanced before the children run, so the hooks hang from this frame's arm and not the
    // last one's.
    if (GetGlobalStopFlags() == 0) tw->rotation.y = (tw->rotation.y + kCraneTurn) & 0xFFFF;
    DrawCrane(task);
    FollowNode(tw);
    MarkNear(tw);
    RunChildTasks(task);
}

void CreateHook(Task* crane, uint8_t side) {
    // A hook that cannot be created is simply left out and the crane turns without it. The
    // position given here is provisional, as the hook works out its own from the crane on each
    // exec.
    Task* hook = CreateChildTask(kTaskWork, TurningCraneHookExec, crane);
    if (hook == nullptr) return;
    hook->work->subMode = side;
    hook->work->position = crane->work->position;
}

void PlayHookVoice() {
    switch (GetCurrentCharacter()) {
    case Character::Zibex: PlayVoice(kVoiceZibex); break;
    case Character::Torvy: PlayVoice(kVoiceTorvy); break;
    default: PlayVoice(kVoiceOthers); break;
    }
}

// The hooks hang along the arm's line, (cos, sin) of the crane's turn: hook 1
// out along it, hook 0 the other way. Held under his hook, he faces in
// across the crane's post, so the arm's line read as a player's yaw is
// hook 0's facing and its reverse hook 1's.
void HoldOnHook(const TaskWork* hook, PlayerYaw armLine) {
    TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    // Written again each frame while he hangs, which is what carries him round with the arm.
    p->position = {hook->position.x, hook->position.y - kHookHold, hook->position.z};
    const PlayerYaw facing = HookSide(hook) == 1 ? armLine.Reversed() : armLine;
    // Reversing can take the yaw out of range, so it is brought back to 16 bits before it is
    // stored.
    PutPlayerYaw(p, PlayerYaw(facing.Units() & 0xFFFF));
}

bool JumpPressed() { return (PlayerPads[0].pressed & ButtonRoleMasks[ButtonRole::Jump]) != 0; }

// ---- sky lift ----

float& PlatformRise(TaskWork* tw) { return tw->workFloatA; } // above the resting height
uint16_t& LiftCounter(TaskWork* tw) { return tw->spareWord; }

void SetRiderSpeed(Task* task, float speed) {
    // Gives each carry record the same vertical displacement, so whoever is carried moves with the
    // platform. The speed must match the change made to PlatformRise, and must be set to 0 when
    // the platform stops, or the riders would go on being moved.
    if (task->extWork == nullptr) return;
    for (PlayerCarryRecord& c : task->extWork->Carries()) c.displacement = {0.0f, speed, 0.0f};
}

// Player 0 standing on the platform: on the ground, about its top and
// within its plate in the platform's frame.
bool StandsOnPlatform(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    // The ground flag keeps a player who jumps through the space above the plate from starting the
    // lift.
    if (p == nullptr || (p->flags & kPlayerGroundAny) == 0) return false;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    const float s = kvSin(static_cast<Angle>(tw->rotation.y)), c = kvCos(static_cast<Angle>(tw->rotation.y));
    // Turns the offset back by the platform's yaw so the plate's limits can be tested on its own
    // axes. With a quarter turn (s = 1, c = 0) a player 12 away in x gets localX 0 and localZ 12,
    // inside the 16.53 limit; unturned he would be outside the limit of 10.
    const float localX = dx * c - dz * s, localZ = dx * s + dz * c;
    return std::fabs(p->position.y - tw->position.y) < 18.14f && std::fabs(localX) < 10.0f && std::fabs(localZ) < 16.53f;
}

void DrawPlatform(Task* task) { DrawAt(task->work, AeroluneMachines.liftPlatform); }
void DrawLiftFrame(Task* task) { DrawAt(task->work, AeroluneMachines.liftFrame); }
void DrawLiftBase(Task* task) { DrawAt(task->work, AeroluneMachines.liftBase); }

void SkyLiftExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCarrierRangeSq)) return;
    TaskWork* tw = task->work;
    // The base does not move here, so this only keeps its land in place; the motion is all in the
    // platform child.
    FollowNode(tw);
    MarkNear(tw);
    DrawLiftBase(task);
    RunChildTasks(task);
}

// ---- escalator ----

bool GoesUp(const TaskWork* tw) { return tw->subMode == 1; }
float& StepFrame(TaskWork* tw) { return tw->workFloatA; }

void CreateSteps(Task* task) {
    const TaskWork* tw = task->work;
    const float s = kvSin(static_cast<Angle>(tw->rotation.y)), c = kvCos(static_cast<Angle>(tw->rotation.y));
    for (int i = 0; i < kEscalatorSteps; ++i) {
        Task* step = CreateChildTask(kTaskWork, EscalatorStepExec, task);
        // Running out of tasks ends the flight early; the steps already made stay and work.
        if (step == nullptr) return;
        // The flight rises along its local x: 20 along and 11 up a step.
        const float along = (i - kEscalatorSteps / 2) * 20.0f;
        // Counting from the middle step centres the flight on the escalator's own position: the
        // step after the middle is 20 along and 11 up, the one before it 20 back and 11 down.
        step->work->position = {tw->position.x + along * c, tw->position.y + (i - kEscalatorSteps / 2) * 11.0f,
                                tw->position.z - along * s};
        step->work->rotation.y = tw->rotation.y;
        step->work->subMode = tw->subMode;
        // Each step begins 3 frames further into the shared motion than the one before, 0, 3, 6
        // and so on, so that the flight ripples instead of moving as one.
        StepFrame(step->work) = static_cast<float>(i * 3);
    }
}

void CarryOnEscalator(TaskWork* tw) {
    TaskWork* p = GetHitPlayerWork(tw);
    if (p == nullptr) return;
    const uint8_t slot = PlayerSlotOf(p);
    RequestPlayerAction(slot, kCarriedRequest);
    // His own force and speed are cleared so that only the fixed shift below moves him while he is
    // in the flight's collision.
    if (PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[slot])) pm->force = {};
    if (PlayerWork* pw = PlayerWorks[slot]) pw->localSpeed = {};
    const float dir = GoesUp(tw) ? 1.0f : -1.0f;
    // 0.5 up for 0.9 across is a slope of about 0.56, close to the steps' 11 over 20, so he keeps
    // to the line of the flight. Going down reverses both signs.
    p->position.x += 0.9f * dir;
    p->position.y += 0.5f * dir;
    RequestPlayerAction(slot, kLetGoRequest);
}

void EscalatorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCarrierRangeSq)) return;
    TaskWork* tw = task->work;
    ResetCollisionQueryCursor();
    if (GetGlobalStopFlags() == 0) CarryOnEscalator(tw);
    RunChildTasks(task);
    RegisterCollision(tw);
}

void DrawStep(Task* task) {
    TaskWork* tw = task->work;
    // The direction picks the motion: index 1 for up, 0 for down. The step's place never changes,
    // so the movement seen is entirely this action played at StepFrame.
    const Action* action = AeroluneMachines.escalatorSteps[GoesUp(tw) ? 1 : 0];
    if (LogicPassesLeft != 0 || action == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawAction(action, StepFrame(tw));
    kvPopMatrix1();
}

} // namespace

void TurningCraneMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kCraneRangeSq)) return;
    TaskWork* tw = task->work;
    StartStoodOn(task, DrawCrane, ReleaseDynamicObjectClear, AeroluneMachines.crane, 0x18000001);
    CreateHook(task, 0);
    CreateHook(task, 1);
    tw->mode = 1;
    task->exec = CraneExec;
    CraneExec(task);
}

void TurningCraneHookExec(Task* task) {
    static const CollisionEntry kHook = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 12.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
    TaskWork* tw = task->work;
    const Task* crane = task->parent;
    // The hook has no place of its own; without a crane to hang from it does nothing this frame,
    // not even draw.
    if (crane == nullptr || crane->work == nullptr) return;
    const int32_t yaw = crane->work->rotation.y;
    // One signed reach puts the hooks at opposite ends of the arm: at yaw 0, hook 1 is at x plus
    // the reach and hook 0 at x minus it, both at the crane's z. The place is set before the modes
    // run, so a held player is put under the hook's new position.
    const float r = HookSide(tw) == 1 ? kHookReach : -kHookReach;
    const Vec3& c = crane->work->position;
    tw->position = {c.x + kvCos(static_cast<Angle>(yaw)) * r, c.y - kHookDrop, c.z + kvSin(static_cast<Angle>(yaw)) * r};
    tw->rotation.y = yaw;
    switch (tw->mode) {
    case kHookSetUp:
        InitCollision(task, &kHook, 1, 4);
        task->display = DrawHook;
        tw->mode = kHookFree;
        break;
    case kHookFree:
        // Only player 0 can be caught. The test that he exists is needed because with no hit and
        // no player both pointers are null and would compare equal.
        if (GetGlobalStopFlags() == 0 && GetHitPlayerWork(tw) == PlayerTaskWorks[0] && PlayerTaskWorks[0] != nullptr) {
            RequestPlayerAction(0, kHangRequest);
            tw->mode = kHookCarrying;
            PlaySoundAtTask(kSoundHook, task, 1, 127, 60, tw);
            PlayHookVoice();
        }
        break;
    case kHookCarrying: {
        const TaskWork* p = PlayerTaskWorks[0];
        const bool jumped = JumpPressed();
        // The hold ends if he is gone, if something else has changed his action, or if he jumps.
        // Only the jump sends the let-go request; in the other cases he is already doing something
        // else, and a request would cut into it.
        if (p == nullptr || p->subMode != kHangRequest || jumped) {
            if (jumped) RequestPlayerAction(0, kLetGoRequest);
            tw->mode = kHookCooling;
            // The cooldown keeps the hook from catching him again at once, while he is still
            // inside its sphere.
            HookCountdown(tw) = kHookCooldown;
        } else {
            HoldOnHook(tw, PlayerYaw(yaw));
        }
        break;
    }
    default:
        // Zero is tested before the decrement because the count is unsigned and would wrap round
        // to 65535, leaving the hook dead for a long while.
        if (HookCountdown(tw) == 0 || --HookCountdown(tw) == 0) tw->mode = kHookFree;
        break;
    }
    DrawHook(task);
    // Registered last, so the sphere goes in at the position worked out above.
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void SkyLiftMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kCarrierRangeSq)) return;
    TaskWork* tw = task->work;
    StartStoodOn(task, DrawLiftBase, ReleaseDynamicObjectAndChildren2, AeroluneMachines.liftBase, 0x58000000);
    if (Task* frame = CreateChildTask(kTaskWork, SkyLiftFrameExec, task)) {
        frame->work->position = tw->position;
        frame->work->rotation.y = tw->rotation.y;
    }
    // The platform alone gets the extra work, which holds the carry records SetRiderSpeed writes;
    // without it the platform would rise but give its riders no speed.
    if (Task* platform = CreateChildTask(kTaskWork | kTaskExtWork, SkyLiftPlatformExec, task)) {
        platform->work->position = {tw->position.x, tw->position.y + kLiftLow, tw->position.z};
        platform->work->rotation.y = tw->rotation.y;
    }
    tw->mode = 1;
    task->exec = SkyLiftExec;
    SkyLiftExec(task);
}

void SkyLiftFrameExec(Task* task) {
    task->display = DrawLiftFrame;
    DrawLiftFrame(task);
}

void SkyLiftPlatformExec(Task* task) {
    TaskWork* tw = task->work;
    const Task* base = task->parent;
    // The height is rebuilt each frame as rest plus rise instead of being added to, so the
    // platform stays tied to the base and cannot drift.
    const float rest = base != nullptr && base->work != nullptr ? base->work->position.y + kLiftLow : tw->position.y;
    if (tw->mode == kLiftSetUp) {
        StartStoodOn(task, DrawPlatform, ReleaseDynamicObjectClear, AeroluneMachines.liftPlatform, 0x58000000);
        PlatformRise(tw) = 0.0f;
        tw->mode = kLiftWaiting;
    }
    if (GetGlobalStopFlags() == 0) {
        switch (tw->mode) {
        case kLiftWaiting:
            // He is needed only to start the lift; once rising, it goes through the whole cycle
            // whether or not he stays on.
            if (StandsOnPlatform(tw)) tw->mode = kLiftRising;
            break;
        case kLiftRising:
            SetRiderSpeed(task, 1.0f);
            PlatformRise(tw) += 1.0f;
            // The test comes after the step and is strict, so the platform stops on the first step
            // above kLiftHigh, past it by no more than 1. Sinking undoes the same rise.
            if (kLiftLow + PlatformRise(tw) > kLiftHigh) {
                SetRiderSpeed(task, 0.0f);
                tw->mode = kLiftHolding;
                LiftCounter(tw) = 0;
            }
            break;
        case kLiftHolding:
            if (++LiftCounter(tw) >= kLiftHoldFrames) tw->mode = kLiftSinking;
            break;
        default:
            SetRiderSpeed(task, -1.0f);
            PlatformRise(tw) -= 1.0f;
            // Clamped to exactly 0 so each cycle starts from the same height.
            if (PlatformRise(tw) <= 0.0f) {
                PlatformRise(tw) = 0.0f;
                SetRiderSpeed(task, 0.0f);
                tw->mode = kLiftWaiting;
            }
            break;
        }
    }
    // Outside the stop test, so a stopped platform still holds its place, keeps its land and is
    // drawn.
    tw->position.y = rest + PlatformRise(tw);
    FollowNode(tw);
    MarkNear(tw);
    DrawPlatform(task);
}

void EscalatorMain(Task* task) {
    static const CollisionEntry kFlight = {0, kShapeBox, 0x00, 0, 0, {0, 0, 0}, 90.0f, 50.0f, 30.0f, 0, {0, 0, 0}};
    if (KillIfOutOfRangeSq(task, kCarrierRangeSq)) return;
    TaskWork* tw = task->work;
    // The placement's x scale carries the direction: zero or more goes up, a negative value goes
    // down. It must be read before CreateSteps, which copies the result into each step.
    tw->subMode = tw->scale.x >= 0.0f ? 1 : 0;
    task->destructor = DestroyChildrenAndFree;
    InitCollision(task, &kFlight, 1, 4);
    if (tw->collision != nullptr) tw->collision->radius = 100.0f;
    CreateSteps(task);
    tw->mode = 1;
    task->exec = EscalatorExec;
    EscalatorExec(task);
}

void EscalatorStepExec(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawStep;
    const Action* action = AeroluneMachines.escalatorSteps[GoesUp(tw) ? 1 : 0];
    // The frame advances only when there is a motion to measure it against and the game is not in
    // one of the two states tested.
    if (action != nullptr && action->motion != nullptr && !IsGameState16Or25()) {
        const float frames = static_cast<float>(action->motion->frameCount);
        StepFrame(tw) += 1.0f;
        // Wraps to 0 on reaching the frame count: with 60 frames, 59 is followed by 0. A motion of
        // no frames is never wrapped.
        if (frames > 0.0f && StepFrame(tw) >= frames) StepFrame(tw) = 0.0f;
    }
    DrawStep(task);
}
