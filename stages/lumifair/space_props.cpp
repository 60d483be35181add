// The space tunnel's moving props: the ship, the satellite and the rocket.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/lumifair/space_zone.h"

namespace {

// Both ranges are squared by the callers before StillHere compares them. The ship's 3010 lies just
// outside kShipStartDistance, so a ship that may move at full distance has not yet been removed.
constexpr float kShipRange = 3010.0f, kRocketRange = 1010.0f;
constexpr float kShipSpeedBonus = 2.0f, kShipStartDistance = 3000.0f, kShipNotice = 1000.0f;
// Angles count 65536 to a turn: a step of 16 is about 0.09 degrees, so a half turn takes 2048
// steps, and 256 is about 1.4 degrees.
constexpr int32_t kShipTurnStep = 16, kShipFacing = 256;
constexpr int32_t kBankStep = 0x80, kBankLimit = 0x1000;
constexpr int16_t kLightCycle = 121;
constexpr uint32_t kLightMaterial = 5, kLightTextureRest = 44;
constexpr uint8_t kFlameStep = 8;
constexpr int32_t kShipSound = 89;

// 119 frames at 3.0252101 degrees make 360, so the angle worked out from the frame closes its turn
// just as the frame counter wraps. Change the two together.
constexpr float kSatelliteFrames = 119.0f, kSatelliteDegreesPerFrame = 3.0252101f, kSatelliteRadius = 175.0f;
constexpr uint8_t kPropKind = 4, kPlayerKind = 0;
const CollisionEntry kSatelliteShapes[2] = {
    {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 45.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0xE0, 0, kEntryRotateYZX, {0, 0, 0}, 15.0f, 140.0f, 0, 0, {0, 0, 0}},
};

constexpr int32_t kSpinStep = 0x200, kWobbleStart = 0x20, kWobbleLimit = 0x800;
constexpr float kBobStep = 0.2f, kBobLimit = 20.0f;

// The props' displays, file-local: the common rocket has a display of the
// same name.
void ShipDisplay(Task* task);
void SatelliteDisplay(Task* task);
void RocketDisplay(Task* task);

// The two ways a ship can live do not mix: waiting, turning, facing the player, where it stays; or
// out and back without end. The set-up value must stay 0, the mode of a ship that has not run its
// first pass.
enum ShipMode : int8_t { kShipSetUp, kShipWaiting, kShipTurning, kShipFacingPlayer, kShipOut, kShipBack };

// These views return references into general work fields, so a write through them changes the
// task's work. Speed is the placed scale.y itself, which set-up raises and the out-and-back modes
// negate.
uint8_t& BankDirection(TaskWork* tw) { return tw->subMode; }
uint8_t& Flame(TaskWork* tw) { return tw->spareByteA; }
int16_t& LightCounter(TaskWork* tw) { return tw->spareHalf; }
float& Travelled(TaskWork* tw) { return tw->workFloatB; }
float& Speed(TaskWork* tw) { return tw->scale.y; }

bool Stopped() { return GetGlobalStopFlags() != 0; }

// On false the caller must return at once, without stepping or drawing the task.
bool StillHere(Task* task, float rangeSq) {
    if (!SpaceZoneActive()) {
        task->exec = DestroyTask; // gone at its next run
        return false;
    }
    return KillIfOutOfRangeSq(task, rangeSq) == 0;
}

void UseShareTexlist() {
    if (SpaceModels.texlist != nullptr) SetTexlist(SpaceModels.texlist);
}

// The heading that carries the ship toward a point (its motion is
// x -= cos, z += sin).
int32_t HeadingToward(const Vec3& from, const Vec3& to) {
    // With dx = -100 and dz = 0 this is atan2(0, 100) = 0, and heading 0 moves the ship along -x,
    // toward the point. With dz = 100 and dx = 0 it is a quarter turn, about 0x4000, whose sine
    // carries it along +z. The mask brings negative angles into 0 to 0xFFFF.
    const float a = std::atan2(to.z - from.z, -(to.x - from.x));
    return static_cast<int32_t>(a * 65536.0f / (2.0f * std::numbers::pi_v<float>)) & 0xFFFF;
}

// The counter runs from 0 to 120, so the first three spans last 30 steps and the last one 31.
uint32_t LightTexture(int16_t counter) {
    if (counter < 30) return 44;
    if (counter < 60) return 43;
    if (counter < 90) return 48;
    return 43;
}

// The result points into the ship's shared model, so whoever changes it must put it back. Null
// means there is no such material, and the ship is then drawn without the light change.
ModelMaterial* LightMaterial() {
    ObjectNode* ship = SpaceModels.ship;
    if (ship == nullptr || ship->child == nullptr || ship->child->model == nullptr) return nullptr;
    Model* m = static_cast<Model*>(ship->child->model);
    return m->materials != nullptr && m->materialCount > kLightMaterial ? &m->materials[kLightMaterial] : nullptr;
}

// The mode only decides the heading or the sign of Speed. The move after the switch is made in
// each mode, so a waiting ship already flies along its placed heading and one that faces the
// player flies straight on.
void StepShip(TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    switch (tw->mode) {
    case kShipWaiting:
        if (p != nullptr) {
            // Height is left out here, so a player far above or below is noticed too. The move
            // test further down does count it.
            const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
            if (dx * dx + dz * dz < kShipNotice * kShipNotice) tw->mode = kShipTurning;
        }
        break;
    case kShipTurning:
        if (p != nullptr) {
            const int32_t target = HeadingToward(tw->position, p->position);
            tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, target, kShipTurnStep) & 0xFFFF);
            // The 16-bit difference takes the short way over the wrap: heading 0xFFF0 against
            // target 0x0010 gives -32, not 65504, and counts as facing.
            if (std::abs(static_cast<int16_t>(tw->rotation.y - target)) < kShipFacing) tw->mode = kShipFacingPlayer;
        }
        break;
    case kShipOut:
        // With scale.x = 100 and Speed = 3, the 34th step reaches 102 and turns the ship back.
        // Another 34 steps reach 0, which is not below 0, so the 35th turns it out again.
        Travelled(tw) += Speed(tw);
        if (Travelled(tw) > tw->scale.x) {
            tw->mode = kShipBack;
            Speed(tw) = -Speed(tw);
        }
        break;
    case kShipBack:
        Travelled(tw) += Speed(tw);
        if (Travelled(tw) < 0.0f) {
            tw->mode = kShipOut;
            Speed(tw) = -Speed(tw);
        }
        break;
    default: break;
    }
    if (p != nullptr) {
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        // scale.z is the distance within which the player sets the ship moving. Set-up has made it
        // positive and at most 3000.
        if (dx * dx + dy * dy + dz * dz < tw->scale.z * tw->scale.z) {
            tw->position.x -= kvCos(tw->rotation.y) * Speed(tw);
            tw->position.z += kvSin(tw->rotation.y) * Speed(tw);
        }
    }
    // From level, 32 steps reach the limit of 0x1000 (22.5 degrees), then 64 steps swing it over
    // to the other side.
    if (BankDirection(tw) == 0) {
        tw->rotation.z += kBankStep;
        if (tw->rotation.z >= kBankLimit) BankDirection(tw) = 1;
    } else {
        tw->rotation.z -= kBankStep;
        if (tw->rotation.z <= -kBankLimit) BankDirection(tw) = 0;
    }
    if (++LightCounter(tw) >= kLightCycle) LightCounter(tw) = 0;
    // The byte wraps by itself: 248 + 8 gives 0, so the flame's scroll repeats every 32 steps.
    Flame(tw) = static_cast<uint8_t>(Flame(tw) + kFlameStep);
    // The ship also flies in Lumitrack, where this sound is not asked for.
    if (CurrentLevel == Level::Lumifair && CurrentAct == 0) PlaySoundAtTask(kShipSound, tw, 1, 0, 3, tw);
}

} // namespace

