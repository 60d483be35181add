/*
 * Runs the factory's two lifts as small state machines, one step a pass, with the mode in the
 * task's work. The cage opens its bars, waits for a rider, shuts them, rides and opens again; its
 * act's row chooses the first mode and the ride after boarding. The sinking lift waits, sinks and
 * stays down. Both switch the player's control off for a ride and remember it in HoldsControl, so
 * that their shared destructor can give it back. In each pass the lift moves first, then its
 * ground node follows, and drawing comes last.
 */
#include "stages/forgemaw/elevators.h"

#include <algorithm>
#include <string>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/scene_changer.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"
#include "stages/forgemaw/gates.h"

ElevatorModelSet ElevatorModels{};

// Indexed by CurrentAct: start place, first mode, and the ride CloseBars starts once a rider is
// shut in. An idle ride tells OpenBars that there is no further trip, so in act 2 the cage comes
// down, opens and stays open.
const CageActRow CageActRows[3] = {
    {{1271.0f, 154.0f, -1457.0f}, kCageWaitSwitch, kCageUp},
    {{1061.34f, -1624.85f, -850.0f}, kCageWaitPlayer, kCageDown},
    {{1071.7f, 230.0f, -518.0f}, kCageDown, kCageIdle},
};

namespace {

// Squared, as the range check takes it: 500 units.
constexpr float kRangeSq = 250000.0f;
constexpr uint32_t kLiftLandFlags = 0x8000000;
// The bars' collision box does not shrink with the drawn bars, so while they close it is
// registered only once their scale has passed this value, about 15 passes after they start from
// 0.06.
constexpr float kBarsRegisteredAbove = 0.2f;
constexpr float kBarsOpening = 0.02f, kBarsClosing = 0.01f;
constexpr int32_t kRunSoundFrame = 30, kFrameWrap = 60;
constexpr Vec3 kBarPlaces[2] = {{10.0f, 20.0f, 16.0f}, {10.0f, 20.0f, 13.0f}};
constexpr CollisionEntry kBarsBox = {0, kShapeBox, 0x77, 0, 0, {0.0f, 20.0f, 16.0f}, 15.0f, 17.5f, 2.5f,
                                     0, {0, 0, 0}};

ObjectNode* GroundNode(const TaskWork* tw) {
    return static_cast<ObjectNode*>(tw->workPtrB);
}

// The floor node follows the task; it is ground only near player 0.
void FollowGround(TaskWork* tw, const ObjectNode* model, float near) {
    // The model's own position is an offset from the lift, so it is added again each pass; copying
    // the task's position alone would lose it.
    if (ObjectNode* node = GroundNode(tw); node != nullptr && model != nullptr) {
        node->position = {tw->position.x + model->position.x, tw->position.y + model->position.y,
                          tw->position.z + model->position.z};
        node->rotation[1] = tw->rotation.y;
    }
    if (Player0DistanceSq(tw) < near * near)
        tw->flags |= kTaskDynamicCollision;
    else
        tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
}

// The node is kept in workPtrB, where FollowGround finds it. When none can be made the lift still
// runs and draws, but has no ground to move.
void BuildGround(Task* task, const ObjectNode* model) {
    TaskWork* tw = task->work;
    if (model == nullptr) return;
    if (ObjectNode* node = NewDynamicNodeFrom(model, tw, {~0u, true, false})) {
        tw->workPtrB = node;
        RegisterDynamicCollision(kLiftLandFlags, task, node);
    }
}

// Control and the flag change together here and in GiveControlBack. ReleaseLift trusts the flag,
// so switching control off elsewhere would leave the player stuck if the lift ended in mid-ride.
void TakeControl(TaskWork* tw) {
    DisableControl();
    HoldsControl(tw) = 1;
}

void GiveControlBack(TaskWork* tw) {
    EnableControl();
    HoldsControl(tw) = 0;
}

// A lift that ends with its rider's control off (gone out of range, or the
// act ending under it) gives it back.
void ReleaseLift(Task* task) {
    if (HoldsControl(task->work) != 0) GiveControlBack(task->work);
    ReleaseDynamicObject10A(task);
}

void Carry(Task* task, float vy) {
    PublishPlatformMove(task, {0.0f, vy, 0.0f});
}

// Shared end of both rides. The zero move comes after the ride's last one, so the published move
// does not go on while the cage stands; the bars then start to open from fully shut.
void Arrive(Task* task) {
    TaskWork* tw = task->work;
    Carry(task, 0.0f);
    PlaySoundEx(kCageDoorSound, tw, 1, 0, 120, tw);
    GiveControlBack(tw);
    SetCameraFlag4(1);
    tw->mode = kCageOpening;
    if (host::trace::enabled())
        host::trace::event("stage", "forgemaw cage arrives at " + std::to_string(tw->position.y));
}

// The run sound plays at frame 30 and each time the counter wraps.
void StepFrame(TaskWork* tw, int32_t step) {
    float& frame = CageFrame(tw);
    frame += static_cast<float>(step);
    if (frame >= static_cast<float>(kFrameWrap)) {
        frame = 0.0f;
        PlaySoundEx(kCageRunSound, tw, 1, 0, 120, tw);
    } else if (frame < 0.0f) {
        frame = static_cast<float>(kFrameWrap - 1);
        PlaySoundEx(kCageRunSound, tw, 1, 0, 120, tw);
    } else if (static_cast<int32_t>(frame) == kRunSoundFrame) {
        PlaySoundEx(kCageRunSound, tw, 1, 0, 120, tw);
    }
}

// The height is tested after the step, so the cage may stop up to one step above the top. From the
// act 0 bottom at -239 to 154 is 393 units, about 655 passes.
void RideUp(Task* task) {
    TaskWork* tw = task->work;
    tw->position.y += kCageSpeed;
    Carry(task, kCageSpeed);
    StepFrame(tw, 1);
    if (tw->position.y < kCageTop) return;
    // The upward ride is the last one: with the ride idle, OpenBars ends in kCageIdle and not in
    // kCageWaitRider.
    CageRide(tw) = kCageIdle;
    Arrive(task);
}

// In act 1 the ride never reaches Arrive, so control stays off until the task ends and ReleaseLift
// returns it. In act 2 the way from 230 to -2 takes 387 passes at 0.6.
void RideDown(Task* task) {
    TaskWork* tw = task->work;
    tw->position.y -= kCageSpeed;
    Carry(task, -kCageSpeed);
    StepFrame(tw, -1);
    if (CurrentAct == 1) {
        // The shaft goes on down into act 2: asked for every pass until the act changes.
        if (tw->position.y <= kCageAct1SceneChangeY) SetSceneChangeByCode(kCageAct1SceneChange);
        return;
    }
    const float bottom = CurrentAct == 2 ? kCageAct2Bottom : kCageAct0Bottom;
    if (tw->position.y > bottom) return;
    ClearPlayerAutoMove(0);
    Arrive(task);
}

// The opening is the bars' x scale, so it falls as they open: from 1 to 0.06 by 0.02 takes about
// 47 passes. Closing goes at half that speed.
void OpenBars(TaskWork* tw) {
    CageOpening(tw) -= kBarsOpening;
    if (CageOpening(tw) >= kCageOpen) return;
    CageOpening(tw) = kCageOpen;
    tw->mode = CageRide(tw) == kCageIdle ? kCageIdle : kCageWaitRider;
}

void CloseBars(Task* task) {
    TaskWork* tw = task->work;
    CageOpening(tw) = std::min(CageOpening(tw) + kBarsClosing, kCageClosed);
    if (CageOpening(tw) < kCageClosed) return;
    // Boarding is checked again once the bars are shut, because the rider may have stepped off
    // meanwhile. In that case they open again and the cage goes back to waiting; control is taken
    // only with the rider inside.
    if (IsPlayerOnObject(0, task)) {
        TakeControl(tw);
        PlaySoundEx(kCageRunSound, tw, 1, 0, 120, tw);
        SetCameraFlag4(0);
        tw->mode = CageRide(tw);
    } else {
        PlaySoundEx(kCageDoorSound, tw, 1, 0, 120, tw);
        tw->mode = kCageOpening;
    }
}

// Runs on the first pass only, since every row's first mode differs from kCageSetUp. The row's
// start replaces the place the cage was given; in an act without a row it stays where it is and
// idles.
void SetUpCage(Task* task) {
    TaskWork* tw = task->work;
    CageFrame(tw) = 0.0f;
    CageOpening(tw) = kCageClosed;
    HoldsControl(tw) = 0;
    if (CurrentAct >= 0 && CurrentAct < 3) {
        const CageActRow& row = CageActRows[CurrentAct];
        tw->position = row.start;
        tw->rotation = {0, kCageYaw, 0};
        tw->mode = row.firstMode;
        CageRide(tw) = row.ride;
    } else {
        tw->mode = kCageIdle;
        CageRide(tw) = kCageIdle;
    }
    // In act 2 the cage begins in mid-ride, without the boarding step that normally takes control.
    // This must come after HoldsControl is cleared, or the flag would be lost.
    if (tw->mode == kCageDown) TakeControl(tw);
    BuildGround(task, ElevatorModels.cageGround);
    InitCollision(task, &kBarsBox, 1, 4);
    task->destructor = ReleaseLift;
    task->display = nullptr;
}

void StepCage(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kCageWaitPlayer:
        if (Player0DistanceSq(tw) < kCageNear * kCageNear) tw->mode = kCageOpening;
        break;
    case kCageOpening:
        OpenBars(tw);
        break;
    case kCageWaitRider:
        if (IsPlayerOnObject(0, task)) {
            PlaySoundEx(kCageDoorSound, tw, 1, 0, 120, tw);
            tw->workIntA = 300;
            tw->mode = kCageClosing;
        }
        break;
    case kCageClosing:
        CloseBars(task);
        break;
    case kCageUp:
        RideUp(task);
        break;
    case kCageDown:
        RideDown(task);
        break;
    case kCageWaitSwitch:
        if (GetSwitchFlag(2) != 0) tw->mode = kCageDown;
        break;
    default:
        break;
    }
}

