// Zibex's running, jumping and attacks: standing and idling, the run
// motions by speed, the ball jump, the spin dash, the light dash in its two
// forms, the homing attack and how he takes a hit.
#include <cmath>

#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_local.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "frontend/hud/hud.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/player_face.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_speed_steps.h"

namespace zibex {

namespace {

// Dropped together wherever he uncurls, so that neither the attack strength nor the ball state
// outlasts the move.
constexpr uint16_t kAttackAndBall = kPlayerAttack | kPlayerJumpBall;
// These are angles, not cosines, in units of 65536 to a turn: 25 * 65536 / 360 is about 4551.
// kvCos makes the cosine where they are used.
constexpr int32_t kCos25Degrees = 4551;
constexpr int32_t kCos45Degrees = 8192;

bool onGround(const TaskWork* tw) { return (tw->flags & kPlayerGroundAny) != 0; }
// Both ends count as boss levels, and the test relies on their numbers lying together.
bool bossLevel() { return CurrentLevel >= Level::BossFirst && CurrentLevel <= Level::BossLast; }

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec3 normalised(const Vec3& v) {
    const float l = length(v);
    // A zero vector stays zero instead of dividing by zero; ZibexLightDashStep tests for exactly
    // that result.
    return l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0.0f, 0.0f, 0.0f};
}
Vec3 forwardOf(const TaskWork* tw) {
    // Local +x is his forward axis, and the object's matrix turns it into a world direction.
    Vec3 f{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(tw, &f);
    return f;
}
// The yaw whose forward (cos yaw, 0, sin yaw) points along d.
int32_t yawOf(const Vec3& d) {
    // Height is ignored. Half a turn is 32768, so a direction along +z gives about 16384, a
    // quarter turn.
    return static_cast<int32_t>(std::atan2(d.z, d.x) * (32768.0f / 3.14159265f));
}

// The centre of a target's first shape in the world.
Vec3 targetCentre(const TaskWork* t) {
    const CollisionInfo* c = t->collision;
    // A target without shapes is aimed at by its position. Otherwise the centre is either a world
    // point already or an offset, which is added without turning it by the target's rotation.
    if (c == nullptr || c->entryCount == 0 || c->entries == nullptr) return t->position;
    const CollisionEntry& e = c->entries[0];
    if (e.flags & kEntryWorldCentre) return e.centre;
    return {t->position.x + e.centre.x, t->position.y + e.centre.y, t->position.z + e.centre.z};
}

// Sets the world velocity, with the local speed following it.
void setVelocity(TaskWork* tw, MotionWork* mw, PlayerWork* pw, const Vec3& v) {
    // The local speed is worked out with his current rotation, so callers that also turn him must
    // call turnToward first.
    PlayerMotion(mw)->velocity = v;
    Vec3 local = v;
    WorldVectorToPlayerFrame(tw, &local);
    pw->localSpeed = local;
}

// Turns the yaw toward a direction by at most `step`.
void turnToward(TaskWork* tw, MotionWork* mw, const Vec3& d, int32_t step) {
    const int32_t want = yawOf(d);
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, want, step));
    // The wanted yaw follows the new yaw, so the two agree after the turn.
    PlayerMotion(mw)->wantedYaw = tw->rotation.y;
}

uint32_t facingAngle(const TaskWork* tw, const Vec3& d) {
    // The result has no sign, so one limit serves both sides: 12288 allows 67.5 degrees to the
    // left or right, and 20480 allows 112.5.
    return AngleAbsDiff(tw->rotation.y, yawOf(d));
}

const NearbyTargetList* targetsOf(const TaskWork* tw) {
    const uint8_t slot = SlotOf(tw);
    // Target lists are read for slots 0 and 1 only; for other slots callers get null and must act
    // as if nothing were near.
    return slot < 2 ? &NearbyTargetLists[slot] : nullptr;
}

