// The ZERO fight's camera: behind player 0, looking past her toward ZERO;
// it turns toward that line while she moves slowly, pulls back as she runs,
// follows her jumps, and orbits ZERO while it explodes.
#include <algorithm>
#include <cmath>

#include "bosses/robots/zero/zero.h"
#include "characters/ryn/ryn.h"
#include "core/math/game_math.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

// Each call of ZeroCameraFunc measures player 0's ground speed, lets one of two routines move Cam,
// then copies Cam's position and look point to CameraData. Modes 5 and 6 use the blast orbit;
// other values use the follow routine, which picks its turning rule by mode. Cam lasts between
// calls, so distance and height ease toward their wanted values instead of jumping.
// SetZeroCameraTarget supplies the target, angle and base height; StartZeroCamera resets the rest
// and installs the function.
static int32_t ZeroCameraMode = 0;

namespace {

constexpr float kDegrees = 65536.0f / 360.0f;

// Angles count 65536 to a full turn. height and targetHeight are measured up from baseHeight, not
// from the world's zero. target is a borrowed pointer read on each pass, so it must stay valid
// while the camera runs.
struct {
    const Vec3* target;
    int32_t angle;          // C
    int32_t turnStep;
    int32_t lineAngle;      // a
    float distance;         // D
    float height;           // H
    float targetHeight;     // T
    float wantedTargetHeight;
    float baseHeight;
    float playerSpeed;      // s
    int32_t jumpFollow;     // J
    float orbitSpeed;
    float blastSize;
    Vec3 position;
    Vec3 look;
} Cam;

float ViewDepth(const Vec3& p) {
    Matrix view;
    kvGetMatrix(&view);
    Vec3 out;
    kvTransformPoint(&view, &p, &out);
    return out.z;
}

} // namespace

void SetZeroCameraTarget(const Vec3* position) {
    Cam.target = position;
    if (const TaskWork* p = PlayerTaskWorks[0]; p != nullptr && position != nullptr) {
        Cam.angle = ZeroAngleOf(position->z - p->position.z, position->x - p->position.x);
        Cam.position = p->position;
    }
    Cam.baseHeight = kZeroArenaFloor;
    Cam.look.y = kZeroArenaFloor;
}

void StartZeroCamera() {
    Cam.turnStep = 0;
    ZeroCameraMode = 0;
    Cam.distance = 40.0f;
    Cam.height = 29.0f;
    Cam.targetHeight = 0.0f;
    Cam.wantedTargetHeight = 0.0f;
    Cam.jumpFollow = 0;
    SetCameraModeFunc(ZeroCameraFunc, 0, 2);
}

// StartZeroCamera sets the mode back to 0, so a mode has to be chosen after it. Mode 6 sets no
// speed of its own: it slows the orbit that mode 5 began.
void SetZeroCameraMode(int32_t mode) {
    ZeroCameraMode = mode;
    if (mode == 5) {
        Cam.orbitSpeed = 0.7f;
        Cam.blastSize = 0.0f;
    }
}

void SetZeroBlastSize(float size) { Cam.blastSize = size; }
int32_t ZeroCameraAngle() { return Cam.angle; }

void ZeroCameraFunc(CameraModeParams*) {
    const PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[0]);
    Cam.playerSpeed = pm != nullptr ? std::sqrt(pm->velocity.x * pm->velocity.x + pm->velocity.z * pm->velocity.z) : 0.0f;
    if (ZeroCameraMode == 5 || ZeroCameraMode == 6) ZeroBlastCamera();
    else ZeroFollowCamera();
    CameraData.position = Cam.position;
    CameraData.target = Cam.look;
    CameraAimAtTarget(false);
}

void ZeroFollowCamera() {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || Cam.target == nullptr) return;
    const float s = Cam.playerSpeed;
    Cam.lineAngle = ZeroAngleOf(Cam.target->z - p->position.z, Cam.target->x - p->position.x);
    const int32_t gap = AngleDiff(Cam.angle, Cam.lineAngle);
    float x = static_cast<float>(gap) * 0.05f;
    bool turn = true;
    switch (ZeroCameraMode) {
    // Coasts on the last step and ignores the line: 50 becomes 49, then 48, and truncation brings
    // it to 0 in the end.
    case 1: x = static_cast<float>(Cam.turnStep) * 0.98f; break;
    case 2:
    case 4: x = std::clamp(x, -546.0f, 546.0f); break;
    case 3: {
        // The limit shrinks by a degree for each unit of speed but not below 182, about one
        // degree: speed 0.5 allows 273 units, speed 3 still 182.
        const float l = std::max((2.0f - s) * kDegrees, 182.0f);
        x = std::clamp(x, -l, l);
        break;
    }
    default: {
        turn = s <= 1.5f;
        const float l = (1.5f - s) * kDegrees;
        x = std::clamp(static_cast<float>(gap) * 0.1f, -l, l);
        break;
    }
    }
    if (turn) {
        Cam.turnStep = static_cast<int32_t>(x);
        Cam.angle = (Cam.angle + Cam.turnStep) & 0xFFFF;
    }
    const float d = ViewDepth(p->position) - ViewDepth(*Cam.target);
    float base = 40.0f;
    if (d < 30.0f) base = d >= 10.0f ? 40.0f + 2.0f * (d - 10.0f) : 40.0f + (10.0f - d) * 0.1f;
    float wantedDistance = s * 16.0f + base;
    float wantedHeight = p->position.y - Cam.baseHeight + 29.0f;
    if (ZeroCameraMode == 4) {
        wantedDistance = std::max(wantedDistance, 60.0f);
        wantedHeight = std::max(wantedHeight, 60.0f);
    }
    float rate = 0.02f;
    // jumpFollow latches: action class 7 sets it and either of the two low flag bits clears it, so
    // the quick 0.3 height rate lasts for the whole time between.
    if (Cam.jumpFollow == 0) {
        if (GetRynActionClass(0) == 7) Cam.jumpFollow = 1;
    } else {
        rate = 0.3f;
        wantedHeight += 10.0f;
        wantedDistance += 5.0f;
        if (p->flags & 0x3) Cam.jumpFollow = 0;
    }
    Cam.distance += (wantedDistance - Cam.distance) * 0.04f;
    Cam.height += (wantedHeight - Cam.height) * rate;
    Cam.targetHeight += (Cam.wantedTargetHeight - Cam.targetHeight) * 0.02f;
    Cam.look = {p->position.x + 40.0f * kvCos(Cam.angle), Cam.baseHeight + Cam.targetHeight,
                p->position.z + 40.0f * kvSin(Cam.angle)};
    Cam.position = {p->position.x - Cam.distance * kvCos(Cam.angle), Cam.baseHeight + Cam.height,
                    p->position.z - Cam.distance * kvSin(Cam.angle)};
}

void ZeroBlastCamera() {
    if (Cam.target == nullptr) return;
    // Here the angle points from the target out to the camera, the reverse of the follow routine's
    // use. At 0.7 degrees a step is 127 units, so a full orbit takes about 516 passes.
    Cam.angle = (Cam.angle + static_cast<int32_t>(Cam.orbitSpeed * kDegrees)) & 0xFFFF;
    Cam.look = *Cam.target;
    Cam.position = {Cam.target->x + Cam.distance * kvCos(Cam.angle), Cam.target->y + 5.0f,
                    Cam.target->z + Cam.distance * kvSin(Cam.angle)};
    if (ZeroCameraMode == 6) Cam.orbitSpeed *= 0.98f;
    Cam.distance += (Cam.blastSize + 60.0f - Cam.distance) * 0.03f;
}