void ObjShip(Task* task) {
    if (!StillHere(task, kShipRange * kShipRange)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kShipSetUp) {
        tw->mode = tw->scale.x <= 0.0f ? kShipWaiting : kShipOut;
        // This adds to the placed value in place, so it must run once only; leaving kShipSetUp
        // just above sees to that.
        Speed(tw) += kShipSpeedBonus;
        // Zero, negative or too large distances become 3000: 0 and 5000 both give 3000, while 800
        // stays.
        if (tw->scale.z <= 0.0f || tw->scale.z > kShipStartDistance) tw->scale.z = kShipStartDistance;
        task->display = ShipDisplay;
        task->destructor = FreeTaskThunk;
    }
    // While the game is stopped the ship holds its place but is still drawn.
    if (!Stopped()) StepShip(tw);
    ShipDisplay(task);
}

namespace {

// The light's texture and the flame's coordinates are changed in the shared model just for this
// draw and put back after it. Without that the flame's shift would add up from draw to draw.
void ShipDisplay(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* ship = SpaceModels.ship;
    if (LogicPassesLeft != 0 || ship == nullptr) return;
    UseShareTexlist();
    ModelMaterial* light = LightMaterial();
    if (light != nullptr) light->texture = LightTexture(LightCounter(tw));
    ScrollModelTexture(ship, kShipFlamePairs, Flame(tw), 0);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    DrawObject(ship);
    kvPopMatrix1();
    // The exact opposite of the shift above. The flame byte widens before the minus sign, so 248
    // becomes -248 and the coordinates return to their old values.
    ScrollModelTexture(ship, kShipFlamePairs, static_cast<int16_t>(-Flame(tw)), 0);
    if (light != nullptr) light->texture = kLightTextureRest;
}

} // namespace

