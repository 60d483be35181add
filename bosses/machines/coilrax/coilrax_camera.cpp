// Camera mode 57 of the Coilrax fight: one routine per state of the head,
// each a few shots that the attacks move on with CoilraxCameraStep, keeping
// player 0 in view from outside the walkway; and an up-and-down shake.
#include "bosses/machines/coilrax/coilrax.h"

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

// Runs the fight camera once a pass through CoilraxCameraFunc, which picks a routine from the
// head's mode, or the fallen one when player 0 is low, and lets it move the eye and target. Each
// routine walks CoilraxCameraState through its shots; a shot change is asked for by
// CoilraxCameraStep and taken by Step. The shots share a few goal helpers that ease the eye a
// tenth of the way each pass. The unshaken eye and target are kept between passes, and the shake
// is added on top of them. ResetCoilraxCamera has to run first, so that these start from the
// current camera.
int32_t CoilraxCameraMode;
int32_t CoilraxCameraState;
// 0 or 1, fixed when a shot begins so that the eye doesn't swap sides in the middle of it. Its
// meaning belongs to the eye helper: WideLineEye goes to larger x on 1, HighEye to smaller x,
// BehindEye to smaller z.
static int32_t CoilraxCameraSide;
static float CoilraxCameraZ;

// Added to the eye's and the target's height, one entry a pass; 0 ends it.
const float CoilraxShakeTable[] = {10, 10, -10, -10, 10, 10, -9, -9, 9, 9, -8, -8, 7,
                                   7,  -6, -6,  5,   5,   -4, -4, 3,  3,  -2, -2, 1, 1, 0};

