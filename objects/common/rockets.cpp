/*
 * Runs a launcher base and the separate carrier task it spawns. The base is a mode machine that
 * opens, waits and closes. The carrier moves through its stages by replacing its own exec
 * function: rise and wait, align with the player's hand, unfold, fly, then fade out. They share
 * the base's spare byte: the carrier sets kRocketLiftedOff so the base closes, and the base sets
 * kRocketBaseGone so a carrier not yet grabbed ends. From the grab on, the carrier no longer
 * depends on its base. The target point is kept in the scale field of both works.
 */
#include "objects/common/rockets.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "core/task_serial.h"
#include "objects/common/object_helpers.h"
#include "objects/common/switches.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Holds level-flying carriers only; SpawnRocketCarrierV enters nothing here, so
// CancelAllRocketCarriers does not reach upward ones.
Task* RocketCarrierTable[kRocketCarrierSlots];
// Stage data; null until loaded (nothing is drawn and nothing animates).
Action* RocketBaseAction;
Model* RocketBaseCollisionModel;
Action* RocketCarrierActionH;
Action* RocketCarrierActionV;
TexList* RocketFlameTexlist;
const SpriteFrame* RocketFlameFrames;

// Offset from a player's position to the hand. The grab test and the alignment both use it, while
// the ride tables below serve the flight only.
const Vec3 RocketHandOffsetTable[8] = {
    {2.8f, 5.0f, 0.0f}, {2.8f, 5.0f, 0.0f}, {2.2f, 4.4f, 0.0f}, {3.8f, 5.4f, 0.0f},
    {2.8f, 5.0f, 0.0f}, {2.8f, 5.0f, 0.0f}, {2.8f, 5.0f, 0.0f}, {2.8f, 5.0f, 0.0f},
};
// Per character 0-7, in the player's own frame.
static const Vec3 RocketRideOffsetTableH[8] = {
    {-1.3f, 9.0f, 0.0f}, {-1.3f, 9.0f, 0.0f}, {-0.2f, 7.5f, 0.0f}, {-0.8f, 10.0f, 0.0f},
    {-1.3f, 9.0f, 0.0f}, {-1.3f, 9.0f, 0.0f}, {-1.3f, 9.0f, 0.0f}, {-1.3f, 9.0f, 0.0f},
};
static const Vec3 RocketRideOffsetTableV[8] = {
    {0.5f, 9.0f, 0.0f}, {0.5f, 9.0f, 0.0f}, {0.3f, 7.2f, 0.0f}, {0.4f, 10.2f, 0.0f},
    {0.5f, 9.0f, 0.0f}, {0.5f, 9.0f, 0.0f}, {0.5f, 9.0f, 0.0f}, {0.5f, 9.0f, 0.0f},
};