void ObjSatellite(Task* task) {
    if (!SpaceZoneActive()) {
        task->exec = DestroyTask;
        return;
    }
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        // The count must match the entries of kSatelliteShapes. The collision pointer is tested
        // before each use from here on.
        InitCollision(task, kSatelliteShapes, 2, kPropKind);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kSatelliteRadius);
        task->display = SatelliteDisplay;
        task->destructor = FreeTaskThunk;
    }
    if (!Stopped()) {
        // The angle follows the animation frame, which SatelliteDisplay moves on: frame 60 gives
        // about 181.5 degrees.
        tw->rotation.z = DegreesToAngle(tw->workFloatA * kSatelliteDegreesPerFrame);
        const CollisionInfo* ci = tw->collision;
        // The hit is read before this pass registers the shapes again, so it comes from an earlier
        // registration. Each pointer up to the other owner's work is tested because the next line
        // reads the player number there.
        if (ci != nullptr && (ci->flags & kCollisionHit) && ci->lastOther != nullptr &&
            ci->lastOther->kind == kPlayerKind && ci->lastOther->owner != nullptr &&
            ci->lastOther->owner->work != nullptr) {
            SetPlayerVelocity(static_cast<uint8_t>(ci->lastOther->owner->work->objectWord & 0xFF), 0.0f, 2.0f, 0.0f);
        }
        // Inside the stop test, so a stopped satellite does not register its shapes.
        if (tw->collision != nullptr) RegisterCollision(tw);
    }
    SatelliteDisplay(task);
}

namespace {

void SatelliteDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    if (SpaceModels.satellite != nullptr) {
        UseShareTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        DrawAction(SpaceModels.satellite, tw->workFloatA);
        kvPopMatrix1();
    }
    // Counts on even without a model, since ObjSatellite takes the angle from it. The frames run
    // from 0 to 118.
    tw->workFloatA += 1.0f;
    if (tw->workFloatA >= kSatelliteFrames) tw->workFloatA = 0.0f;
}

} // namespace

namespace {

// These three read the small work without a test; ObjRocket and RocketDisplay check it for null
// before they come here.
int32_t& Spin(Task* t) { return t->smallWork->As<RocketSpinWork>()->spin; }
int32_t& Wobble(Task* t) { return t->smallWork->As<RocketSpinWork>()->wobble; }
int32_t& WobbleStep(Task* t) { return t->smallWork->As<RocketSpinWork>()->wobbleStep; }

void StepRocket(Task* task) {
    TaskWork* tw = task->work;
    Spin(task) -= kSpinStep;
    Wobble(task) += WobbleStep(task);
    // From 0 in steps of 0x20, the 65th step reaches 0x820, past the limit, and the sign turns;
    // the next step is back at 0x800. The bob below turns in the same way.
    if (std::abs(Wobble(task)) > kWobbleLimit) WobbleStep(task) = -WobbleStep(task);
    tw->scale.x += tw->scale.y;
    if (std::fabs(tw->scale.x) > kBobLimit) tw->scale.y = -tw->scale.y;
}

// One part at its own offset, turned about y: the part's model alone, not
// the parts that follow it in the tree (each is drawn with its own turn).
void DrawTurned(ObjectNode* node, int32_t angle) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    if (angle) kvRotateY(nullptr, angle);
    DrawModel(static_cast<Model*>(node->model));
    kvPopMatrix1();
}

} // namespace

void ObjRocket(Task* task) {
    // The range test comes first, so a rocket without small work can still be removed.
    if (!StillHere(task, kRocketRange * kRocketRange) || task->smallWork == nullptr) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        task->display = RocketDisplay;
        task->destructor = FreeTaskThunk;
        // Only set-up gives the two steps their size; StepRocket just flips their signs, so from 0
        // the wobble and bob would never start.
        WobbleStep(task) = kWobbleStart;
        tw->scale.y = kBobStep;
    }
    if (!Stopped()) StepRocket(task);
    RocketDisplay(task);
}

namespace {

void RocketDisplay(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* base = SpaceModels.rocket;
    if (LogicPassesLeft != 0 || base == nullptr || task->smallWork == nullptr) return;
    UseShareTexlist();
    // Spin must not be wrapped to 16 bits: after a whole turn, -65536, its half is -32768, a half
    // turn. Wrapped to 0, the half-speed parts would jump round by 180 degrees.
    const int32_t spin = Spin(task), half = spin / 2;
    // One turn for each of the base's first seven children, in sibling order, so the order of the
    // model's nodes matters.
    const int32_t turns[7] = {spin, -half, -half, 0, half, half, 0};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    DrawObject(base);
    ObjectNode* part = base->child;
    for (int i = 0; i < 7 && part != nullptr; ++i, part = part->sibling) DrawTurned(part, turns[i]);
    // The loop leaves part at the eighth child, the arm, or at null when there are fewer.
    if (part != nullptr) {
        // The arms: raised by the bob and spun, four tilted one way and four the other.
        kvTranslate(nullptr, 0.0f, tw->scale.x, 0.0f);
        kvRotateY(nullptr, spin);
        for (int k = 0; k < 8; ++k) {
            kvPushMatrix(nullptr);
            // 0x2000 is an eighth of a turn, so the eight copies of the one arm stand 45 degrees
            // apart.
            kvRotateY(nullptr, k * 0x2000);
            kvRotateZ(nullptr, k % 2 == 0 ? Wobble(task) : -Wobble(task));
            DrawObject(part);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
}

} // namespace
