// The park's three games: the catapult that throws a seated player along
// its swinging arrow, the bowling alley whose pins fall in a chain from the
// front and whose board pays rings by the first pin down, and the ball a
// player pushes through its own gate.
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "fields/field_destructors.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "objects/common_routines.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/probes.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/mirrors.h"

namespace {

void DrawNodeAt(const TaskWork* tw, ObjectNode* node, int32_t rx, int32_t rz) {
    if (LogicPassesLeft != 0 || node == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (rz) kvRotateZ(nullptr, rz);
    if (rx) kvRotateX(nullptr, rx);
    DrawObjectCulled(node, 1.0f);
    kvPopMatrix1();
}

// ---- catapult ----

constexpr float kCatapultRangeSq = 372100.0f, kCatapultReach = 100.0f;
// These are half extents in the catapult's own frame: the seat runs from -54.27 to 54.27 in x and
// from -21.08 to 21.08 in z.
constexpr float kSeatEnd = 54.27f, kSeatDepth = 21.08f, kSeatHeight = 50.0f, kSeatGap = 18.0f;
constexpr float kSeatSlide = 0.5f, kPullEdge = 41.5f;
// Angles use 0x10000 for a full turn, so the arrow swings about one degree a frame, returns at
// about two, and turns around at 45 degrees.
constexpr int32_t kArrowSwing = 0xB6, kArrowReturn = 0x16C, kArrowLimit = 0x2000;
constexpr uint8_t kActionSeated = 13, kActionReleased = 24;
// These direction bits live in spareByteB. A set bit moves seat A towards +x but seat B towards
// -x, so with both set the seats part.
constexpr uint8_t kSeatBForward = 1, kSeatAForward = 2;

// The catapult keeps its launch speed and both seat positions in the scale vector, so scale must
// not be used here as a drawing size.
float& LaunchSpeed(TaskWork* tw) { return tw->scale.x; }
float& SeatA(TaskWork* tw) { return tw->scale.y; }
float& SeatB(TaskWork* tw) { return tw->scale.z; }
int32_t& Arrow(TaskWork* tw) { return tw->rotation.z; }
float& ActionFrame(TaskWork* tw) { return tw->workFloatA; }

// Turning by the negative yaw brings the player into the catapult's frame, where the seat lies
// along x. PullIn turns back by the positive yaw, so the two must stay inverse.
Vec3 LocalOffset(const TaskWork* tw, const TaskWork* p) {
    float x = p->position.x - tw->position.x, z = p->position.z - tw->position.z;
    TurnAboutY(x, z, -tw->rotation.y);
    return {x, p->position.y - tw->position.y, z};
}

bool OnSeat(const Vec3& o) { return std::fabs(o.x) < kSeatEnd && std::fabs(o.z) < kSeatDepth && std::fabs(o.y) < kSeatHeight; }

float Distance(const TaskWork* a, const TaskWork* b) {
    const float dx = a->position.x - b->position.x, dy = a->position.y - b->position.y, dz = a->position.z - b->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void SlideSeats(TaskWork* tw) {
    uint8_t& f = tw->spareByteB;
    SeatA(tw) += (f & kSeatAForward) ? kSeatSlide : -kSeatSlide;
    SeatB(tw) += (f & kSeatBForward) ? -kSeatSlide : kSeatSlide;
    if (SeatA(tw) >= kSeatEnd || SeatA(tw) <= -kSeatEnd) f ^= kSeatAForward;
    if (SeatB(tw) >= kSeatEnd || SeatB(tw) <= -kSeatEnd) f ^= kSeatBForward;
    if (std::fabs(SeatA(tw) - SeatB(tw)) < kSeatGap) f ^= kSeatAForward | kSeatBForward;
}

// Covers a quarter of the remaining distance per call and snaps once it is under 0.5, since the
// quarter steps alone would only creep closer. From 18 towards 10 it goes to 16, then 14.5.
float Gather(float seat, float target) {
    const float d = target - seat;
    return std::fabs(d) < 0.5f ? target : seat + d * 0.25f;
}

// The seats aim 9 to either side of the player, which is exactly kSeatGap apart.
void FollowPlayer(TaskWork* tw, const Vec3& o) {
    SeatB(tw) = Gather(SeatB(tw), o.x - 9.0f);
    SeatA(tw) = Gather(SeatA(tw), o.x + 9.0f);
    // Seat B is limited first, leaving room for the gap, and seat A is then placed from B's final
    // value. With the player at x = 50 the seats end at 36.27 and 54.27 rather than running off
    // the end. Swapping the two lines would break the gap.
    SeatB(tw) = std::fmax(std::fmin(SeatB(tw), kSeatEnd - kSeatGap), -kSeatEnd);
    SeatA(tw) = std::fmin(std::fmax(SeatA(tw), SeatB(tw) + kSeatGap), kSeatEnd);
}

// The half turn points the heading opposite to the sum of arrow and yaw. The sum is not masked
// here; callers pass it through Heading.
int32_t LaunchHeading(TaskWork* tw) { return Arrow(tw) + 0x8000 + tw->rotation.y; }

// Draws the seated player into place; true once he sits.
bool PullIn(Task* task, TaskWork* p, Vec3 o) {
    TaskWork* tw = task->work;
    // Sideways the player is moved only when beyond 41.5 from the middle, by 0.5 a frame, and the
    // limit stops him from overshooting that edge. Between the edges his x is kept.
    if (o.x < -kPullEdge) o.x = std::fmin(o.x + 0.5f, -kPullEdge);
    else if (o.x > kPullEdge) o.x = std::fmax(o.x - 0.5f, kPullEdge);
    // Height above the seat shrinks by a tenth a frame, while a player below it is lifted to it at
    // once.
    o.y = o.y > 0.0f ? o.y * 0.9f : 0.0f;
    bool seated = false;
    // Depth alone decides when he sits. From z = 2 the offsets go 1.5, 1.125, 0.84, 0.63, 0.47,
    // and the sixth call sets zero and reports him seated.
    if (std::fabs(o.z) < 0.5f) {
        o.z = 0.0f;
        seated = true;
    } else {
        o.z *= 0.75f;
    }
    float x = o.x, z = o.z;
    TurnAboutY(x, z, tw->rotation.y);
    SetPlayerPosition(0, tw->position.x + x, tw->position.y + o.y, tw->position.z + z);
    p->position = {tw->position.x + x, tw->position.y + o.y, tw->position.z + z};
    PlaySoundAt(69, task, 0, 0, 1, tw->position.x, tw->position.y, tw->position.z);
    StartRumbleTimed(0, 0);
    return seated;
}

// The arrow swings only while the catapult is ready; subMode 1 means it is moving towards the
// negative limit. The limit is tested after the step, so from zero it turns at 46 steps, 8372, a
// little past 0x2000. In other modes it returns to the middle, and the max and min keep it from
// crossing zero.
void SwingArrow(TaskWork* tw) {
    int32_t& a = Arrow(tw);
    if (tw->mode == kCatapultReady) {
        a += tw->subMode ? -kArrowSwing : kArrowSwing;
        if (a >= kArrowLimit) tw->subMode = 1;
        else if (a <= -kArrowLimit) tw->subMode = 0;
    } else {
        a = a > 0 ? std::max(a - kArrowReturn, 0) : std::min(a + kArrowReturn, 0);
    }
}

void DisplayCatapult(Task* task) {
    TaskWork* tw = task->work;
    const Action* action = LumifairAttractionModels.catapult;
    if (LogicPassesLeft != 0 || action == nullptr || action->object == nullptr) return;
    // The model is shared, so this catapult's seat positions and arrow angle have to be written
    // into it before its draw. The walk relies on the tree from BindLumifairAttractionModels:
    // first child seat A, its sibling seat B, and an arrow under each.
    if (ObjectNode* seatA = action->object->child) {
        seatA->position.x = SeatA(tw);
        if (seatA->child != nullptr) seatA->child->rotation[1] = Arrow(tw);
        if (ObjectNode* seatB = seatA->sibling) {
            seatB->position.x = SeatB(tw);
            if (seatB->child != nullptr) seatB->child->rotation[1] = Arrow(tw);
        }
    }
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawAction(action, ActionFrame(tw));
    kvPopMatrix1();
}

} // namespace

void LumifairCatapultMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kCatapultRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = kCatapultIdle;
        // The placed scale.x is an addition to a base speed of 6. It is read and replaced in the
        // same field, so this must run once only, which the mode test ensures.
        LaunchSpeed(tw) = tw->scale.x + 6.0f;
        SeatA(tw) = kSeatGap;
        SeatB(tw) = -kSeatGap;
        tw->spareByteB = kSeatAForward | kSeatBForward;
        ActionFrame(tw) = 0.0f;
        task->display = DisplayCatapult;
        task->destructor = FreeTaskThunk;
    }
    TaskWork* p = PlayerTaskWorks[0];
    // While the game is stopped, or without a player, the catapult is still drawn but its state
    // stands still.
    if (GetGlobalStopFlags() != 0 || p == nullptr) {
        DisplayCatapult(task);
        return;
    }
    const Vec3 o = LocalOffset(tw, p);
    switch (tw->mode) {
    case kCatapultIdle:
        // Coming closer than 100 wakes the catapult and going beyond 100 puts it back to idle; at
        // exactly 100 neither happens. The distance counts height as well.
        if (Distance(tw, p) < kCatapultReach) tw->mode = kCatapultNear;
        SlideSeats(tw);
        break;
    case kCatapultNear:
        if (Distance(tw, p) > kCatapultReach) {
            tw->mode = kCatapultIdle;
            break;
        }
        FollowPlayer(tw, o);
        if (OnSeat(o)) {
            tw->mode = kCatapultPulling;
            // The seated action is requested on the change of mode, not on later frames of the
            // pull.
            RequestPlayerAction(0, kActionSeated);
            SetPlayerAngle(0, 0, PlayerYaw::FromHeading(Heading(LaunchHeading(tw))), 0);
        }
        break;
    case kCatapultPulling:
    case kCatapultReady:
        // Leaving the seat volume by any means ends the hold, and the release action is requested
        // so that he does not stay in the seated one.
        if (!OnSeat(o)) {
            tw->mode = kCatapultNear;
            RequestPlayerAction(0, kActionReleased);
            break;
        }
        // PullIn stands first in the condition so that it also runs in the ready mode, where it
        // holds the player in place frame after frame. Swapping the operands would let go of him
        // once he is ready.
        if (PullIn(task, p, o) && tw->mode == kCatapultPulling) tw->mode = kCatapultReady;
        if (tw->mode == kCatapultReady) {
            if (PlayerPads[0].pressed & 0x06u) tw->mode = kCatapultLaunching;
            SetPlayerAngle(0, 0, PlayerYaw::FromHeading(Heading(LaunchHeading(tw))), 0);
        }
        break;
    default:
        // The launch is requested again each frame until the player has left the seat volume. Only
        // then does the catapult return to the near mode and start following him again.
        if (OnSeat(o)) {
            const Vec3 speed{LaunchSpeed(tw), 0.0f, 0.0f};
            const PlayerTurn turn{0, Heading(LaunchHeading(tw)), 0};
            RequestPlayerLaunchDirected(0, &speed, turn, 30);
            PlaySound(68, nullptr, 0, 0);
        } else {
            tw->mode = kCatapultNear;
        }
        break;
    }
    SwingArrow(tw);
    // This depends on the order of the mode values: pulling and the modes above it animate.
    // Without a motion the count is 0, and the frame is put back to 0 each time.
    if (tw->mode >= kCatapultPulling) {
        const Action* action = LumifairAttractionModels.catapult;
        const float count = action != nullptr && action->motion != nullptr ? static_cast<float>(action->motion->frameCount) : 0.0f;
        ActionFrame(tw) += 1.0f;
        if (ActionFrame(tw) >= count) ActionFrame(tw) = 0.0f;
    }
    DisplayCatapult(task);
}