namespace {

constexpr uint8_t kRocketKind = 4;
// One animation frame takes 20 passes. CreateCarrier multiplies the frame count by the same 20 to
// time the carrier's rise, so the two must change together.
constexpr float kBaseFrameStep = 0.05f;
constexpr float kLiftFrameStep = 0.2f;
constexpr float kHandleHeight = 8.0f;
// Speed is raised while it is below this, so it can end slightly above: thirteen gains of 0.9 give
// 11.7, and the fourteenth gives 12.6, where it stays.
constexpr float kCruiseSpeed = 12.0f;
constexpr float kSpeedGain = 0.9f;
constexpr int32_t kHandleNode = 3;
constexpr int32_t kOpenSound = 744;
constexpr int32_t kLiftSound = 745;
constexpr uint8_t kRequestHang = kRequestPose20;
constexpr uint8_t kRequestFlyLevel = kRequestPose21;
constexpr uint8_t kRequestFlyUp = kRequestPose22;
// Lies outside the table's slots, so the destructor of a carrier without an entry clears nothing.
constexpr uint8_t kNoTableEntry = 0xFF;

const CollisionEntry kCarrierEntry = {0, kShapeCapsule, 0x77, 0xE0, 0x200, {2.0f, 0, 0}, 3.5f, 3.5f, 0, 0, {0, 0, 0xC000}};

// The base's own small work (horizontal kinds): squared level distance to
// the target and the pitch toward it.
struct RocketBaseWork {
    float targetDistanceSq;
    int32_t pitch;
};
float& BaseTargetDistanceSq(Task* base) { return base->smallWork->As<RocketBaseWork>()->targetDistanceSq; }
int32_t& BasePitch(Task* base) { return base->smallWork->As<RocketBaseWork>()->pitch; }
// Set from the low four bits of the placed x rotation. In a carrier's work the same byte holds its
// table slot instead.
uint8_t SwitchId(const TaskWork* base) { return base->subMode; }
float& Frame(TaskWork* tw) { return tw->workFloatB; }

// The carrier's small work: flame on and the flame's animation counter.
struct RocketFlameWork {
    uint32_t on;
    float counter;
};
// The carrier's extension work: where its flight started.
struct RocketFlightWork {
    Vec3 start;
};
uint32_t& FlameOn(Task* c) { return c->smallWork->As<RocketFlameWork>()->on; }
float& FlameCounter(Task* c) { return c->smallWork->As<RocketFlameWork>()->counter; }
Vec3& StartPosition(Task* c) { return c->extWork->As<RocketFlightWork>()->start; }
// The carrier keeps its frame in float A while the base uses float B, so the two accessors must
// not be swapped.
float& CarrierFrame(TaskWork* cw) { return cw->workFloatA; }
// Shares storage with grab.x. Once the lift has ended and the speed is written, the grab point is
// lost and must not be read again.
float& FlightSpeed(Task* c) { return CarrierWork(c)->grab.x; }
bool Upward(const TaskWork* cw) { return (cw->spareByteB & kCarrierUpward) != 0; }
const Action* CarrierModel(const TaskWork* cw) { return static_cast<const Action*>(cw->objectPtr); }

// Gives 0 without a motion. Callers that subtract 1 then get a last frame of -1, which ends their
// animation stage on its first pass.
float MotionFrames(const Action* a) {
    return a != nullptr && a->motion != nullptr ? static_cast<float>(a->motion->frameCount) : 0.0f;
}

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A vector in the carrier's frame turned into the world: pitch, then yaw.
Vec3 TurnedByCarrier(const TaskWork* cw, Vec3 v) {
    Matrix m;
    kvLoadIdentity(&m);
    if (cw->rotation.y) kvRotateY(&m, cw->rotation.y);
    if (cw->rotation.z) kvRotateZ(&m, cw->rotation.z);
    kvTransformVector(&m, &v, &v);
    return v;
}

// A vector in a player's own frame turned into the world.
Vec3 TurnedByPlayer(const TaskWork* player, Vec3 v) {
    SetupObjectMatrix(player, &v);
    return v;
}

// An index past the eight table rows falls back to row 0, so the offset tables are not read out of
// bounds.
uint8_t CharacterIndex(const TaskWork* player) {
    const uint8_t c = PlayerCharacterOf(player);
    return c < 8 ? c : 0;
}

// The slot of the carrier's rider, or -1 once that player has gone.
int32_t RiderSlot(Task* c) {
    // The rider is remembered by task pointer, not by slot. It is looked up again on each use, and
    // a slot counts only if its work exists, so callers may read PlayerTaskWorks at the result.
    const Task* rider = static_cast<const Task*>(c->work->workPtrB);
    if (rider == nullptr) return -1;
    for (int32_t slot = 0; slot < kPlayerSlotCount; ++slot) {
        if (PlayerTasks[slot] == rider && PlayerTaskWorks[slot] != nullptr) return slot;
    }
    return -1;
}

// The base is still the task the carrier was made for: live, the same
// serial (not a new task in its slot) and with its work.
bool BaseStillThere(const RocketCarrierWork* w) {
    // The tests run left to right: the serial and work are read only after the task is known to be
    // live.
    return w->base != nullptr && IsTaskLive(w->base) && TaskSerial(w->base) == w->baseSerial &&
           w->base->work == w->baseWork;
}

bool JumpOrActionPressed() {
    // Pad 0 is read whichever slot is riding, so its buttons also let go a rider in slot 1.
    return (PlayerPads[0].pressed &
            (ButtonRoleMasks[ButtonRole::Jump] | ButtonRoleMasks[ButtonRole::Action])) != 0;
}

void FreeCarrier(Task* c) { FreeTask(c); }

// A carrier whose rider went while it was being taken along ends too.
int32_t RiderSlotOrFree(Task* c) {
    // When this returns -1 the carrier has been freed, and the caller must return without touching
    // it.
    const int32_t slot = RiderSlot(c);
    if (slot < 0) FreeCarrier(c);
    return slot;
}

// Starts a new round for the base and makes a carrier at its place. The target is copied into the
// carrier's scale because the carrier may outlive the base. Callers set the yaw, pitch and frame
// afterwards, and must do so before SetSlideStep.
Task* CreateCarrier(Task* base, const Action* model) {
    TaskWork* bw = base->work;
    bw->mode = kRocketBaseOpening;
    Frame(bw) = 0.0f;
    bw->spareByteB &= static_cast<uint8_t>(~kRocketLiftedOff);
    Task* c = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, RocketCarrierExec);
    if (c == nullptr) return nullptr;
    TaskWork* cw = c->work;
    cw->position = bw->position;
    cw->scale = bw->scale;
    cw->objectPtr = const_cast<Action*>(model);
    cw->subMode = kNoTableEntry;
    // Set now rather than on the first pass: a carrier freed before it ran
    // must still leave the table.
    c->destructor = RocketCarrierDestructor;
    RocketCarrierWork* w = CarrierWork(c);
    w->baseWork = bw;
    w->base = base;
    w->baseSerial = TaskSerial(base);
    // With an 11-frame base motion this is 220 passes, slightly longer than the opening needs.
    // Without a base action it is 0 and the carrier is ready on its first slide pass.
    w->slideCounter = MotionFrames(RocketBaseAction) * 20.0f;
    return c;
}

