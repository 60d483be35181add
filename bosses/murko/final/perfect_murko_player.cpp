// What the final fight does with the player: the three launch paths he rides
// into the boss, the camera of a ride, the boss's choice of attack by his
// distance, the ring drain that limits the super form, the fence that keeps
// him near, the knock-back when an attack lands and the hint after a retry.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/murko/murko.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/message/fonts.h"
#include "core/settings.h"
#include "core/task.h"
#include "host/trace.h"
#include "events/message_boxes.h"
#include "frontend/hud/counters.h"
#include "objects/common/hints.h"
#include "objects/path.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

// A launcher must be armed for this many passes before it takes the player, and the count begins
// again after each ride. The ride it starts moves the director to kDirRiding, and its end chooses
// between the hit and the knock-back.
constexpr int kArmedPasses = 300;
// The square of 300 units, compared with a squared distance.
constexpr float kLaunchReach2 = 90000.0f;
constexpr float kRideTop = 600.0f;
constexpr uint16_t kPlayerOnObject = 0x2000;
constexpr uint8_t kRidingBit = 0x01;
constexpr uint8_t kHitRequest = 13, kSuperFormEnds = 47;
constexpr float kFenceRadius = 900.0f;
// About 30 degrees to each side of the boss's facing, at 65536 units to a turn.
constexpr int32_t kFrontCone = 5461;
constexpr float kStreetWide = 120.0f;

PerfectMurkoBodyRecord* Body() { return CurrentPerfectMurkoBody(); }

TaskWork* Director() {
    Task* d = PerfectMurkoFight.director;
    return d != nullptr ? d->work : nullptr;
}

// Gives -1 when there is no director.
int8_t DirectorMode() {
    const TaskWork* d = Director();
    return d != nullptr ? d->mode : -1;
}

void SetMode(int8_t mode) {
    if (TaskWork* d = Director()) SetDirectorMode(d, mode);
}

// Gives 0 without a player, which would look like standing on the spot, so callers test for the
// player first.
float HorizontalDistanceToPlayer(const Vec3& from) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return 0.0f;
    const float dx = p->position.x - from.x, dz = p->position.z - from.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Decides once, as the launcher starts, whether it is armed, and then runs its first pass. Outside
// the level or in another act it removes itself.
void StartLauncher(Task* task, int32_t index) {
    TaskWork* tw = task->work;
    if (CurrentLevel != Level::PerfectMurko || CurrentAct != 0) {
        FreeTask(task);
        return;
    }
    if (IsPathRideArmed(index)) tw->flags |= kLauncherArmed;
    else tw->flags &= static_cast<uint16_t>(~kLauncherArmed);
    tw->mode = 1;
    PathRideLauncherExec(task);
}

// Hint texts: the Japanese list is kept as the English one here.
constexpr HintPage kHintEnglish[] = {
    {"\a" "When you reach maximum speed,\nyou'll turn into a bolt of lightning.", 240},
    {"\a" "That's your chance to attack Murko!", 120},
    {nullptr, 0},
};

} // namespace

static const HintPage* const PerfectMurkoHints[5] = {kHintEnglish, kHintEnglish, kHintEnglish, kHintEnglish, kHintEnglish};

// ---- launch paths ----

void PathRideLauncher0(Task* task) { StartLauncher(task, 0); }
void PathRideLauncher1(Task* task) { StartLauncher(task, 1); }
void PathRideLauncher2(Task* task) { StartLauncher(task, 2); }

// The riding bit splits this in two: without it the launcher waits for the player, with it the
// launcher watches for the end of the ride.
void PathRideLauncherExec(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* player = PlayerTaskWorks[0];
    const auto* path = static_cast<const PathData*>(tw->workPtrB);
    if (player == nullptr || path == nullptr || path->pointCount == 0) return;
    uint16_t& armed = tw->objectHalves[0];
    if (!(tw->spareByteB & kRidingBit)) {
        if (!(tw->flags & kLauncherArmed)) return;
        // The count stops at 300 and stays ready, so he may arrive at the path at any later time.
        if (armed < kArmedPasses) ++armed;
        if (armed < kArmedPasses) return;
        const PathPoint& first = path->points[0];
        const float dx = player->position.x - first.x, dy = player->position.y - first.y, dz = player->position.z - first.z;
        // He must be within 300 units of the path's first point, height included.
        if (dx * dx + dy * dy + dz * dz >= kLaunchReach2) return;
        RequestPlayerSpringPath(0, path);
        tw->spareByteB |= kRidingBit;
        StartPathRideAttack();
        return;
    }
    // At a height of 600 the on-object flag is taken from him, which the next line reads as the
    // end of the ride. Leaving the path earlier ends it the same way.
    if (player->position.y >= kRideTop) player->flags &= static_cast<uint16_t>(~kPlayerOnObject);
    if (player->flags & kPlayerOnObject) return;
    tw->spareByteB &= static_cast<uint8_t>(~kRidingBit);
    armed = 0;
    EndPathRideAttack();
}

