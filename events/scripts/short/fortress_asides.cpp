// What the short asides on the fortress share.
#include "events/scripts/short/fortress_asides.h"

#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "platform/sound/music.h"

// Opens, frames and closes short scenes around player 0, who is looked up afresh on each use
// rather than kept. Each opening pairs with the close of its own kind: Brakklod's close stops the
// player, while the other pair leaves his movement alone.
Task* AsideBrakklod() { return EV_GetPlayer(0); }

void BrakklodAsideOpens(bool stopHim) {
    if (stopHim) EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kFortressAsideMusic);
}

void BrakklodAsideEnds() {
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
}

void FrameBrakklod(float dx, float dy, float dz, float aimHeight) {
    EV_CameraMoveToTaskOffset(EventCurve::Linear, 0, AsideBrakklod(), dx, dy, dz);
    EV_CameraLookAtTask(EventCurve::Linear, 0, AsideBrakklod(), 0.0f, aimHeight, 0.0f, 0);
}

// Moves only the camera's position; the aim is left to an earlier FrameBrakklod call.
void DriftBesideBrakklod(float dx, float dy, float dz, int32_t frames) {
    EV_CameraMoveToTaskOffset(EventCurve::Linear, frames, AsideBrakklod(), dx, dy, dz);
}

void BrakklodStopsTalking() { EV_ClearFaceAnim(AsideBrakklod()); }

void OpenAsideLeavingThePlayer() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
}

void EndAsideLeavingThePlayer() {
    EV_CameraOff();
    EV_EnableControl();
}