// The handle rises to 8 above the base while the base opens.
void SetSlideStep(Task* c) {
    TaskWork* cw = c->work;
    RocketCarrierWork* w = CarrierWork(c);
    Vec3 node;
    GetRocketNodePoint(cw, CarrierModel(cw), CarrierFrame(cw), &node);
    // Spreads the missing height over the slide: a handle at 3 with a counter of 220 gives 5 /
    // 220, about 0.023 a pass. The test also avoids dividing by zero when there is no base motion.
    w->alignStep.y = w->slideCounter > 0.0f ? (kHandleHeight - node.y) / w->slideCounter : 0.0f;
}

// One pass for all four kinds. A plain base spawns a carrier at once and another after each
// closing; a switched base spawns only while its switch flag is set.
void RocketBaseStep(Task* task, bool upward, bool switched) {
    if (KillIfOutOfRange(task)) {
        // RocketCarrierExec reads this mark and frees the waiting carrier.
        task->work->spareByteB |= kRocketBaseGone;
        return;
    }
    TaskWork* tw = task->work;
    const auto spawn = [&] { upward ? SpawnRocketCarrierV(task) : SpawnRocketCarrierH(task); };
    const float last = MotionFrames(static_cast<const Action*>(tw->objectPtr)) - 1.0f;
    switch (tw->mode) {
    case kRocketBaseInit:
        upward ? InitRocketV(task) : InitRocketH(task);
        // Must follow the init call, which leaves the base idle: spawning puts it into the opening
        // mode.
        if (!switched) spawn();
        break;
    case kRocketBaseIdle:
        if (switched ? GetSwitchFlag(SwitchId(tw)) != 0 : (tw->spareByteB & kRocketLiftedOff) != 0) spawn();
        break;
    case kRocketBaseOpening:
        Frame(tw) += kBaseFrameStep;
        if (Frame(tw) >= last) {
            tw->mode = kRocketBaseOpen;
            // Held at the last frame so that drawing does not run past the motion and closing
            // starts from a fixed place.
            Frame(tw) = last;
        }
        break;
    case kRocketBaseOpen:
        if (tw->spareByteB & kRocketLiftedOff) {
            tw->mode = kRocketBaseClosing;
            // Cleared here so that one departure closes the base only once.
            tw->spareByteB &= static_cast<uint8_t>(~kRocketLiftedOff);
            Frame(tw) = last;
        }
        break;
    case kRocketBaseClosing:
        Frame(tw) -= kBaseFrameStep;
        if (Frame(tw) < 0.0f) {
            if (!switched) {
                // Spawning also sets the frame back to 0 and the mode to opening, so the plain
                // kinds need no reset here.
                spawn();
            } else {
                // The flag is cleared before going idle; if it stayed set, the next idle pass
                // would spawn another carrier.
                SetSwitchFlag(SwitchId(tw), 0);
                tw->mode = kRocketBaseIdle;
                Frame(tw) = 0.0f;
            }
        }
        break;
    default: break;
    }
    if (!(tw->spareByteB & kRocketNoCollision)) UpdateRocketCollisionNode(tw, static_cast<ObjectNode*>(tw->workPtrA));
    RocketDisplay(task);
}

void SetUpBase(Task* task) {
    TaskWork* tw = task->work;
    tw->objectPtr = RocketBaseAction;
    task->display = RocketDisplay;
    task->destructor = RocketDestructor;
    tw->mode = kRocketBaseIdle;
    // The placed x rotation carries the switch number, not an angle. It is read first and then
    // zeroed, because the collision node copies the rotation afterwards.
    tw->subMode = static_cast<uint8_t>(tw->rotation.x & 15);
    tw->rotation.x = 0;
}

// ---- carrier ----

void RocketCarrierMove(Task* c) {
    TaskWork* cw = c->work;
    float& speed = FlightSpeed(c);
    if (speed < kCruiseSpeed) speed += kSpeedGain;
    // The carrier's own x axis is its flight direction. At a pitch of 16384, a quarter turn, this
    // same step goes straight up.
    cw->position = Add(cw->position, TurnedByCarrier(cw, {speed, 0.0f, 0.0f}));
    const int32_t slot = RiderSlot(c);
    // After a release the carrier still flies on, but the rider is no longer pulled along.
    if (cw->mode != kCarrierFlight || slot < 0) return;
    TaskWork* rider = PlayerTaskWorks[slot];
    if (rider->subMode == kRequestStop) return;
    // Hang the rider from the handle.
    Vec3 node;
    GetRocketNodePoint(cw, CarrierModel(cw), CarrierFrame(cw), &node);
    const Vec3* table = Upward(cw) ? RocketRideOffsetTableV : RocketRideOffsetTableH;
    const Vec3 offset = TurnedByPlayer(rider, table[CharacterIndex(rider)]);
    // The offset runs from the rider's position to the handle, so taking it away from the handle's
    // place gives where the rider must be.
    const Vec3 at = Sub(Add(cw->position, node), offset);
    SetPlayerPosition(slot, at.x, at.y, at.z);
}