// ---- bowling ----

namespace {

constexpr float kAlleyRangeSq = 1000000.0f;
// These are counts of frames, compared against workWordB.
constexpr int32_t kRollFrames = 121, kGateWait = 121, kGateRiseFrames = 180, kBoardSpin = 90, kPayoutEvery = 61;
// Over 180 frames this lifts the gate by about 85, the full height of its model and of its
// collision box.
constexpr float kGateRise = 0.4722f;
constexpr uint16_t kFrontPin = 1;

const CollisionEntry kPinShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 10.0f, 0}, 4.7f, 10.0f, 0, 0, {0, 0, 0}};
const CollisionEntry kGateShape = {0, kShapeBox, 0x77, 0, 0, {0, 42.5f, 0.2f}, 80.0f, 42.5f, 3.9f, 0, {0, 0, 0}};
const CollisionEntry kBoardShapes[2] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 1.246f, 0}, 31.28f, 1.246f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0, {0, 30.0f, 0}, 9.0f, 0, 0, 0, {0, 0, 0}},
};

// The bit is handed to the pin through its flags, where LumifairBowlingPin picks it up. Each pin
// needs its own bit, and the ten fit the 16-bit mask.
#define PIN(x, z, bit) {LumifairBowlingPin, 2, bit, {0, 0, 0}, {x, 0, z}, 0}
// The rows run from the front to the back, at z = 0, -10, -20 and -30. The entry with a null
// function ends the list. The gate's 0 marks it as the alley's, unlike the 1 in kBallParts.
const ChildTaskEntry kAlley[] = {
    PIN(0, 0, 1),      PIN(-6, -10, 2),   PIN(6, -10, 4),   PIN(-12, -20, 8),  PIN(0, -20, 16),
    PIN(12, -20, 32),  PIN(-18, -30, 64), PIN(-6, -30, 128), PIN(6, -30, 256), PIN(18, -30, 512),
    {LumifairBowlingGate, 2, 0, {0, 0x8000, 0}, {0, 0, -110.0f}, 0},
    {LumifairPrizeBoard, 2, 0, {0, 0, 0}, {0, 0.5f, -200.0f}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};
#undef PIN

// The pins a pin falls after: any of them down brings it down.
uint16_t PinsInFront(uint16_t pin) {
    // A pin leans on its one or two diagonal neighbours in the row ahead. Pin 16 at x = 0 falls
    // after 2 or 4, at x = -6 and 6. So hitting pin 2 takes 8 and 16, then 64, 128 and 256, but
    // leaves 1, 4, 32 and 512. Pin 1 has none in front and needs a direct hit.
    switch (pin) {
    case 2: case 4: return 1;
    case 8: return 2;
    case 16: return 2 | 4;
    case 32: return 4;
    case 64: return 8;
    case 128: return 8 | 16;
    case 256: return 16 | 32;
    case 512: return 32;
    default: return 0;
    }
}

// The alley's spareWord is the mask the pins write and the alley and prize board read. The board's
// own spareWord is a separate blink counter.
uint16_t& FallenPins(TaskWork* alley) { return alley->spareWord; }
TaskWork* Parent(const Task* t) { return t->parent != nullptr ? t->parent->work : nullptr; }

// The player has to be standing on the ground. In the alley's frame the zone reaches from 100 in
// front of the first pin to 30 behind it, as deep as the last row, and is 106 wide.
bool InLane(const TaskWork* tw, const TaskWork* p) {
    if (!(p->flags & kWorkOnGround)) return false;
    float x = p->position.x - tw->position.x, z = p->position.z - tw->position.z;
    const float y = p->position.y - 1.0f - tw->position.y;
    TurnAboutY(x, z, -tw->rotation.y);
    return std::fabs(x) < 53.0f && std::fabs(y) < 10.0f && z > -30.0f && z < 100.0f;
}

void DisplayPin(Task* task) {
    TaskWork* tw = task->work;
    // Pins that sink unhit are drawn with a changed material, which has to be reset so that later
    // models do not take it on.
    if (tw->mode == 3) SetMaterial(-0.5f, 0.0f, 0.0f, 0.0f);
    DrawNodeAt(tw, LumifairAttractionModels.pin, tw->rotation.x, tw->rotation.z);
    if (tw->mode == 3) ResetMaterial();
}

void DisplayGate(Task* task) { DrawNodeAt(task->work, LumifairAttractionModels.gate, 0, 0); }

void SetBoardLamps(const TaskWork* tw) {
    ObjectNode* board = LumifairAttractionModels.board;
    if (board == nullptr || board->model == nullptr) return;
    auto* model = static_cast<Model*>(board->model);
    // The payout still owed lights that many of the first six materials: with 4 left, 0 to 3 get
    // texture 31, and 4 and 5 get 32. Since payout drops with each burst of rings, the lamps go
    // out one by one.
    const auto payout = static_cast<int32_t>(tw->scale.x);
    for (int32_t k = 0; k < 6 && k < model->materialCount; ++k) model->materials[k].texture = k < payout ? 31 : 32;
    // The counter runs from 0 to 60, so the seventh material shows one texture for 31 frames and
    // the other for 30.
    if (model->materialCount > 6) model->materials[6].texture = tw->spareWord < 31 ? 95 : 28;
}

void DisplayBoard(Task* task) {
    SetBoardLamps(task->work);
    DrawNodeAt(task->work, LumifairAttractionModels.board, 0, 0);
}

} // namespace

