// Cameras that circle player 0 or watch the player from a point of the
// level, turned by the triggers or handing over to the follow camera.
#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "player/camera/camera_local.h"
#include "player/gravity.h"

using namespace cam;

namespace {

constexpr uint32_t kDistanceButton = 0x200;
// A full pull of 255 gives 371 angle units a pass, about 2 degrees.
constexpr float kTriggerTurnRate = 256.0f * 0.0056875f;

uint8_t TriggerState;      // the follow camera took over from a watching mode
float CircleLift, CircleExtra;
bool TriggerOrbitRunning;
// Offset from the player taken on the mode's first frame. Bearing 0 points along +z, matching the
// sine for x and cosine for z used to rebuild the position.
struct TriggerOrbitRecord {
    float distance, height;
    int32_t bearing;
} OrbitRecord;

// Triggers hand a watching mode over to the follow camera until they are
// released while the player moves; true while the follow camera runs.
bool triggerHandOver(CameraModeParams* p) {
    if (p->frames == 0) TriggerState = 0;
    if (TriggerState == 0 && AnyTrigger() && IsControlEnabled()) TriggerState = 1;
    if (TriggerState == 0) return false;
    if (!AnyTrigger() && !CameraPlayerStill) {
        TriggerState = 0;
        SetCameraSubMode(26);
        return false;
    }
    CameraFollowPlayerCore(p);
    return true;
}

// The two triggers work against each other, so equal pulls give no turn.
int32_t triggerDelta() {
    return static_cast<int32_t>(static_cast<float>(Pad0().rightTrigger - Pad0().leftTrigger) * kTriggerTurnRate);
}

void orbitTriggers(float* distance) {
    // While this button is held the triggers change the distance and the angle is left alone.
    if (Pad0().held & kDistanceButton) {
        if (RightTrigger()) *distance += 2.0f;
        if (LeftTrigger()) *distance -= 2.0f;
        return;
    }
    if (RightTrigger()) {
        CameraData.angleY -= 512;
        CameraData.onePassFlags |= kCameraSkipYawEasing;
    }
    if (LeftTrigger()) {
        CameraData.angleY += 512;
        CameraData.onePassFlags |= kCameraSkipYawEasing;
    }
}

// Sets target, angles and distance but not the position. The target rises with the distance, by 3
// units at 50. The distance is passed by pointer so that trigger changes last into the next pass.
void orbit(float* distance, bool tilted) {
    const TaskWork* player = Player0();
    if (player == nullptr) return;
    CameraData.target = Add(PlayerPos(), {0.0f, HeadHeight() + *distance * 0.06f, 0.0f});
    CameraData.distance = *distance;
    CameraData.angleX = -2048;
    CameraData.angleZ = 0;
    // With sideways gravity the pitch steepens by its lean, so 45 degrees gives -2048 - 8192 =
    // -10240, and the yaw follows its direction. The early return leaves the triggers without
    // effect meanwhile.
    if (tilted && (Gravity.x != 0.0f || Gravity.z != 0.0f)) {
        CameraData.angleX =
            -2048 - Atan2Angle(std::sqrt(Gravity.x * Gravity.x + Gravity.z * Gravity.z), -Gravity.y);
        CameraData.angleY = Atan2Angle(Gravity.x, Gravity.z);
        return;
    }
    if (PlayerCharacter() == Character::Brakklod && player->mode == 13) {
        // Closes a quarter of the remaining turn each pass. Signed16 picks the short way round, so
        // a difference of 60000 counts as -5536.
        CameraData.angleY += Signed16(49152 - player->rotation.y - CameraData.angleY) / 4;
        return;
    }
    orbitTriggers(distance);
}

bool stickAtRest() {
    const PadState& pad = Pad0();
    return pad.x1 == 0 && pad.y1 == 0 && !(pad.held & 0xF0);
}

// Turns the camera around its target with the triggers while the player
// stands still; true when it moved the camera this pass.
bool CameraTriggerOrbit() {
    if (!TriggerOrbitRunning) {
        if (!(AnyTrigger() && CameraCtrl.adjust == 0 && CameraPlayerStill && stickAtRest())) return false;
        TriggerOrbitRunning = true;
    }
    if (!stickAtRest() || !CameraPlayerStill) {
        TriggerOrbitRunning = false;
        SetCameraSubMode(8);
        return false;
    }
    // The caller leaves the target alone while this runs, so it serves as a fixed centre. Height
    // and horizontal radius are kept and just the bearing changes.
    const Vec3 from = CameraData.target;
    Vec3 off = Sub(CameraData.position, from);
    const float h = std::sqrt(off.x * off.x + off.z * off.z);
    const int32_t bearing = Atan2Angle(off.x, off.z) + triggerDelta();
    CameraData.position = {from.x + kvSin(bearing) * h, CameraData.position.y, from.z + kvCos(bearing) * h};
    return true;
}

} // namespace

void CameraModeOrbitPlayer(CameraModeParams*) { orbit(&CameraOrbitDistance, false); }
void CameraModeOrbitPlayerTilted(CameraModeParams*) { orbit(&CameraOrbitDistanceTilted, true); }

void CameraModeFixedWatchPlayer(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    const int mode = CameraCtrl.mode;
    // Modes outside 20 to 22 stay at their fixed point whatever the triggers do.
    if (mode >= 20 && mode <= 22 && triggerHandOver(p)) return;
    CameraData.position = p->position;
    CameraData.target = Add(PlayerPos(), {0.0f, 7.0f, 0.0f});
    CameraRollFromGravity();
}