void DrawCarrierAndMove(Task* c) {
    RocketCarrierDisplay(c);
    RocketCarrierMove(c);
}

// One spinning puff of the flight's exhaust.
void SpawnRocketExhaustSprite(const Vec3& at, const Vec3& velocity) { SpawnSpriteFxSpin(&at, &velocity, 0.8f); }

void RocketExhaust(Task* c) {
    if (!FlameOn(c)) return;
    const TaskWork* cw = c->work;
    const float speed = FlightSpeed(c);
    // The puff starts behind the carrier and moves in the flight direction: at speed 12.6 it
    // appears 15.6 back.
    const Vec3 at = Add(cw->position, TurnedByCarrier(cw, {-(speed + 3.0f), 0.0f, 0.0f}));
    const Vec3 velocity = TurnedByCarrier(cw, {speed, 0.0f, 0.0f});
    SpawnRocketExhaustSprite(at, velocity);
}

// Ends the ride but not the carrier, which goes on under the given exec function. That function
// and the cleared pass count are set before the rider is looked up, so the carrier also ends
// properly when the rider has gone.
void ReleaseRider(Task* c, TaskFunc next) {
    TaskWork* cw = c->work;
    c->exec = next;
    cw->mode = kCarrierReleased;
    cw->spareWord = 0;
    const int32_t slot = RiderSlot(c);
    if (slot < 0) return;
    RequestPlayerAction(static_cast<uint8_t>(slot), kRequestStop);
    if (slot == 0 && Upward(cw)) {
        const bool aboveTarget = PlayerTaskWorks[0]->position.y >= cw->scale.y;
        // The camera is kept for Zibex at or above the target's height; RocketCarrierEndV restores
        // it later.
        if (!(GetCurrentCharacter() == Character::Zibex && aboveTarget)) RestoreCameraMode();
    }
    // Undoes the disabling done at the end of the alignment, so each way out of a flight with a
    // living rider has to do this.
    EnableObjectCollisionShapes(PlayerTaskWorks[slot]);
}

void RocketFlightCheckH(Task* c) {
    TaskWork* cw = c->work;
    // Set once at the tenth pass and kept, so later changes of the count do not matter.
    if (++cw->spareWord == kRocketHoldPassesH) cw->spareByteB |= kCarrierJumpOffAllowed;
    const Vec3& start = StartPosition(c);
    const float dx = cw->position.x - start.x, dz = cw->position.z - start.z;
    const bool letGo = (cw->spareByteB & kCarrierJumpOffAllowed) && JumpOrActionPressed();
    // Only level distance counts, whatever the pitch. With a target 100 away the limit is 10000,
    // and the ride ends on the first pass that finds the carrier beyond it.
    if (letGo || dx * dx + dz * dz > CarrierWork(c)->targetDistanceSq) ReleaseRider(c, RocketCarrierAfterH);
}

void RocketFlightCheckV(Task* c) {
    TaskWork* cw = c->work;
    if (++cw->spareWord == kRocketHoldPassesV) {
        cw->spareByteB |= kCarrierJumpOffAllowed;
        // Only player 0's ride turns the view, and only once, at the fifteenth pass.
        if (RiderSlot(c) == 0) {
            CameraCodeParams.target = cw->scale;
            SetCameraModeFunc(CameraModeLookAtPointFromPlayer, 0, 2);
        }
    }
    const bool letGo = (cw->spareByteB & kCarrierJumpOffAllowed) && JumpOrActionPressed();
    // With the target at height 50, the ride ends once the carrier is above 350.
    if (letGo || cw->position.y > cw->scale.y + kRocketClimbAboveTarget) ReleaseRider(c, RocketCarrierAfterV);
}

