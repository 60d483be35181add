// Brakklod in the past again.
#include "events/scripts/brakklod/ev008E.h"

#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Brings Brakklod out of a white screen, lets him speak two lines and hands control back. Opening
// takes control and starts the hum, OutOfTheWhite moves him while the flash hides the change, and
// CleanUp ends hum and flash after a full play or a skip. The scene keeps no task of its own, so
// Ev008E holds nothing.
Ev008EWork Ev008E;

// Both Brakklod's, a voice each.
constexpr EventMessageTable<2> Ev008ELines = EnglishInEverySlot<2>({
    "\x07" "Here again...? Where is this place?", // 0 voice 1109
    "\x07" "Something about it feels wrong.",     // 1 voice 1110
});
static_assert(Ev008ELines.AllCentred());

namespace {

constexpr int32_t kHumSound = 760, kHumParameter = 1800, kFirstVoice = 1109;
constexpr int32_t kStands = 82; // his library's standing breath
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;

Task* Brakklod() { return BrakklodPlayer(); }
void Shot(int32_t frames, Vec3 at, int32_t ax, int32_t ay) {
    EV_CameraMoveA(Ease, frames, at.x, at.y, at.z);
    EV_CameraMoveB(Ease, frames, ax, ay, 0);
}
void Says(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev008ELines.Line(static_cast<std::size_t>(line)));
}

void Opening() {
    // One sound slot, number 0, is readied before the hum is started in it.
    InitEventSoundSlots(1);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    StartEventSound(0, kHumSound, kHumParameter);
    SetEventSoundParamA(0, -120, 120);
    EV_Wait(1);
}

void OutOfTheWhite() {
    // White at once, held 30 frames and cleared over 60; the wait of 90 below covers it, so he
    // speaks to a clear screen.
    EV_StartWhiteFlashHold(0, 30, 60);
    PlaceBrakklod(kEv008EAt, kEv008EHeading);
    EV_Wait(1);
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kStands), BrakklodSceneTexlist(), 1.0f, kLoop, 8);
    Shot(0, {-4.51f, -41.16f, 1384.88f}, 0x0400, 0x9CDC);
    // Cut off after 157 of its 200 frames: 90, 7 and 60 are waited before the next shot.
    Shot(200, {-6.15f, -41.16f, 1386.08f}, 0x0400, 0x9CDC);
    EV_Wait(90);
    // Line 0; his mouth runs on into line 1.
    EV_ClearFaceAnim(Brakklod());
    EV_SetFaceAnim(Brakklod(), "ELE");
    EV_Wait(7);
    Says(0);
    EV_Wait(60);
    Shot(0, {7.35f, -36.92f, 1351.20f}, 0x0300, 0xFFDC);
    Shot(100, {7.13f, -41.63f, 1415.03f}, 0x0300, 0xFFDC);
    Says(1);
    EV_Wait(100);
    EV_MsgClose();
}

// Played or skipped he stands where he came to, and the white is gone.
void CleanUp() {
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    PlaceBrakklod(kEv008EAt, kEv008EHeading);
    // A skip can come while the screen is still white.
    EV_FreeWhiteFlash();
    HandBackControl();
}

// No packs of its own: Brakklod's are the player's.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev008EMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev008E);
        Opening();
        OutOfTheWhite();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev008EHeader = {Ev008EMain, Packs};

void BindEv008E() { BindBrakklodSceneKit(); }
