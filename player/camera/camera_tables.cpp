// The camera's mode and adjust tables. Modes of one family share their
// function and differ in the control level at which a camera-file entry
// naming them runs (0 the act's default, 1 and 3 zones, 4 obstacles and
// gates, which never run as modes).
#include "player/camera/camera.h"
#include "bosses/machines/coilrax/coilrax.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/robots/q701r/q701r.h"
#include "stages/nimbrel/nimbrel.h"

namespace {

// Camera modes that the stages and bosses drive themselves.
void ShootingStageCameraModeB(CameraModeParams* p) { NimbrelOrbitCamera(p); }
// The parameter block goes through unchanged. Row 47 gives this mode attribute 2, so after the
// call DeriveViewFromCamera builds the view from the position and target in CameraData.
void ShootingStageCameraModeA(CameraModeParams* p) { NimbrelRailCamera(p); }
// Table functions share the CameraModeFunc signature, so this wrapper takes the parameter block
// and drops it. What fillModeParams gathered for the pass is not handed on.
void PerfectMurkoCameraMode(CameraModeParams*) {
    PerfectMurkoCameraPosAlias();
}
// Among the five stage and boss wrappers this one has control level 1 in its row; the others have
// 0 or 2.
void Q701RMode(CameraModeParams* p) {
    Q701RCamera(p); // Q701RCameraMode: mode 55, the Q701R fight's camera
}
// Drops the parameters in the same way as the wrapper for mode 54. With attribute 2 in row 57, the
// pass ends by aiming the view from CameraData.position at CameraData.target.
void CoilraxMode(CameraModeParams*) {
    CoilraxCameraFunc();
}

using F = CameraModeFunc;
// Shorthand for the last column. Rows 20-25, 28-35 and 39-41 carry it and the others hold null, so
// code that reads the column has to allow for null.
constexpr F kFixed = FixedViewFromParams;

} // namespace