void RocketFlameDisplay(Task* c) {
    if (!IsGameState16Or25()) {
        float& counter = FlameCounter(c);
        counter += 1.0f;
        // Cycles through frames 0, 1 and 2. It also runs while the flame is off, but stands still
        // in the two game states tested above.
        if (counter >= 3.0f) counter = 0.0f;
    }
    if (!FlameOn(c) || RocketFlameTexlist == nullptr || RocketFlameFrames == nullptr) return;
    const Sprite s = {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, RocketFlameTexlist, RocketFlameFrames};
    const auto frame = static_cast<int32_t>(FlameCounter(c));
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, -8.0f, 2.4f, -2.4f);
    // The moves add up, since each one translates the current matrix. From y 2.4, z -2.4 they
    // visit z 2.4, then y -2.4, then z -2.4: the four corners of a square behind the carrier.
    const Vec3 moves[4] = {{0, 0, 0}, {0, 0, 4.8f}, {0, -4.8f, 0}, {0, 0, -4.8f}};
    for (const Vec3& m : moves) {
        kvTranslate(nullptr, m.x, m.y, m.z);
        DrawWorldSprite(&s, SpriteInModel{}, frame, 0);
    }
    kvPopMatrix1();
    // Puts back ordinary alpha blending, so that what is drawn next is not added to the picture
    // like the flame.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

} // namespace

RocketCarrierWork* CarrierWork(Task* carrier) {
    return carrier->motionWork->As<RocketCarrierWork>();
}

// Forgets the entries without freeing the carriers.
void ResetRocketTable() {
    for (Task*& t : RocketCarrierTable) t = nullptr;
}

void CancelAllRocketCarriers() {
    for (Task* t : RocketCarrierTable) {
        // Only a mark. A flying carrier ends on its next flight pass, and a waiting one can no
        // longer be grabbed.
        if (t != nullptr && t->work != nullptr) t->work->spareByteB |= kCarrierCancel;
    }
}

// Gives the yaw and pitch that turn the x axis onto the vector. For (0, 0, 10) the yaw is minus a
// quarter turn and the pitch 0; a zero vector gives 0 for both.
void VectorToAnglesB(const Vec3* v, int32_t* outYaw, int32_t* outPitch) {
    *outYaw = -land::RadiansToAngle(std::atan2(v->z, v->x));
    *outPitch = land::RadiansToAngle(std::atan2(v->y, std::sqrt(v->x * v->x + v->z * v->z)));
}

// The result is relative to the carrier: callers add its position, or subtract the result from a
// fixed handle point to find where the carrier belongs.
void GetRocketNodePoint(const TaskWork* carrier, const Action* model, float frame, Vec3* out) {
    *out = {0.0f, 0.0f, 0.0f};
    Matrix identity, node;
    kvLoadIdentity(&identity);
    kvLoadIdentity(&node);
    if (!CalcMotionNodeMatrices(&identity, model, frame, kHandleNode, &node)) return;
    // Node 3 needs a model with at least four nodes; a smaller one leaves the result at zero.
    if (NodeMatrices.nodeCount <= static_cast<uint32_t>(kHandleNode)) return;
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    Vec3 p;
    kvTransformPoint(&node, &origin, &p);
    *out = TurnedByCarrier(carrier, p);
}

// ---- base ----

void RocketHMain(Task* task) { RocketBaseStep(task, false, false); }
void RocketHSMain(Task* task) { RocketBaseStep(task, false, true); }
void RocketVMain(Task* task) { RocketBaseStep(task, true, false); }
void RocketVSMain(Task* task) { RocketBaseStep(task, true, true); }

void InitRocketH(Task* task) {
    SetUpBase(task);
    TaskWork* tw = task->work;
    // The scale field holds the target's position, not a size.
    const Vec3 v = Sub(tw->scale, tw->position);
    int32_t pitch = 0;
    VectorToAnglesB(&v, &tw->rotation.y, &pitch);
    if (task->smallWork != nullptr) {
        BaseTargetDistanceSq(task) = v.x * v.x + v.z * v.z;
        BasePitch(task) = pitch;
    }
    // Comes after the yaw is worked out, because the new node copies the base's rotation.
    tw->workPtrA = AddRocketCollision(task, RocketBaseCollisionModel);
}

void InitRocketV(Task* task) {
    SetUpBase(task);
    task->work->workPtrA = AddRocketCollision(task, RocketBaseCollisionModel);
}

void RocketDisplay(Task* task) {
    // Draws only on the last logic pass of a frame, so catching up on several passes does not draw
    // the base repeatedly.
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const auto* action = static_cast<const Action*>(tw->objectPtr);
    if (action == nullptr || !CheckObjectVisible(&tw->position, 30.0f)) return;
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawAction(action, Frame(tw));
    kvPopMatrix1();
}

void RocketDestructor(Task* task) {
    auto* node = static_cast<ObjectNode*>(task->work->workPtrA);
    if (node == nullptr) return;
    // The node is unregistered before it is freed, so the collision list does not keep a pointer
    // to released memory.
    UnregisterDynamicCollision(task, node);
    FreeDynamicObject(node);
    task->work->workPtrA = nullptr;
}

