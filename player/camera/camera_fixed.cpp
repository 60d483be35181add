// Fixed and preset views, views built from points other code stores, the
// anchor camera with zoom levels, event and object-driven cameras and the
// pad-driven inspection cameras.
#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_camera.h"
#include "platform/kv/vector.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera_local.h"

using namespace cam;

// Filled by other code and consumed by CameraModeFromCameraTask, which sets applied once it has
// taken the values.
ObjectCameraRecord ObjectCamera;

namespace {

// PairTask and PairSegment are the input of CameraModeBetweenPlayerAndTask, stored by
// SetCameraParamPair.
TaskWork* PairTask;
Vec3 PairSegment[2];
int32_t LookPitchOffset, LookYawOffset;
// Distance and pitch are shared by both inspection orbits and survive a change of mode. The pitch
// of -2048 is about 11 degrees, which places the camera above its target.
float DebugDistance = 50.0f;
int32_t DebugPitch = -2048;
// The last position and target are the ones actually used in the previous call, after the wall
// check, and feed the smoothing of the next.
struct GuidedState {
    float lift;
    Vec3 lastPosition, lastTarget;
    int32_t subState;
    int32_t pairIndex;
} Guided;

constexpr int kLookSound = 197;

void lookAtFromParams(const CameraModeParams* p) {
    CameraData.target = p->target;
    CameraData.position = p->position;
    CameraData.angleZ = 0;
}

// The orbit of the inspection cameras: stick turns, distance by buttons.
void debugOrbit(const PadState& pad, Vec3 target) {
    // This button returns distance and pitch to their starting values but keeps the yaw.
    if (pad.pressed & 0x2) {
        DebugDistance = 50.0f;
        DebugPitch = -2048;
    }
    // The dead zone works on the scaled value: a stick of 19 gives 4864 and no turn, while 20
    // gives 5120 and turns by 80 units.
    auto stick = [](int16_t v) { return (v * 256 > 5000 || v * 256 < -5000) ? v * 256 / 64 : 0; };
    CameraData.angleY += stick(pad.x1);
    DebugPitch += stick(pad.y1);
    // A trigger value of -128 maps to 0 and 127 to 65280. Only the difference counts, so equal
    // triggers cancel out, and a full difference changes the distance by about 6.5 a call.
    const int32_t l = (pad.leftTrigger + 128) * 256 % 65536, r = (pad.rightTrigger + 128) * 256 % 65536;
    DebugDistance += 0.0001f * static_cast<float>(l - r);
    if (pad.held & 0x1) DebugDistance += 2.0f;
    if (pad.held & 0x100) DebugDistance -= 2.0f;
    // Keeps the camera from reaching or passing through its target; there is no upper bound.
    DebugDistance = std::fmax(DebugDistance, 5.0f);
    CameraData.target = target;
    CameraData.distance = DebugDistance;
    CameraData.angleX = DebugPitch;
    CameraData.angleZ = 0;
}

} // namespace

// CameraData keeps whatever the last mode left in it.
void CameraModeEmpty(CameraModeParams*) {}

// Besides filling CameraData, this writes the view at once, so a caller needn't wait for the
// regular camera step.
void FixedViewFromParams(CameraModeParams* p) {
    lookAtFromParams(p);
    if (CameraView) DeriveViewFromCamera(CameraView, 2);
}

void CameraModeNull(CameraModeParams*) {
    CameraData.target = {0.0f, 0.0f, 0.0f};
    CameraData.distance = 50.0f;
    CameraData.angleX = CameraData.angleY = CameraData.angleZ = 0;
}

void CameraModeFixedFromParams(CameraModeParams* p) {
    lookAtFromParams(p);
    // Has to follow lookAtFromParams, which sets the roll to zero.
    if (CurrentLevel == Level::Aerolune && CurrentAct == 2) CameraRollFromGravity();
}

