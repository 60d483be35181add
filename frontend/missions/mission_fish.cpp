#include "frontend/missions/mission_fish.h"

#include <cmath>

#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "frontend/missions/mission_set.h"
#include "frontend/missions/missions.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/math.h"
#include "player/player_slots.h"

MissionFishState MissionFish;
int32_t MissionFishCount;

namespace {

constexpr uint16_t kHeaviestFish = 2350;
constexpr float kFishScale = 2.0f;
constexpr float kLeashSq = 160000.0f;   // 400 units
constexpr float kSwimSpeed = 0.15f;
constexpr float kApproachStep = 0.2f;
constexpr float kArriveSq = 9.0f; // 3 units
constexpr int32_t kTurnStep = 128;
constexpr int32_t kSettledYaw = 80;
constexpr int32_t kSwimStuckLimit = 1200;

namespace SpawnerMode {
enum : int8_t { Start = 0, Create = 1, Watch = 2, Landed = 3, Done = 4 };
}

// The spawner's fish lives in its work word A; the fish's spawner in its B.
Task*& FishOf(Task* spawner) { return *reinterpret_cast<Task**>(&spawner->work->workPtrA); }
Task*& SpawnerOf(Task* fish) { return *reinterpret_cast<Task**>(&fish->work->workPtrB); }

float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

int32_t TurnToward(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }

int32_t YawToward(const Vec3& from, const Vec3& to) {
    const Vec3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
    int32_t out[3] = {0, 0, 0};
    CalcLookAngles(&d, nullptr, out);
    return out[1];
}

// Let go: back toward the spawner.
void MissionFishRelease(Task* fish) {
    fish->work->mode = MissionFishMode::Return;
    // pending: GubFishingState() (a fish that owned the lure clears the line flags and the owner)
}

void MissionFishEscape(Task* fish) {
    fish->work->mode = MissionFishMode::Swim;
    // pending: GubFishingState() (the same release of the line as MissionFishRelease)
}

void MissionFishSwim(Task* fish) {
    TaskWork* tw = fish->work;
    tw->rotation.y += 16; // a slow turn keeps it near home
    // pending: FishSpinTimer()
    const Angle a = static_cast<Angle>(tw->rotation.y);
    tw->position.x += kvSin(a) * kSwimSpeed;
    tw->position.z += kvCos(a) * kSwimSpeed;
    // Land does not block the swim yet: the stuck counter stays 0.
    if (MissionFish.swimStuck >= kSwimStuckLimit) MissionFish.putBack = 1;
}

// Swims back to its spawner, then turns to the spawner's yaw.
void MissionFishApproach(Task* fish) {
    TaskWork* tw = fish->work;
    Task* spawner = SpawnerOf(fish);
    if (spawner == nullptr) return;
    const TaskWork* sw = spawner->work;
    if (tw->mode == MissionFishMode::Return) {
        if (DistanceSq(tw->position, sw->position) < kArriveSq) {
            tw->position = sw->position;
            tw->mode = MissionFishMode::Turn;
            return;
        }
        tw->rotation.y = TurnToward(tw->rotation.y, YawToward(tw->position, sw->position), kTurnStep);
        const Vec3 d = {sw->position.x - tw->position.x, sw->position.y - tw->position.y, sw->position.z - tw->position.z};
        const float k = kApproachStep / std::sqrt(DistanceSq(tw->position, sw->position));
        tw->position = {tw->position.x + d.x * k, tw->position.y + d.y * k, tw->position.z + d.z * k};
        return;
    }
    tw->rotation.y = TurnToward(tw->rotation.y, sw->rotation.y, kTurnStep);
    const auto off = static_cast<int16_t>(tw->rotation.y - sw->rotation.y);
    if (off > -kSettledYaw && off < kSettledYaw) {
        tw->rotation.y = sw->rotation.y;
        MissionFishEscape(fish);
    }
}

void MissionFishEnd(Task* fish) {
    if (Task* spawner = SpawnerOf(fish); spawner != nullptr && spawner->work != nullptr && FishOf(spawner) == fish)
        FishOf(spawner) = nullptr;
    --MissionFishCount;
}

} // namespace

void InitMissionFishSpawner(Task* task) {
    if (IsMissionObjectReady(task)) MissionFishSpawnerExec(task);
}

void MissionFishSpawnerExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case SpawnerMode::Start: {
        const MissionSetRecord* m = GetMissionSetRecord(task);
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
            fish->work->position = tw->position;
            MissionFish.putBack = 0;
        }
        // pending: GubFishingState() (its fish owns the lure and is landed: mode Landed)
        break;
    }
    case SpawnerMode::Landed:
        MissionGoalReached(task);
        tw->mode = SpawnerMode::Done;
        break;
    default: {
        const MissionSetRecord* m = GetMissionSetRecord(task);
        const bool running = m != nullptr && (MissionBytes[m->params->mission] & kMissionRunning);
        if (!running && FishOf(task) == nullptr) task->exec = DestroyTask;
        break;
    }
    }
}

void MissionFishSpawnerEnd(Task* task) {
    if (Task* fish = FishOf(task)) {
        SpawnerOf(fish) = nullptr;
        FishOf(task) = nullptr;
        DestroyTask(fish);
    }
}

Task* CreateMissionFish(Task* spawner) {
    Task* fish = CreateTask(kTaskMotionWork | kTaskWork, 3, MissionFishExec);
    if (fish == nullptr) return nullptr;
    TaskWork* tw = fish->work;
    tw->position = spawner->work->position;
    tw->rotation = spawner->work->rotation;
    tw->scale.z = spawner->work->scale.z;
    SpawnerOf(fish) = spawner;
    FishOf(spawner) = fish;
    fish->destructor = MissionFishEnd;
    MissionFishInit(fish);
    return fish;
}

void MissionFishInit(Task* fish) {
    if (MissionFish.weight < 1 || MissionFish.weight > kHeaviestFish) MissionFish.weight = kHeaviestFish;
    fish->work->scale.x = kFishScale;
    fish->work->scale.y = kFishScale;
    fish->motionWork->floats[0] = static_cast<float>(MissionFish.weight);
}

void MissionFishExec(Task* fish) {
    TaskWork* tw = fish->work;
    // Without a lure in the water a fish stays near the player and its home.
    // pending: FishClaimLure() (the lure leash and the bite, fight and landing states)
    const TaskWork* p0 = PlayerTaskWorks[0];
    const bool far = p0 == nullptr || DistanceSq(p0->position, tw->position) > kLeashSq;
    if ((tw->mode == MissionFishMode::Swim && far) || tw->mode > MissionFishMode::Swim) {
        fish->exec = DestroyTask; // the spawner makes a new one
        return;
    }
    switch (tw->mode) {
    case MissionFishMode::Start: tw->mode = MissionFishMode::Swim; break;
    case MissionFishMode::Swim: MissionFishSwim(fish); break;
    case MissionFishMode::Return:
    case MissionFishMode::Turn: MissionFishApproach(fish); break;
    default: MissionFishRelease(fish); break;
    }
}

void FishLineRumble(const Task* fish) {
    const float size = fish->work->scale.y;
    StartRumbleTimed(0, size == 0.0f ? 2 : size == 1.0f ? 4 : 6);
}