// The yaw, pitch and frame must be in place before SetSlideStep, which measures the handle's
// height from them.
void SpawnRocketCarrierH(Task* base) {
    Task* c = CreateCarrier(base, RocketCarrierActionH);
    if (c == nullptr) return;
    TaskWork* cw = c->work;
    cw->rotation.y = base->work->rotation.y;
    if (base->smallWork != nullptr) {
        cw->rotation.z = BasePitch(base);
        CarrierWork(c)->targetDistanceSq = BaseTargetDistanceSq(base);
    }
    CarrierFrame(cw) = 0.0f;
    SetSlideStep(c);
    // Takes the first free slot. If all are taken the carrier still works, but a cancel of all
    // carriers passes it by.
    for (int i = 0; i < kRocketCarrierSlots; ++i) {
        if (RocketCarrierTable[i] != nullptr) continue;
        RocketCarrierTable[i] = c;
        cw->subMode = static_cast<uint8_t>(i);
        break;
    }
    const Vec3& at = base->work->position;
    PlaySoundAtPos(kOpenSound, nullptr, 0, 0, at.x, at.y, at.z);
}

void SpawnRocketCarrierV(Task* base) {
    Task* c = CreateCarrier(base, RocketCarrierActionV);
    if (c == nullptr) return;
    TaskWork* cw = c->work;
    const TaskWork* bw = base->work;
    cw->spareByteB |= kCarrierUpward;
    CarrierFrame(cw) = 2.0f;
    // The upward carrier stands beside the base's centre, facing it.
    Vec3 side = {4.0f, 0.0f, 0.0f};
    Matrix m;
    kvLoadIdentity(&m);
    if (bw->rotation.y) kvRotateY(&m, bw->rotation.y);
    kvTransformVector(&m, &side, &side);
    cw->position.x += side.x;
    cw->position.z += side.z;
    // Half a turn from the base's yaw makes it face the centre, and the quarter-turn pitch on the
    // next line points its flight axis up. With a base yaw of 0 it stands 4 along x.
    cw->rotation.y = bw->rotation.y + 32768;
    cw->rotation.z = 16384;
    SetSlideStep(c);
    PlaySoundAtPos(kOpenSound, nullptr, 0, 0, bw->position.x, bw->position.y, bw->position.z);
}

ObjectNode* AddRocketCollision(Task* task, Model* model) {
    TaskWork* tw = task->work;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) {
        // The mark makes later passes skip the node update; the base then works without a solid
        // shape.
        tw->spareByteB |= kRocketNoCollision;
        return nullptr;
    }
    node->flags = kNodeNoChildren;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->position = tw->position;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = tw->rotation.z;
    node->model = model;
    node->child = nullptr;
    node->sibling = nullptr;
    RegisterDynamicCollision(0, task, node);
    return node;
}

void UpdateRocketCollisionNode(TaskWork* work, ObjectNode* node) {
    if (work->spareByteB & kRocketNoCollision) return;
    const auto* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    // The margin of 20 switches the shape on before a player reaches the model's edge.
    const float radius = (model != nullptr ? model->radius : 0.0f) + 20.0f;
    if (FindPlayerInSphere(&work->position, radius) == 0) {
        // With no player near, the shape is taken out of the dynamic test and the node is left as
        // it was.
        work->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
        return;
    }
    work->flags |= kTaskDynamicCollision;
    if (node == nullptr) return;
    node->position = work->position;
    node->rotation[0] = work->rotation.x;
    node->rotation[1] = work->rotation.y;
    node->rotation[2] = work->rotation.z;
}

// ---- carrier ----

