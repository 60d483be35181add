// The white light's scenes' clean-up.
#include "events/scripts/torvy/white_light.h"

#include "events/event_api.h"
#include "events/event_sound.h"

// Ends a scene, freeing its sounds and flash before camera and controls return.
void EndWhiteLightScene() {
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    EV_FreeWhiteFlash();
    EV_CameraOff();
    EV_EnableControl();
}