namespace {

// Shares RunRoutine's switch with the head's modes, so it must differ from each of them.
constexpr int kFallenRoutine = 11;

// Eye and target without the shake, carried from pass to pass.
Vec3 SavedEye, SavedTarget;
// A request made during a shake waits here and starts a new one on the pass after it ends; several
// requests count as one.
uint8_t Shaking, ShakeRequest;
int ShakeIndex;

// The references point into CameraData, so what a routine writes is the camera itself.
struct Shot {
    const TaskWork* p;
    const TaskWork* b;
    Vec3& eye;
    Vec3& target;
};

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Flat(float dx, float dz) { return std::sqrt(dx * dx + dz * dz); }

// Returns 1 once the eye was less than 40 from the goal before this move: from 100 away it moves
// 10 and returns 0, from 39 it moves 3.9 and returns 1. Under 0.1 it snaps, as easing alone would
// never quite arrive.
int32_t CoilraxEyeApproach(Shot& s, const Vec3& g) {
    Vec3& e = s.eye;
    const Vec3 d{g.x - e.x, g.y - e.y, g.z - e.z};
    const float step = 0.1f * Length(d);
    if (step < 0.01f) {
        e = g;
        return 1;
    }
    e = {e.x + d.x * 0.1f, e.y + d.y * 0.1f, e.z + d.z * 0.1f};
    // Never closer to the player than the goal, on the goal's side of him.
    // An eye on his far side comes round through the middle: pushed out
    // there it would stay exactly opposite its goal and never arrive.
    const Vec3& p = s.p->position;
    const float eyeFlat = Flat(e.x - p.x, e.z - p.z), goalFlat = Flat(g.x - p.x, g.z - p.z);
    // The sign of the dot product of the two flat offsets from the player: not negative means
    // within a quarter turn of the goal.
    const bool goalSide = (e.x - p.x) * (g.x - p.x) + (e.z - p.z) * (g.z - p.z) >= 0.0f;
    if (eyeFlat != 0.0f && eyeFlat < goalFlat && goalSide) {
        // With the goal 60 from the player and the eye 30 from him, k is 2 and the eye goes out to
        // 60; its height stays as eased.
        const float k = goalFlat / eyeFlat;
        e.x = p.x + (e.x - p.x) * k;
        e.z = p.z + (e.z - p.z) * k;
    }
    return step < 4.0f ? 1 : 0;
}

int32_t CoilraxTargetApproach(Shot& s, const Vec3& g) {
    Vec3& t = s.target;
    const Vec3 d{g.x - t.x, g.y - t.y, g.z - t.z};
    const float step = 0.1f * Length(d);
    if (step != 0.0f) t = {t.x + d.x * 0.1f, t.y + d.y * 0.1f, t.z + d.z * 0.1f};
    return step < 0.5f ? 1 : 0;
}

// Moves at a fixed speed instead of easing, landing exactly on the point.
int32_t CoilraxTargetStep(Shot& s, const Vec3& point, float maxStep) {
    Vec3& t = s.target;
    const Vec3 d{point.x - t.x, point.y - t.y, point.z - t.z};
    const float len = Length(d);
    // Also catches a distance of 0, which would otherwise divide by zero below.
    if (len <= maxStep) {
        t = point;
        return 1;
    }
    const float k = maxStep / len;
    t = {t.x + d.x * k, t.y + d.y * k, t.z + d.z * k};
    return 0;
}

// Set at once, without easing. The height follows 30 percent of the player's rise from 10: at 10
// it is 30, at 110 it is 60. HighTarget follows 70 percent and gives 100 there.
void LowTarget(Shot& s) {
    const Vec3& p = s.p->position;
    s.target = {p.x, (p.y - 10.0f) * 0.3f + 30.0f, p.z};
}
void HighTarget(Shot& s) {
    const Vec3& p = s.p->position;
    s.target = {p.x, (p.y - 10.0f) * 0.7f + 30.0f, p.z};
}
// The offset that leads away from x = 0 on the player's own side.
float Outside(const Vec3& p) { return p.x >= 0.0f ? 60.0f : -60.0f; }

int32_t SideEye(Shot& s) {
    const Vec3& p = s.p->position;
    return CoilraxEyeApproach(s, {p.x + Outside(p), (p.y - 10.0f) * 0.3f + 40.0f, p.z});
}

int32_t SideLineEye(Shot& s, float height) {
    const Vec3& p = s.p->position;
    const Vec3& b = s.b->position;
    // Where the line through the boss and the player crosses the eye's x.
    float z = p.z;
    // Puts head, player and eye on one line. Head at x 0, z 100, player at x 200, z 0 and eye at x
    // 260 give z = 100 - 130 = -30. Equal x has no crossing, so the player's z stands.
    if (b.x != p.x) z = b.z - (b.x - s.eye.x) * (b.z - p.z) / (b.x - p.x);
    // A head almost level with the player in x makes the line so steep that the crossing runs far
    // off.
    z = std::clamp(z, p.z - 200.0f, p.z + 200.0f);
    return CoilraxEyeApproach(s, {p.x + Outside(p), (p.y - 10.0f) * 0.3f + height, z});
}

int32_t BehindEye(Shot& s) {
    const Vec3& p = s.p->position;
    return CoilraxEyeApproach(s, {p.x, (p.y - 10.0f) * 0.3f + 25.0f, CoilraxCameraSide == 0 ? p.z + 50.0f : p.z - 50.0f});
}

int32_t HighEye(Shot& s) {
    const Vec3& p = s.p->position;
    return CoilraxEyeApproach(s, {CoilraxCameraSide == 0 ? p.x + 80.0f : p.x - 80.0f, p.y + 120.0f, p.z});
}

// Like SideLineEye, but the line starts from a fixed point at x 150 or -150, across from the eye,
// at the z stored when the shot began, so the head's later moves don't swing the view.
int32_t WideLineEye(Shot& s) {
    const Vec3& p = s.p->position;
    const float x = CoilraxCameraSide == 0 ? p.x - 60.0f : p.x + 60.0f;
    const float a = CoilraxCameraSide == 0 ? 150.0f : -150.0f;
    float y = (p.y - 10.0f) * 0.7f + 40.0f;
    // Reached when the player is below about -4.3; from there the eye simply stays 20 above him.
    if (y < 30.0f) y = p.y + 20.0f;
    const float zz = CoilraxCameraZ;
    float z = p.z;
    if (a != p.x) z = zz - (zz - p.z) * (a - x) / (a - p.x);
    z = std::clamp(z, p.z - 200.0f, p.z + 200.0f);
    return CoilraxEyeApproach(s, {x, y, z});
}

int32_t FarSideEye(Shot& s) {
    const Vec3& p = s.p->position;
    const Vec3& b = s.b->position;
    // On the side of the player away from the head, at least 80 from him and 150 from the head.
    // With the head at z 0, a player at 100 gives 180 and one at 20 gives 150.
    const float z = p.z > b.z ? std::max(p.z + 80.0f, b.z + 150.0f) : std::min(p.z - 80.0f, b.z - 150.0f);
    return CoilraxEyeApproach(s, {p.x, (p.y - 10.0f) * 0.3f + 60.0f, z});
}

int32_t WalkwayTarget(Shot& s) {
    const Vec3& p = s.p->position;
    // The head's side picks the band, so the target stays between 236 and 284 from the middle even
    // when the player's x is outside it.
    const float x = s.b->position.x > 0.0f ? std::clamp(p.x, 236.0f, 284.0f) : std::clamp(p.x, -284.0f, -236.0f);
    return CoilraxTargetApproach(s, {x, (p.y - 10.0f) * 0.7f + 40.0f, p.z});
}

// Called after a shot has been drawn, so the next shot starts on the following pass. Clearing the
// request makes one request move on one shot.
void Step() {
    if (CoilraxCameraStep != 0) {
        CoilraxCameraStep = 0;
        ++CoilraxCameraState;
    }
}

// States that only set something move on in the same pass.
void Next() { ++CoilraxCameraState; }

void IntroRoutine(Shot& s) {
    if (CoilraxCameraState == 0) {
        const Vec3& p = s.p->position;
        // A cut, not an approach: eye and target are placed directly, and easing starts on the
        // next pass.
        s.eye = {p.x + 200.0f, p.y + 50.0f, p.z};
        s.target = p;
        Next();
        return;
    }
    SideLineEye(s, 30.0f);
    LowTarget(s);
}

void PassRoutine(Shot& s) {
    if (CoilraxCameraState == 0) {
        CoilraxCameraReady = 0;
        Next();
    }
    // Raised when the eye is nearly there and left up afterwards, even if the player runs ahead of
    // it again.
    if (SideEye(s)) CoilraxCameraReady = 1;
    LowTarget(s);
}

void BoltRoutine(Shot& s) {
    switch (CoilraxCameraState) {
    case 0: Next(); [[fallthrough]];
    case 1: SideEye(s); LowTarget(s); Step(); break;
    case 2: SideLineEye(s, 40.0f); LowTarget(s); Step(); break;
    default: SideEye(s); LowTarget(s); break;
    }
}

void SweepRoutine(Shot& s) {
    switch (CoilraxCameraState) {
    case 0: Next(); [[fallthrough]];
    case 1: SideEye(s); LowTarget(s); Step(); break;
    // Read once, so a head crossing z = 0 doesn't throw the eye to the other end. A head at z 120
    // gives 1, and the eye goes to 50 below the player's z.
    case 2: CoilraxCameraSide = s.b->position.z >= 0.0f ? 1 : 0; Next(); [[fallthrough]];
    default: BehindEye(s); LowTarget(s); break;
    }
}

void BeamRoutine(Shot& s) {
    switch (CoilraxCameraState) {
    case 0:
    // Drops a request left from before; Step in state 3 would take it in this same pass and cut
    // the wide shot short.
    case 1: CoilraxCameraStep = 0; CoilraxCameraState = 2; [[fallthrough]];
    case 2:
        CoilraxCameraSide = s.p->position.x >= 0.0f ? 1 : 0;
        CoilraxCameraZ = s.b->position.z;
        Next();
        [[fallthrough]];
    case 3: WideLineEye(s); HighTarget(s); Step(); break;
    // Read again because the player may have changed sides during the wide shot. The same value
    // now leads the eye inward, toward x = 0, where WideLineEye led it outward.
    case 4: CoilraxCameraSide = s.p->position.x >= 0.0f ? 1 : 0; Next(); [[fallthrough]];
    default: HighEye(s); CoilraxTargetApproach(s, s.p->position); break;
    }
}

void PeekRoutine(Shot& s) {
    switch (CoilraxCameraState) {
    case 0: Next(); [[fallthrough]];
    case 1: SideEye(s); LowTarget(s); Step(); break;
    default: FarSideEye(s); WalkwayTarget(s); break;
    }
}

void CrawlRoutine(Shot& s) {
    switch (CoilraxCameraState) {
    case 0: Next(); [[fallthrough]];
    case 1: FarSideEye(s); WalkwayTarget(s); Step(); break;
    default: SideEye(s); LowTarget(s); break;
    }
}

void CircleRoutine(Shot& s) {
    switch (CoilraxCameraState) {
    case 0: Next(); [[fallthrough]];
    case 1: SideEye(s); LowTarget(s); Step(); break;
    default: SideLineEye(s, 40.0f); LowTarget(s); break;
    }
}

void DefeatRoutine(Shot& s) {
    const Vec3& b = s.b->position;
    switch (CoilraxCameraState) {
    case 0: Next(); [[fallthrough]];
    case 1:
        SideLineEye(s, 40.0f);
        // The target travels to the head at no more than 8 a pass and doesn't follow it below
        // height 0.
        CoilraxTargetStep(s, {b.x, std::max(b.y, 0.0f), b.z}, 8.0f);
        Step();
        break;
    default: SideLineEye(s, 30.0f); HighTarget(s); break;
    }
}

void FallenRoutine(Shot& s) {
    if (CoilraxCameraState == 0) {
        CoilraxCameraSide = s.p->position.x >= 0.0f ? 1 : 0;
        Next();
    }
    HighEye(s);
    CoilraxTargetApproach(s, s.p->position);
    // The eye stops at -100 while the target goes on down with the player.
    s.eye.y = std::max(s.eye.y, -100.0f);
}

void RunRoutine(int32_t routine, Shot& s) {
    switch (routine) {
    case kCoilraxIntro: IntroRoutine(s); break;
    case kCoilraxPass: PassRoutine(s); break;
    case kCoilraxBolt: BoltRoutine(s); break;
    case kCoilraxSweep: SweepRoutine(s); break;
    case kCoilraxBeam: BeamRoutine(s); break;
    case kCoilraxPeek:
    case kCoilraxBurst: PeekRoutine(s); break;
    case kCoilraxCrawl: CrawlRoutine(s); break;
    case kCoilraxCircle: CircleRoutine(s); break;
    case kCoilraxDefeat: DefeatRoutine(s); break;
    case kFallenRoutine: FallenRoutine(s); break;
    // A mode without a routine leaves eye and target where the last pass put them.
    default: break;
    }
}

} // namespace