// Only the launcher whose number matches the current arena can be armed, and not while the body
// rises, sinks or is submerged, when there is nothing to strike.
bool IsPathRideArmed(int32_t index) {
    if (PerfectMurkoFight.director == nullptr || index != PerfectMurkoFight.arenaIndex) return false;
    const int8_t mode = DirectorMode();
    if (mode != kDirFight && mode != kDirRiding) return false;
    const Task* body = PerfectMurkoFight.body;
    const int8_t action = body != nullptr ? body->work->mode : 0;
    return action != kActRise && action != kActSink && action != kActSubmerged;
}

void StartPathRideAttack() {
    SetCameraModeFuncOverride(PerfectMurkoRideCamera, 1, 2);
    ClearPlayerInputFlag(0);
    RequestBossAction(kActRideWatch);
    const PlayerWork* pw = PlayerWorks[0];
    // The speed is kept from the moment of the launch, and EndPathRideAttack judges the ride by
    // it, so speed gained or lost on the path does not matter.
    PerfectMurkoFight.rideStartSpeed = pw != nullptr ? pw->localSpeed.x : 0.0f;
    if (host::trace::enabled()) {
        char text[64];
        std::snprintf(text, sizeof text, "perfect murko ride %d speed %.1f", PerfectMurkoFight.arenaIndex,
                      static_cast<double>(PerfectMurkoFight.rideStartSpeed));
        host::trace::event("boss", text);
    }
    PlaySoundVolume(449, Director(), 1, 320);
    PlaySound(448, nullptr, 0, 127);
    SetMode(kDirRiding);
}

// The sound is stopped in any case. The rest is skipped if the director has left kDirRiding, so a
// late end of a ride cannot upset another mode.
void EndPathRideAttack() {
    StopSoundById(449);
    if (DirectorMode() != kDirRiding) return;
    // Fast enough, and kDirHit pulls him into the boss. Otherwise he is thrown back along the
    // arena's knock-back and the director waits for him to land.
    if (PerfectMurkoFight.rideStartSpeed >= kRideHitSpeed) {
        RequestPlayerAction(0, kHitRequest);
        SetMode(kDirHit);
        return;
    }
    SetMode(kDirKnockedBack);
    if (Task* d = PerfectMurkoFight.director) CreateChildTask(kTaskWork, RideRingInit, d);
    // The body's facing is kept as the way it looks out, measured as a
    // player's yaw is: he leaves facing that way, along his knock-back.
    if (TaskWork* p = PlayerTaskWorks[0]; p != nullptr && CurrentBossWork != nullptr)
        PutPlayerYaw(p, PlayerYaw(CurrentBossWork->rotation.y));
    const Vec3 v = PerfectMurkoArena[PerfectMurkoFight.arenaIndex].knockBack;
    SetPlayerVelocity(0, v.x, v.y, v.z);
    PlaySound(451, nullptr, 0, 320);
}

// The camera stays on the arena's fixed x and z and rises with the player, so only the row's x and
// z are used.
void PerfectMurkoRideCamera(CameraModeParams*) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const Vec3 point = PerfectMurkoArena[PerfectMurkoFight.arenaIndex].rideCamera;
    CameraData.target = p->position;
    CameraData.position = {point.x, p->position.y, point.z};
}

// ---- attack choice, drain, fence ----