// Tells whether the bars block the way in this pass. Registration is renewed every pass, so
// answering false is enough to let the player through.
bool BarsShut(TaskWork* tw) {
    switch (tw->mode) {
    case kCageWaitPlayer:
    case kCageUp:
    case kCageDown:
        return true;
    case kCageClosing:
        return CageOpening(tw) > kBarsRegisteredAbove;
    default:
        return false;
    }
}

// Draws under the caller's matrix. The scale comes after the translation, so the node shrinks
// toward its given place and not toward the lift's centre.
void DrawNodeAt(ObjectNode* node, const Vec3& at, float scaleX) {
    if (node == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (scaleX != 1.0f) kvScale(nullptr, scaleX, 1.0f, 1.0f);
    DrawObject(node);
    kvPopMatrix1();
}

// Leaves its matrix pushed so that the cage can draw its bars in the same place; each caller must
// pop it.
void DrawLift(const TaskWork* tw, ObjectNode* body) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObject(body);
}

void DrawCage(Task* task) {
    if (LogicPassesLeft != 0 || ElevatorModels.cage == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    DrawLift(tw, ElevatorModels.cage);
    for (const Vec3& at : kBarPlaces) DrawNodeAt(ElevatorModels.bar, at, CageOpening(tw));
    kvPopMatrix1();
}

void DrawSinkingLift(Task* task) {
    if (LogicPassesLeft != 0 || ElevatorModels.lift == nullptr) return;
    SetStageObjectTexlist();
    DrawLift(task->work, ElevatorModels.lift);
    kvPopMatrix1();
}

} // namespace