// Splits the shaft by the player's height: a side view from x = 35, a closer one from x = 20 that
// rolls with the player, and below that a camera that stays put.
void CameraModeDeepShaft(CameraModeParams*) {
    const TaskWork* pl = Player0();
    if (pl == nullptr) return;
    const Vec3 p = pl->position;
    if (p.y > -10200.0f) {
        CameraData.target = {0.0f, p.y - 90.0f, p.z};
        CameraData.position = {35.0f, p.y + 40.0f, p.z};
        CameraData.angleZ = 0;
    } else if (p.y > -18380.0f) {
        CameraData.target = {0.0f, p.y - 100.0f, p.z};
        CameraData.position = {20.0f, p.y + 30.0f, p.z};
        const int32_t want = pl->rotation.y + 32768;
        // The roll moves by 64 units a call when the wanted roll is within 3072 (about 17 degrees)
        // of a half turn, and by 2048 otherwise.
        const int32_t step = AngleAbsDiff(want, 32768) <= 3072 ? 64 : 2048;
        CameraData.angleZ = static_cast<int32_t>(AngleApproach(CameraData.angleZ, want, step));
    } else {
        // Target and position are left alone, so the camera stays where the zone above last put
        // it.
        CameraData.angleZ = 0;
    }
}

// The segment is copied, so the caller's array may go away, and a null segment keeps the old ends.
// The task is kept as a pointer and must stay valid.
void SetCameraParamPair(TaskWork* task, const Vec3* segment) {
    PairTask = task;
    if (segment) {
        PairSegment[0] = segment[0];
        PairSegment[1] = segment[1];
    }
}

// Looks at the midpoint between player and task from the side where the stored line lies.
void CameraModeBetweenPlayerAndTask(CameraModeParams*) {
    if (Player0() == nullptr || PairTask == nullptr) return;
    const Vec3 pl = PlayerPos();
    CameraData.target = Scale(Add(pl, PairTask->position), 0.5f);
    // The line is passed as a start point and a direction, hence the subtraction of the two ends.
    const KvLine line{PairSegment[0], Sub(PairSegment[1], PairSegment[0])};
    Vec3 nearest{};
    kvPointToLineDistance(&CameraData.target, &line, &nearest);
    // The camera's distance equals the separation of the two within limits: 60 apart gives 100,
    // 500 apart gives 350.
    const float d = std::clamp(Length(Sub(pl, PairTask->position)), 100.0f, 350.0f);
    CameraData.position = Add(CameraData.target, Scale(Unit(Sub(nearest, CameraData.target)), d));
    // Raising only the height afterwards can leave the camera farther away than d, but never less
    // than 14 above the player.
    CameraData.position.y = std::fmax(CameraData.position.y, pl.y + 14.0f);
}

// The position is read from the view task's scale field and the target from three of its float
// fields, so whoever sets up this mode must store them there.
void CameraModePresetView(CameraModeParams*) {
    if (CameraView == nullptr) return;
    CameraData.position = CameraView->scale;
    CameraData.target = {CameraView->objectFloat, CameraView->workFloatA, CameraView->workFloatB};
    CameraData.angleZ = 0;
}

void CameraModeLookFromPoint(CameraModeParams* p) {
    const int32_t* base = CameraAdjust.lookAngles;
    // The position is fixed on the first frame, 2 units out from the look point along the turned
    // +z axis. Later changes to lookAngles still turn the view but don't move the camera.
    if (p->frames == 0) {
        CameraData.position =
            Add(CameraAdjust.lookPoint, RotY(RotX(RotZ({0.0f, 0.0f, 2.0f}, base[2]), base[0]), base[1]));
        LookPitchOffset = LookYawOffset = 0;
    }
    const PadState& pad = Pad0();
    // A stick value of 127 gives 127 * 256 * 0.0000625, about 2 degrees a call.
    const int32_t dp = land::RadiansToAngle(pad.y1 * 256 * 0.0000625f * 3.14159265f / 180.0f);
    const int32_t dy = -land::RadiansToAngle(pad.x1 * 256 * 0.0000625f * 3.14159265f / 180.0f);
    const int32_t pitchBefore = LookPitchOffset, yawBefore = LookYawOffset;
    // Each offset stays within 8192 units, 45 degrees, to either side of the base angles.
    LookPitchOffset = std::clamp(LookPitchOffset + dp, -8192, 8192);
    LookYawOffset = std::clamp(LookYawOffset + dy, -8192, 8192);
    // The change is measured after the limits, so pushing against a limit falls silent. Both axes
    // together must move more than 50 units in the call.
    if (std::abs(LookPitchOffset - pitchBefore) + std::abs(LookYawOffset - yawBefore) > 50)
        PlaySound(kLookSound, nullptr, 0, 0);
    else
        StopSoundById(kLookSound);
    CameraData.angleX = base[0] + LookPitchOffset;
    // CameraData's yaw runs from the target to the camera, so the half turn makes the view look
    // outward along the base direction.
    CameraData.angleY = base[1] + 32768 + LookYawOffset;
    CameraData.angleZ = base[2];
}

