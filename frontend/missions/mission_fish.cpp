/*
 * Runs a mission's fish as two linked tasks. The spawner reads the weight from its mission record,
 * creates a fish at its own place, makes another whenever that one disappears, and reports the
 * goal once its fish is hooked and landed. The fish swims until it can claim the lure, follows it,
 * bites, and is then held and fought until it is landed or the line goes, in which case it returns
 * to the spawner. Each task points at the other, and both destructors clear those links.
 * MissionFish holds counters and requests shared by both sides, while FishingState says which fish
 * owns the line.
 */
#include "frontend/missions/mission_fish.h"

#include <cmath>

#include "characters/gub/fishing/fish.h"
#include "core/bind/land_records.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "frontend/missions/mission_set.h"
#include "frontend/missions/missions.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/math.h"
#include "platform/sound/sound_effects.h"
#include "player/land/land_line.h"
#include "player/player_slots.h"

// One instance serves all mission fish. The spawner writes the weight; the fish raise putBack and
// the spawner carries it out. The stuck counters live here too, so a replacement fish inherits
// them.
MissionFishState MissionFish;
// Fish alive: raised by the spawner after a successful creation, lowered by the fish's destructor.
int32_t MissionFishCount;

namespace {

constexpr uint16_t kHeaviestFish = 2350;
constexpr float kFishScale = 2.0f;
// Farthest a fish may be from the lure, or from the player when no lure is out, before it is
// removed.
constexpr float kLeash = 400.0f;
constexpr float kSwimSpeed = 0.15f;
constexpr float kApproachStep = 0.2f;
constexpr float kArrive = 3.0f;
// Angles use 65536 for a full circle, so this is about 0.7 degrees a pass, and the settled range
// of 80 is under half a degree.
constexpr int32_t kTurnStep = 128;
constexpr int32_t kSettledYaw = 80;
// The stuck limits count passes with land contact. The counters are not reset by a free pass, so
// contacts add up even when they are far apart.
constexpr int32_t kSwimStuckLimit = 1200;
constexpr int32_t kFollowStuckLimit = 600;
constexpr int32_t kHoldStuckLimit = 1800;
constexpr float kProbeRadius = 1.5f;

namespace SpawnerMode {
enum : int8_t { Start = 0, Create = 1, Watch = 2, Landed = 3, Done = 4 };
}

// The fish's small work: its spawner and how long its hold has stuck.
struct FishSmallWork {
    Task* spawner;
    uint32_t holdStuck; // passes of the hold's land contact
};

// The spawner's fish lives in its work word A.
Task* FishOf(Task* spawner) { return static_cast<Task*>(spawner->work->workPtrA); }
void SetFishOf(Task* spawner, Task* fish) { spawner->work->workPtrA = fish; }
// Returned by reference so that callers can also assign. The spawner is null once it has ended
// before its fish.
Task*& SpawnerOf(Task* fish) { return fish->smallWork->As<FishSmallWork>()->spawner; }
uint32_t& HoldStuck(Task* fish) { return fish->smallWork->As<FishSmallWork>()->holdStuck; }

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int32_t TurnToward(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }

int32_t YawToward(const Vec3& from, const Vec3& to) {
    const Vec3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
    int32_t out[3] = {0, 0, 0};
    CalcLookAngles(&d, nullptr, out);
    return out[1];
}

// The start is copied because the check takes it by non-const pointer. The step v is handed over
// as it is, so after a hit it need not hold the caller's values.
bool LandAhead(const Vec3& from, Vec3* v) {
    Vec3 start = from;
    return CheckLineHitsLandEx(&start, v, nullptr, kLandNotFloorMask, kProbeRadius);
}

// The line is given up by a fish that owned it.
void ReleaseLine(Task* fish) {
    // Without this test, a fish that never had the line would clear the flags of the one that is
    // hooked.
    if (FishingState.hookedFish != fish) return;
    // Landed and Snapped are left as they are.
    FishingState.flags &= ~(FishingFlag::FishOn | FishingFlag::Lost | FishingFlag::Running);
    FishingState.hookedFish = nullptr;
}

// Let go: back toward the spawner.
void MissionFishRelease(Task* fish) {
    fish->work->mode = MissionFishMode::Return;
    ReleaseLine(fish);
    fish->work->subMode = 0;
}

void MissionFishEscape(Task* fish) {
    fish->work->mode = MissionFishMode::Swim;
    ReleaseLine(fish);
    // A fish at or above the water height it took at the lure is removed instead of swimming on; a
    // height of 0 switches the test off. The spawner then supplies a new one.
    if (fish->work->position.y >= FishWork::BiteHeight(fish->motionWork) && FishWork::BiteHeight(fish->motionWork) != 0.0f)
        fish->exec = DestroyTask;
}

void MissionFishSwim(Task* fish) {
    TaskWork* tw = fish->work;
    FishSpinTimer(fish);
    // Probes 0.3 ahead but moves only half of that, 0.15, so the fish stops before it touches
    // land.
    Vec3 v = TurnByYaw({kSwimSpeed * 2.0f, 0.0f, 0.0f}, tw->rotation.y);
    Vec3& vel = FishWork::Velocity(fish->motionWork);
    if (LandAhead(tw->position, &v)) {
        vel = {0.0f, 0.0f, 0.0f};
        if (++MissionFish.swimStuck >= kSwimStuckLimit) {
            // The fish does not move itself back; the spawner sees this request in its Watch mode
            // and resets the position.
            MissionFish.putBack = 1;
            MissionFish.swimStuck = 0;
        }
        return;
    }
    vel = {v.x * 0.5f, v.y * 0.5f, v.z * 0.5f};
    tw->position = {tw->position.x + vel.x, tw->position.y + vel.y, tw->position.z + vel.z};
}

// Swims back to its spawner, then turns to the spawner's yaw.
void MissionFishApproach(Task* fish) {
    TaskWork* tw = fish->work;
    Task* spawner = SpawnerOf(fish);
    if (spawner == nullptr) return;
    const TaskWork* sw = spawner->work;
    if (tw->mode == MissionFishMode::Return) {
        // Snapping within 3 units also keeps the distance used as divisor below from reaching
        // zero.
        if (Distance(tw->position, sw->position) < kArrive) {
            tw->position = sw->position;
            tw->mode = MissionFishMode::Turn;
            return;
        }
        tw->rotation.y = TurnToward(tw->rotation.y, YawToward(tw->position, sw->position), kTurnStep);
        const Vec3 d = {sw->position.x - tw->position.x, sw->position.y - tw->position.y, sw->position.z - tw->position.z};
        // Scales the whole offset down to a fixed step of 0.2: at distance 10, k is 0.02. There is
        // no land check on the way back.
        const float k = kApproachStep / Distance(tw->position, sw->position);
        tw->position = {tw->position.x + d.x * k, tw->position.y + d.y * k, tw->position.z + d.z * k};
        return;
    }
    tw->rotation.y = TurnToward(tw->rotation.y, sw->rotation.y, kTurnStep);
    // The 16-bit cast takes the short way round the circle: yaw 65500 against 20 differs by 65480,
    // which becomes -56 and counts as settled.
    const auto off = static_cast<int16_t>(tw->rotation.y - sw->rotation.y);
    if (off > -kSettledYaw && off < kSettledYaw) {
        tw->rotation.y = sw->rotation.y;
        MissionFishEscape(fish);
    }
}

// Follows the lure while it faces it; false when it cannot.
bool MissionFishFollowLure(Task* fish, const TaskWork* target) {
    TaskWork* tw = fish->work;
    MotionWork* mw = fish->motionWork;
    const TaskWork* p0 = PlayerTaskWorks[0];
    const bool ownerIsLure = FishingState.lureTask != nullptr && FishingState.lureTask->work == target;
    if (ownerIsLure) {
        // These conditions hold only when the target is the lure itself: it must be in the water
        // and off the bottom, and the player at least 50 away.
        if (!(FishingState.flags & FishingFlag::InWater) || (FishingState.flags & FishingFlag::Bottom)) return false;
        if (p0 != nullptr && Distance(p0->position, tw->position) < 50.0f) return false;
    }
    // More than 22.5 degrees off the wanted yaw, the fish stays in place but does not give up.
    if (AngleAbsDiff(tw->rotation.y, FishWork::WantedYaw(mw)) > 4096) return true;
    Vec3 d = {target->position.x - tw->position.x, target->position.y - tw->position.y,
              target->position.z - tw->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The probe is 0.4 long and the move below half of it. A zero length is left undivided when
    // fish and target coincide.
    if (len > 0.0f) d = {d.x / len * 0.4f, d.y / len * 0.4f, d.z / len * 0.4f};
    if (LandAhead(tw->position, &d)) {
        if (++MissionFish.followStuck > kFollowStuckLimit) {
            MissionFish.putBack = 1;
            MissionFish.followStuck = 0;
        }
        return false;
    }
    tw->position = {tw->position.x + d.x * 0.5f, tw->position.y + d.y * 0.5f, tw->position.z + d.z * 0.5f};
    // Keeps the fish at least 0.1 below the water height stored when it went for the lure.
    const float top = FishWork::BiteHeight(mw) - 0.1f;
    if (tw->position.y > top) tw->position.y = top;
    return true;
}

// Held at the line's end; land ahead turns it round.
void MissionFishHold(Task* fish) {
    TaskWork* tw = fish->work;
    MotionWork* mw = fish->motionWork;
    const bool pulling = (FishingState.flags & FishingFlag::Running) != 0;
    // While the fish runs, about half the passes probe twice as far ahead.
    const float ahead = pulling && Random01() < 0.5f ? 0.8f : 0.4f;
    Vec3 v = TurnByYaw({ahead, 0.0f, 0.0f}, tw->rotation.y);
    Vec3& vel = FishWork::Velocity(mw);
    if (LandAhead(tw->position, &v) && v.y > 0.0f) {
        // Adds half a turn and wraps: 40000 becomes 7232.
        FishWork::WantedYaw(mw) = (FishWork::WantedYaw(mw) + 32768) & 0xFFFF;
        if (tw->mode == MissionFishMode::Struggle) tw->mode = MissionFishMode::Fight;
        FishingState.flags &= ~FishingFlag::Running;
        vel = {0.0f, 0.0f, 0.0f};
        // Past 1800 contacts the line is marked lost; the fish's next pass sees that and lets go,
        // unless it is landed by then.
        if (++HoldStuck(fish) > kHoldStuckLimit) FishingState.flags |= FishingFlag::Lost;
    }
    // The velocity only decays here and is not added to the position, whose address goes to the
    // rod tip routine instead.
    vel = {vel.x * 0.5f, vel.y * 0.5f, vel.z * 0.5f};
    GubRodTipPosition(&tw->position);
    // A run lasts as many holds as the counter was set to; at 0 there is nothing to count down.
    if (MissionFish.pullCounter > 0 && --MissionFish.pullCounter == 0) {
        FishingState.flags &= ~FishingFlag::Running;
        tw->subMode = 1;
    }
}

void MissionFishStruggle(Task* fish) {
    TaskWork* tw = fish->work;
    MotionWork* mw = fish->motionWork;
    // Every 60 passes the fish picks a new heading and may start a run; in between it only turns
    // toward the heading already chosen.
    if (--FishWork::RunTimer(tw) <= 0) {
        FishWork::RunTimer(tw) = 60;
        // Heads 67.5 degrees to either side of the lure's wanted yaw. The mask wraps negative
        // results: 1000 - 12288 becomes 54248.
        FishWork::WantedYaw(mw) = (LureWantedYaw() + (Random01() < 0.5f ? 12288 : -12288)) & 0xFFFF;
        if (Random01() < FishRunChance(FishWork::Weight(mw), FishingState.fightTime)) {
            FishingState.flags |= FishingFlag::Running;
            // The hold at the end of this method already uses up one of the 120 passes.
            MissionFish.pullCounter = 120;
            tw->subMode = 2;
            PlaySoundEx(846, tw, 0, 0, 120, nullptr);
            StartRumbleTimed(0, 4);
        } else {
            StartRumbleTimed(0, 5);
        }
    } else {
        if (FishingState.flags & FishingFlag::Running) FishKeepHeading(fish, tw->position);
        tw->rotation.y = TurnToward(tw->rotation.y, FishWork::WantedYaw(mw), 256);
    }
    MissionFishHold(fish);
}

bool MissionFishPullCheck(Task* fish) {
    TaskWork* tw = fish->work;
    Vec3 v = TurnByYaw({0.3f, 0.0f, 0.0f}, tw->rotation.y);
    // The limit grows with the fish's size: at the scale of 2 given to mission fish it is 130 + 60
    // = 190. Returning true ends the pulling in and starts the fight.
    if (GetFishingValueB() > 130.0f + 30.0f * tw->scale.y) return true;
    if (LandAhead(tw->position, &v)) return true;
    return ++MissionFish.pullCounter >= 300;
}

void MissionFishCaughtPose(Task* fish) {
    TaskWork* tw = fish->work;
    const TaskWork* gub = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (gub == nullptr || pw == nullptr) return;
    // The offset is built in the player's own space, turned by the yaw and only then added to the
    // position. It is worked out anew each pass, so the fish keeps up with the player.
    Vec3 o = pw->pointPositions[0];
    o.y += pw->physics[PhysParam::DisplayHeightOffset];
    const Vec3 add = GubHeldCreatureOffset(static_cast<int>(tw->scale.y), 0);
    o = {o.x + add.x, o.y + add.y, o.z + add.z};
    const Vec3 r = TurnByYaw(o, 0x8000 - gub->rotation.y);
    tw->position = {gub->position.x + r.x, gub->position.y + r.y, gub->position.z + r.z};
    tw->rotation.y = (0x4000 - gub->rotation.y) & 0xFFFF;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
}

bool Landed() {
    return (FishingState.flags & FishingFlag::Landed) != 0;
}
bool LineGone() { return (FishingState.flags & (FishingFlag::Snapped | FishingFlag::Lost)) != 0; }

void MissionFishEnd(Task* fish) {
    if (fish->smallWork != nullptr) {
        // The link is cleared only if it still names this fish. The empty link is what makes a
        // watching spawner create the next one.
        if (Task* spawner = SpawnerOf(fish); spawner != nullptr && spawner->work != nullptr && FishOf(spawner) == fish)
            SetFishOf(spawner, nullptr);
    }
    // Keeps the shared fishing state from pointing at a destroyed task.
    if (FishingState.hookedFish == fish) FishingState.hookedFish = nullptr;
    --MissionFishCount;
}

} // namespace

void InitMissionFishSpawner(Task* task) {
    // Until the object is ready nothing is set up, not even the destructor, and the mode stays at
    // Start.
    if (IsMissionObjectReady(task)) MissionFishSpawnerExec(task);
}

void MissionFishSpawnerExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case SpawnerMode::Start: {
        const MissionSetRecord* m = GetMissionSetRecord(task);
        // Two bytes, high one first: 3 and 32 give 800. Without a record the weight is 0, which
        // MissionFishInit replaces.
        MissionFish.weight = m != nullptr ? static_cast<uint16_t>(m->params->argument[0] << 8 | m->params->argument[1]) : 0;
        MissionFish.putBack = 0;
        task->destructor = MissionFishSpawnerEnd;
        tw->mode = SpawnerMode::Create;
        break;
    }
    case SpawnerMode::Create:
        // In level 12 a spawner with scale y should wait for the vault's flag
        // word; the vault's object that sets it is not in the game yet.
        if (CreateMissionFish(task) != nullptr) {
            // Entered only when a fish exists; after a failed creation the spawner tries again on
            // its next pass.
            tw->mode = SpawnerMode::Watch;
            ++MissionFishCount;
        }
        break;
    case SpawnerMode::Watch: {
        Task* fish = FishOf(task);
        if (fish == nullptr) {
            tw->mode = SpawnerMode::Create;
            break;
        }
        if (MissionFish.putBack) {
            // Applies in whatever mode the fish is, and the request is used up at once.
            fish->work->position = tw->position;
            MissionFish.putBack = 0;
        }
        constexpr uint32_t kOnAndLanded = FishingFlag::FishOn | FishingFlag::Landed;
        // Both flags are needed and the hooked fish must be this one, so landing some other fish
        // does not complete the mission.
        if (FishingState.hookedFish == fish && (FishingState.flags & kOnAndLanded) == kOnAndLanded)
            tw->mode = SpawnerMode::Landed;
        break;
    }
    case SpawnerMode::Landed:
        MissionGoalReached(task);
        // Leaving the mode right away makes the goal be reported once only.
        tw->mode = SpawnerMode::Done;
        break;
    default: {
        const MissionSetRecord* m = GetMissionSetRecord(task);
        const bool running = m != nullptr && (MissionBytes[m->params->mission] & kMissionRunning);
        // The spawner outlives its success: it goes only when the mission no longer runs and the
        // landed fish is gone too.
        if (!running && FishOf(task) == nullptr) task->exec = DestroyTask;
        break;
    }
    }
}