int32_t LumifairPrizePayout(uint32_t pins) {
    // The tests go from the front row back, and the first row with a fallen pin decides. Falls
    // spread only backwards, so pin 2 with all it takes along still pays 4, not the 1 of the last
    // row. The result counts bursts of rings, not rings.
    if (pins & 1) return 6;
    if (pins & (2 | 4)) return 4;
    if (pins & (8 | 16 | 32)) return 2;
    if (pins & (64 | 128 | 256 | 512)) return 1;
    return 0;
}

void LumifairBowlingMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kAlleyRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = kBowlingWaiting;
        task->destructor = DeleteTaskNow;
        CreateTasksFromObjectList(kAlley, task);
    }
    if (GetGlobalStopFlags() == 0) {
        const TaskWork* p = PlayerTaskWorks[0];
        switch (tw->mode) {
        case kBowlingWaiting:
            if (p != nullptr && InLane(tw, p)) tw->mode = kBowlingRolling;
            // The mask is tested after the lane check, so a pin already down overrides the change
            // to rolling and ends the game at once.
            if (FallenPins(tw) != 0) {
                tw->mode = kBowlingDone;
                PlaySound(70, nullptr, 0, 0);
            }
            break;
        case kBowlingRolling:
            if (FallenPins(tw) != 0) {
                tw->mode = kBowlingDone;
                PlaySound(70, nullptr, 0, 0);
            } else if (++tw->workWordB >= static_cast<uint32_t>(kRollFrames)) {
                tw->mode = kBowlingDone;
            }
            break;
        default:
            break;
        }
    }
    // The children run even while the game is stopped, because they check the stop flags
    // themselves and still have to draw.
    RunChildTasks(task);
}