void CameraModeTriggerSwing(CameraModeParams* p) {
    if (Player0() == nullptr) {
        RestoreCameraMode();
        return;
    }
    // The right trigger wins if both are held. With neither, the yaw drifts by up to 255 units a
    // call toward the camera's bearing from the player.
    if (RightTrigger())
        CameraData.angleY -= 255;
    else if (LeftTrigger())
        CameraData.angleY += 255;
    else
        CameraData.angleY = static_cast<int32_t>(
            AngleApproach(CameraData.angleY, Atan2Angle(CameraData.position.x - PlayerPos().x,
                                                        CameraData.position.z - PlayerPos().z),
                          255));
    // The circle is drawn around the target stored before this call, because the new one is
    // assigned last.
    CameraData.position.x = CameraData.target.x + kvSin(CameraData.angleY) * p->value;
    CameraData.position.z = CameraData.target.z + kvCos(CameraData.angleY) * p->value;
    CameraData.position.y = PlayerPos().y + p->position.y;
    CameraData.target = p->target;
}

// Keeps the camera's present direction from the midpoint and sets its distance to twice the
// separation, so points 50 apart are seen from 100.
void CameraModeMidpointView(CameraModeParams*) {
    const Vec3 a = CameraAdjust.lookPoint, b = CameraAdjust.lookPoint2;
    CameraData.target = Scale(Add(a, b), 0.5f);
    const float d = 2.0f * Length(Sub(a, b));
    CameraData.position = Add(CameraData.target, Scale(Unit(Sub(CameraData.position, CameraData.target)), d));
}

// The position stays, so the camera watches the player from wherever the last mode left it.
void CameraModeWatchFromHere(CameraModeParams*) { CameraData.target = PlayerPos(); }

// Follows the point and angles other code puts in CameraAdjust, at one of three zoom levels: 0
// sits near the anchor looking ahead, 1 and 2 stand farther and farther behind.
void CameraModeGuidedFollow(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    if (p->frames == 0) {
        CameraData.zoomLevel = 1;
        Guided.lift = 0.0f;
        Guided.lastPosition = CameraData.position;
        Guided.lastTarget = CameraData.target;
    }
    const Vec3 anchor = CameraAdjust.lookPoint;
    const int32_t* ang = CameraAdjust.lookAngles;
    const int zoom = CameraData.zoomLevel;
    // A positive lookPoint2.x acts as a switch here: at zoom 1 the camera rises by 0.5 a call
    // while it holds, and falls back at once when it doesn't.
    Guided.lift = (zoom == 1 && CameraAdjust.lookPoint2.x > 0.0f) ? Guided.lift + 0.5f : 0.0f;
    const float head = zoom == 0 ? HeadHeight() * 0.25f : HeadHeight();
    static constexpr Vec3 kPos[3] = {{0, 15, 10}, {0, 30, -80}, {0, 70, -200}};
    static constexpr Vec3 kTgt[3] = {{0, 0, 1000}, {0, 20, 0}, {0, 20, 0}};
    Vec3 posOffset = kPos[zoom % 3];
    if (zoom == 0 && PlayerCharacter() == Character::Gub) posOffset = {0.0f, 20.0f, 15.0f};
    auto turn = [&](Vec3 v) { return RotY(RotX(RotZ(v, ang[2]), ang[0]), ang[1]); };
    Vec3 position = Add(Add(anchor, {0.0f, Guided.lift + head, 0.0f}), turn(posOffset));
    Vec3 target = Add(anchor, turn(kTgt[zoom % 3]));
    // A fifth of the last target is kept, which smooths the motion. The position gets the same
    // treatment except at zoom 0, where it stays fixed to the anchor.
    target = Lerp(target, Guided.lastTarget, 0.2f);
    if (zoom != 0) position = Lerp(position, Guided.lastPosition, 0.2f);
    CameraData.position = position;
    CameraData.target = target;
    KeepCameraOutOfWalls();
    // Saved after the wall check, so the next call smooths from where the camera really was.
    Guided.lastPosition = CameraData.position;
    Guided.lastTarget = CameraData.target;
    const uint32_t pressed = Pad0().pressed;
    // The new level takes effect on the next call. Stepping wraps from 2 to 0 and from 0 to 2, and
    // if both buttons are pressed the second assignment wins.
    if (pressed & 0x10) CameraData.zoomLevel = static_cast<uint8_t>(zoom >= 2 ? 0 : zoom + 1);
    if (pressed & 0x20) CameraData.zoomLevel = static_cast<uint8_t>(zoom <= 0 ? 2 : zoom - 1);
}