// The partner player near him (slot 1 for the player), or null.
TaskWork* partnerOf(const TaskWork* tw) {
    return SlotOf(tw) == 0 ? PlayerTaskWorks[1] : nullptr;
}

void straightAirStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Forward speed loses a tenth before each move, so 10 becomes 9 and then 8.1.
    pw->localSpeed.x *= 0.9f;
    PlayerMoveAndCollide(tw, mw, pw);
    PlayerSpeedStepAccel(tw, mw, pw);
}


} // namespace

// The light dash has a camera of its own (a close chase), outside the boss
// levels, whose cameras stay as they are.
void SetLightDashCamera() {
    if (!bossLevel()) SetCameraModeFunc(CameraFollowPlayerCore, 20, 2);
}

void RestoreLightDashCamera() {
    // The test must stay the same as in SetLightDashCamera, or a camera mode would be restored
    // that was not set there.
    if (!bossLevel()) RestoreCameraMode();
}

// ---- standing and running ----

void ZibexStandStep(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    // Motion 29, the uncurl, is left to play out before an idle motion is chosen.
    if (RequestedMotion(pw) == 29) return;
    const Vec3& n = pw->surfaceUp;
    // With unit vectors this is the cosine of the slope: 1 on level ground, about 0.91 at 25
    // degrees and 0.71 at 45.
    const float d = -(Gravity.x * n.x + Gravity.y * n.y + Gravity.z * n.z);
    if (d > kvCos(kCos25Degrees) && !IsMetal()) {
        // Motions 0 to 6 count as idle ones and are kept. A higher one is replaced by 0 first, so
        // a long wait can start motion 4 on the following pass at the earliest. The counter then
        // begins again.
        if (RequestedMotion(pw) > 6) {
            SetMotion(pw, 0);
        } else if (pw->idleFrames > 1800) {
            SetMotion(pw, 4);
            pw->idleFrames = 0;
            PlayLandingSound(tw);
        }
        ++pw->idleFrames;
        return;
    }
    // He gets here on ground steeper than 25 degrees, and as the robot double on gentler ground
    // too. From 45 degrees on, or with surface bit 0x4000, the motion stays as it is.
    if (!(pw->surfaceBits & 0x4000) && d > kvCos(kCos45Degrees)) {
        Vec3 f = forwardOf(tw);
        f.y = 0.0f;
        // The horizontal part of the surface normal points downhill. Comparing it with his level
        // heading tells which way he faces on the slope.
        Vec3 down{n.x, 0.0f, n.z};
        f = normalised(f);
        down = normalised(down);
        const Vec3 up{0.0f, 1.0f, 0.0f};
        const uint32_t a = static_cast<uint32_t>(AngleBetweenVectors(&f, &down, &up)) & 0xFFFF;
        // From 90 to 270 degrees away from downhill he faces up the slope and gets motion 7;
        // otherwise he gets 8. Facing straight uphill gives 32768.
        SetMotion(pw, a >= 16384 && a <= 49152 ? 7 : 8);
    }
    ++pw->idleFrames;
}