void MissionFishSpawnerEnd(Task* task) {
    if (Task* fish = FishOf(task)) {
        // Cut before the fish is destroyed, so that its destructor does not reach back into a
        // spawner that is itself ending.
        SpawnerOf(fish) = nullptr;
        SetFishOf(task, nullptr);
        DestroyTask(fish);
    }
}

Task* CreateMissionFish(Task* spawner) {
    Task* fish = CreateTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, MissionFishExec);
    if (fish == nullptr) return nullptr;
    TaskWork* tw = fish->work;
    tw->position = spawner->work->position;
    tw->rotation = spawner->work->rotation;
    tw->scale.z = spawner->work->scale.z;
    // Both links are set before the fish first runs, since its return path and its destructor
    // depend on them.
    SpawnerOf(fish) = spawner;
    SetFishOf(spawner, fish);
    fish->destructor = MissionFishEnd;
    MissionFishInit(fish);
    return fish;
}

void MissionFishInit(Task* fish) {
    // Weights outside 1 to 2350 become 2350, so a missing or zero mission weight gives the
    // heaviest fish. The corrected value is written back to the shared state.
    if (MissionFish.weight < 1 || MissionFish.weight > kHeaviestFish) MissionFish.weight = kHeaviestFish;
    fish->work->scale.x = kFishScale;
    fish->work->scale.y = kFishScale;
    FishWork::Weight(fish->motionWork) = static_cast<float>(MissionFish.weight);
    fish->work->subMode = 0;
}

