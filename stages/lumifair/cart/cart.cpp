// The cart object: set-up, roaming and parked carts, boarding, the driver in
// the seat, damage and the wreck, the afterimage trail, the display, and the
// start of a cart sequence.
#include "stages/lumifair/cart/cart.h"

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "objects/small_work_block.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_descriptors.h"
#include "objects/range_out.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "player/player_speed_steps.h"

// Shared by all carts. current is the cart whose CartMain ran last, and driven is the task of the
// cart with a seated driver, null when there is none.
CartGlobals CartState;
CartModelSet CartModels;
// One set per body variant, holding pointers into the models' own materials, found by
// scanMaterials and rewritten by retexture before each body is drawn.
CartMaterialSet CartMaterials[3];

const uint16_t CartDecalTextures[7] = {68, 70, 80, 85, 90, 92, 93};
// Indexed by character, giving an index into CartDecalTextures: entry 2 holds 4, which selects
// texture 90. Used only in the race, where it overrides the decal from the cart's placement.
const int8_t CartCharacterDecal[9] = {1, 0, 4, 6, 0, 5, 0, 2, 0};
// Indexed by the digit itself, so 0 is 95 and 1 is 55.
const uint16_t CartDigitTextures[10] = {95, 55, 56, 57, 58, 59, 60, 61, 62, 63};
// Added to the cart's height when its body is drawn, one per model variant.
const float CartVariantOffsets[3] = {0.0f, 8.2f, 13.5f};