void ZibexRunMotionBySpeed(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The push counts far more for the animation than for the choice of motion. With no speed and
    // a push of 0.2, the motion is picked as for speed 1 while the frames advance by 4, so his
    // legs work although he gains no ground.
    const float push = PlayerMotion(mw)->skidExcess; // this pass's push, cleared every pass
    const float fwd = pw->localSpeed.x;
    const float s = fwd + 5.0f * push;
    pw->motionFrameStep = fwd + 20.0f * push;
    const uint16_t now = RequestedMotion(pw);
    // These motions run to their own end. The frame step above is set before this return, so they
    // still follow his speed.
    if (now == 29 || now == 30 || now == 36) return;
    int32_t m;
    // With an object in his hands there are just two motions, and the test comes first so that no
    // empty-handed run is chosen. The thresholds further down run from fastest to slowest, so the
    // first one exceeded decides.
    if (pw->heldObject) {
        m = s > JogThreshold(pw) ? 34 : 38;
    } else if (fwd > WalkThreshold(pw) && !StickInput(tw) && (pw->surfaceBits & 0x4)) {
        m = 71;
    } else if (s > TopRunThreshold(pw)) {
        m = 13;
    } else if (s > RunThreshold(pw)) {
        m = 12;
    } else if (s > JogThreshold(pw)) {
        m = 11;
    } else if (s > WalkThreshold(pw)) {
        m = 10;
    } else {
        m = 9;
    }
    if (IsMetal()) {
        // Swapped before the comparison with the requested motion. As long as 146 stays requested
        // the two match, and the after-images start on the change instead of on each pass.
        if (m == 12) m = 146;
        if (m != now) {
            switch (m) {
            case 13: case 14: StartAfterImages(10); break;
            case 16: case 73: StartAfterImages(20); break;
            case 146: StartAfterImages(5); break;
            default: break;
            }
        }
    }
    SetMotion(pw, m);
}

// ---- ball jump ----

void BallJumpStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Attack is tested before jump, so pressing both in one pass drops him into the fall with his
    // motion cleared instead of starting the homing attack.
    if (Pressed(tw, ButtonRole::Attack)) {
        SetMode(tw, kFall, 18);
        ClearObjectMotion(mw, pw);
        pw->motionFrameStep = 0.0f;
        tw->flags &= ~kAttackAndBall;
        return;
    }
    if (Pressed(tw, ButtonRole::Jump)) {
        ZibexStartHoming(tw, mw, pw);
        return;
    }
    // While the jump is held, and for as long as ContinueJumpHold allows, each pass adds 80
    // percent of the hold boost to his upward speed.
    if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += 0.8f * JumpHoldBoost(pw);
}

// ---- spin dash ----

namespace {

// Leaves the charge standing or running, in the uncurl motion.
void endCharge(TaskWork* tw, PlayerWork* pw) {
    State& s = StateOf(pw);
    // Cleared so that the next charge counts its time from zero.
    s.attackCounter = 0;
    Enter(tw, pw->localSpeed.x > 0.0f ? kRun : kStand);
    SetMotion(pw, 29);
    tw->flags &= ~kAttackAndBall;
    // Which of the two charge sounds is playing depends on the upgrade and the attack flag, so
    // both are stopped.
    StopSoundById(767);
    StopSoundById(763);
}

} // namespace

// The watch task's small block: the player's TaskWork and the parameter
// the armed dash lowered (the PlayerWork is the one registered with it).
struct LightDashWatch {
    TaskWork* player;
    float savedDragThreshold;
};

void LightDashWatchTask(Task* task) {
    auto* tw = task->smallWork->As<LightDashWatch>()->player;
    // The stored pointer is compared with the player now in slot 0 before anything is read through
    // it, because his records may be gone. The watch ends when he is gone, the dash is no longer
    // armed or the attack button is released.
    const bool alive = tw != nullptr && PlayerTaskWorks[0] == tw;
    if (!alive || !(tw->flags & kPlayerLightDashArmed) ||
        (PlayerPads[SlotOf(tw) & 7].released & ButtonRoleMasks[ButtonRole::Attack])) {
        FreeTask(task);
    }
}

// Puts back the speed parameter the armed dash lowered, unless the player
// it belonged to has gone with his records.
void LightDashWatchDestructor(Task* task) {
    const LightDashWatch* w = task->smallWork->As<LightDashWatch>();
    const TaskWork* tw = w->player;
    // Tested again here because the task can be freed after the player has gone; the threshold is
    // then left alone rather than written into somebody else's PlayerWork.
    if (tw != nullptr && PlayerTaskWorks[0] == tw && PlayerWorks[0]) {
        PlayerWorks[0]->physics[PhysParam::DragThresholdSpeed] = w->savedDragThreshold;
    }
}