void CoilraxCameraFunc() {
    const TaskWork* p = PlayerTaskWorks[0];
    const TaskWork* b = CoilraxHeadTask != nullptr ? CoilraxHeadTask->work : nullptr;
    if (p == nullptr || b == nullptr) return;
    // Falling overrides the head's mode. Once the player is above -50 again the value changes
    // back, and the head's routine restarts from state 0.
    const int32_t routine = p->position.y <= -50.0f ? kFallenRoutine : b->mode;
    if (routine != CoilraxCameraMode) {
        CoilraxCameraState = 0;
        CoilraxCameraMode = routine;
    }
    CameraData.modeState = static_cast<uint8_t>(routine);
    // The shake of the last pass comes off first.
    CameraData.position = SavedEye;
    CameraData.target = SavedTarget;
    Shot s{p, b, CameraData.position, CameraData.target};
    RunRoutine(routine, s);
    // Stored before the shake is added, so the offsets can't pile up in the eased position.
    SavedEye = CameraData.position;
    SavedTarget = CameraData.target;
    if (!Shaking && ShakeRequest) {
        ShakeRequest = 0;
        Shaking = 1;
        ShakeIndex = 0;
    }
    if (Shaking) {
        CameraData.position.y += CoilraxShakeTable[ShakeIndex];
        CameraData.target.y += CoilraxShakeTable[ShakeIndex];
        // Looks ahead to the closing 0, so that entry is never added and the index stays inside
        // the table; a shake lasts 26 passes.
        if (CoilraxShakeTable[++ShakeIndex] == 0.0f) Shaking = 0;
    }
}

void ResetCoilraxCamera() {
    Shaking = ShakeRequest = 0;
    ShakeIndex = 0;
    CoilraxCameraMode = 0;
    CoilraxCameraState = 0;
    SavedEye = CameraData.position;
    SavedTarget = CameraData.target;
}

void RequestCoilraxCameraShake() { ShakeRequest = 1; }