void LumifairBowlingPin(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* alley = Parent(task);
    if (tw->mode == 0) {
        // The placement puts the pin's bit in flags, which otherwise holds state such as
        // kWorkOnGround. It is moved out and flags cleared before the bit can be read as state.
        tw->workWordB = tw->flags;
        tw->flags = 0;
        InitCollision(task, &kPinShape, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 20.0f);
        task->display = DisplayPin;
        task->destructor = FreeTaskThunk;
        tw->mode = 1;
    }
    if (GetGlobalStopFlags() != 0 || alley == nullptr) {
        DisplayPin(task);
        return;
    }
    switch (tw->mode) {
    case 1: {
        const auto pin = static_cast<uint16_t>(tw->workWordB);
        const bool hit = tw->collision != nullptr && (tw->collision->flags & kCollisionHit);
        // This test comes first: once the alley is done, a standing pin sinks rather than falling.
        // The alley ends on its next run after a bit is set, so a chain has to spread within one
        // pass over the pins.
        if (alley->mode == kBowlingDone) {
            tw->mode = 3;
        } else if (hit || (FallenPins(alley) & PinsInFront(pin)) != 0) {
            // Setting the bit at once lets pins that run later in the same pass fall too.
            FallenPins(alley) |= pin;
            const TaskWork* p = PlayerTaskWorks[0];
            const Vec3 from = p != nullptr ? p->position : tw->position;
            // The pin flies away from the player at an eighth of their distance per frame: 16
            // units apart gives a speed of 2. A Random01 of 0.5 gives a rise of 2.7. Without a
            // player the offset is zero and it goes straight up.
            tw->scale = {(tw->position.x - from.x) * 0.125f, (Random01() + 0.4f) * 3.0f, (tw->position.z - from.z) * 0.125f};
            tw->rotation.x = static_cast<int32_t>(Random01() * 65536.0f);
            tw->rotation.z = static_cast<int32_t>(Random01() * 65536.0f);
            StartRumbleTimed(0, 0);
            tw->mode = 2;
        } else {
            RegisterCollision(tw);
        }
        break;
    }
    case 2:
        if (KillIfOutOfRange(task)) return;
        // Sideways speed loses 5% a frame and the rise loses 0.05, so a rise of 2.7 peaks after 54
        // frames. The pin no longer registers its collision and keeps falling until it is out of
        // range.
        tw->scale.x *= 0.95f;
        tw->scale.z *= 0.95f;
        tw->scale.y -= 0.05f;
        tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
        tw->rotation.x += 0x1000;
        tw->rotation.y += 0x500;
        tw->rotation.z += 0x500;
        break;
    default:
        if (KillIfOutOfRange(task)) return;
        tw->position.y -= 1.0f;
        break;
    }
    DisplayPin(task);
}