void ChargeStep(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    State& s = StateOf(pw);
    const uint16_t up = pw->upgradeBits;
    const bool both = (up & kUpgradeLightDashA) && (up & kUpgradeLightDashB);
    // With both upgrades the dash arms once 120 attack passes are counted, with B alone at 210.
    // Without B it does not arm at all, whatever the count.
    if ((s.attackCounter > 119 && both) || (s.attackCounter > 209 && (up & kUpgradeLightDashB))) {
        tw->flags |= kPlayerLightDashArmed;
        Task* watch = CreateTask(kTaskSmallWork, 0, LightDashWatchTask);
        if (watch) {
            // The watch records the old threshold before it is lowered to 0.5; the other way
            // round, 0.5 would be put back. If no task could be made, the dash is still armed but
            // the threshold is not touched, as nothing would restore it.
            watch->destructor = LightDashWatchDestructor;
            *watch->smallWork->As<LightDashWatch>() = {tw, pw->physics[PhysParam::DragThresholdSpeed]};
            pw->physics[PhysParam::DragThresholdSpeed] = 0.5f;
        }
        endCharge(tw, pw);
        if (!IsMetal()) PlaySound(1227, tw, 0, 0);
        return;
    }
    // With upgrade B the dash has armed long before this count, so this limit ends the charges of
    // a Zibex without it, with no roll.
    if (s.attackCounter > 299) {
        endCharge(tw, pw);
        return;
    }
    // Letting go of the button turns the stored speed into the roll. Speed and counter are then
    // zeroed, so the next charge builds up from nothing.
    if (!Held(tw, ButtonRole::Attack)) {
        SetMode(tw, kRoll, 15);
        pw->localSpeed.x = s.chargeSpeed;
        PlaySound(768, tw, 0, 0);
        StopSoundById(767);
        StopSoundById(763);
        s.attackCounter = 0;
        s.chargeSpeed = 0.0f;
        return;
    }
    // From zero, the speed reaches its limit of about 10 after some 25 passes; holding longer adds
    // nothing to the roll.
    if (s.chargeSpeed < 10.0f) s.chargeSpeed += 0.4f;
    if (up & kUpgradeLightDashB) {
        if (tw->flags & kPlayerAttack) {
            PlaySound3D(763, tw, 1, 0, 2);
        } else {
            StopSoundById(763);
        }
    } else {
        PlaySound3D(767, tw, 1, 0, 2);
    }
}

void RollStep(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    // Too slow to stay curled, he uncurls into a run if he still moves forward, or into standing
    // at zero or backward speed. The attack button uncurls him at any speed and leaves that speed
    // as it is.
    if (pw->localSpeed.x < JogThreshold(pw)) {
        Enter(tw, pw->localSpeed.x > 0.0f ? kRun : kStand);
        SetMotion(pw, 29);
        tw->flags &= ~kAttackAndBall;
    } else if (Pressed(tw, ButtonRole::Attack)) {
        SetMode(tw, kRun, 29);
        tw->flags &= ~kAttackAndBall;
    }
}

// ---- light dash ----

Task* FindLightDashTarget(TaskWork* tw) {
    const NearbyTargetList* list = targetsOf(tw);
    if (list == nullptr) return nullptr;
    // Squared distance, so the reach is 400. With a partner present, the distance to the partner
    // replaces it: at 50 away the limit is 2500, and only targets nearer than the partner count.
    float limit = 160000.0f;
    if (const TaskWork* p = partnerOf(tw)) limit = DistanceSquared3(&p->position, &tw->position);
    Task* best = nullptr;
    float bestD = limit;
    // The list ends at the first entry without a work. Only kinds 2 and 3 qualify, and because the
    // comparison is strict, the earlier of two equally near targets wins.
    for (const NearbyTarget* t = list->main; t->work; ++t) {
        const CollisionInfo* c = t->work->collision;
        if (c == nullptr || (c->kind != 2 && c->kind != 3) || t->distanceSq >= bestD) continue;
        best = c->owner;
        bestD = t->distanceSq;
    }
    return best;
}

void ZibexDashStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    const NearbyTargetList* list = targetsOf(tw);
    const TaskWork* best = nullptr;
    float bestD = 0.0f;
    if (list) {
        for (const NearbyTarget* t = list->tag11; t->work; ++t) {
            const Vec3 c = targetCentre(t->work);
            const Vec3 d{c.x - tw->position.x, c.y - tw->position.y, c.z - tw->position.z};
            // Targets more than 67.5 degrees to either side of his heading are passed over, so one
            // he has just flown past does not pull him back.
            if (facingAngle(tw, d) > 12288) continue;
            if (best == nullptr || t->distanceSq < bestD) {
                best = t->work;
                bestD = t->distanceSq;
            }
        }
    }
    // With nothing ahead he coasts on the ordinary speed steps while StraightDashAction runs the
    // counter down.
    if (best == nullptr) {
        PlayerSpeedStepB(tw, mw, pw);
        PlayerSpeedStepAccel(tw, mw, pw);
        return;
    }
    // Each pass with a target lifts the counter to at least 5. After the last target the action
    // step then finds 5, 4, 3, 2 and 1, and ends the dash on the sixth pass.
    if (s.dashCounter < 5) s.dashCounter = 5;
    const Vec3 c = targetCentre(best);
    const Vec3 d{c.x - tw->position.x, c.y - tw->position.y, c.z - tw->position.z};
    // He turns by at most 6144, or 33.75 degrees, in a pass. The velocity below points straight at
    // the target whatever his yaw.
    turnToward(tw, mw, d, 6144);
    float speed = length(d);
    // Speed equals the distance, kept between 2 and 8. At distance 5 he arrives exactly in one
    // pass; at 20 he covers 8 of it.
    speed = speed < 2.0f ? 2.0f : speed > 8.0f ? 8.0f : speed;
    const Vec3 n = normalised(d);
    setVelocity(tw, mw, pw, {n.x * speed, n.y * speed, n.z * speed});
}

void StraightDashAction(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    State& s = StateOf(pw);
    // The value before the decrement is what decides below, so a counter of 1 still buys this
    // pass.
    const int16_t before = s.dashCounter;
    if (s.dashCounter > 0) --s.dashCounter;
    ++s.actionTimer;
    Vec3 now{};
    Vec3 last{};
    const uint8_t slot = SlotOf(tw);
    GetPlayerHistory(slot, 0, &now, nullptr);
    GetPlayerHistory(slot, 1, &last, nullptr);
    // The last two recorded positions must lie at least 1.5 apart; a dash held up by something
    // ends even with time left on the counter.
    const bool moved = DistanceSquared3(&now, &last) >= 1.5f * 1.5f;
    const CollisionInfo* c = tw->collision;
    if (c && c->lastOther && c->lastOther->owner && c->lastOther->owner->work &&
        c->lastOther->owner->work->spareByteA == 11) {
        // Touching an object marked 11 restarts the timer, so the limit of 360 passes runs from
        // the last such touch and a long row of them can carry him on.
        s.actionTimer = 0;
    }
    if (before > 0 && s.actionTimer <= 360 && moved) return;
    SetMode(tw, kSkid, 20);
    // He goes into the skid with a forward speed of no more than 2.
    if (pw->localSpeed.x > 2.0f) pw->localSpeed.x = 2.0f;
    tw->flags &= ~kPlayerJumpBall;
    s.dashCounter = 0;
    StopSoundById(764);
}