namespace {

void RocketCarrierInit(Task* c) {
    TaskWork* cw = c->work;
    cw->mode = kCarrierSlide;
    c->display = RocketCarrierDisplay;
    c->destructor = RocketCarrierDestructor;
    // Taken before any movement; RocketFlightCheckH measures the flown distance from here.
    StartPosition(c) = cw->position;
    InitCollision(c, &kCarrierEntry, 1, kRocketKind);
}

// The carrier rises out of the opening base; once up, its handle is where
// a player grabs it.
void RocketCarrierSlide(Task* c) {
    TaskWork* cw = c->work;
    RocketCarrierWork* w = CarrierWork(c);
    w->slideCounter -= 1.0f;
    if (w->slideCounter > 0.0f) {
        cw->position.y += w->alignStep.y;
        return;
    }
    cw->mode = kCarrierReady;
    Vec3 node;
    GetRocketNodePoint(cw, CarrierModel(cw), CarrierFrame(cw), &node);
    // Fixes the handle's world position for the grab test, the alignment and the lift. It is
    // measured from where the carrier really stands, so small errors in the slide do not matter.
    w->grab = Add(cw->position, node);
}

// The rider's hand and the handle meet over a few passes; then the rider
// hangs from it and the carrier starts to lift.
void RocketCarrierAlign(Task* c, int32_t slot) {
    TaskWork* cw = c->work;
    RocketCarrierWork* w = CarrierWork(c);
    TaskWork* rider = PlayerTaskWorks[slot];
    w->alignCounter -= 1.0f;
    if (w->alignCounter > 0.0f) {
        // The rider moves level while the carrier moves in height, so the rider's feet stay at
        // their height.
        rider->position.x += w->alignStep.x;
        rider->position.z += w->alignStep.z;
        cw->position.y += w->alignStep.y;
        return;
    }
    c->exec = RocketCarrierLiftExec;
    cw->mode = kCarrierLift;
    // The slide is over, so its counter is reused for the last frame of the unfolding.
    w->slideCounter = MotionFrames(CarrierModel(cw)) - 1.0f;
    const Vec3 hand = TurnedByPlayer(rider, RocketHandOffsetTable[CharacterIndex(rider)]);
    cw->position.y += rider->position.y + hand.y - w->grab.y;
    // The lift places the carrier from the grab point, so its height must now be that of the hand.
    w->grab.y = rider->position.y + hand.y;
    // Closes what is left of the level gap in one step, using the hand's place after the rider has
    // been turned.
    SetPlayerPosition(slot, w->grab.x - hand.x, rider->position.y, w->grab.z - hand.z);
    // The rider takes part in no collision test for the ride.
    DisableObjectCollisionShapes(rider);
}

// The carrier unfolds around the handle in the rider's hand, then flies.
void RocketCarrierLift(Task* c, int32_t slot) {
    TaskWork* cw = c->work;
    RocketCarrierWork* w = CarrierWork(c);
    float& frame = CarrierFrame(cw);
    frame += kLiftFrameStep;
    const float last = w->slideCounter;
    // With 11 frames the last is 10, so a level carrier starting at frame 0 unfolds in about 50
    // passes and an upward one, starting at 2, in about 40.
    if (frame < last) {
        Vec3 node;
        GetRocketNodePoint(cw, CarrierModel(cw), frame, &node);
        // Places the carrier back from the fixed handle point, so the handle stays in the hand
        // while the rest of the model moves.
        cw->position = Sub(w->grab, node);
        return;
    }
    cw->mode = kCarrierFlight;
    c->exec = RocketCarrierFlightExec;
    RequestPlayerAction(static_cast<uint8_t>(slot), Upward(cw) ? kRequestFlyUp : kRequestFlyLevel);
    // The base may have gone since the grab, so its work is written only after this test.
    if (BaseStillThere(w)) w->baseWork->spareByteB |= kRocketLiftedOff;
    cw->spareByteB |= kCarrierLifted;
    frame = last;
    cw->spareWord = 0;
    // This overwrites grab.x, so it has to come after the last use of the grab point.
    FlightSpeed(c) = 0.0f;
    FlameOn(c) = 1;
    PlaySound(kLiftSound, nullptr, 0, 0);
}

} // namespace

// Runs the carrier until someone takes the handle. The base is tested only here; the later exec
// functions let a grabbed carrier go on without it.
void RocketCarrierExec(Task* c) {
    TaskWork* cw = c->work;
    RocketCarrierWork* w = CarrierWork(c);
    // Compare before reading the base's work: it may be gone.
    if (!BaseStillThere(w) || (w->baseWork->spareByteB & kRocketBaseGone)) {
        FreeCarrier(c);
        return;
    }
    switch (cw->mode) {
    case kCarrierSetUp: RocketCarrierInit(c); break;
    case kCarrierSlide: RocketCarrierSlide(c); break;
    case kCarrierReady:
        // Player 0 is tried first, so it wins when both hands are close enough.
        if (!RocketCarrierGrabTest(c, 0)) RocketCarrierGrabTest(c, 1);
        break;
    default: break;
    }
    RegisterCollision(cw);
    RocketCarrierDisplay(c);
}

int32_t RocketCarrierGrabTest(Task* c, int32_t n) {
    TaskWork* cw = c->work;
    TaskWork* p = n >= 0 && n < kPlayerSlotCount ? PlayerTaskWorks[n] : nullptr;
    // A player must be standing on ground to grab; a cancelled carrier refuses everyone.
    if (p == nullptr || (cw->spareByteB & kCarrierCancel) || (p->flags & kPlayerGroundAny) == 0) return 0;
    RocketCarrierWork* w = CarrierWork(c);
    const Vec3 hand = Add(p->position, TurnedByPlayer(p, RocketHandOffsetTable[CharacterIndex(p)]));
    const Vec3 d = Sub(hand, w->grab);
    // A gap of (3, 1, 4) gives 26 and passes, while (4, 1, 4) gives 33 and fails the 30.25 limit.
    if (std::fabs(d.y) > kRocketGrabHeight || d.x * d.x + d.y * d.y + d.z * d.z > kRocketGrabRadiusSq) return 0;
    cw->mode = kCarrierAlign;
    c->exec = RocketCarrierAlignExec;
    cw->workPtrB = PlayerTasks[n];
    const auto slot = static_cast<uint8_t>(n);
    RequestPlayerAction(slot, kRequestHang);
    // An upward carrier's x axis points at the sky and gives no level direction, so its y axis,
    // which lies level after the pitch, is used to turn the player.
    const Vec3 face = TurnedByCarrier(cw, Upward(cw) ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f});
    SetPlayerAngleFromVector(slot, face.x, face.y, face.z);
    w->alignCounter = 6.0f;
    // The counter of 6 gives five steps of an eighth of the gap. A level gap of 4 closes by 2.5 in
    // steps of 0.5, and the sixth pass sets the rest at once. The height has the opposite sign
    // because there the carrier moves to the hand.
    w->alignStep = {(w->grab.x - hand.x) * 0.125f, (hand.y - w->grab.y) * 0.125f, (w->grab.z - hand.z) * 0.125f};
    return 1;
}