float PerfectMurkoFrontDistance() {
    const Task* body = PerfectMurkoFight.body;
    // A negative result means no attack may be chosen: the body is busy, or the player is missing
    // or outside the front cone.
    if (body == nullptr || body->work->mode != kActIdle) return -1.0f;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return -1.0f;
    const Vec3 b = body->work->position;
    const int32_t toward = PerfectMurkoAngle(p->position.z - b.z, p->position.x - b.x);
    if (static_cast<int32_t>(AngleAbsDiff(toward, PerfectMurkoFight.facing)) > kFrontCone) return -1.0f;
    return HorizontalDistanceToPlayer(b);
}

// The cooldown runs down only on passes when the boss is idle and the player is in front of him,
// so time spent behind him does not bring the next attack nearer.
void PerfectMurkoChooseAttack() {
    if (GetGlobalStopFlags() != 0) return;
    PerfectMurkoBodyRecord* r = Body();
    const float d = PerfectMurkoFrontDistance();
    if (r == nullptr || d < 0.0f) return;
    if (--r->attackCooldown >= 1) return;
    // With 60 the next attack comes on the 60th such pass; in the second phase, with 0, it comes
    // on the very next one.
    r->attackCooldown = PerfectMurkoSecondPhase ? 0 : 60;
    const float roll = Random01();
    int32_t action = kActBreath;
    if (d < 3000.0f) {
        // Near him the breath is usual. Waves come in only below 4 hit points, with a chance of
        // 0.6; counting down from 6, that is after the second hit.
        action = r->hitPoints < 4.0f && roll < 0.6f ? kActWaves : kActBreath;
    } else if (d < 4000.0f) {
        // Between 3000 and 4000 units one roll is split: under 0.4 missiles, under 0.8 waves, the
        // rest breath. Farther away it is missiles alone.
        action = roll < 0.4f ? kActMissiles : roll < 0.8f ? kActWaves : kActBreath;
    } else {
        action = kActMissiles;
    }
    RequestBossAction(action);
}

void PerfectMurkoRingDrain() {
    if (GetGlobalStopFlags() != 0) return;
    TaskWork* d = Director();
    if (d == nullptr) return;
    // Read as signed, so a count below zero is also taken as empty.
    if (static_cast<int16_t>(RingCount) >= 1) {
        if (++DirectorDrainCounter(d) >= 60) {
            DirectorDrainCounter(d) = 0;
            AddRings(-1);
        }
        return;
    }
    // With no rings left the request is made on each pass of the fight. Once the super form is
    // gone, the floor begins to sink.
    ResetRings();
    RequestPlayerAction(0, kSuperFormEnds);
}

// The fence arms itself when he first comes within 900 units and from then on sets him back on
// that circle. Until then he may approach from any distance.
void KeepPlayerNearBoss() {
    TaskWork* p = PlayerTaskWorks[0];
    const Task* body = PerfectMurkoFight.body;
    if (p == nullptr || body == nullptr) return;
    const Vec3 b = body->work->position;
    const float d = HorizontalDistanceToPlayer(b);
    if (!PerfectMurkoFight.fenceArmed) {
        if (d < kFenceRadius) PerfectMurkoFight.fenceArmed = 1;
        return;
    }
    if (d <= kFenceRadius) return;
    const int32_t a = PerfectMurkoAngle(p->position.z - b.z, p->position.x - b.x);
    // He keeps his bearing from the boss and his height; only the distance is cut to 900.
    p->position.x = b.x + kFenceRadius * kvCos(a);
    p->position.z = b.z + kFenceRadius * kvSin(a);
}

// ---- knock-back ----