// The row index is the mode number, so rows must keep their places: camera-file entries name modes
// by number, and code tests or selects 4, 28-30, 64 and 76 directly. The running number is stored
// in an int8_t, which limits the table to 128 rows. The second number is the attribute that tells
// DeriveViewFromCamera which CameraData fields the function fills: 1 for target, angles and
// distance, 2 for position and target, 3 for position and angles. A row left out at the end would
// be zero-filled, and RunCameraMode returns at once on a null function.
const CameraModeRow CameraModeTable[kCameraModeCount] = {
    {CameraModeOrbitPlayer, 0, 1, 1, nullptr},         // 0
    {CameraModeOrbitPlayer, 1, 1, 0, nullptr},
    {CameraModeOrbitPlayer, 3, 1, 0, nullptr},
    {CameraModeOrbitPlayer, 4, 1, 0, nullptr},
    {CameraFollowPlayerCore, 0, 2, 1, nullptr},        // 4
    {CameraFollowPlayerCore, 1, 2, 0, nullptr},
    {CameraFollowPlayerCore, 3, 2, 0, nullptr},
    {CameraFollowPlayerCore, 4, 2, 0, nullptr},
    {CameraFollowPlayerCore, 0, 2, 1, nullptr},        // 8
    {CameraFollowPlayerCore, 1, 2, 0, nullptr},
    {CameraFollowPlayerCore, 3, 2, 0, nullptr},
    {CameraFollowPlayerCore, 4, 2, 0, nullptr},
    {CameraModeLooseChase, 0, 2, 1, nullptr},          // 12
    {CameraModeLooseChase, 1, 2, 0, nullptr},
    {CameraModeLooseChase, 3, 2, 0, nullptr},
    {CameraModeLooseChase, 4, 2, 0, nullptr},
    {CameraModeAutoFollow, 0, 2, 1, nullptr},          // 16
    {CameraModeAutoFollow, 1, 2, 0, nullptr},
    {CameraModeAutoFollow, 3, 2, 0, nullptr},
    {CameraModeAutoFollow, 4, 2, 0, nullptr},
    {CameraModeFixedWatchPlayer, 0, 2, 0, kFixed},     // 20
    {CameraModeFixedWatchPlayer, 1, 2, 0, kFixed},
    {CameraModeFixedWatchPlayer, 3, 2, 0, kFixed},
    {CameraModeFixedWatchPlayer, 0, 2, 0, kFixed},     // 23
    {CameraModeFixedWatchPlayer, 1, 2, 0, kFixed},
    {CameraModeFixedWatchPlayer, 3, 2, 0, kFixed},
    {CameraModeBehindPlayerToPoint, 0, 2, 0, nullptr}, // 26
    {CameraModeBehindPlayerToPoint, 1, 2, 0, nullptr},
    {CameraModeFixedFromParams, 0, 2, 0, kFixed},      // 28
    {CameraModeFixedFromParams, 1, 2, 0, kFixed},
    {CameraModeFixedFromParams, 3, 2, 0, kFixed},
    {CameraModeCircleAroundPoint, 0, 2, 0, kFixed},    // 31
    {CameraModeCircleAroundPoint, 1, 2, 0, kFixed},
    {CameraModeCircleAroundPoint, 3, 2, 0, kFixed},
    {CameraModeAbovePlayerFromPoint, 0, 2, 0, kFixed}, // 34
    {CameraModeAbovePlayerFromPoint, 1, 2, 0, kFixed},
    {CameraModeTriggerTurnOrbit, 0, 3, 0, nullptr},    // 36
    {CameraModeTriggerTurnOrbit, 1, 3, 0, nullptr},
    {CameraModeTriggerTurnOrbit, 3, 3, 0, nullptr},
    {CameraModeRayFromPoint, 0, 2, 0, kFixed},         // 39
    {CameraModeRayFromPoint, 1, 2, 0, kFixed},
    {CameraModeRayFromPoint, 3, 2, 0, kFixed},
    {CameraModeAutoFollowParams, 0, 2, 0, nullptr},    // 42
    {CameraModeAutoFollowParams, 1, 2, 0, nullptr},
    {CameraModeAutoFollowParams, 3, 2, 0, nullptr},
    {CameraModeNull, 2, 1, 0, nullptr},                // 45
    {ShootingStageCameraModeB, 2, 3, 0, nullptr},      // 46
    {ShootingStageCameraModeA, 2, 2, 0, nullptr},      // 47
    {CameraModeDeepShaft, 0, 2, 0, nullptr},           // 48
    {CameraModeGuidedFollow, 0, 2, 0, nullptr},        // 49
    {CameraModeChaseTargetAround, 2, 3, 0, nullptr},   // 50
    {CameraModeChaseTarget, 0, 3, 0, nullptr},         // 51
    {CameraModeSpinAroundPoint, 0, 3, 0, nullptr},     // 52
    {CameraModeChaseTargetOffset, 0, 3, 0, nullptr},   // 53
    {PerfectMurkoCameraMode, 0, 2, 0, nullptr},        // 54
    {Q701RMode, 1, 2, 0, nullptr},                     // 55
    {CameraModeBetweenPlayerAndTask, 1, 2, 0, nullptr},// 56
    {CoilraxMode, 0, 2, 0, nullptr},                   // 57
    {CameraModeOrbitPlayerTilted, 0, 1, 1, nullptr},   // 58
    {CameraModeOrbitPlayerTilted, 1, 1, 0, nullptr},
    {CameraModeTriggerOrbit, 2, 2, 0, nullptr},        // 60
    {CameraModeEmpty, 4, 2, 0, nullptr},               // 61: gate entries
    {CameraModePresetView, 0, 2, 0, nullptr},          // 62
    {CameraModeCloseFollow, 0, 2, 0, nullptr},         // 63
    {CameraModeFirstPersonLook, 4, 3, 0, nullptr},     // 64
    {CameraModeLookFromPoint, 0, 3, 0, nullptr},       // 65
    {CameraModeTriggerSwing, 0, 2, 0, nullptr},        // 66
    {CameraModeMidpointView, 0, 2, 0, nullptr},        // 67
    {CameraModeWatchFromHere, 0, 2, 0, nullptr},       // 68
    {CameraModeTrailReturn, 0, 2, 1, nullptr},         // 69
    {CameraModeTrailReturn, 1, 2, 0, nullptr},
    {CameraModeTrailReturn, 3, 2, 0, nullptr},
    {CameraModeTrailReturn, 4, 2, 0, nullptr},
    {CameraModeDebugTask, 5, 1, 0, nullptr},           // 73
    {CameraModeDebugOrbit, 5, 1, 0, nullptr},          // 74
    {CameraModeDebugViewpoints, 2, 3, 0, nullptr},     // 75
    {CameraModeFirstPerson, 4, 3, 0, nullptr},         // 76
};

// skipFirstBit tests the flag word for being non-zero and turns it into kAdjustSkipFirst.
// RunCameraMode then leaves the adjust function out while framesSinceChange is 0, so the new
// mode's first view appears exactly as computed and the turning starts one pass later.
constexpr uint32_t kNotOnFirstPass = 0x8000;

// The row index is the adjust number, and several numbers are fixed in code. Row 0 stands for a
// cut, 1-4 are the ones settleCheck replaces once the view is at rest, and 5 is forced when a
// first-person camera is left. Rows 6-26 share the timed blend, among them 21, which backups use
// when no zone entry is running. RunCameraMode calls row 27 directly while the free camera is
// active, whatever adjust is selected.
const CameraAdjustRow CameraAdjustTable[kCameraAdjustCount] = {
    {0, CameraAdjustNone},
    {0, CameraAdjustTurnToward},
    {kNotOnFirstPass, CameraAdjustTurnToward},
    {0, CameraAdjustTurnTowardB},
    {kNotOnFirstPass, CameraAdjustTurnTowardB},
    {0, CameraAdjustGlide},
    {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend},
    {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend},
    {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend},
    {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend},
    {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend},
    {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend},
    {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend}, {0, CameraAdjustTimedBlend},
    {0, CameraAdjustFreeCamera},
};

[[maybe_unused]] static const CameraTableHeader CameraTables = {kCameraModeCount, kCameraAdjustCount, CameraModeTable, CameraAdjustTable};
