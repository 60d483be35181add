// Gliding (mode 11), the turn-back outside his zones (mode 12), climbing
// (modes 24 and 25) and the two land probes that decide what a glide or a
// climb meets.
#include <algorithm>
#include <cmath>

#include "characters/brakklod/brakklod_local.h"
#include "core/level_state.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"
#include "player/player_chains.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_speed_steps.h"

namespace brakklod {

namespace {

// Either bit is enough to match. Ground so marked is swept before all other ground and ends a
// glide with result 3, a skid.
constexpr uint32_t kLandingFloor = 0x400002;
// Any one of these bits makes a surface turn him away (result 1) before its single contacts are
// looked at, so it can't start a climb from a glide.
constexpr uint32_t kNotClimbable = 0x8201000;

bool inHubField() { return CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::Past; }

} // namespace

// Counts probes that ended on a slanted contact. Any other outcome of a finished sweep clears it,
// so it only builds up while he stays stuck against such a surface.
uint8_t BrakklodProbeRetries;

// The threshold is a floor for the forward speed, not a cap: a faster entry keeps its speed.
// Vertical speed is dropped, so he starts level.
void BrakklodStartGlide(TaskWork* tw, PlayerWork* pw) {
    if (pw->localSpeed.x <= Value(pw, PhysParam::SpeedThreshold10)) pw->localSpeed.x = Value(pw, PhysParam::SpeedThreshold10);
    pw->localSpeed.y = 0.0f;
    StateOf(pw).gripWord = 0;
    Sound(tw, 791);
}

// Turns him away from a surface and pushes him along its normal. The probe calls this before it
// returns 1, so yaw and position have already changed when the caller sees that result.
void BrakklodTurnFromWall(TaskWork* tw, PlayerWork* pw, const Vec3& n) {
    // Both are yaws: the wall's outward normal and the way he came.
    const PlayerYaw a = PlayerYaw::FromDirection(n.x, n.z);
    const PlayerYaw opposite = PlayerYaw(tw->rotation.y).Reversed();
    // Glancing off it, he leaves mirrored about the normal; else he turns
    // along the wall the way he was going.
    const int32_t d = TurnBetween(opposite, a);
    // 0x2000 is 45 degrees. Head-on gives d = 0 and sends him straight back along the normal; d =
    // 0x1000 sends him 0x1000 past it, on the far side from where he came. Beyond 45 degrees he
    // goes a quarter turn from the normal, on the side d's sign picks.
    if (d >= -0x2000 && d <= 0x2000) tw->rotation.y = a.Turned(d).Units() & 0xFFFF;
    else tw->rotation.y = a.Turned(d >= 0 ? 0x4000 : -0x4000).Units() & 0xFFFF;
    MotionWork* mw = PlayerMotionWorks[SlotOf(tw) & 7];
    // The wanted yaw must follow, or it would still hold the heading into the wall.
    if (mw) PlayerMotion(mw)->wantedYaw = tw->rotation.y;
    StateOf(pw).gripWord = 0;
    // Seeded with the present position: if the history call leaves it unchanged, the difference
    // below is zero and only the normal moves him.
    Vec3 before = tw->position;
    GetPlayerHistory(SlotOf(tw), 1, &before, nullptr);
    tw->position.x += tw->position.x - before.x + n.x;
    tw->position.z += tw->position.z - before.z + n.z;
}

// Looks ahead along his flight: 0 is nothing met, 1 a bump, 2 a wall he can climb, 3 a landing
// floor. A bump may turn or move him inside the probe, and this stays done even when the caller
// ignores the result, as FallOntoWall does with everything but 2.
int32_t BrakklodGlideProbe(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const CollisionInfo* c = tw->collision;
    if (c && (c->flags & 0x10) && c->lastOther) {
        BrakklodProbeRetries = 0;
        return 0;
    }
    SphereSweepRecord* sweep = pw->sweep;
    if (sweep == nullptr) return 0;
    const float r = Value(pw, PhysParam::BodyHeight) * 0.5f;
    const Vec3 centre = BodyCentre(tw);
    sweep->radius = r;
    // The sphere has half his body height as radius and sits one radius ahead, so it reaches from
    // his centre forward. With a height of 10 it covers 0 to 10 units ahead, and the sweep then
    // carries it on by his velocity.
    sweep->position = {centre.x + r * kvCos(tw->rotation.y), centre.y, centre.z + r * kvSin(tw->rotation.y)};
    sweep->move = PlayerMotion(mw)->velocity;
    ListGroundForCollision(sweep);
    const int n = GroundList.count;
    // Landing floors get a pass of their own over the whole list, so a floor wins over a wall that
    // stands earlier in it.
    for (int i = 0; i < n; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if ((e.flags & kLandingFloor) && SweepSphereAgainstGround(sweep, e.object)) {
            BrakklodProbeRetries = 0;
            return 3;
        }
    }
    bool steep = false;
    for (int i = 0; i < n; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (e.flags & kLandingFloor) continue;
        if (!SweepSphereAgainstGround(sweep, e.object)) continue;
        if (e.flags & kNotClimbable) {
            BrakklodTurnFromWall(tw, pw, sweep->normal);
            BrakklodProbeRetries = 0;
            return 1;
        }
        // Contacts within about 45 degrees of upright are walls and are skipped; the first flatter
        // one settles the probe as a bump. A normal y of 0.3 goes on, 0.9 turns him away, -0.9 is
        // an overhang and shifts him by the vector from his centre to the contact.
        for (int k = 0; k < SweepContactList.count; ++k) {
            const SweepContact& h = SweepContactList.contacts[k];
            if (h.normal.y > -0.71f && h.normal.y < 0.71f) continue;
            if (h.normal.y >= 0.0f) {
                BrakklodTurnFromWall(tw, pw, h.normal);
            } else {
                tw->position.x += h.contact.x - centre.x;
                tw->position.y += h.contact.y - centre.y;
                tw->position.z += h.contact.z - centre.z;
            }
            // Tested before it is raised: eleven such bumps in a row bring it to 11, and the
            // twelfth lifts him 5 units to get him free and starts the count again.
            if (BrakklodProbeRetries > 10) {
                BrakklodProbeRetries = 0;
                tw->position.y += 5.0f;
            } else {
                ++BrakklodProbeRetries;
            }
            return 1;
        }
        // Reached only when none of this object's contacts was flat enough to count as a bump.
        steep = true;
    }
    BrakklodProbeRetries = 0;
    if (!steep) return 0;
    // A wall ahead is not enough for a climb: the ground contact test must also succeed, else the
    // hit counts as a bump.
    return PlayerGroundContact(tw, mw, pw) != 0 ? 2 : 1;
}

// Must follow a probe directly, because it takes his place from the contact the last sweep left in
// the shared record.
void BrakklodStartClimb(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    tw->flags |= kPlayerOnGround;
    pw->localSpeed.x = 0.0f;
    pw->localSpeed.z = 0.0f;
    tw->rotation.x = PlayerMotion(mw)->tiltX;
    tw->rotation.z = PlayerMotion(mw)->tiltZ;
    if (pw->sweep) tw->position = pw->sweep->contact;
    tw->flags &= ~kPlayerJumpBall;
    SetMode(tw, pw, kClimb, 52);
    // 780 is the sound GlideAction repeats, so each way from gliding to climbing has to stop it.
    StopSoundNumber(780);
}

// Tests four spots around his centre, at -1 and +3 in x and z, and stops at the first hit. The
// move is zero, so this asks what the sphere touches now, not what it would meet. A missing sweep
// record gives 0, which ClimbAction treats as lost grip.
uint32_t BrakklodClimbProbe(TaskWork* tw, PlayerWork* pw) {
    const Vec3 c = BodyCentre(tw);
    const float r = Value(pw, PhysParam::BodyHeight);
    SphereSweepRecord* sweep = pw->sweep;
    if (sweep == nullptr) return 0;
    for (float dx : {-1.0f, 3.0f}) {
        for (float dz : {-1.0f, 3.0f}) {
            sweep->radius = r;
            sweep->position = {c.x + dx, c.y, c.z + dz};
            sweep->move = {0.0f, 0.0f, 0.0f};
            ListGroundForCollision(sweep);
            for (int i = 0; i < GroundList.count; ++i)
                if (SweepSphereAgainstGround(sweep, GroundList.entries[i].object)) return 1;
        }
    }
    return 0;
}

bool FallOntoWall(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (BrakklodGlideProbe(tw, mw, pw) != 2) return false;
    ClearPosture(tw);
    BrakklodStartClimb(tw, mw, pw);
    return true;
}

// The order of the tests decides: a pending request first, then the zones, landing, the released
// button, and last the bump limit. Each of them returns, so at most one mode change happens per
// pass.
void GlideAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    State& s = StateOf(pw);
    if (BrakklodOutsideZones(tw->position)) {
        if (ActionStage()) SetCameraMode(68, 0);
        PlayerMotion(mw)->wantedYaw = tw->rotation.y + 0x8000;
        // 30 is also the value TurnBackMove looks for to keep turning him, so the turn starts at
        // once.
        s.modeCounter = 30;
        Enter(tw, kTurnBack);
        return;
    }
    if (OnGround(tw)) {
        ClearPosture(tw);
        // Pulling back while still moving forward skids; a held stick or leftover speed runs on;
        // only a full standstill goes to the stop check.
        if (StickReversed(tw) && pw->localSpeed.x > 0.0f) {
            SetMode(tw, pw, kSkid, 53);
        } else if (StickInput(tw) || pw->localSpeed.x != 0.0f) {
            Enter(tw, kRun);
            RunMotionChoice(tw, mw, pw);
        } else {
            BrakklodCheckStop(tw, mw, pw);
            pw->motion.requested = 53;
        }
        CopyGroundAngles(tw, mw);
        StopSoundNumber(780);
        return;
    }
    // The glide lasts only as long as the button is held. Letting go puts him back in the jump as
    // an attacking ball, with the hold counter cleared.
    if (!Held(tw, JumpButtons)) {
        SetMode(tw, pw, kJump, 34);
        pw->motionFrameStep = 2.0f;
        tw->flags |= kPlayerAttack | kPlayerJumpBall;
        pw->jumpHoldCounter = 0;
        StopSoundNumber(780);
        return;
    }
    if (inHubField()) {
        // Each bump adds 20 and each pass here takes 1 off. Bumps on successive passes give 20,
        // 39, 58, 77, and above 59 he falls, so single bumps far apart do no harm.
        if (s.glideBumps > 59) {
            tw->flags &= ~kPlayerJumpBall;
            SetMode(tw, pw, kFall, 19);
            return;
        }
        if (s.glideBumps > 0) --s.glideBumps;
    }
    // The sound comes once every 64 passes, when the low six bits of the counter return to zero.
    if ((++s.modeCounter & 63) == 0) Sound(tw, 780);
}

void GlideMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    // Stick steering with its own speed step applies only when he is level or sinking; while he
    // still rises, the common player steps move him.
    if (PlayerMotion(mw)->velocity.y <= 0.0f) {
        BrakklodSpeedStepFromStick(tw, mw, pw);
        BrakklodAddStickAccel(tw, mw, pw);
    } else {
        PlayerMoveStepF(tw, mw, pw);
        PlayerSpeedStepAccel(tw, mw, pw);
    }
    switch (BrakklodGlideProbe(tw, mw, pw)) {
    case 1: {
        UpdatePlayerLocalSpeed(tw, mw, pw);
        Rumble(tw);
        State& s = StateOf(pw);
        // Capped at 127, the top of a signed byte: 120 + 20 would otherwise wrap to -116 and never
        // reach the limit in GlideAction.
        s.glideBumps = static_cast<int8_t>(std::min(s.glideBumps + 20, 127));
        break;
    }
    case 2:
        BrakklodStartClimb(tw, mw, pw);
        Rumble(tw);
        break;
    case 3:
        ClearPosture(tw);
        SetMode(tw, pw, kSkid, 53);
        break;
    default:
        // The usual collision chain runs only when the probe met nothing.
        PlayerChainCollide(tw, mw, pw);
        break;
    }
}