uint32_t ZibexLightDashStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    Task* t = FindLightDashTarget(tw);
    if (t == nullptr || t->work == nullptr) {
        // He still moves for this pass; the zero tells Move to change to the fall.
        straightAirStep(tw, mw, pw);
        return 0;
    }
    PlayerMotionWork* m = PlayerMotion(mw);
    // At the very start he flies along his own heading, his local speed turned into the world, and
    // only notes the target. Steering begins once the attack counter reaches 2.
    if (s.attackCounter < 2) {
        Vec3 v = pw->localSpeed;
        SetupObjectMatrix(tw, &v);
        m->velocity = v;
        s.dashTarget = t;
        s.sameTargetPasses = 0;
        return 1;
    }
    if (t == s.dashTarget) {
        // The same target for more than 120 passes means he is not getting to it, so the dash
        // gives up. Changing targets starts the count again.
        if (++s.sameTargetPasses > 120) {
            RestoreLightDashCamera();
            return 0;
        }
    } else {
        s.dashTarget = t;
        s.sameTargetPasses = 0;
    }
    const Vec3 c = targetCentre(t->work);
    Vec3 dir = normalised({c.x - tw->position.x, c.y - tw->position.y, c.z - tw->position.z});
    // Exactly on the target there is no direction to steer by, so he is led upward, against
    // gravity.
    if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) dir = {-Gravity.x, -Gravity.y, -Gravity.z};
    const Vec3 cur = normalised(m->velocity);
    // The pull toward the target grows from 2 to almost 4 over 32 counts and then starts over. At
    // a count of 40 it is 8 / 16 + 2 = 2.5 against 8 for the present direction, so he curves
    // instead of snapping round.
    const float w = static_cast<float>(s.attackCounter % 32) / 16.0f + 2.0f;
    const Vec3 n = normalised({8.0f * cur.x + w * dir.x, 8.0f * cur.y + w * dir.y, 8.0f * cur.z + w * dir.z});
    // Only the direction is blended; the speed is 10 on each steered pass.
    setVelocity(tw, mw, pw, {10.0f * n.x, 10.0f * n.y, 10.0f * n.z});
    return 1;
}

void LightDashAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    ++s.actionTimer;
    // The dash lasts while a target is in reach, attack is not pressed again and no more than 360
    // passes have gone by.
    if (FindLightDashTarget(tw) && !Pressed(tw, ButtonRole::Attack) && s.actionTimer <= 360) return;
    SetMode(tw, kFall, 18);
    tw->flags &= ~kAttackAndBall;
    const float j = JumpSpeed(pw);
    // He leaves with a jump straight up against gravity. World and local speed are both written so
    // that they agree, and the forward speed of the dash is lost.
    PlayerMotion(mw)->velocity = {-Gravity.x * j, -Gravity.y * j, -Gravity.z * j};
    pw->localSpeed = {0.0f, j, 0.0f};
    s.actionTimer = 0;
    RestoreLightDashCamera();
}

// ---- homing attack ----

void ZibexStartHoming(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    const bool super = InSuperForm(pw);
    Enter(tw, super ? kSuperHoming : kHoming);
    if (super) {
        SpawnZibexSuperSpark(tw);
    } else {
        SpawnHomingFlash(tw);
    }
    // During homing a negative counter means just started, 0 means tracking a target, and a
    // positive value counts coasting without one. HomingAction ends the attack at 6.
    s.dashCounter = -1;
    s.actionTimer = 0;
    PlaySound(762, tw, 0, 0);
    const NearbyTargetList* list = targetsOf(tw);
    const bool empty = list == nullptr || list->main[0].work == nullptr;
    // Nothing to aim at: he shoots forward at 5, or 10 in the super form, and starts to coast at
    // once.
    if (empty && partnerOf(tw) == nullptr) {
        pw->localSpeed.x = super ? 10.0f : 5.0f;
        s.dashCounter = 1;
        return;
    }
    ZibexHomingStep(tw, mw, pw);
    // Anything but 0 after the first step means he is not tracking, so he is given plain forward
    // speed instead.
    if (s.dashCounter != 0) pw->localSpeed.x = 5.0f;
}

void ZibexHomingStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    const bool super = InSuperForm(pw);
    const NearbyTargetList* list = targetsOf(tw);
    const bool empty = list == nullptr || list->main[0].work == nullptr;
    TaskWork* partner = partnerOf(tw);
    // Once coasting without a partner he does not look for targets again. From 1 the counter
    // reaches 6 after five passes of movement.
    if ((s.dashCounter > 0 || empty) && partner == nullptr) {
        ++s.dashCounter;
        straightAirStep(tw, mw, pw);
        return;
    }
    const TaskWork* target = nullptr;
    if (partner) {
        const Vec3 d{partner->position.x - tw->position.x, 0.0f, partner->position.z - tw->position.z};
        // A partner within 100 units and 112.5 degrees of his heading goes before the targets in
        // the list, however near those are. The angle is taken with the height left out.
        if (facingAngle(tw, d) <= 20480 && DistanceSquared3(&partner->position, &tw->position) < 10000.0f) {
            target = partner;
        }
    }
    if (target == nullptr && list) {
        float bestD = 0.0f;
        for (const NearbyTarget* t = list->main; t->work; ++t) {
            const Vec3 c = targetCentre(t->work);
            const Vec3 d{c.x - tw->position.x, 0.0f, c.z - tw->position.z};
            // The super form accepts targets in all directions, even behind him; otherwise the
            // limit is 112.5 degrees to either side.
            if (!super && facingAngle(tw, d) > 20480) continue;
            if (target == nullptr || t->distanceSq < bestD) {
                target = t->work;
                bestD = t->distanceSq;
            }
        }
    }
    if (target == nullptr) {
        s.dashCounter = 1;
        straightAirStep(tw, mw, pw);
        return;
    }
    const Vec3 c = targetCentre(target);
    Vec3 d{c.x - tw->position.x, c.y - tw->position.y, c.z - tw->position.z};
    turnToward(tw, mw, d, super ? 4096 : 2048);
    // A target above him on the first step is not climbed to: he flies level and the counter is
    // set to coasting. Once tracking has begun at 0, a target that rises above him is followed
    // upward.
    if (d.y > 0.0f && s.dashCounter < 0) {
        d.y = 0.0f;
        s.dashCounter = 1;
    }
    float speed = super ? 10.0f : 5.0f;
    // After 180 passes the speed drops to between 70 and 80 percent, changing at random from pass
    // to pass: 5 becomes 3.5 to 4.
    if (s.actionTimer > 180) speed *= 0.7f + 0.1f * Random01();
    const Vec3 n = normalised(d);
    setVelocity(tw, mw, pw, {n.x * speed, n.y * speed, n.z * speed});
    if (s.dashCounter < 0) s.dashCounter = 0;
}

bool HomingEnded(TaskWork* tw, PlayerWork* pw) {
    State& s = StateOf(pw);
    // Asking also advances the timer, so this must be called once in a pass or the 360 passes run
    // out early.
    ++s.actionTimer;
    const CollisionInfo* c = tw->collision;
    const bool struck = (tw->flags & 0x0008) && c && c->lastOther &&
                        (c->lastOther->kind == 0 || c->lastOther->kind == 2 || c->lastOther->kind == 3);
    return s.actionTimer > 360 || struck;
}

void HomingAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    // Tested first, so a strike counts even if attack is pressed in the same pass. Going back to
    // the ball jump leaves the attack and ball flags set, and he can start homing again from
    // there.
    if (HomingEnded(tw, pw)) {
        s.dashCounter = -1;
        Enter(tw, kBallJump);
        return;
    }
    if (s.dashCounter >= 6 || Pressed(tw, ButtonRole::Attack)) {
        SetMode(tw, kFall, 18);
        tw->flags &= ~kAttackAndBall;
        return;
    }
    Landing(tw, mw, pw, false);
}

// ---- damage ----

void CrashStart(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    SetMode(tw, kCrash, 27);
    if (SlotOf(tw) == 0 && !IsMetal()) PlaySound(1222, tw, 0, 0);
    CreatePlayerBurstEffectTask(tw);
    // He bounces off with 30 percent of his speed reversed: 5 forward becomes 1.5 backward.
    pw->localSpeed.x *= -0.3f;
    pw->localSpeed.z *= -0.3f;
}

