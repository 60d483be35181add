// The fourth fight's three cameras: a fixed view that rises while the
// creature drops in, an orbit round it, and the fight camera, which keeps
// the player in front with the creature beyond him and swings aside when a
// wall of the arena stands behind the player.
#include <cmath>
#include <initializer_list>

#include "bosses/murko/form4/murko4.h"
#include "bosses/murko/murko_players.h"
#include "core/work.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"

// Three camera modes share these statics, and each Start function resets its mode's state before
// installing it. The fight mode works in a fixed order: a target trails the player, the yaw turns
// to put the camera on the far side of him from the creature, and the camera is placed from both.
// While a wall is near the player, a scan for open directions steers the yaw instead. Angles are
// integers, 65536 to a turn.
static Vec3 FightCameraTarget;
static int32_t FightCameraYaw;
static uint32_t FightCameraSnap;
uint32_t FightCameraWallAvoid;
uint32_t FightCameraWallSide;
// Borrowed, not copied: what it points at must live until the yaw update reads it, which waits
// while the camera avoids a wall.
static const Vec3* FightCameraLookPoint;
static uint32_t FightCameraPlayerMoved;
static Vec3 FightCameraLastPlayer;
static Vec3 FightCameraPlayerStep;
static float IntroCameraHeight;
static int32_t OrbitCameraAngle;
static int (*FightCameraWallTest)(const Vec3* point, float dist) = IsWallNearPoint;

namespace {

constexpr float kIntroRise = 2.5f, kIntroTop = 200.0f, kIntroLift = 50.0f, kIntroSide = 30.0f;
constexpr int32_t kOrbitStart = 5461, kOrbitStep = 91;
constexpr float kOrbitRadius = 50.0f;
constexpr float kBehind = 45.0f, kAbove = 20.0f, kLookAhead = 20.0f, kLowest = 30.0f;
constexpr float kTrail = 30.0f, kMovedStep = 0.5f, kEase = 0.21f;
constexpr float kWallProbe = 30.0f;
constexpr int32_t kScanStart = 27300, kScanStep = 2730;
constexpr int kScanSteps = 11;
constexpr uint32_t kNoFloorBit = 1u << 27;

// An angle difference taken to -32767..32768.
int32_t Wrapped(int32_t diff) {
    // Gives the short way round: from 65000 to 500 the difference of -64500 masks to 1036, and the
    // reverse, 64500, becomes -1036.
    diff &= 0xFFFF;
    return diff >= 32769 ? diff - 65536 : diff;
}

const TaskWork* Player0() { return MurkoPlayerWork(0); }

} // namespace

void StartMurkoForm4IntroCamera() {
    IntroCameraHeight = 0.0f;
    SetCameraModeFunc(MurkoForm4IntroCamera, 0, 2);
}

void StartMurkoForm4OrbitCamera() {
    OrbitCameraAngle = kOrbitStart;
    SetCameraModeFunc(MurkoForm4OrbitCamera, 0, 2);
}

// FightCameraWallSide needs no reset, because the scan picks it afresh whenever
// FightCameraWallAvoid is 0.
void StartMurkoForm4FightCamera(const Vec3* playerPosition) {
    FightCameraTarget = *playerPosition;
    FightCameraLastPlayer = *playerPosition;
    FightCameraSnap = 1;
    FightCameraWallAvoid = 0;
    FightCameraYaw = 0;
    FightCameraLookPoint = nullptr;
    SetCameraModeFunc(MurkoForm4FightCamera, 0, 2);
}

void SetFightCameraLookPoint(const Vec3* point) { FightCameraLookPoint = point; }

void MurkoForm4IntroCamera(CameraModeParams*) {
    if (MurkoForm4BossPosition == nullptr) return;
    // The height grows only on calls that find the creature below the water line, so the climb
    // from 50 to 250 takes 80 of them.
    if (MurkoForm4BossPosition->y < kMurkoForm4WaterLine) {
        IntroCameraHeight += kIntroRise;
        if (IntroCameraHeight > kIntroTop) IntroCameraHeight = kIntroTop;
    }
    CameraData.position = {kIntroSide, IntroCameraHeight + kIntroLift, kIntroSide};
    CameraData.target = *MurkoForm4BossPosition;
}

void MurkoForm4OrbitCamera(CameraModeParams*) {
    if (MurkoForm4BossPosition == nullptr) return;
    OrbitCameraAngle += kOrbitStep;
    const Vec3& b = *MurkoForm4BossPosition;
    CameraData.position = {b.x + kvSin(OrbitCameraAngle) * kOrbitRadius, b.y, b.z + kvCos(OrbitCameraAngle) * kOrbitRadius};
    CameraData.target = b;
}

void MurkoForm4FightCamera(CameraModeParams*) {
    // The steps below read the player unchecked and rely on this return.
    if (Player0() == nullptr) return;
    UpdateFightCameraTarget();
    if (FightCameraWallAvoid == 0) UpdateFightCameraYaw();
    PlaceFightCamera();
    FightCameraSnap = 0;
    if (CameraData.position.y < kLowest) CameraData.position.y = kLowest;
}

