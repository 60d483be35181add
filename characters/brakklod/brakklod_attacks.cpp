// His attacks: the three-punch combo with its hit sphere and shock waves,
// the roll at speed, the charge counter and the charged dash with its
// target.
#include <algorithm>
#include <cmath>

#include "characters/brakklod/brakklod_local.h"
#include "core/level_state.h"
#include "player/player_chains.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_speed_steps.h"
#include "player/land/land_math.h"

namespace brakklod {

namespace {

// Runs his attacks pass by pass: the action methods decide mode changes, while the move methods
// set speed, hit shapes and effects. The punch combo walks through motions 54 to 56, with one
// table row for each. A punch press also sets chargeCount to 0, which BrakklodUpdateCharge needs
// before it will count, and a full count starts the dash. The dash steers by BrakklodDashTarget
// and can end on its counter, a lost target or lack of movement. chargeCount, dashCounter and the
// motion rows' followUp carry the state between passes.
constexpr PunchRow BrakklodPunchTable[3] = {
    {0, 1, -19.0f, 20.0f, 2.0f, 20.0f, 8.0f},
    {1, 1, -16.0f, 17.0f, 2.0f, 18.0f, 8.0f},
    {0, 0, 18.0f, 22.0f, 2.0f, 49.0f, 16.0f},
};

// Wave 0 stands for no shock wave, and PunchMove tests for it before calling here.
Vec3 waveVelocity(uint16_t wave) {
    switch (wave) {
    case 1: return {2.0f, 0.0f, 0.0f};
    case 2: return {-2.0f, 0.0f, 0.0f};
    case 3: return {0.0f, 2.0f, 0.0f};
    case 4: return {0.0f, -2.0f, 0.0f};
    default: return {0.0f, 0.0f, 0.0f};
    }
}

bool within(float f, float from, float to) { return f >= from && f < to; }

} // namespace

// Motions 54, 55 and 56 map to rows 0, 1 and 2. Other motions give null, so callers must test the
// pointer.
const PunchRow* PunchRowOf(uint16_t motion) {
    return motion >= 54 && motion <= 56 ? &BrakklodPunchTable[motion - 54] : nullptr;
}

bool BrakklodTryPunch(TaskWork* tw, PlayerWork* pw) {
    if (!Pressed(tw, AttackButtons)) return false;
    PlayerMotionEntry* rows = MotionTable();
    // Queued follow-ups live in the motion table and outlast a combo; one left over would chain
    // the new punches without a press.
    for (int m = 54; m <= 56; ++m) rows[m].followUp = 0;
    SetMode(tw, pw, kPunch, 54);
    // Zero arms the charge. If the button stays down through the combo, counting starts from here
    // once he stands, runs or skids.
    StateOf(pw).chargeCount = 0;
    StopSoundNumber(792);
    return true;
}

bool BrakklodTryRollAttack(TaskWork* tw, PlayerWork* pw) {
    if (!Pressed(tw, AttackButtons)) return false;
    SetMode(tw, pw, kRoll, 15);
    tw->flags |= kPlayerAttack | kPlayerJumpBall;
    pw->motionFrameStep = pw->localSpeed.x;
    return true;
}

void PunchAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const bool taken = TakeRequest(tw, mw, pw);
    if (taken || pw->motion.requested == 0) {
        SetShapeEnabled(tw, 1, false);
        // A request that already chose another mode keeps it; he goes idle if none was taken or
        // the mode still says punch. kRise keeps its jump-ball flag.
        if (ModeOf(tw) != kRise) {
            if (!taken || ModeOf(tw) == kPunch) BrakklodReturnToIdle(tw, mw, pw);
            tw->flags &= ~kPlayerJumpBall;
        }
        return;
    }
    const uint16_t m = pw->motion.requested;
    // A failed dig also returns nonzero, so either result leaves the punch.
    if (m == 54 && BrakklodTryDig(tw, mw, pw)) {
        tw->flags &= ~kPlayerJumpBall;
        return;
    }
    PlayerMotionEntry* rows = MotionTable();
    if (m == 54 || m == 55) {
        const bool queued = rows[m].followUp == m + 1;
        // A press before frame 20 is stored and used later: pressed at frame 12 of motion 54,
        // followUp becomes 55, and the first pass at frame 20 or beyond requests 55 from frame 0.
        // From frame 20 on, a fresh press chains at once.
        if (pw->motion.frame >= 20.0f) {
            if (Pressed(tw, AttackButtons) || queued) {
                pw->motion.requested = static_cast<uint16_t>(m + 1);
                pw->motion.frame = 0.0f;
                StateOf(pw).chargeCount = 0;
            }
        } else if (Pressed(tw, AttackButtons)) {
            rows[m].followUp = static_cast<uint8_t>(m + 1);
            StateOf(pw).chargeCount = 0;
        }
    }
    // After a release here, holding the button again does not charge until a new punch sets the
    // count back to 0.
    if (!Held(tw, AttackButtons)) StateOf(pw).chargeCount = -1;
}

void PunchMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMotionWork* m = PlayerMotion(mw);
    const uint16_t motion = pw->motion.requested;
    const float f = pw->motion.frame;
    if (motion == 56 && f >= 15.0f) {
        if (f < 20.0f) {
            // Climbs from 0 at frame 15 through 2 at 17.5 to 4 at 20, where the steady stretch
            // takes over without a jump. From frame 30 it is quartered per pass: 4, 1, 0.25.
            pw->localSpeed.x = (f - 15.0f) * 0.8f;
        } else if (f < 30.0f) {
            pw->localSpeed.x = 4.0f;
            const Vec3 at{tw->position.x, tw->position.y + 2.0f, tw->position.z};
            const Vec3 back{-0.2f * m->velocity.x, 0.0f, -0.2f * m->velocity.z};
            const Vec3 still{0.0f, 0.0f, 0.0f};
            SpawnSpriteFxSpin(&at, &back, 1.0f);
            SpawnSpriteFxSpin(&at, &still, 1.0f);
            SpawnDashRing(tw, f);
            Rumble(tw);
        } else {
            pw->localSpeed.x *= 0.25f;
        }
    }
    // Strength and sphere are cleared first and set again inside the hit window, so they cannot
    // stay on after the window or the motion has passed.
    SetBodyStrength(tw, 0, 0);
    SetShapeEnabled(tw, 1, false);
    if (const PunchRow* row = PunchRowOf(motion)) {
        const Vec3 centre = BodyCentre(tw);
        const Vec3 p = TurnByRotation(tw, pw->pointPositions[row->point]);
        const Vec3 attack{centre.x + p.x, centre.y + p.y, centre.z + p.z};
        tw->flags &= ~kPlayerJumpBall;
        if (within(f, row->hitFrom, row->hitTo)) {
            SetBodyStrength(tw, 0, 3);
            SetShapeEnabled(tw, 1, true);
            if (tw->collision && tw->collision->entryCount > 1) tw->collision->entries[1].centre = attack;
            tw->flags |= kPlayerJumpBall;
        }
        // The window is one frame wide, so a motion advancing one frame per pass sends a single
        // wave; a slower step would repeat it. The hit sound below depends on this too.
        if (row->wave && within(f, row->waveAt, row->waveAt + 1.0f)) {
            // The wave's direction is in his moving frame (+x ahead of
            // him), not the model's, whose front is turned half round.
            Vec3 v = waveVelocity(row->wave);
            SetupObjectMatrix(tw, &v);
            SpawnPunchWave(&attack, &v);
        }
        if (within(f, row->hitFrom, row->hitFrom + 1.0f)) {
            if (motion == 56) {
                Sound(tw, 1265);
                Sound(tw, 783);
            } else {
                Sound(tw, 781);
                Rumble(tw);
            }
        }
        if (row->glowFrom >= 0.0f && within(f, row->glowFrom, row->glowTo)) SpawnSwingGlow(&attack, 1.0f);
    }
    PlayerMoveStepE(tw, mw, pw);
    PlayerSpeedStepDrag(tw, mw, pw);
    PlayerSpeedStepAccel(tw, mw, pw);
    // Moves the speed halfway to 0.2 per pass, so 1.0 becomes 0.6, then 0.4, apart from what drag
    // and acceleration change.
    if (motion == 54 && pw->localSpeed.x > 0.2f) pw->localSpeed.x = (pw->localSpeed.x + 0.2f) * 0.5f;
    if (PlayerGroundContact(tw, mw, pw) != 0) {
        Vec3 back;
        // Goes back one history step. Without such an entry his position stays, but he is stopped
        // all the same.
        if (GetPlayerHistory(SlotOf(tw), 1, &back, nullptr)) tw->position = back;
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        m->velocity = {0.0f, 0.0f, 0.0f};
    }
    UpdatePlayerLocalSpeed(tw, mw, pw);
}

void RollAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) {
        ClearPosture(tw);
        return;
    }
    // Rolling off an edge and pressing jump share this exit. The jump speed is given only on the
    // ground, so a fall keeps its vertical speed.
    if (!OnGround(tw) || CheckJumpButton(tw)) {
        if (OnGround(tw)) {
            pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
            tw->flags &= ~kPlayerGroundHeld;
            pw->jumpHoldCounter = 0;
            Sound(tw, 17);
        }
        SetMode(tw, pw, kJump, 14);
        pw->motionFrameStep = 2.0f;
        tw->flags |= kPlayerAttack | kPlayerJumpBall;
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        return;
    }
    // Slowness is tested before the button, so a press below the threshold does not start motion
    // 33.
    if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold10)) {
        if (pw->localSpeed.x <= 0.0f) BrakklodReturnToIdle(tw, mw, pw);
        else SetMode(tw, pw, kRun, 9);
    } else if (Pressed(tw, AttackButtons)) {
        SetMode(tw, pw, kRun, 33);
    } else {
        return;
    }
    ClearPosture(tw);
}

// ---- the charge and the dash ----

void BrakklodUpdateCharge(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    State& s = StateOf(pw);
    if (!(pw->upgradeBits & kUpgradeCharge)) {
        s.chargeCount = -1;
        return;
    }
    const Mode mode = ModeOf(tw);
    // These modes neither raise nor release the count; -1 stays until a punch arms it.
    if (mode == kRise || mode == kMiss || mode == kPunch || mode == kDash || s.chargeCount < 0) return;
    if (Held(tw, AttackButtons) && OnGround(tw) && (mode == kStand || mode == kRun || mode == kSkid)) {
        if (s.chargeCount < kFullCharge) {
            ++s.chargeCount;
            if (s.chargeCount < kFullCharge && (s.chargeCount & 15) == 0) Sound(tw, 792);
            if (s.chargeCount == kFullCharge) {
                SpawnBrakklodGrowEffectA();
                StopSoundByOwner(tw);
                Sound(tw, 21);
            }
        }
        // Charging on the move slows him towards 0.5: 2.5 becomes 1.5, then 1.0.
        if (pw->localSpeed.x > 0.5f) pw->localSpeed.x = (pw->localSpeed.x + 0.5f) * 0.5f;
        return;
    }
    // Reached on release, but also when he leaves the ground or changes to a mode that cannot
    // charge, so a full count starts the dash in those cases too.
    if (s.chargeCount == kFullCharge) {
        if (ActionStage()) SetCameraMode(68, 0);
        SpawnBrakklodGrowEffectB();
        ResetBrakklodEffectCount();
        s.dashCounter = 180;
        SetMode(tw, pw, kDash, 35);
    }
    s.chargeCount = -1;
    StopSoundByOwner(tw);
    if (ModeOf(tw) != kDigDown) Sound(tw, 793);
}