int8_t& CageRide(TaskWork* tw) {
    return tw->spareSignedBytes[0];
}
float& CageFrame(TaskWork* tw) {
    return tw->objectFloat;
}
// Holds the bars' scale, 1 when shut and 0.06 when open. It sits in the work's scale x, which is
// therefore not free to size the cage.
float& CageOpening(TaskWork* tw) {
    return tw->scale.x;
}
uint8_t& HoldsControl(TaskWork* tw) {
    return tw->spareByteB;
}

void Elevator1Main(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kCageSetUp) SetUpCage(task);
    else StepCage(task);
    FollowGround(tw, ElevatorModels.cageGround, kCageGroundNear);
    if (BarsShut(tw)) RegisterCollision(tw);
    DrawCage(task);
}

// Unlike the cage, this lift starts from where it was placed. No mode leads back from kLiftDown,
// so it sinks once; the default case keeps publishing a zero move while it stands at the bottom.
void Elevator2Main(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kLiftSetUp:
        tw->rotation = {0, kLiftYaw, 0};
        HoldsControl(tw) = 0;
        BuildGround(task, ElevatorModels.lift);
        task->destructor = ReleaseLift;
        task->display = nullptr;
        tw->mode = kLiftWaiting;
        break;
    case kLiftWaiting:
        if (IsPlayerOnObject(0, task)) {
            tw->workIntA = 500;
            TakeControl(tw);
            tw->mode = kLiftSinking;
        }
        break;
    case kLiftSinking:
        // The test comes before the step, so the lift may end less than one unit below
        // kLiftBottom, and control returns on the pass after its last move.
        if (tw->position.y > kLiftBottom) {
            tw->position.y -= kLiftSpeed;
            Carry(task, -kLiftSpeed);
            PlaySoundAtPos(kLiftSound, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        } else {
            Carry(task, 0.0f);
            GiveControlBack(tw);
            SetCameraFlag4(1);
            tw->mode = kLiftDown;
        }
        break;
    default:
        Carry(task, 0.0f);
        break;
    }
    FollowGround(tw, ElevatorModels.lift, kLiftGroundNear);
    DrawSinkingLift(task);
}