void CameraModeDebugOrbit(CameraModeParams*) {
    if (Player0() == nullptr) return;
    debugOrbit(PlayerPads[1], PlayerPos());
}

// The game names no task for this inspection camera to orbit, and a zone
// of this mode sits at the top level where nothing restores it: it orbits
// player 0's task, driven by the third pad, so the view never freezes.
void CameraModeDebugTask(CameraModeParams*) {
    if (Player0() == nullptr) return;
    debugOrbit(PlayerPads[2], PlayerPos());
}

// No level carries inspection viewpoints in this build: give the camera back.
void CameraModeDebugViewpoints(CameraModeParams*) { RestoreCameraMode(); }

void EventCameraMode(CameraModeParams*) {
    // The event camera has to update first, as the lines below copy its view; it runs even when
    // there is no view to copy from.
    EV_CameraUpdate();
    if (CameraView == nullptr) return;
    CameraData.position = CameraView->position;
    CameraData.angleX = CameraView->rotation.x;
    CameraData.angleY = CameraView->rotation.y;
    CameraData.angleZ = CameraView->rotation.z;
}

// Puts the player between camera and target: the camera stands 50 beyond the raised player
// position, on the line coming from the target.
void CameraModeLookAtPointFromPlayer(CameraModeParams* p) {
    CameraData.target = p->target;
    const Vec3 raisedPlayer = Add(PlayerPos(), {0.0f, 7.5f, 0.0f});
    CameraData.position = Add(raisedPlayer, Scale(Unit(Sub(raisedPlayer, p->target)), 50.0f));
}

// Unlike CameraModeFixedFromParams, this leaves the roll as it was.
void CameraModeFixedView(CameraModeParams* p) {
    CameraData.position = p->position;
    CameraData.target = p->target;
}

void CameraModeWatchPlayer(CameraModeParams*) {
    if (Player0() == nullptr) return;
    // The partner player's point joins with the player framework.
    // pending: DistanceToPartnerPlayer()
    CameraData.target = Add(PlayerPos(), {0.0f, HeadHeight(), 0.0f});
}

// Takes position and angles from the stored record instead of aiming at a target, so the record
// must be filled before this mode runs.
void CameraModeFromCameraTask(CameraModeParams*) {
    CameraData.position = ObjectCamera.position;
    CameraData.angleX = ObjectCamera.angles[0];
    CameraData.angleY = ObjectCamera.angles[1];
    CameraData.angleZ = ObjectCamera.angles[2];
    ObjectCamera.applied = 1;
    // The view takes them directly, whatever the attribute of the mode.
    if (CameraView) DeriveViewFromCamera(CameraView, 3);
}