void LumifairBowlingGate(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // A placed value of 1 marks the gate that belongs to the ball. It is read before flags is
        // cleared for normal use.
        const bool ballGate = tw->flags == 1;
        tw->flags = 0;
        // Either gate exists only in this level and act, and the ball's gate is also left out for
        // character 0. The task ends before any collision is made.
        if (CurrentLevel != Level::Lumifair || CurrentAct != 1 || (ballGate && GetPlayerCharacter(0) == 0)) {
            FreeTask(task);
            return;
        }
        InitCollision(task, &kGateShape, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 90.0f);
        task->display = DisplayGate;
        task->destructor = FreeTaskThunk;
        tw->mode = 1;
    }
    const TaskWork* parent = Parent(task);
    if (GetGlobalStopFlags() == 0) {
        switch (tw->mode) {
        case 1:
            // Both kinds of parent share this rule: the alley by its game mode, and
            // LumifairBallMain by the 2 that LumifairBall writes when the ball is pushed.
            if (parent != nullptr && parent->mode > 1) tw->mode = 2;
            break;
        case 2:
            if (++tw->workWordB >= static_cast<uint32_t>(kGateWait)) {
                tw->mode = 3;
                // The counter is shared by the wait and the rise, so it must restart here or the
                // gate would stop short of its full height.
                tw->workWordB = 0;
            }
            break;
        case 3:
            tw->position.y += kGateRise;
            PlaySoundAt(88, task, 0, 0, 1, tw->position.x, tw->position.y, tw->position.z);
            if (++tw->workWordB >= static_cast<uint32_t>(kGateRiseFrames)) tw->mode = 4;
            break;
        default:
            break;
        }
        // The collision is registered in each mode, so the gate stays solid while it rises.
        RegisterCollision(tw);
    }
    DisplayGate(task);
}