// Stand-ins: the cage a grated floor with a frame of four posts and a roof,
// its bars slabs that shrink toward their hinge at x 10; the lift a plate.
void BuildElevatorModels() {
    using stand_in::Extent;
    ObjectNode* floor = stand_in::BoxNode(Extent{{0.0f, -1.0f, 0.0f}, {16.0f, 1.0f, 18.0f}}, 0xFF5A5A48);
    ObjectNode* frame = stand_in::BoxNode(Extent{{0.0f, 41.0f, 0.0f}, {16.0f, 1.0f, 18.0f}}, 0xFF8A6A30);
    frame->child = stand_in::BoxNode(Extent{{-15.0f, 20.0f, -17.0f}, {1.0f, 20.0f, 1.0f}}, 0xFF8A6A30);
    floor->sibling = frame;
    ElevatorModels.cage = floor;
    // The slab reaches from x -25 to 0 about its own origin. Placed at x 10 it spans -15 to 10
    // when shut, and only 8.5 to 10 at the open scale of 0.06.
    ElevatorModels.bar = stand_in::BoxNode(Extent{{-12.5f, 0.0f, 0.0f}, {12.5f, 17.5f, 0.5f}}, 0xFFB09020);
    // The lift is ground itself, its top flush with the floor it waits at.
    ElevatorModels.lift = stand_in::GroundBoxNode(Extent{{0.0f, -2.0f, 0.0f}, {28.0f, 2.0f, 28.0f}}, 0xFF607080);
    // The drawn floor's box would let a rider stepping on from level ground
    // sink to its underside: he stands on a ground box of the same size.
    ElevatorModels.cageGround = stand_in::GroundBoxNode(Extent{{0.0f, -1.0f, 0.0f}, {16.0f, 1.0f, 18.0f}}, 0xFF5A5A48);
    // The frame now hangs in both the drawn and the ground tree, so a change to its nodes shows in
    // both.
    ElevatorModels.cageGround->sibling = frame;
}