// Besides choosing the nearest target under 400 units (160000 is 400 squared), this turns him and
// draws effects, so a second call in one pass would turn him twice. The list ends at an entry with
// null work.
TaskWork* BrakklodDashTarget(TaskWork* tw) {
    const NearbyTargetList& list = NearbyTargetLists[SlotOf(tw) == 0 ? 0 : 1];
    TaskWork* best = nullptr;
    float bestDistance = 160000.0f;
    Vec3 bestDirection{};
    for (const NearbyTarget* e = list.main; e->work; ++e) {
        if (e->distanceSq >= bestDistance) continue;
        const TaskWork* t = e->work;
        Vec3 c = t->position;
        if (t->collision && t->collision->entryCount) {
            const CollisionEntry& s0 = t->collision->entries[0];
            c = (s0.flags & kEntryWorldCentre) ? s0.centre
                                               : Vec3{c.x + s0.centre.x, c.y + s0.centre.y, c.z + s0.centre.z};
        }
        const Vec3 d{c.x - tw->position.x, c.y - tw->position.y, c.z - tw->position.z};
        // Straight behind him does not count.
        const float ahead = d.x * kvCos(tw->rotation.y) + d.z * kvSin(tw->rotation.y);
        const float side = -d.x * kvSin(tw->rotation.y) + d.z * kvCos(tw->rotation.y);
        // At rotation 0 an offset of (-10, 0, 0) is skipped while (-10, 0, 1) counts. Skipping
        // leaves bestDistance alone, so a farther target can still win.
        if (ahead < 0.0f && std::fabs(side) < 0.001f) continue;
        best = e->work;
        bestDistance = e->distanceSq;
        bestDirection = d;
    }
    if (best == nullptr) return nullptr;
    const int32_t yaw = land::RadiansToAngle(std::atan2(bestDirection.z, bestDirection.x));
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, yaw, 0x1000));
    DrawBrakklodEffectBuffer(tw);
    if (bestDistance <= 225.0f) SpawnBrakklodBurst10(&tw->position);
    return best;
}

void DashMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    tw->flags |= kPlayerJumpBall;
    TaskWork* target = BrakklodDashTarget(tw);
    if (target == nullptr) {
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
        RestoreCamera();
        tw->flags &= ~kPlayerJumpBall;
        SetMode(tw, pw, kFall, 18);
        return;
    }
    pw->localSpeed.x = 5.0f;
    // The height difference adds to the speed already there: 40 units up gives 2 on the first
    // pass, and the clamp stops the build-up at 5.
    pw->localSpeed.y = std::clamp((target->position.y - tw->position.y) * 0.05f + pw->localSpeed.y, -5.0f, 5.0f);
    pw->localSpeed.z = 0.0f;
    // The matrix turns a copy, so localSpeed stays in his own frame while velocity gets the turned
    // vector.
    Vec3 v = pw->localSpeed;
    SetupObjectMatrix(tw, &v);
    PlayerMotion(mw)->velocity = v;
    PlayerChainCollide(tw, mw, pw);
    if (!(StateOf(pw).dashCounter & 8)) Sound(tw, 784);
    Rumble(tw);
}

void DashAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) {
        RestoreCamera();
        return;
    }
    State& s = StateOf(pw);
    bool end = --s.dashCounter < 1;
    // The first 30 passes of the 180 are exempt. After that he must be more than 1 unit from at
    // least one of his last three stored positions, or the dash ends; missing entries do not count
    // as movement.
    if (!end && s.dashCounter < 150) {
        bool moved = false;
        for (uint8_t ago = 1; ago <= 3; ++ago) {
            Vec3 p;
            if (!GetPlayerHistory(SlotOf(tw), ago, &p, nullptr)) continue;
            const float dx = p.x - tw->position.x, dy = p.y - tw->position.y, dz = p.z - tw->position.z;
            if (dx * dx + dy * dy + dz * dz > 1.0f) moved = true;
        }
        end = !moved;
    }
    if (end) {
        RestoreCamera();
        tw->flags &= ~kPlayerJumpBall;
        SetMode(tw, pw, kFall, 19);
    }
}

} // namespace brakklod