int32_t GetKnockbackAngle() {
    const TaskWork* p = PlayerTaskWorks[0];
    const PerfectMurkoArenaRow& row = PerfectMurkoArena[PerfectMurkoFight.arenaIndex];
    // Protects the point table from a range beyond its end; the angle is then 0.
    if (p == nullptr || row.lastStreetPoint >= PerfectMurkoStreetPointCount) return 0;
    int nearest = row.firstStreetPoint;
    float best = -1.0f;
    for (int i = row.firstStreetPoint; i <= row.lastStreetPoint; ++i) {
        const Vec3& s = PerfectMurkoStreetPoints[i];
        const float dx = p->position.x - s.x, dz = p->position.z - s.z;
        const float d2 = dx * dx + dz * dz;
        // The negative start value makes the first point count as nearest whatever its distance.
        if (best < 0.0f || d2 < best) {
            best = d2;
            nearest = i;
        }
    }
    // The street runs from the nearest point to the next one (the last point
    // of a range looks back along its street).
    const int next = nearest < row.lastStreetPoint ? nearest + 1 : nearest - 1;
    const Vec3& a = PerfectMurkoStreetPoints[nearest];
    const Vec3& b = PerfectMurkoStreetPoints[next];
    // The direction follows rising point numbers in both cases. In a range 0 to 3 with 3 nearest,
    // the other point is 2 and the direction is 3 minus 2, not back down the street.
    const Vec3 direction = nearest < row.lastStreetPoint ? Vec3{b.x - a.x, 0.0f, b.z - a.z} : Vec3{a.x - b.x, 0.0f, a.z - b.z};
    // The line is laid at the player's own height, so the distance to it is purely horizontal.
    const kvLine street{{a.x, p->position.y, a.z}, direction};
    Vec3 foot{};
    // At 120 units or more from the line he is thrown toward it, back into the street; nearer, he
    // is thrown along it.
    if (kvPointLineDistanceN(&p->position, &street, &foot) >= kStreetWide) {
        return PerfectMurkoAngle(foot.z - p->position.z, foot.x - p->position.x);
    }
    return PerfectMurkoAngle(direction.z, direction.x);
}

void KnockBackPlayer() {
    const int32_t a = GetKnockbackAngle();
    if (MotionWork* mw = PlayerMotionWorks[0]; mw != nullptr && PlayerWorks[0] != nullptr) ClearObjectMotion(mw, PlayerWorks[0]);
    RequestPlayerAction35(0, kvCos(a) * 3.5f, 1.0f, kvSin(a) * 3.5f);
    // A white flash from 180 down to 0, 3 a frame. Its hold of 90 refuses further fades for a
    // while, so quick hits do not restart the flash.
    StartScreenFade(180, 0, 255, 60, 90);
    if (PerfectMurkoSecondPhase) {
        // In the second phase the cooldown is otherwise 0, so without this the next attack could
        // follow while he is still being thrown.
        if (PerfectMurkoBodyRecord* r = Body(); r != nullptr && r->attackCooldown < 30) r->attackCooldown = 60;
    }
    if (PlayerWork* pw = PlayerWorks[0]) pw->noControlFrames = 30;
    // The bearing is handed over in workIntB, because he has moved by the time the task runs and
    // it could not be worked out again.
    if (Task* t = CreateTask(kTaskWork, 2, TurnPlayerAfterHitTask)) t->work->workIntB = a;
}

void TurnPlayerAfterHitTask(Task* task) {
    TaskWork* tw = task->work;
    if (TaskWork* p = PlayerTaskWorks[0]) {
        p->rotation.x = 0;
        p->rotation.z = 0;
        // He was flung along the knock-back's bearing: he looks back against it.
        const PlayerYaw back = PlayerYaw(tw->workIntB).Reversed();
        PutPlayerYaw(p, back);
        // The wanted yaw is set along with the shown one, so his own movement does not turn him
        // back.
        if (PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0])) m->wantedYaw = back.Units();
    }
    // Lasts 30 passes, the same number as the noControlFrames set by KnockBackPlayer; change them
    // together.
    if (++tw->workWordA >= 30) DestroyTask(task);
}

// ---- the hint ----

void PerfectMurkoHintTask(Task* task) {
    TaskWork* tw = task->work;
    ++tw->workWordA;
    // While this count runs the task does nothing else; it is set to 720 when the message is
    // shown.
    if (tw->objectInt > 0) {
        --tw->objectInt;
        return;
    }
    // Shown only after a retry, once more than 60 passes have gone by, and not if word 0 says an
    // earlier try has shown it.
    if (GetStageRetryCount() < 1 || tw->workWordA <= 60 || PerfectMurkoHintWords[0] != 0) return;
    PerfectMurkoHintWords[0] = 1;
    tw->objectInt = 720;
    // The clamp to 4 matches the five entries of the list, so a higher language number uses the
    // last.
    ShowHintMessages(PerfectMurkoHints[std::min<uint32_t>(TextLanguage, 4)], 1968);
}