void LumifairPrizeBoard(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, kBoardShapes, 2, 4);
        task->display = DisplayBoard;
        task->destructor = FreeTaskThunk;
        tw->mode = 1;
    }
    const TaskWork* alley = Parent(task);
    if (GetGlobalStopFlags() == 0 && alley != nullptr) {
        float& payout = tw->scale.x;
        switch (tw->mode) {
        case 1:
            if (alley->mode > 1) tw->mode = 2;
            break;
        case 2:
            tw->rotation.z += 0x100;
            if (++tw->workWordB >= static_cast<uint32_t>(kBoardSpin)) {
                // The mask is read once, at the end of the 90 frames; the payout is fixed from
                // then on.
                const uint16_t pins = FallenPins(const_cast<TaskWork*>(alley));
                payout = static_cast<float>(LumifairPrizePayout(pins));
                if (pins & kFrontPin) {
                    const TaskWork* p = PlayerTaskWorks[0];
                    if (p != nullptr) PlaySoundAtPos(66, nullptr, 0, 0, p->position.x, p->position.y, p->position.z);
                }
                tw->mode = 3;
                tw->workWordB = 0;
            }
            break;
        case 3:
            tw->rotation.z += 0x100;
            // A payout of 4 gives bursts 61, 122, 183 and 244 frames into this mode, and the frame
            // after the last one finds zero and ends it. An empty mask ends it on the first frame.
            if (payout <= 0.0f) {
                tw->mode = 4;
                break;
            }
            if (++tw->workWordB >= static_cast<uint32_t>(kPayoutEvery)) {
                tw->workWordB = 0;
                payout -= 1.0f;
                ScatterRings(tw->position.x, tw->position.y, tw->position.z, 8);
            }
            PlaySoundAt(71, task, 0, 0, 1, tw->position.x, tw->position.y, tw->position.z);
            break;
        default:
            break;
        }
        if (++tw->spareWord > 60) tw->spareWord = 0;
        RegisterCollision(tw);
    }
    DisplayBoard(task);
}