namespace {

// The cart's work goes with it; so does the race's view of the cart running now.
void FreeCart(Task* task) {
    if (CartState.current != nullptr && CartState.current == CartWorkOf(task)) CartState.current = nullptr;
    FreeSmallWorkBuffer(task);
}

constexpr uint8_t kDriveAction = 18;
constexpr uint8_t kMissAction = 50;
constexpr float kBoardRadius = 20.0f;
// Matches the hop's length. From 4.5, less 0.3 a step, the player is 8.7 above the start after 29
// steps and 4.5 after 30. If player and cart began level, the fall passes the 5.0 mark just as the
// sideways steps are complete.
constexpr int32_t kBoardSteps = 30;
constexpr float kBoardUpSpeed = 4.5f;
constexpr float kBoardGravity = 0.3f;
constexpr float kSeatReach = 4.0f;
constexpr uint32_t kSeatFrames = 60;
constexpr int16_t kStunFrames = 240;
constexpr int32_t kChasePause = 240;
constexpr int16_t kCollisionOffFrames = 30;
constexpr int16_t kWreckRestFrames = 180;
constexpr uint32_t kStuckLifeFrames = 600;
constexpr float kStuckCameraDistance = 400.0f;
constexpr float kStuckWallDistance = 100.0f;
constexpr int32_t kWreckSound = 25;
constexpr int32_t kCartCameraMode = 49;
constexpr int32_t kCartCameraAdjust = 5;
constexpr float kPieceGravity = 0.02f;
constexpr float kPieceBounce = 0.5f;
constexpr uint8_t kRaceStartPlace = 5, kRaceStartPlaceEnd = 6, kRaceStartJump = 9;
constexpr Vec3 kRaceStartPosition{1513.0f, 9.0f, 74.0f};
constexpr int32_t kRaceStartHeading = 0xC000;
constexpr int32_t kPushLimitGub = 30;
constexpr float kAfterimageCallerFade = 0.01f;
constexpr float kAfterimageFade = 0.03f;
constexpr int32_t kGroundRadiusFrames = 11;
constexpr float kCartGatherRadius = 2000.0f;
constexpr uint32_t kCartAfterimageAttr = kMatAlphaBlend;
constexpr int32_t kDriverTurn = 4096;

// Also given to the driver's own collision entry while seated, so that the player collides at the
// cart's size.
float cartRadius(uint32_t character) {
    return character == Character::Q702 || character == Character::Gub ? 16.0f : 10.0f;
}

CollisionEntry cartEntry(uint32_t character) {
    CollisionEntry e{};
    e.shape = kShapeSphere;
    e.push = 0x07;
    e.damage = 0x21;
    e.flags = kEntryDamageable;
    e.a = cartRadius(character);
    return e;
}

float distSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bool inLumifair() { return CurrentLevel == Level::Lumifair; }
bool inRace() { return CurrentLevel == Level::Lumitrack; }

// The player collision that touched this cart this frame, if player 0's.
bool hitByPlayer0(const TaskWork* tw) {
    if (!tw->collision || !PlayerTaskWorks[0]) return false;
    for (int i = 0; i < tw->collision->hitCount && i < kCollisionHitSlots; ++i) {
        // A negative entry number marks the end of the used slots.
        if (tw->collision->hits[i].otherEntry < 0) break;
        if (tw->collision->hits[i].other == PlayerTaskWorks[0]) return true;
    }
    return false;
}

// The damage byte of the first entry: attack and defence levels.
void setEntryFlagByte(TaskWork* tw, uint8_t keep, uint8_t set) {
    // Bits outside keep are cleared and then set is added. Starting from 0x21, roaming (0xF1,
    // 0x01) leaves 0x21 and parked (0xF4, 0x04) gives 0x24; the upper four bits stay as they were.
    if (!tw->collision || tw->collision->entryCount == 0) return;
    uint8_t& f = tw->collision->entries[0].damage;
    f = static_cast<uint8_t>((f & keep) | set);
}

// The timer counts down only on passes that reach this call, and the cart cannot be touched until
// it runs out. A cart with no hit points left is not registered either.
void registerIfReady(TaskWork* tw, CartWork* cw) {
    if (cw->collisionOffTimer > 0) {
        --cw->collisionOffTimer;
        return;
    }
    if (cw->hitPoints > 0) RegisterCollision(tw);
}

// Relies on seatDriver having saved the radius, so it belongs only to a cart that has had its
// driver seated.
void restoreDriverRadius(CartWork* cw) {
    TaskWork* p = PlayerTaskWorks[0];
    if (p && p->collision && p->collision->entryCount > 0) p->collision->entries[0].a = cw->savedDriverRadius;
}

// Used when the driven cart bursts. LeaveCart does the same undoing but also launches the player
// and turns the cart's collision off for a while.
void driverLeaves(Task* task, CartWork* cw) {
    EnableCollisionEntry(task->work, 0);
    restoreDriverRadius(cw);
    CartState.driven = nullptr;
    if (inLumifair()) RestoreCameraMode();
}

// In the race the sound always plays; elsewhere only within 500 of the camera, compared as
// squares.
void engineSound(Task* task) {
    const TaskWork* tw = task->work;
    if (inRace()) {
        PlaySoundAtPos(704, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
    } else if (!CameraView || distSq(CameraView->position, tw->position) < 500.0f * 500.0f) {
        PlaySoundAtPos(73, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
    }
}

// While driven, the cart takes over the player's position, so whatever moved the player also moves
// the cart. If the driver hit something, the velocity becomes the distance really covered: from x
// 100 to 101 gives 1, however fast the cart was going. lastPosition is renewed on every call, so
// this must run once a pass and before the cart moves.
void velocityBookkeeping(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    if (tw->mode == kCartDriving && PlayerTaskWorks[0]) {
        tw->position = PlayerTaskWorks[0]->position;
        if (CartState.driverHit & 1) {
            Vec3 d{tw->position.x - cw->lastPosition.x, tw->position.y - cw->lastPosition.y,
                   tw->position.z - cw->lastPosition.z};
            // For this character a jump of more than 30 in one pass, compared as squares, is not
            // taken as speed and stops the cart.
            if (CartState.character == Character::Gub && d.x * d.x + d.y * d.y + d.z * d.z > kPushLimitGub * kPushLimitGub) {
                d = {0.0f, 0.0f, 0.0f};
            }
            cw->velocity = d;
        }
    }
    cw->lastPosition = tw->position;
}

void groundHeight(Task* task, CartWork* cw) {
    const TaskWork* tw = task->work;
    // The search starts the ride height above the cart's position. It also fills groundAngles,
    // which the shadow uses.
    cw->groundHeight = GetGroundHeightAt(tw->position.x, tw->position.y + CartParam(kCartRideHeight), tw->position.z,
                                         cw->groundAngles);
}

// Prefers the flags kept from the previous frame, and falls back on the current ones only when
// there is no player work.
bool playerOnGroundLastFrame() {
    const PlayerWork* pw = PlayerWorks[0];
    if (pw) return (pw->previousTaskFlags & kPlayerGroundAny) != 0;
    return PlayerTaskWorks[0] && (PlayerTaskWorks[0]->flags & kPlayerGroundAny);
}

bool playerHolding() {
    const PlayerWork* pw = PlayerWorks[0];
    return pw && pw->heldObject;
}

// Boarding needs a fresh press of the accelerator within 40 units, on the ground and with empty
// hands. A player already in the drive or miss action is refused, so boarding cannot begin twice.
void boardingTest(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    if (p && (PlayerPads[0].pressed & kCartAccelerator) && p->spareWord == 0 && p->subMode != kMissAction &&
        p->subMode != kDriveAction && playerOnGroundLastFrame() && !playerHolding() &&
        distSq(p->position, tw->position) < (2 * kBoardRadius) * (2 * kBoardRadius)) {
        tw->mode = kCartBoarding;
        cw->boardingCounter = 0;
        RequestPlayerAction(0, kDriveAction);
    }
    // Cleared on every parked pass, so no old drive force is left when the cart is boarded.
    cw->driveForce = {0.0f, 0.0f, 0.0f};
    cw->driverFlags = p ? p->flags : 0;
}

int32_t shortest(int32_t from, int32_t to) { return AngleDiff(from, to); }

// The caller has checked that the player exists. The angles are set outright, which also removes
// what the boarding steps lost to rounding.
void seatDriver(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    p->rotation.x = tw->rotation.x;
    PutPlayerYaw(p, DriverYaw(tw));
    p->rotation.z = tw->rotation.z;
    p->position = {tw->position.x, tw->position.y + 1.0f, tw->position.z};
    tw->mode = kCartDriving;
    cw->seatTimer = kSeatFrames;
    if (p->collision && p->collision->entryCount > 0) {
        // Save the old radius before replacing it; in the other order restoreDriverRadius would
        // give back the cart's size.
        cw->savedDriverRadius = p->collision->entries[0].a;
        p->collision->entries[0].a = cartRadius(CartState.character);
    }
    // From here hitLogic knows that the wreck of this cart must also release the driver.
    CartState.driven = task;
    SetCameraMode(kCartCameraMode, kCartCameraAdjust);
}

void boardingAnimation(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    // The steps are worked out once, toward where the cart stands now. Integer division drops the
    // remainder, so an angle can end up to 29 units short.
    if (cw->boardingCounter == 0) {
        cw->boardingAngleStep[0] = shortest(p->rotation.x, tw->rotation.x) / kBoardSteps;
        cw->boardingAngleStep[1] = shortest(YawOfPlayer(p).Units(), DriverYaw(tw).Units()) / kBoardSteps;
        cw->boardingAngleStep[2] = shortest(p->rotation.z, tw->rotation.z) / kBoardSteps;
        cw->boardingStepX = (tw->position.x - p->position.x) / kBoardSteps;
        cw->boardingStepZ = (tw->position.z - p->position.z) / kBoardSteps;
        cw->boardingUpSpeed = kBoardUpSpeed;
    }
    p->rotation.x += cw->boardingAngleStep[0];
    PutPlayerYaw(p, YawOfPlayer(p).Turned(cw->boardingAngleStep[1]));
    p->rotation.z += cw->boardingAngleStep[2];
    p->position.x += cw->boardingStepX;
    p->position.y += cw->boardingUpSpeed;
    p->position.z += cw->boardingStepZ;
    cw->boardingUpSpeed -= kBoardGravity;
    ++cw->boardingCounter;
    // The first 15 steps are passed over because the player is still rising and may be under the
    // 5.0 mark without having come down to the seat.
    if (cw->boardingCounter <= 15 || p->position.y >= tw->position.y + 5.0f) return;
    // The cart can have moved since the steps were fixed. More than 4 off on x or z counts as a
    // missed seat: the player is launched off, and the cart is parked again with its collision off
    // for 30 frames.
    if (std::fabs(p->position.x - tw->position.x) <= kSeatReach && std::fabs(p->position.z - tw->position.z) <= kSeatReach) {
        seatDriver(task, cw);
        return;
    }
    cw->boardingCounter = 0;
    EnableCollisionEntry(tw, 0);
    RequestPlayerLaunch28(0, 0.0f, 0.0f, 0.0f);
    cw->collisionOffTimer = kCollisionOffFrames;
    tw->mode = kCartParked;
}

// The nearest of the objects the driver could attack, if any.
const TaskWork* nearestAttackable() {
    const TaskWork* best = nullptr;
    float bestDistance = 0.0f;
    // The list ends at the first entry without a work. Squared distances are enough for a
    // comparison.
    for (const NearbyTarget* t = NearbyTargetLists[0].main; t->work; ++t) {
        if (!best || t->distanceSq < bestDistance) {
            best = t->work;
            bestDistance = t->distanceSq;
        }
    }
    return best;
}

// Puts the driver on the cart after it has moved. velocityBookkeeping reads the position back on
// the next pass, so any difference by then comes from outside.
void driverFollows(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    if (p) {
        p->position = tw->position;
        p->rotation.x = tw->rotation.x;
        PutPlayerYaw(p, DriverYaw(tw));
        p->rotation.z = tw->rotation.z;
        if (const TaskWork* target = nearestAttackable()) {
            // atan2(dz, dx): the yaw of a player facing the target.
            const double a = std::atan2(static_cast<double>(target->position.z - p->position.z),
                                        static_cast<double>(target->position.x - p->position.x));
            const PlayerYaw want(static_cast<int32_t>(a * 32768.0 / 3.14159265358979323846));
            // The yaw was set back to the seat's just above, so every call starts there and the
            // driver turns at most 4096 units, 22.5 degrees, toward the target instead of gaining
            // on it pass by pass.
            PutPlayerYaw(p, PlayerYaw(static_cast<int32_t>(AngleApproach(p->rotation.y, want.Units(), kDriverTurn))));
        } else if (PlayerMotionWorks[0] && PlayerWorks[0]) {
            PlayerMoveStepE(p, PlayerMotionWorks[0], PlayerWorks[0]);
        }
    }
    // The cart camera follows this point and these angles, lifted while the cart flies.
    CameraAdjust.lookPoint = tw->position;
    CameraAdjust.lookAngles[0] = tw->rotation.x;
    CameraAdjust.lookAngles[1] = tw->rotation.y;
    CameraAdjust.lookAngles[2] = tw->rotation.z;
    // State 2 lasts only from StartCartAfterimages until its task first runs, and the lift is held
    // back during it.
    CameraAdjust.lookPoint2.x = (cw->flags & kCartAirborne) && CartState.afterimageState != 2 ? 16.0f : 0.0f;
}

// A touch by player 0 always pauses the chase. A player in the drive action who damaged the cart
// takes all its hit points, and hitLogic bursts it in the same pass. A player in the air bounces
// up instead and leaves the cart parked, no longer empty, so it can be boarded.
void hitLogicRoaming(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    if (hitByPlayer0(tw)) {
        cw->chasePause = kChasePause;
        if (p && p->subMode == kDriveAction && (tw->flags & kWorkDamaged)) {
            cw->hitPoints = 0;
            StartRumbleTimed(0, 10);
        } else if (p && !(p->flags & kPlayerGroundAny)) {
            CreateExplosionEffectAt(task, 1.0f);
            SetPlayerVelocity(0, 0.0f, 2.0f, 0.0f);
            StartRumbleTimed(0, 10);
            tw->mode = kCartParked;
            cw->flags &= ~kCartEmpty;
        }
    }
    setEntryFlagByte(tw, 0xF1, 0x01);
    registerIfReady(tw, cw);
}

void hitLogicDriving(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    // A hit halves the speed and costs the rings, or with no rings the player and the cart. The
    // stun that follows keeps hitLogic from coming back here for 240 frames, so one hit is not
    // counted again at once.
    if (p->flags & kPlayerDamaged) {
        cw->velocity.x *= 0.5f;
        cw->velocity.y *= 0.5f;
        cw->velocity.z *= 0.5f;
        if (GetRings() == 0) {
            StartPlayerMiss(0);
            cw->hitPoints = 0;
        } else {
            LosePlayerRings(0);
        }
        cw->stunTimer = kStunFrames;
        return;
    }
    if (!p->collision || p->collision->entryCount == 0) return;
    uint8_t& f = p->collision->entries[0].damage;
    // A quarter turn less the player's yaw gives the cart's way of counting: yaw 0x1000 compares
    // as 0x3000. Only a driver facing within 45 degrees of the cart's heading gets the value 6 in
    // the low four bits; otherwise they are cleared.
    if (AngleAbsDiff(tw->rotation.y, 0x4000 - p->rotation.y) < 0x2000) {
        f = static_cast<uint8_t>((f & ~0x0Fu) | 0x06);
    } else {
        f = static_cast<uint8_t>(f & ~0x0Fu);
    }
}

// All pieces start at the cart's position with half its velocity plus a random part, up to 2
// either way on x and z. Upward the random part adds 0 to 2, so a cart at rest throws its pieces
// up, not down.
void wreckStart(Task* task, CartWork* cw) {
    const TaskWork* tw = task->work;
    for (int i = 0; i < kCartPieceCount; ++i) {
        float* p = cw->piecePosition[i];
        p[0] = tw->position.x;
        p[1] = tw->position.y;
        p[2] = tw->position.z;
        const Vec3 at{p[0], p[1], p[2]};
        const Vec3 up{0.0f, 1.0f, 0.0f};
        SpawnSpriteFxSpin(&at, &up, 1.0f);
        float* v = cw->pieceVelocity[i];
        v[0] = 0.5f * cw->velocity.x + 4.0f * Random01() - 2.0f;
        v[1] = (4.0f * Random01() + cw->velocity.y) * 0.5f;
        v[2] = 0.5f * cw->velocity.z + 4.0f * Random01() - 2.0f;
        cw->pieceRotation[i][0] = tw->rotation.x;
        cw->pieceRotation[i][1] = tw->rotation.y;
        cw->pieceRotation[i][2] = tw->rotation.z;
        for (int a = 0; a < 3; ++a) cw->pieceSpin[i][a] = DegreesToAngle(2.0f * Random01() - 1.0f);
        cw->pieceRest[i] = 0;
    }
}

// A landing piece bounces while any part of its velocity is 0.5 or more: (1, -0.8, 0) becomes
// (0.5, 0.4, 0) with half the spin. Below that it comes to rest and is neither moved nor drawn
// again.
void wreckStep(Task* task, CartWork* cw) {
    int resting = 0;
    for (int i = 0; i < kCartPieceCount; ++i) {
        if (cw->pieceRest[i]) {
            ++resting;
            continue;
        }
        float* p = cw->piecePosition[i];
        float* v = cw->pieceVelocity[i];
        for (int a = 0; a < 3; ++a) {
            p[a] += v[a];
            cw->pieceRotation[i][a] += cw->pieceSpin[i][a];
        }
        v[1] -= kPieceGravity;
        int32_t angles[3] = {};
        // The search starts 10 above the piece, so ground it has just sunk into is still found.
        const float ground = GetGroundHeightAt(p[0], p[1] + 10.0f, p[2], angles);
        if (p[1] > ground) continue;
        p[1] = ground;
        const Vec3 at{p[0], p[1], p[2]};
        const Vec3 up{0.0f, 1.0f, 0.0f};
        SpawnSpriteFxSpin(&at, &up, 1.0f);
        if (std::fabs(v[0]) >= kPieceBounce || std::fabs(v[1]) >= kPieceBounce || std::fabs(v[2]) >= kPieceBounce) {
            v[0] *= 0.5f;
            v[2] *= 0.5f;
            v[1] = -v[1] * 0.5f;
            for (int a = 0; a < 3; ++a) cw->pieceSpin[i][a] /= 2;
        } else {
            cw->pieceRest[i] = 1;
        }
    }
    // Pieces are counted at the top of the loop, so one that settles now counts from the next
    // pass. stunTimer serves here as the count of resting frames; nothing counts it down, since
    // hitLogic does not run for a wreck.
    if (resting == kCartPieceCount && ++cw->stunTimer > kWreckRestFrames) task->work->mode = kCartDead;
}

// Damage pause, the mode's own hit rules, the stuck test and the burst.
void hitLogic(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    // While this runs, the mode's own rules are skipped, and with them the collision registration
    // that roaming and parked carts do there.
    if (cw->stunTimer > 0) {
        --cw->stunTimer;
    } else {
        switch (tw->mode) {
        case kCartRoaming: hitLogicRoaming(task, cw); break;
        case kCartParked:
            tw->flags &= ~0x40u;
            setEntryFlagByte(tw, 0xF4, 0x04);
            registerIfReady(tw, cw);
            break;
        case kCartBoarding:
            if (PlayerTaskWorks[0] && PlayerTaskWorks[0]->collision && PlayerTaskWorks[0]->collision->entryCount) {
                uint8_t& f = PlayerTaskWorks[0]->collision->entries[0].damage;
                // The hopping player's damage byte loses bits 0 and 1 and gains bits 2 and 3; the
                // upper four stay.
                f = static_cast<uint8_t>((f & ~0x03u) | 0x0C);
            }
            break;
        case kCartDriving: hitLogicDriving(task, cw); break;
        default: break;
        }
    }
    // Outside Lumifair, a cart older than 600 frames, more than 400 from the camera and with less
    // than 100 of wall distance counts as stuck: the player loses a life's run and the cart
    // bursts.
    if (!inLumifair() && cw->lifeFrames > kStuckLifeFrames && CameraView &&
        distSq(CameraView->position, tw->position) > kStuckCameraDistance * kStuckCameraDistance &&
        cw->wallDistance < kStuckWallDistance) {
        StartPlayerMiss(0);
        cw->hitPoints = 0;
    }
    // Every cause of destruction only sets the hit points to 0 and meets here. The test of the
    // mode makes the burst happen once.
    if (cw->hitPoints <= 0 && tw->mode != kCartWreck) {
        cw->stunTimer = 0;
        tw->mode = kCartWreck;
        if (CartState.driven == task) driverLeaves(task, cw);
        PlaySound(kWreckSound, task, 0, 0);
        wreckStart(task, cw);
    }
}

// Places the cart on passes 5 and 6, waits, and on pass 10 boards the player without a button
// press. The counter is never set back, so a missed seat in the race leads to a new boarding on
// the next parked pass.
void raceStart(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    ++cw->startCounter;
    if (cw->startCounter == kRaceStartPlace || cw->startCounter == kRaceStartPlaceEnd) {
        tw->position = kRaceStartPosition;
        tw->rotation.x = 0;
        tw->rotation.y = kRaceStartHeading;
        tw->rotation.z = 0;
        cw->velocity = {0.0f, 0.0f, 0.0f};
        cw->lastPosition = tw->position;
    } else if (cw->startCounter > kRaceStartJump) {
        tw->mode = kCartBoarding;
        cw->boardingCounter = 0;
        RequestPlayerAction(0, kDriveAction);
    }
}

// Walks the siblings in a loop and the children by recursion. The lower 16 bits of a material's
// texture tell what it is: the first match for each digit is kept, and decals are taken until the
// array is full.
void scanNode(const ObjectNode* node, CartMaterialSet& set) {
    for (const ObjectNode* n = node; n; n = n->sibling) {
        if (const Model* m = static_cast<const Model*>(n->model)) {
            for (uint32_t i = 0; i < m->materialCount && m->materials; ++i) {
                ModelMaterial* mat = &m->materials[i];
                const uint16_t tex = static_cast<uint16_t>(mat->texture & 0xFFFF);
                if (tex == kCartTensTexture && !set.digits[0]) {
                    set.digits[0] = mat;
                    ++set.digitCount;
                } else if (tex == kCartUnitsTexture && !set.digits[1]) {
                    set.digits[1] = mat;
                    ++set.digitCount;
                } else if (tex == kCartDecalTexture && set.decalCount < kCartDecalMaterials) {
                    set.decals[set.decalCount++] = mat;
                }
            }
        }
        if (n->child) scanNode(n->child, set);
    }
}

// Once per model: after the first draw the plate and decals no longer show
// the textures that mark them.
void scanMaterials() {
    for (int v = 0; v < 3; ++v) {
        if (CartMaterials[v].scanned == CartModels.body[v]) continue;
        // Cleared first, because scanNode only adds to the counts and skips digits already found.
        CartMaterials[v] = {};
        CartMaterials[v].scanned = CartModels.body[v];
        if (CartModels.body[v]) scanNode(CartModels.body[v], CartMaterials[v]);
    }
}

void setUp(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kCartRoaming;
    tw->spareByteA = kCartMarker;
    // Without a work record the cart cannot run, so it is marked dead and CartMain removes it in
    // the same pass.
    CartWork* cw = task->smallWork ? static_cast<CartWork*>(AllocMemoryZero(1, sizeof(CartWork))) : nullptr;
    if (!cw) {
        tw->mode = kCartDead;
        return;
    }
    SetSmallWorkRecord(task, cw);
    task->destructor = FreeCart;
    // The mask keeps the character within 0 to 7, inside the decal table.
    CartState.character = GetCurrentCharacter() & 7;
    const CollisionEntry e = cartEntry(CartState.character);
    InitCollision(task, &e, 1, 3);
    scanMaterials();
    // The placement's scale carries settings, not size: x is the decal, y equal to 1 means parked,
    // z is the model variant. A decal of 7 or more becomes 0 and a negative one 6, and the result
    // is written back.
    int32_t decal = static_cast<int32_t>(tw->scale.x);
    if (decal >= 7) decal = 0;
    if (decal < 0) decal = 6;
    tw->scale.x = static_cast<float>(decal);
    cw->flags = kCartEmpty;
    if (static_cast<int32_t>(tw->scale.y) == 1) {
        tw->mode = kCartParked;
        cw->flags = 0;
    }
    cw->hitPoints = static_cast<int8_t>(CartParam(kCartHitPoints));
    const int32_t variant = static_cast<int32_t>(tw->scale.z);
    cw->modelVariant = static_cast<int8_t>(variant >= 0 && variant <= 2 ? variant : 0);
    cw->lastPosition = tw->position;
    cw->wallDistance = 10000.0f;
    // The race ignores the placed decal and uses the character's, and two characters also get a
    // body of their own.
    if (inRace()) {
        if (CartState.character == Character::Gub) cw->modelVariant = 1;
        if (CartState.character == Character::Q702) cw->modelVariant = 2;
        decal = CartCharacterDecal[CartState.character];
    }
    cw->decalTexture = static_cast<int16_t>(CartDecalTextures[decal]);
}

} // namespace

CartWork* CartWorkOf(Task* task) {
    return SmallWorkRecord<CartWork>(task);
}

// 7 rings show textures 95 and 61, a leading zero and a seven; 128 rings are held at 99 and show
// 63 twice.
void CartPlateDigits(uint32_t rings, bool driven, uint16_t out[2]) {
    if (!driven) {
        out[0] = out[1] = kCartBlankDigit;
        return;
    }
    const uint32_t n = rings > 99 ? 99 : rings;
    out[0] = CartDigitTextures[n / 10];
    out[1] = CartDigitTextures[n % 10];
}

void CartMain(Task* task) {
    TaskWork* tw = task->work;
    // Out of range the cart neither runs nor draws. The set-up pass is exempt, so the work record
    // exists before any of the code below needs it.
    if (tw->mode != kCartSetUp && IsOutOfCameraRangeDefault(task)) {
        task->display = nullptr;
        return;
    }
    if (tw->mode == kCartSetUp) {
        setUp(task);
        if (tw->mode == kCartDead) {
            KillObjectAndForget(task);
            return;
        }
    }
    // Chosen anew each pass, which also brings back the display that the range test removed.
    task->display = tw->mode == kCartWreck ? CartWreckDisplay : CartDisplay;
    CartWork* cw = CartWorkOf(task);
    CartState.current = cw;
    switch (tw->mode) {
    case kCartRoaming:
    case kCartDrivingOn:
        // The running modes share an order: take in outside movement, find the ground, apply
        // gravity, steer, judge hits, then move. Hits come before the move, so a changed velocity
        // counts in the same pass.
        velocityBookkeeping(task, cw);
        groundHeight(task, cw);
        CartApplyGravity(task);
        CartAutopilot(task);
        hitLogic(task, cw);
        CartMove(task);
        if (tw->mode == kCartDrivingOn) driverFollows(task, cw);
        engineSound(task);
        break;
    case kCartParked:
        if (inRace()) raceStart(task, cw);
        velocityBookkeeping(task, cw);
        // raceStart may just have begun the boarding; the parked test must not run on top of it.
        if (tw->mode == kCartParked) boardingTest(task, cw);
        groundHeight(task, cw);
        CartApplyGravity(task);
        hitLogic(task, cw);
        CartMove(task);
        break;
    case kCartBoarding:
        velocityBookkeeping(task, cw);
        groundHeight(task, cw);
        CartApplyGravity(task);
        hitLogic(task, cw);
        CartMove(task);
        // hitLogic may have wrecked the cart, and the animation would otherwise seat the player
        // and put the mode back to driving.
        if (tw->mode == kCartBoarding) boardingAnimation(task, cw);
        break;
    case kCartDriving:
        velocityBookkeeping(task, cw);
        groundHeight(task, cw);
        CartApplyGravity(task);
        CartSteer(task);
        hitLogic(task, cw);
        // After a burst the driver has been released and must not be pulled back onto the cart.
        if (tw->mode != kCartDriving) break;
        CartMove(task);
        driverFollows(task, cw);
        if (inLumifair() && CurrentAct == 0) CartRunIn(task);
        // The mode is tested again because the calls above can change it. From here the autopilot
        // drives, starting at point 1 of route 1.
        if (CartState.raceFinished == 1 && tw->mode == kCartDriving) {
            tw->mode = kCartDrivingOn;
            cw->route = 1;
            cw->routePoint = 1;
        }
        engineSound(task);
        break;
    case kCartRunningIn:
        CartRunIn(task);
        driverFollows(task, cw);
        engineSound(task);
        break;
    case kCartWreck:
        wreckStep(task, cw);
        break;
    // A held cart has no gravity, steering or movement of its own; its place comes from
    // PlaceHeldCart.
    case kCartHeld:
        groundHeight(task, cw);
        hitLogic(task, cw);
        driverFollows(task, cw);
        engineSound(task);
        break;
    case kCartLeft:
        groundHeight(task, cw);
        hitLogic(task, cw);
        break;
    default:
        KillObjectAndForget(task);
        return;
    }
    ++cw->lifeFrames;
    if (task->display) task->display(task);
}

// ---- sequence start and the stopper's services ----

namespace {

void driverHitWatcher(Task*) {
    TaskWork* p = PlayerTaskWorks[0];
    // Keeps bit 0 of the player's collision flags for velocityBookkeeping, which takes over the
    // real displacement only when it is set.
    CartState.driverHit = p && p->collision ? (p->collision->flags & 1u) : 0u;
}

void gatherRadiusTask(Task* task) {
    SetGroundGatherRadius(kCartGatherRadius);
    // Sets the radius on 11 passes in a row and then removes its own task.
    if (++task->work->spareWord >= kGroundRadiusFrames) FreeTask(task);
}

} // namespace

void StartLumifairCart() {
    CreateTask(kTaskWork, 0, driverHitWatcher);
    CreateTask(kTaskWork, 0, gatherRadiusTask);
    CartState.driverHit = 0;
    CartState.driven = nullptr;
    CartState.raceFinished = 0;
    CartState.afterimageState = 0;
    PrepareCartRoutes();
    // Overwrites the ride height in row 0 of the parameters at every start, so a value left by the
    // other level does not remain.
    CartParams[0][kCartRideHeight] = inLumifair() ? 5.0f : 9.0f;
}

void StopDrivenCart() {
    if (CartState.driven) CartState.driven->work->mode = kCartHeld;
}

// The position goes to the given cart but the angles go to the driven one. Once LeaveCart has
// cleared driven, a call only moves the cart.
void PlaceHeldCart(Task* cart, const Vec3* position, const int32_t rotation[3]) {
    TaskWork* tw = cart->work;
    if (tw->mode != kCartHeld && tw->mode != kCartLeft) return;
    tw->position = *position;
    if (CartState.driven) {
        TaskWork* d = CartState.driven->work;
        d->rotation.x = rotation[0];
        d->rotation.y = rotation[1];
        d->rotation.z = rotation[2];
    }
}

void LeaveCart(Task* cart) {
    CartWork* cw = CartWorkOf(cart);
    EnableCollisionEntry(cart->work, 0);
    RequestPlayerLaunch28(0, 0.0f, 2.0f, 2.0f);
    cw->collisionOffTimer = kCollisionOffFrames;
    restoreDriverRadius(cw);
    CartState.driven = nullptr;
    if (inLumifair()) RestoreCameraMode();
    cart->work->mode = kCartLeft;
}

// Acts on the cart that ran last, and does nothing when none is current.
void SetCartBoost(float value) {
    if (CartState.current) CartState.current->boost = value;
}

// ---- afterimages ----

namespace {

void afterimageExec(Task* task) {
    TaskWork* tw = task->work;
    // An image that begins at 1.0 is drawn for 33 passes, down to 0.01, and freed on the next.
    tw->workFloatA -= kAfterimageFade;
    if (tw->workFloatA <= 0.0f) {
        FreeTask(task);
        return;
    }
    CartAfterimageDisplay(task);
}

} // namespace

// Runs once a pass and leaves one image at the driven cart's place, as strong as what remains of
// the caller's own fade. That fade loses 0.01 a pass, so a start of 1.0 gives about 100 images,
// each weaker than the last. The local cw is the caller's TaskWork, not a cart's record.
void SpawnCartAfterimages(Task* caller) {
    TaskWork* cw = caller->work;
    if (CartState.driven) {
        Task* t = CreateTask(kTaskWork, 4, afterimageExec);
        if (t) {
            const TaskWork* d = CartState.driven->work;
            t->work->position = d->position;
            t->work->rotation = d->rotation;
            t->work->workFloatA = cw->objectFloat;
            t->work->objectPtr = CartState.driven;
            t->display = CartAfterimageDisplay;
        }
    }
    cw->objectFloat -= kAfterimageCallerFade;
    if (cw->objectFloat <= 0.0f) {
        FreeTask(caller);
        CartState.afterimageState = 0;
    } else {
        CartState.afterimageState = 1;
    }
}

void StartCartAfterimages(float fade) {
    // Any state but 0 means a trail is running or about to, so a second start is ignored.
    if (CartState.afterimageState != 0) return;
    Task* t = CreateTask(kTaskWork, 3, SpawnCartAfterimages);
    if (!t) return;
    t->work->objectFloat = fade;
    CartState.afterimageState = 2;
}

// ---- display ----

namespace {

// The cart being drawn, for its wheel hooks.
CartWork* drawnCart = nullptr;

void drawWheel(ObjectNode* n, int32_t sign) {
    if (drawnCart) {
        const Vec3& v = drawnCart->velocity;
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Two wheels are hooked and each adds half, so one drawing turns them by 30 degrees per
        // unit of speed plus 3: at speed 1 that is 33 degrees. The wheels creep round even at
        // rest.
        drawnCart->wheelAngle += DegreesToAngle(speed * 30.0f + 3.0f) / 2;
    }
    kvTranslate(nullptr, n->position.x, n->position.y, n->position.z);
    if (n->rotation[2]) kvRotateZ(nullptr, n->rotation[2]);
    if (n->rotation[0]) kvRotateX(nullptr, n->rotation[0]);
    if (n->rotation[1]) kvRotateY(nullptr, n->rotation[1]);
    if (drawnCart) kvRotateX(nullptr, sign * drawnCart->wheelAngle);
    kvScale(nullptr, n->scale.x, n->scale.y, n->scale.z);
    DrawModelDirect(static_cast<Model*>(n->model));
}
void wheelHookA(ObjectNode* n) { drawWheel(n, 1); }
void wheelHookB(ObjectNode* n) { drawWheel(n, -1); }

// The decals show the cart's decal, the plate the rings while someone drives.
void retexture(const TaskWork* tw, const CartWork* cw) {
    // Carts of one variant share the model's materials, so the textures must be set right before
    // each body is drawn. The top two bits of the texture word are kept.
    CartMaterialSet& set = CartMaterials[cw->modelVariant];
    for (int i = 0; i < set.decalCount; ++i) {
        set.decals[i]->texture = (set.decals[i]->texture & 0xC0000000u) | static_cast<uint16_t>(cw->decalTexture);
    }
    uint16_t digits[2];
    CartPlateDigits(GetRings(), tw->mode == kCartDriving || tw->mode == kCartRunningIn, digits);
    for (int i = 0; i < 2; ++i) {
        if (set.digits[i]) set.digits[i]->texture = (set.digits[i]->texture & 0xC0000000u) | digits[i];
    }
}

void drawCartBody(const TaskWork* tw, CartWork* cw) {
    ObjectNode* body = CartModels.body[cw->modelVariant];
    if (!body) return;
    retexture(tw, cw);
    if (CartModels.texlist) SetTexlist(CartModels.texlist);
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y + CartVariantOffsets[cw->modelVariant], tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    // The body is drawn a quarter turn from the cart's heading; at 0xC000 the sum wraps to 0 and
    // no turn is needed.
    if (((tw->rotation.y + 0x4000) & 0xFFFF) != 0) kvRotateY(nullptr, tw->rotation.y + 0x4000);
    if (cw->bodyPitch) kvRotateZ(nullptr, cw->bodyPitch);
    if (cw->bodyRoll) kvRotateX(nullptr, cw->bodyRoll);
    ObjectNode* const* wheels = CartModels.wheels[cw->modelVariant];
    const NodeHook hooks[] = {{wheels[0], wheelHookA}, {wheels[1], wheelHookB}, {nullptr, nullptr}};
    drawnCart = cw;
    // With no wheel nodes, the pointer to the closing entry is passed, which is an empty list.
    DrawModelWithNodeHooks(body, wheels[0] ? hooks : hooks + 2);
    // Cleared again so that the wheel hooks do not keep a pointer to this cart's work.
    drawnCart = nullptr;
    const NodeHook none[] = {{nullptr, nullptr}};
    if ((cw->flags & kCartEmpty) && CartModels.emptyMarker) DrawModelWithNodeHooks(CartModels.emptyMarker, none);
    kvPopMatrix1();
}

} // namespace

void CartDisplay(Task* task) {
    const TaskWork* tw = task->work;
    CartWork* cw = CartWorkOf(task);
    if (!cw || LogicPassesLeft != 0) return;
    if (inLumifair() && (CurrentAct == 1 || CurrentAct == 2)) return;
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    drawCartBody(tw, cw);
    const float at[3] = {tw->position.x, cw->groundHeight, tw->position.z};
    DrawDropShadowAt(cw->groundAngles, at, cw->modelVariant == 0 ? 1.2f : 1.5f);
    // A weak cart smokes, more often as its hit points fall: every 9 frames with 1 left, every 8
    // with 0. Adding 8 keeps the divisor from being zero.
    if (cw->hitPoints <= static_cast<int8_t>(CartParam(kCartSmokeThreshold)) &&
        FrameCount % static_cast<uint32_t>(cw->hitPoints + 8) == 0) {
        const Vec3 up{0.0f, 0.5f, 0.0f};
        SpawnSpriteFxSpin(&tw->position, &up, 1.0f);
    }
}

void CartWreckDisplay(Task* task) {
    const CartWork* cw = CartWorkOf(task);
    if (!cw || LogicPassesLeft != 0) return;
    const NodeHook hooks[] = {{nullptr, nullptr}};
    for (int i = 0; i < kCartPieceCount; ++i) {
        if (cw->pieceRest[i] || !CartModels.pieces[i]) continue;
        kvPushMatrixDup();
        kvTranslate(nullptr, cw->piecePosition[i][0], cw->piecePosition[i][1], cw->piecePosition[i][2]);
        kvRotateZXY(nullptr, cw->pieceRotation[i][0], cw->pieceRotation[i][1], cw->pieceRotation[i][2]);
        DrawModelWithNodeHooks(CartModels.pieces[i], hooks);
        kvPopMatrix1();
    }
}

void CartAfterimageDisplay(Task* task) {
    TaskWork* tw = task->work;
    Task* cart = static_cast<Task*>(tw->objectPtr);
    // The cart can be gone before its image has faded, so it must be checked on each drawing.
    if (LogicPassesLeft != 0 || !cart || !IsTaskLive(cart) || !CartWorkOf(cart)) return;
    CartWork* cw = CartWorkOf(cart);
    // A copy lets the body be drawn at the old place without moving the cart, while the mode still
    // decides what the plate shows. The CartWork is the real one, so drawing an image also turns
    // the cart's wheels.
    TaskWork copy = *cart->work;
    copy.position = tw->position;
    copy.rotation = tw->rotation;
    // The draw control and the masks are read before they are changed, so the caller's values can
    // be put back. The blend factors are not saved but return to ordinary alpha blending.
    const uint32_t control = kvDrawControl, andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    SetAttrMask(0, kCartAfterimageAttr);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(tw->workFloatA - 1.0f, 1.0f, 1.0f, 1.0f);
    drawCartBody(&copy, cw);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    kvSetDrawControl(control);
    kvSetAttrMasks(andMask, orMask);
}