void MissionFishExec(Task* fish) {
    TaskWork* tw = fish->work;
    MotionWork* mw = fish->motionWork;
    const Task* lure = FishingState.lureTask;
    if (lure != nullptr && lure->work != nullptr) {
        // Another fish is on the line. Fish not yet at the lure are then removed, as are those
        // beyond the leash.
        const bool other = (FishingState.flags & FishingFlag::FishOn) && FishingState.hookedFish != fish;
        if (tw->mode < MissionFishMode::AtLure && (Distance(lure->work->position, tw->position) > kLeash || other)) {
            fish->exec = DestroyTask; // the spawner makes a new one
            return;
        }
    } else {
        const TaskWork* p0 = PlayerTaskWorks[0];
        const bool far = p0 == nullptr || Distance(p0->position, tw->position) > kLeash;
        // With no lure out, a swimming fish survives near the player, while one in a later mode
        // has lost its target and is removed. These comparisons rely on the order of the mode
        // values.
        if ((tw->mode == MissionFishMode::Swim && far) || tw->mode > MissionFishMode::Swim) {
            fish->exec = DestroyTask;
            return;
        }
    }
    switch (tw->mode) {
    case MissionFishMode::Start: tw->mode = MissionFishMode::Swim; break;
    case MissionFishMode::Swim:
        if (lure != nullptr && FishClaimLure(fish) && FishCheckLureNear(fish)) {
            // Taken once here; following uses it as a ceiling and escaping as the height for
            // removal.
            FishWork::BiteHeight(mw) = FishingState.waterHeight;
            tw->mode = MissionFishMode::AtLure;
            break;
        }
        MissionFishSwim(fish);
        break;
    case MissionFishMode::Return:
    case MissionFishMode::Turn: MissionFishApproach(fish); break;
    case MissionFishMode::AtLure:
        if (!FishClaimLure(fish)) {
            MissionFishRelease(fish);
        } else if (FishLureDistance(fish)) {
            FishingState.flags |= FishingFlag::FishOn;
            tw->mode = MissionFishMode::Bitten;
            // Half a turn from the lure's yaw, so the fish wants to pull the opposite way.
            FishWork::WantedYaw(mw) = (lure->work->rotation.y + 32768) & 0xFFFF;
            FishLineRumble(fish);
            tw->subMode = 1;
            // The player has 45 passes to twitch the rod before the fish lets go.
            FishWork::BiteTimer(tw) = 45;
            FishWork::Velocity(mw) = {0.0f, 0.0f, 0.0f};
        } else {
            FishSetSwimHeading(fish);
            if (!MissionFishFollowLure(fish, lure->work)) MissionFishRelease(fish);
        }
        break;
    case MissionFishMode::Bitten:
        if (Landed()) {
            tw->mode = MissionFishMode::Landed;
            break;
        }
        if (LineGone() || FishWork::BiteTimer(tw) <= 0) {
            MissionFishRelease(fish);
            break;
        }
        --FishWork::BiteTimer(tw);
        if (FishingState.flags & FishingFlag::Twitch) {
            FishingState.fightTime = 0;
            // A high enough value, or this level, goes straight to the fight; otherwise the fish
            // is pulled in first, already marked as running.
            if (GetFishingValueB() > 100.0f || CurrentLevel == Level::Glacimor) {
                tw->mode = MissionFishMode::Fight;
            } else {
                tw->mode = MissionFishMode::PulledIn;
                FishingState.flags |= FishingFlag::Running;
                MissionFish.pullCounter = 0;
            }
            PlaySound(1414, tw, 0, 0);
            FishLineRumble(fish);
            CreateGubFishingHud();
            tw->subMode = 2;
        }
        // Also runs on the pass that set a new mode above, so the hold has no gap.
        MissionFishHold(fish);
        break;
    case MissionFishMode::Fight:
    case MissionFishMode::Struggle:
        AddFishCatchCount();
        // Landed is tested before the line, so a fish landed on the same pass as the line goes
        // still counts as caught.
        if (Landed()) tw->mode = MissionFishMode::Landed;
        else if (LineGone()) MissionFishRelease(fish);
        else MissionFishStruggle(fish);
        break;
    case MissionFishMode::PulledIn:
        AddFishCatchCount();
        if (Landed()) {
            tw->mode = MissionFishMode::Landed;
        } else if (LineGone()) {
            MissionFishRelease(fish);
        } else {
            // Turns to the yaw the spawner has, not toward the spawner's position.
            if (Task* spawner = SpawnerOf(fish); spawner != nullptr && spawner->work != nullptr)
                tw->rotation.y = TurnToward(tw->rotation.y, spawner->work->rotation.y, 256);
            MissionFishHold(fish);
            if (MissionFishPullCheck(fish)) tw->mode = MissionFishMode::Fight;
        }
        break;
    case MissionFishMode::Landed:
        MissionFishCaughtPose(fish);
        // The caught fish stays in its pose until the player leaves that range of modes.
        if (CheckPlayerModeNot32to45()) fish->exec = DestroyTask;
        break;
    // Any other mode value sends the fish back to its spawner instead of leaving it idle.
    default: MissionFishRelease(fish); break;
    }
}

void FishLineRumble(const Task* fish) {
    const float size = fish->work->scale.y;
    // Mission fish have scale 2 and so take the last value, 6.
    StartRumbleTimed(0, size == 0.0f ? 2 : size == 1.0f ? 4 : 6);
}