// Outside the zones the counter is held at 30. Once he is inside it runs down, and after 30 passes
// he glides on with his bumps forgotten.
void TurnBackAction(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    State& s = StateOf(pw);
    if (BrakklodOutsideZones(tw->position)) {
        s.modeCounter = 30;
        return;
    }
    if (--s.modeCounter < 1) {
        RestoreCamera();
        Enter(tw, kGlide);
        s.glideBumps = 0;
    }
}

void TurnBackMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    // 0x400 per pass makes a half turn in 32 passes. The turn stops as soon as he is back inside,
    // since the counter then drops below 30.
    if (StateOf(pw).modeCounter == 30) tw->rotation.y = (tw->rotation.y + 0x400) & 0xFFFF;
    if (PlayerMotion(mw)->velocity.y <= 0.0f) BrakklodAddStickAccel(tw, mw, pw);
    else PlayerSpeedStepAccel(tw, mw, pw);
    PlayerChainCollide(tw, mw, pw);
}

// Leaves the wall with equal forward and upward speed, so at 45 degrees, facing along the normal.
// True tells the caller that the mode has changed and the climb must not go on.
bool BrakklodTryWallJump(TaskWork* tw, PlayerWork* pw, const Vec3& n) {
    if (!Pressed(tw, JumpButtons)) return false;
    Enter(tw, kJump);
    pw->localSpeed.x = pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed) * 0.5325f;
    pw->localSpeed.z = 0.0f;
    tw->position.x += n.x * 5.0f;
    tw->position.y += n.y * 5.0f;
    tw->position.z += n.z * 5.0f;
    tw->rotation.y = land::RadiansToAngle(std::atan2(n.z, n.x));
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    // With a wall normal of (1, 0, 0) the net shift is 5 out and 5 down.
    tw->position.y -= 5.0f;
    pw->motion.requested = 14;
    pw->motionFrameStep = 2.0f;
    tw->flags |= kPlayerAttack | kPlayerJumpBall;
    pw->jumpHoldCounter = 0;
    Sound(tw, 17);
    return true;
}

void ClimbAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    PlayerMotionWork* m = PlayerMotion(mw);
    State& s = StateOf(pw);
    if (ModeOf(tw) == kClimbOver) {
        // Climbing over ends once the requested motion has gone back to 0.
        if (pw->motion.requested == 0) Enter(tw, kStand);
        return;
    }
    // Copied before the climb probe below reuses the record. Without a record the zero normal
    // fails both tests for flat ground.
    const Vec3 n = pw->sweep ? pw->sweep->orientedNormal : Vec3{0.0f, 0.0f, 0.0f};
    const float h = Value(pw, PhysParam::BodyHeight);
    // A normal y of 0.86 is about 30 degrees from level. Held by the ground or an object, or
    // moving down onto such a surface, he stops, is set 0.3 body heights out from the wall and
    // stands.
    if ((tw->flags & (kPlayerGroundHeld | kPlayerObjectSupport)) || (m->velocity.y < 0.0f && n.y >= 0.86f)) {
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        m->velocity = {0.0f, 0.0f, 0.0f};
        tw->position.x += n.x * h * 0.3f;
        tw->position.z += n.z * h * 0.3f;
        Enter(tw, kStand);
        return;
    }
    // The same flat surface met while not moving down is the top edge. With a body height of 10 he
    // gets 0.28 upward and 0.1 along his turned axis per pass.
    if (m->velocity.y >= 0.0f && n.y >= 0.86f) {
        const Vec3 back = TurnByRotation(tw, {0.0f, 0.0f, -1.0f});
        m->velocity = {back.x * h * 0.01f, h * 0.028f, back.z * h * 0.01f};
        SetMode(tw, pw, kClimbOver, 50);
        return;
    }
    if (BrakklodTryWallJump(tw, pw, n)) return;
    if (!BrakklodClimbProbe(tw, pw)) {
        // A probe hit refills the grip to 6, so he falls on the sixth miss in a row. This bridges
        // small gaps; from 0, where a new glide leaves it, the first miss drops him.
        if (--s.gripWord < 1) {
            SetMode(tw, pw, kFall, 19);
            return;
        }
    } else {
        s.gripWord = 6;
    }
    const uint16_t motion = pw->motion.requested;
    const float f = pw->motion.frame;
    // Two windows per cycle, 16 frames apart. They are 1.5 frames wide because the frame is a
    // float whose step varies with his speed.
    if (motion >= 46 && motion <= 48 && ((f >= 0.0f && f < 1.5f) || (f >= 16.0f && f < 17.5f))) {
        const Vec3 at{tw->position.x, tw->position.y + 4.0f, tw->position.z};
        const Vec3 still{0.0f, 0.0f, 0.0f};
        SpawnBrakklodBurst4(&at, &still);
        Sound(tw, 789);
    }
    // Motions 52 and 50, the start of a climb and the climb over, must play out and are not
    // replaced here.
    if (motion != 52 && motion != 50) {
        const float fwd = pw->localSpeed.x, side = pw->localSpeed.z;
        if ((tw->flags & kPlayerOnGround) && (fwd != 0.0f || side != 0.0f)) {
            // 46 needs more forward than sideways speed; a tie goes to the side motions. Those run
            // at the sideways speed, with the sign taken off for 47 so the step isn't negative.
            if (std::fabs(side) < fwd) {
                pw->motion.requested = 46;
            } else if (side > 0.0f) {
                pw->motion.requested = 48;
                pw->motionFrameStep = side;
            } else {
                pw->motion.requested = 47;
                pw->motionFrameStep = -side;
            }
        } else {
            pw->motion.requested = 49;
        }
    }
}

void ClimbMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const uint16_t motion = pw->motion.requested;
    // During 52 and 50 the stick is ignored, which keeps the velocity ClimbAction set for the
    // climb over.
    if (motion != 52 && motion != 50) {
        SetBrakklodStickVector(tw, mw, pw);
        BrakklodSpeedFromStick(tw, mw, pw);
        PlayerCollideGround(tw, mw, pw);
    }
    UpdatePlayerLocalSpeed(tw, mw, pw);
}

} // namespace brakklod