void CameraModeCircleAroundPoint(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    if (p->frames == 0) {
        // angleA gives the lift in tenths, so 150 means 15. When it is zero the lift is half the
        // distance, 20 for a value of 40.
        CircleLift = p->angleA != 0 ? p->angleA * 0.1f : p->value * 0.5f;
        CircleExtra = 0.0f;
    }
    if (triggerHandOver(p)) return;
    const Vec3 pl = PlayerPos();
    Vec3 away = Sub(pl, p->target);
    away.y = 0.0f;
    away = Unit(away);
    // Unless angleB turns this off, the camera climbs 0.2 a pass while neither of the low two
    // player flags is set, then sinks back by a tenth of the extra each pass.
    if (p->angleB == 0 && !(Player0()->flags & 0x3))
        CircleExtra += 0.2f;
    else
        CircleExtra *= 0.9f;
    CameraData.position = {pl.x + away.x * p->value, pl.y + CircleLift + CircleExtra, pl.z + away.z * p->value};
    const float L = std::sqrt(DistanceSqXZ(&CameraData.position, &p->target));
    // Puts the target on the straight line from the lifted camera down to the point, at the
    // player's place along it. With lift 20, value 40 and the player 60 away, L is 100 and the
    // target rises 12. The guard avoids dividing by zero.
    const float lift = L > 0.0f ? CircleLift * (L - p->value) / L : 0.0f;
    CameraData.target = Add(pl, {0.0f, lift, 0.0f});
    PushCameraOutOfObstacles(&CameraData.position);
    BlockCameraAtGates(&cam::PreviousView.position, &CameraData.position);
    KeepCameraOutOfWalls();
    CameraRollFromGravity();
}

void CameraModeRayFromPoint(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    // In this one act the hand over is not even tried, so the triggers reach CameraTriggerOrbit.
    // Elsewhere a pull is taken by the follow camera first while control is enabled.
    if (!(CurrentLevel == Level::Jackorra && CurrentAct == 3) && triggerHandOver(p)) return;
    if (!CameraTriggerOrbit()) {
        CameraData.target = Add(PlayerPos(), {0.0f, 7.5f, 0.0f});
        // The direction keeps its height part, so a player above the point puts the camera higher
        // still.
        CameraData.position = Add(CameraData.target, Scale(Unit(Sub(PlayerPos(), p->target)), p->value));
    }
    PushCameraOutOfObstacles(&CameraData.position);
    BlockCameraAtGates(&cam::PreviousView.position, &CameraData.position);
    // A nonzero angleA lets the camera pass through walls, though obstacles and gates still apply.
    if (p->angleA == 0) KeepCameraOutOfWalls();
    CameraRollFromGravity();
}

void CameraModeAbovePlayerFromPoint(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    const Vec3 pl = PlayerPos();
    Vec3 away = Sub(pl, p->target);
    away.y = 0.0f;
    const float h = Length(away);
    away = Unit(away);
    CameraData.position = {pl.x + away.x * 40.0f, pl.y + 20.0f, pl.z + away.z * 40.0f};
    // The aim point sinks as the player moves away: 80 units out puts it 30 below the player,
    // which keeps the view tilted downward over long distances.
    CameraData.target = {p->target.x, pl.y - 0.375f * h, p->target.z};
}

void CameraModeTriggerOrbit(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    const Vec3 pl = PlayerPos();
    if (p->frames == 0) {
        OrbitRecord.distance = std::sqrt(DistanceSqXZ(&pl, &CameraData.position));
        OrbitRecord.height = CameraData.position.y - pl.y;
        OrbitRecord.bearing = Atan2Angle(CameraData.position.x - pl.x, CameraData.position.z - pl.z);
    }
    OrbitRecord.bearing += triggerDelta();
    const Vec3 want = {pl.x + kvSin(OrbitRecord.bearing) * OrbitRecord.distance, pl.y + OrbitRecord.height,
                       pl.z + kvCos(OrbitRecord.bearing) * OrbitRecord.distance};
    CameraData.target = Add(pl, {0.0f, HeadHeight(), 0.0f});
    Vec3 start = cam::PreviousView.position;
    Vec3 move = Sub(want, start);
    // A blocked move keeps the whole previous position instead of sliding up to the contact point.
    CameraData.position = CheckCameraLineHitsLand(&start, &move, 8.0f) ? cam::PreviousView.position : want;
}

void CameraModeTriggerTurnOrbit(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    CameraData.target = Add(PlayerPos(), {0.0f, HeadHeight(), 0.0f});
    // Turns about 3 degrees a pass, and the left trigger wins when both are held.
    if (Pad0().leftTrigger > 128)
        CameraData.angleY += 546;
    else if (Pad0().rightTrigger > 128)
        CameraData.angleY -= 546;
    CameraData.distance = p->value;
    CameraData.angleX = -3640;
    CameraData.angleZ = 0;
    // The angles and distance alone give no position to test against walls, so the view is derived
    // into a scratch task and its position copied back.
    TaskWork view{};
    DeriveViewFromCamera(&view, 1);
    CameraData.position = view.position;
    if (!IsCameraAdjustOdd()) KeepCameraOutOfWalls();
}

void CameraModeBehindPlayerToPoint(CameraModeParams*) {
    if (Player0() == nullptr) return;
    CameraData.target = CameraAdjust.lookPoint2;
    const Vec3 raisedPlayer = Add(PlayerPos(), {0.0f, 20.0f, 0.0f});
    // Lies on the line from the look point through a spot 20 above the player, 50 units beyond it,
    // so the player stays between the camera and what it looks at.
    CameraData.position = Add(raisedPlayer, Scale(Unit(Sub(raisedPlayer, CameraAdjust.lookPoint2)), 50.0f));
    PushCameraOutOfObstacles(&CameraData.position);
    KeepCameraOutOfWalls();
    CameraData.angleZ = 0;
}
