/*
 * Throws a touching player off a plate and lets the plate wobble to rest. SpringHMain fits the
 * capsule to the placed width and sets the touchable bit; SpringHExec looks for the players in the
 * hit list, and SpringHLaunch moves and throws each one found while starting the bounce. The bit
 * stays off during the bounce, until SpringHExec sets it again when the timer runs out. The bounce
 * state lives in the spring's work, so two players thrown together share one wobble.
 */
#include "objects/common/spring_h.h"

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

ObjectNode* SpringHBaseModel;
ObjectNode* SpringHPlateModel;

namespace {

constexpr uint8_t kSpringHKind = 4;
constexpr int32_t kSpringHSound = 9;
// 120 steps of 0.025 bring -3.0 to 0, so the wobble has died out just as the bounce timer ends.
constexpr float kStartAmplitude = -3.0f, kAmplitudeStep = 0.025f;
// 0x888 is 2184, about a thirtieth of the 65536 units in a full turn: four swings in 120 passes.
constexpr int32_t kWobbleStep = 0x888;
constexpr float kStandOff = 8.0f, kLaunchBase = 5.0f;
constexpr uint16_t kNoControlPasses = 30;
constexpr float kWidthToSize = 20.0f, kRadiusMargin = 16.0f;
// The plate's tilted axis, along which it springs out.
constexpr float kPlateAxisY = 0.803207f, kPlateAxisZ = 0.595699f;

const CollisionEntry kSpringHEntry = {0, kShapeCapsule, 0x77, 0, 0, {0.0f, 5.0f, 5.0f}, 6.0f, 20.0f, 0.0f, 0, {0, 0, 0}};

int16_t& BounceTimer(TaskWork* tw) { return tw->spareHalf; }
float& Amplitude(TaskWork* tw) { return tw->objectFloat; }
int32_t& WobbleAngle(TaskWork* tw) { return tw->workIntA; }
int32_t& SoundCoolDown(TaskWork* tw) { return tw->workIntB; }
float& PlateOffset(TaskWork* tw) { return tw->scale.z; }

// Whether the player in the slot is among the collisions that touched the
// spring this pass (two players may touch it in the same pass).
bool TouchedBy(const CollisionInfo* info, const TaskWork* player) {
    if (player == nullptr) return false;
    for (const CollisionHitSlot& hit : info->hits) {
        if (hit.otherEntry < 0) break;
        if (hit.other == player && player->collision != nullptr && player->collision->kind == 0) return true;
    }
    return false;
}

} // namespace

void SpringHMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kSpringHIdle;
    // The offset shares scale.z with the placed parameters, so whatever was set there is cleared
    // before the first draw.
    PlateOffset(tw) = 0.0f;
    InitCollision(task, &kSpringHEntry, 1, kSpringHKind);
    if (CollisionInfo* info = tw->collision) {
        info->flags |= kCollisionAttackable;
        if (tw->scale.x > 0.0f && info->entries != nullptr) {
            // Width 2 gives 40 here and a radius of 56, so the radius grows with the capsule. A
            // width of 0 or less keeps the 20 from the table.
            info->entries[0].b = tw->scale.x * kWidthToSize;
            info->radius = info->entries[0].b + kRadiusMargin;
        }
    }
    task->destructor = NullFunction;
    task->exec = SpringHExec;
    task->display = SpringHDisplay;
}

void SpringHExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    CollisionInfo* info = tw->collision;
    // The spring takes no touch while it bounces: its touchable bit is off.
    if (info != nullptr && (info->flags & kCollisionAttackable) != 0 &&
        (info->flags & (kCollisionHit | kCollisionSide)) != 0) {
        bool cleared = false;
        for (int32_t slot = 0; slot < 2; ++slot) {
            Task* player = GetPlayerTask(slot);
            if (player == nullptr || !TouchedBy(info, player->work)) continue;
            // A hit that is not from a player leaves the spring ready. The loop goes on after the
            // first match, so both players can be thrown in one pass.
            if (!cleared) info->flags &= static_cast<uint16_t>(~kCollisionAttackable);
            cleared = true;
            SpringHLaunch(tw, slot);
        }
    }
    SpringHDisplay(task);
    RegisterCollision(tw);
    if (tw->mode == kSpringHBouncing) {
        // Set to 120, the timer gives 120 wobble steps and drops below 0 on the next pass, which
        // makes the spring touchable again.
        if (--BounceTimer(tw) < 0) {
            tw->mode = kSpringHIdle;
            PlateOffset(tw) = 0.0f;
            if (info != nullptr) info->flags |= kCollisionAttackable;
        } else {
            WobbleAngle(tw) += kWobbleStep;
            Amplitude(tw) += kAmplitudeStep;
            PlateOffset(tw) = kvSin(WobbleAngle(tw)) * Amplitude(tw);
        }
    }
    if (SoundCoolDown(tw) > 0) --SoundCoolDown(tw);
}

void SpringHLaunch(TaskWork* spring, int32_t slot) {
    spring->mode = kSpringHBouncing;
    BounceTimer(spring) = kSpringHBouncePasses;
    Amplitude(spring) = kStartAmplitude;
    WobbleAngle(spring) = 0;
    PlateOffset(spring) = 0.0f;
    const float c = kvCos(spring->rotation.y), s = kvSin(spring->rotation.y);
    Vec3 p{};
    GetPlayerHistory(slot, 0, &p, nullptr);
    // Keep the player's sideways place on the plate, 8 in front of it.
    const float d = (p.x - spring->position.x) * c - (p.z - spring->position.z) * s;
    // d is measured along the plate's sideways axis (c, -s), and the facing axis is (s, c). At yaw
    // 0 the player keeps x and lands at the spring's z plus 8.
    SetPlayerPosition(slot, spring->position.x + c * d + kStandOff * s, p.y,
                      spring->position.z + kStandOff * c - s * d);
    const Vec3 speed{0.0f, kLaunchBase + spring->scale.y, 0.0f};
    // Thrown back out of the plate: against its local +z.
    const PlayerTurn turn{spring->rotation.x, Heading::OfObjectZ(ObjectYaw(spring->rotation.y)).Reversed(), spring->rotation.z};
    RequestPlayerLaunchDirected(static_cast<uint8_t>(slot), &speed, turn, kNoControlPasses);
    // When both players are launched in one pass, the second finds the cool-down at 10 and adds no
    // second sound.
    if (SoundCoolDown(spring) == 0) {
        PlaySound(kSpringHSound, nullptr, 0, 0);
        SoundCoolDown(spring) = kSpringHSoundCoolDown;
    }
}

void SpringHDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // Widens base and plate alike, but in x only, so the bounce offset below keeps its length.
    if (tw->scale.x > 0.0f) kvScale(nullptr, tw->scale.x, 1.0f, 1.0f);
    if (SpringHBaseModel != nullptr) DrawObjectTree(SpringHBaseModel);
    if (tw->mode == kSpringHBouncing) {
        const float off = PlateOffset(tw);
        kvTranslate(nullptr, 0.0f, off * kPlateAxisY, off * kPlateAxisZ);
    }
    if (SpringHPlateModel != nullptr) DrawObjectTree(SpringHPlateModel);
    kvPopMatrix1();
}