// ---- rolling ball ----

namespace {

constexpr float kBallRadius = 6.0f, kBallStop = 0.1f, kBallFall = -0.5f;
// The cylinder takes the player's push. The sphere starts out neither giving nor taking hits, and
// replaces the cylinder once the ball rolls.
const CollisionEntry kBallShapes[2] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 8.0f, 8.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, kEntryGivesNoHits | kEntryTakesNoHits, {0, 0, 0}, 6.0f, 0, 0, 0, {0, 0, 0}},
};
const ChildTaskEntry kBallParts[] = {
    {LumifairBall, 2, 0, {0, 0x8000, 0}, {0, 6.0f, 0}, 0},
    {LumifairBowlingGate, 2, 1, {0, 0x8000, 0}, {0, 0, -110.0f}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

float& BallSpeed(TaskWork* tw) { return tw->scale.x; }
float& FallSpeed(TaskWork* tw) { return tw->scale.y; }
int32_t& BallHeading(TaskWork* tw) { return tw->workIntB; }

// The kind of the record that last touched the ball, or -1.
int32_t TouchedBy(const TaskWork* tw) {
    // Callers compare the result with 0 and 1, so -1 matches neither when there is no collision,
    // no hit or no other record.
    const CollisionInfo* ci = tw->collision;
    if (ci == nullptr || !(ci->flags & kCollisionHit) || ci->lastOther == nullptr) return -1;
    return ci->lastOther->kind;
}

void DropBall(TaskWork* tw) {
    // On flat ground at 0 the ball at height 6 speeds up from -0.5 to -1, drops to 5 and is set
    // back to 6. Resetting the speed to -0.5 keeps it from building up while the ball rests. Where
    // no floor is found it goes on falling.
    FallSpeed(tw) -= 0.5f;
    tw->position.y += FallSpeed(tw);
    const float ground = GetGroundHeightAt(tw->position.x, tw->position.y + kBallRadius, tw->position.z, nullptr);
    if (ground != kNoFloorHeight && tw->position.y < ground + kBallRadius) {
        tw->position.y = ground + kBallRadius;
        FallSpeed(tw) = kBallFall;
    }
}

void RollBall(TaskWork* tw) {
    const Vec3 before = tw->position;
    // Sine goes with x and cosine with z, matching HeadingTo, where heading 0 is +z.
    Vec3 at{before.x + kvSin(BallHeading(tw)) * BallSpeed(tw), before.y,
            before.z + kvCos(BallHeading(tw)) * BallSpeed(tw)};
    AxisProbe probe{at.x, at.y, at.z, {}};
    QueryGroundAndWalls(&probe);
    // A wall nearer than the radius pushes the centre back out and costs a tenth of the speed.
    // This is the rolling ball's only loss, so from speed 1 it takes 22 contacts to fall below
    // kBallStop. Touching walls on both axes in one frame leaves 81%.
    auto keepInside = [&](float& c, const LandHit& below, const LandHit& above) {
        if (below.found && c - below.coordinate < kBallRadius) {
            c = below.coordinate + kBallRadius;
            BallSpeed(tw) *= 0.9f;
        }
        if (above.found && above.coordinate - c < kBallRadius) {
            c = above.coordinate - kBallRadius;
            BallSpeed(tw) *= 0.9f;
        }
    };
    keepInside(at.x, probe.hits[kAxisXBelow], probe.hits[kAxisXAbove]);
    keepInside(at.z, probe.hits[kAxisZBelow], probe.hits[kAxisZAbove]);
    tw->position.x = at.x;
    tw->position.z = at.z;
    // The heading follows the move actually made, so the ball turns to slide along a wall. When it
    // could not move at all, as in a corner, a random turn gives it a way out.
    if (at.x == before.x && at.z == before.z) BallHeading(tw) += static_cast<int32_t>(Random01() * 65536.0f);
    else BallHeading(tw) = HeadingTo(before, at);
    // For a radius of 6, one unit of travel is about 9.55 degrees of turn, so the ball rolls
    // without slipping.
    tw->rotation.z += DegreesToAngle(BallSpeed(tw) * 9.55f);
    DropBall(tw);
}

void DisplayBall(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kBallStopped) SetMaterial(-0.5f, 0.0f, 0.0f, 0.0f);
    DrawNodeAt(tw, LumifairAttractionModels.ball, 0, tw->rotation.z);
    if (tw->mode == kBallStopped) ResetMaterial();
}

} // namespace

void LumifairBallMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kAlleyRangeSq)) return;
    if (task->work->mode == 0) {
        task->work->mode = 1;
        task->destructor = FreeTaskThunk;
        CreateTasksFromObjectList(kBallParts, task);
    }
    RunChildTasks(task);
}

void LumifairBall(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* parent = Parent(task);
    if (tw->mode == 0) {
        // The parent's placed scale.x adds to a base speed of 1.
        BallSpeed(tw) = (parent != nullptr ? parent->scale.x : 0.0f) + 1.0f;
        FallSpeed(tw) = kBallFall;
        InitCollision(task, kBallShapes, 2, 1);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 9.0f);
        task->display = DisplayBall;
        task->destructor = FreeTaskThunk;
        AttachAct2Watcher(task);
        tw->mode = kBallWaiting;
    }
    if (GetGlobalStopFlags() != 0) {
        DisplayBall(task);
        return;
    }
    switch (tw->mode) {
    case kBallWaiting:
        if (TouchedBy(tw) == 0 && PlayerTaskWorks[0] != nullptr) {
            tw->mode = kBallRolling;
            if (parent != nullptr) parent->mode = 2;
            // The heading runs from the player to the ball, so it rolls away from him. The quarter
            // turn in yaw sets the spin axis across the path.
            BallHeading(tw) = HeadingTo(PlayerTaskWorks[0]->position, tw->position);
            tw->rotation.y = BallHeading(tw) + 0x4000;
            // The shapes change over: the player can no longer push the ball through the cylinder,
            // and the sphere starts to give and take hits.
            DisableCollisionEntry(tw, 0);
            if (CollisionEntry* e = GetCollisionEntry(tw, 1)) e->flags &= ~(kEntryGivesNoHits | kEntryTakesNoHits);
        }
        DropBall(tw);
        RegisterCollision(tw);
        break;
    case kBallRolling:
        // Touching a record of kind 1 stops the ball before it moves this frame and sets the
        // parent to 3. Running out of speed stops it too but leaves the parent at 2.
        if (TouchedBy(tw) == 1) {
            tw->mode = kBallStopped;
            if (parent != nullptr) parent->mode = 3;
            break;
        }
        RollBall(tw);
        if (BallSpeed(tw) < kBallStop) tw->mode = kBallStopped;
        PlaySoundAt(83, task, 0, 0, 1, tw->position.x, tw->position.y, tw->position.z);
        RegisterCollision(tw);
        break;
    default:
        // A stopped ball sinks by 0.5 a frame without registering its collision, until it is out
        // of range.
        if (KillIfOutOfRange(task)) return;
        tw->position.y -= 0.5f;
        break;
    }
    DisplayBall(task);
    RunChildTasks(task);
}