void RocketCarrierAlignExec(Task* c) {
    const int32_t slot = RiderSlotOrFree(c);
    if (slot < 0) return;
    RocketCarrierAlign(c, slot);
    RocketCarrierDisplay(c);
}

void RocketCarrierLiftExec(Task* c) {
    const int32_t slot = RiderSlotOrFree(c);
    if (slot < 0) return;
    RocketCarrierLift(c, slot);
    RocketCarrierDisplay(c);
}

void RocketCarrierFlightExec(Task* c) {
    TaskWork* cw = c->work;
    if (cw->spareByteB & kCarrierCancel) {
        // The task is freed on its next pass, after the rider has been let go here.
        c->exec = FreeTaskThunk;
        cw->mode = kCarrierCancelled;
        const int32_t slot = RiderSlot(c);
        if (slot >= 0) {
            RequestPlayerAction(static_cast<uint8_t>(slot), kRequestStop);
            EnableObjectCollisionShapes(PlayerTaskWorks[slot]);
        }
        return;
    }
    // The check comes first and may release the rider. The carrier is still drawn and moved in
    // that pass, but the changed mode keeps the move from pulling the rider along.
    Upward(cw) ? RocketFlightCheckV(c) : RocketFlightCheckH(c);
    RocketCarrierDisplay(c);
    RocketExhaust(c);
    RocketCarrierMove(c);
}

void RocketCarrierAfterH(Task* c) {
    TaskWork* cw = c->work;
    const uint16_t count = ++cw->spareWord;
    if (count >= 60) {
        c->exec = FreeTaskThunk;
        cw->mode = kCarrierEnding;
    }
    // It blinks out over its last passes.
    if (count < 31 || count % 4 != 0) DrawCarrierAndMove(c);
}

void RocketCarrierAfterV(Task* c) {
    TaskWork* cw = c->work;
    const uint16_t count = ++cw->spareWord;
    if (count >= 30) {
        c->exec = RocketCarrierEndV;
        cw->mode = kCarrierEnding;
    }
    // Blinks from the start, leaving out counts 4, 8 and so on up to 28.
    if (count % 4 != 0) DrawCarrierAndMove(c);
}

void RocketCarrierEndV(Task* c) {
    const TaskWork* cw = c->work;
    const int32_t slot = RiderSlot(c);
    const TaskWork* rider = slot >= 0 ? PlayerTaskWorks[slot] : nullptr;
    // Waits while the former rider is airborne at or above the target's height. Landing, falling
    // below it or leaving the game ends the wait.
    if (rider != nullptr && !(rider->flags & kPlayerGroundAny) && rider->position.y >= cw->scale.y) return;
    // The look-up view lasts until the former rider is down again.
    if (slot == 0) RestoreCameraMode();
    FreeCarrier(c);
}

void RocketCarrierDisplay(Task* c) {
    if (LogicPassesLeft != 0) return;
    TaskWork* cw = c->work;
    if (!CheckObjectVisible(&cw->position, 30.0f)) return;
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, cw->position.x, cw->position.y, cw->position.z);
    if (cw->rotation.y) kvRotateY(nullptr, cw->rotation.y);
    if (cw->rotation.z) kvRotateZ(nullptr, cw->rotation.z);
    if (const Action* model = CarrierModel(cw)) DrawAction(model, CarrierFrame(cw));
    // Drawn inside the carrier's matrix, so the flame's offsets follow its yaw and pitch.
    RocketFlameDisplay(c);
    kvPopMatrix1();
}

void RocketCarrierDestructor(Task* c) {
    CarrierWork(c)->base = nullptr;
    const uint8_t slot = c->work->subMode;
    // The entry is cleared only if it still names this carrier, because the table may have been
    // reset and the slot given to another.
    if (slot < kRocketCarrierSlots && RocketCarrierTable[slot] == c) RocketCarrierTable[slot] = nullptr;
}
