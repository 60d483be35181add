// The steps the field camera views share.
#include "events/scripts/short/field_view_steps.h"

#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "platform/sound/music.h"

namespace {
// Builds the field views from small steps used in two halves: a look or pan takes the camera and
// controls and holds the view, and a hand-back later returns them. Nothing is stored between the
// halves, so each opening needs a hand-back after it.
constexpr int32_t kViewMusic = 56;
constexpr int32_t kViewFrames = 85;
constexpr FieldViewShot kStationShot = {61952, 43520, 0, {298.0f, 29.3f, 1572.3f}};
constexpr FieldViewShot kPanFrom = {2304, 26112, 0, {-173.35f, 85.6f, 691.45f}};
constexpr FieldViewShot kPanTo = {61440, 15872, 0, {-121.0f, 207.77f, 901.94f}};
constexpr int32_t kPanFrames = 130;
} // namespace

void FieldViewOpening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
}

// Both calls get the same curve and frames, so angles and position arrive together.
void FieldViewCamera(const FieldViewShot& shot, uint8_t curve, int32_t frames) {
    EV_CameraMoveB(curve, frames, shot.angleX, shot.angleY, shot.angleZ);
    EV_CameraMoveA(curve, frames, shot.position.x, shot.position.y, shot.position.z);
}

void FieldViewPlacePlayer(const Vec3& at) {
    EV_SetPosition(EV_GetPlayer(0), at.x, at.y, at.z);
}

void FieldViewMusicAndHold() {
    SetMusic(kViewMusic);
    EV_Wait(kViewFrames);
}

void FieldViewHandBack() {
    EV_CameraOff();
    EV_EnableControl();
}

void FieldViewToTheStation() {
    FieldViewCamera(kStationShot);
    FieldViewHandBack();
    Task* player = EV_GetPlayer(0);
    EV_SetPosition(player, kFieldViewStationSpot.x, kFieldViewStationSpot.y, kFieldViewStationSpot.z);
    EV_SetAngle(player, 0, kFieldViewStationHeading, 0);
}

void FieldViewLook(const Vec3& spot, const FieldViewShot& view) {
    FieldViewOpening();
    FieldViewPlacePlayer(spot);
    FieldViewCamera(view);
    FieldViewMusicAndHold();
}

void FieldViewOrlumbraPan() {
    FieldViewOpening();
    FieldViewCamera(kPanFrom);
    FieldViewCamera(kPanTo, EventCurve::Linear, kPanFrames);
    // The camera call does not wait for its move, so the 130 frames are waited out here; with the
    // 85 of the hold, the pan lasts 215.
    EV_Wait(kPanFrames);
    FieldViewMusicAndHold();
}

void FieldViewHandOverAt(const FieldViewShot& shot) {
    FieldViewCamera(shot);
    // Without this frame the shot would be set and released in the same step, with no time to be
    // seen.
    EV_Wait(1);
    FieldViewHandBack();
}