bool ZibexCheckDamage(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    if (tw->spareByteA == 2) return false;
    if (!(tw->flags & kPlayerDamaged) && !(pw->surfaceBits & 0x10000)) return false;
    const uint8_t slot = SlotOf(tw);
    // Set before the branches, so the special modes and the super form blink too. HurtAction uses
    // the same timer to decide when he recovers.
    PlayerBlinkTimer(tw) = 120;
    StartRumblePulse(slot, 7, 59, 6);
    const Mode mode = ModeOf(tw);
    // This range and the board range below rely on the order of the modes. Inside the shaft and on
    // the board he has crash modes of his own instead of the ordinary hurt one.
    if (mode >= kShaftRun && mode <= kShaftCrash) {
        SetMode(tw, kShaftCrash, 46);
        CreatePlayerBurstEffectTask(tw);
        if (!IsMetal()) PlaySound(1222, tw, 0, 0);
        // He is pushed off the shaft wall only while he has rings left.
        if (RingCount > 0) ShaftPushOff(tw, pw);
        return true;
    }
    if (mode >= kBoardRun && mode <= kBoardCrash) {
        if (IsMetal()) {
            PlayVoice(2045);
        } else {
            PlaySound(1233, tw, 0, 0);
        }
        SetMode(tw, kBoardCrash, 110);
        tw->flags &= ~kPlayerDamaged;
        return false;
    }
    if (InSuperForm(pw)) {
        // In the super form a hit costs half his forward speed and leaves the mode unchanged.
        pw->localSpeed.x *= 0.5f;
        return false;
    }
    if (mode == kLauncher) return false;
    // Leaving the light dash this way skips the end of LightDashAction, so its camera has to be
    // given back here.
    if (mode == kLightDash) RestoreLightDashCamera();
    if (IsMetal()) {
        PlayVoice(2045);
    } else {
        PlaySound(1233, tw, 0, 0);
    }
    SetMode(tw, kHurt, 23);
    tw->flags &= ~kPlayerDamaged;
    SetPlayerAuxParam(0, 8);
    // He is thrown backward at jog speed and upward at jump speed.
    pw->localSpeed.x = -JogThreshold(pw);
    pw->localSpeed.y = JumpSpeed(pw);
    tw->flags &= ~kAttackAndBall;
    return true;
}

void HurtAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Motions 23 and 24 are the two phases of the hit, and the blink timer, starting at 120, paces
    // them. With any other motion he is already past it and goes on to stand or run.
    const uint16_t m = RequestedMotion(pw);
    const uint16_t blink = PlayerBlinkTimer(tw);
    if (m == 23 || m == 24) {
        // When the timer has run out he recovers without any input: running on the ground, falling
        // in the air.
        if (blink == 0) {
            if (onGround(tw)) {
                Enter(tw, kRun);
                ZibexRunMotionBySpeed(tw, mw, pw);
            } else {
                SetMode(tw, kFall, 18);
            }
        } else if (blink < 61 && StickInput(tw)) {
            // In the second half of the blink time the stick lets him recover early, by a jump or,
            // on the ground, a run. In the air without a jump he stays in the hurt mode.
            if (JumpCheck(tw, mw, pw)) return;
            if (onGround(tw)) {
                Enter(tw, kRun);
                ZibexRunMotionBySpeed(tw, mw, pw);
            }
        } else if (onGround(tw) && blink != 120) {
            // A timer still at 120 means the hit is fresh and he may not have left the ground yet,
            // so the landed motion waits until it has begun to run.
            SetMotion(pw, 24);
        }
        return;
    }
    if (!StopCheck(tw, mw, pw)) {
        Enter(tw, kRun);
        ZibexRunMotionBySpeed(tw, mw, pw);
    }
}

} // namespace zibex