void UpdateFightCameraTarget() {
    const Vec3 p = Player0()->position;
    FightCameraPlayerStep = {p.x - FightCameraLastPlayer.x, p.y - FightCameraLastPlayer.y, p.z - FightCameraLastPlayer.z};
    const Vec3& s = FightCameraPlayerStep;
    const float step = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    FightCameraPlayerMoved = FightCameraTarget.y > kLowest && step >= kMovedStep ? 1 : 0;
    FightCameraLastPlayer = p;
    Vec3& t = FightCameraTarget;
    const float dx = p.x - t.x, dy = p.y - t.y, dz = p.z - t.z;
    // Past 30 the target copies the player's step, which restores the gap from before it: a gap of
    // 28 and a step of 4 away make 32, then 28 again. Nearer than that, each call halves the gap.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > kTrail) {
        t = {t.x + s.x, t.y + s.y, t.z + s.z};
    } else {
        t = {t.x + dx * 0.5f, t.y + dy * 0.5f, t.z + dz * 0.5f};
    }
}

void UpdateFightCameraYaw() {
    Vec3 look{};
    if (FightCameraLookPoint != nullptr) {
        look = *FightCameraLookPoint;
        // A look point serves for one update, then the creature is followed again.
        FightCameraLookPoint = nullptr;
    } else if (MurkoForm4BossPosition != nullptr) {
        look = *MurkoForm4BossPosition;
    }
    const Vec3 p = Player0()->position;
    // An angle of 0 gives 49152, whose sine is -1, so a look point toward +x puts the camera on
    // the player's -x side.
    const int32_t wanted = 49152 - MurkoForm4AngleOf(look.z - p.z, look.x - p.x);
    if (FightCameraSnap != 0) {
        FightCameraYaw = wanted;
        return;
    }
    // The cast drops fractions, so a difference under 10 units, or under 100 while the player
    // moves, turns nothing.
    const float rate = FightCameraPlayerMoved != 0 ? 0.01f : 0.1f;
    FightCameraYaw += static_cast<int32_t>(static_cast<float>(Wrapped(wanted - FightCameraYaw)) * rate);
}

void PlaceFightCamera() {
    const Vec3 p = Player0()->position;
    if (FightCameraWallTest(&p, kBehind) != 0) {
        FindFightCameraYaw();
    } else {
        FightCameraWallAvoid = 0;
    }
    const float s = kvSin(FightCameraYaw), c = kvCos(FightCameraYaw);
    const Vec3& t = FightCameraTarget;
    const Vec3 wanted{t.x + s * kBehind, t.y + kAbove, t.z + c * kBehind};
    if (FightCameraSnap != 0) {
        CameraData.position = wanted;
    } else {
        Vec3& cp = CameraData.position;
        cp = {cp.x + (wanted.x - cp.x) * kEase, cp.y + (wanted.y - cp.y) * kEase, cp.z + (wanted.z - cp.z) * kEase};
    }
    // Only the position eases; the look target jumps straight to its place, 20 beyond the trailing
    // target.
    CameraData.target = {t.x - s * kLookAhead, t.y, t.z - c * kLookAhead};
}

void FindFightCameraYaw() {
    const Vec3 p = Player0()->position;
    // Aims as if looking at the origin, so a0 is the direction outward from the arena's middle
    // through the player.
    const int32_t a0 = 49152 - MurkoForm4AngleOf(-p.z, -p.x);
    int freePositive = 10, freeNegative = -10;
    bool positiveOpen = true, negativeOpen = true;
    // Both sides start about 150 degrees from a0 and close in by 15, each stopping at its first
    // blocked probe. The last free index is thus the open direction nearest a0, or 10 steps out if
    // the first probe is blocked.
    for (int k = 0; k < kScanSteps; ++k) {
        const int32_t angles[2] = {a0 - kScanStart + kScanStep * k, a0 + kScanStart - kScanStep * k};
        bool* open[2] = {&negativeOpen, &positiveOpen};
        int* freeIndex[2] = {&freeNegative, &freePositive};
        const int index[2] = {k - 10, 10 - k};
        for (int side = 0; side < 2; ++side) {
            if (!*open[side]) continue;
            const Vec3 probe{p.x + kvSin(angles[side]) * kBehind, p.y + kAbove, p.z + kvCos(angles[side]) * kBehind};
            if (FightCameraWallTest(&probe, kWallProbe) != 0) {
                *open[side] = false;
            } else {
                *freeIndex[side] = index[side];
            }
        }
    }
    if (FightCameraWallAvoid == 0) {
        FightCameraWallAvoid = 1;
        // The smaller swing wins and a tie goes negative: free indexes 4 and -6 pick the positive
        // side, a0 + 10920. The side then holds until the wall is clear, so the camera can't flip
        // between sides.
        FightCameraWallSide = freePositive < -freeNegative ? 1u : 0u;
    }
    const int chosen = FightCameraWallSide != 0 ? freePositive : freeNegative;
    const int32_t angle = a0 + chosen * kScanStep;
    FightCameraYaw += static_cast<int32_t>(static_cast<float>(Wrapped(angle - FightCameraYaw)) * 0.1f);
}

int IsWallNearPoint(const Vec3* point, float dist) {
    GatherGroundNearPoint(point->x, point->y, point->z, 1.0f);
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if ((e.flags & kNoFloorBit) != 0) continue;
        AxisProbe probe{point->x, point->y, point->z, {}};
        if (!ProbeVerticalHits(&probe, e.object)) continue;
        // Distance is taken along x or z alone, not in a straight line, and one hit within range
        // settles it.
        for (int k : {kAxisXBelow, kAxisXAbove}) {
            if (probe.hits[k].found && std::fabs(probe.hits[k].coordinate - point->x) <= dist) return 1;
        }
        for (int k : {kAxisZBelow, kAxisZAbove}) {
            if (probe.hits[k].found && std::fabs(probe.hits[k].coordinate - point->z) <= dist) return 1;
        }
    }
    return 0;
}
