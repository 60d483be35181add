// Brakklod in the past once more, now in ruin.
#include "events/scripts/brakklod/ev0096.h"

#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Plays a waking scene that opens under full white and clears from it. HeComesTo sets up sound,
// camera and Brakklod while the white hides it, then turns the fade round; HeLooksAbout carries
// the speech and his glances. The fade's task is held in Ev0096 from one step to the next, and
// CleanUp frees it however far the scene has come.
Ev0096Work Ev0096;

// Both Brakklod's.
constexpr EventMessageTable<2> Ev0096Lines = EnglishInEverySlot<2>({
    "\x07" "Not again...!",              // 0 voice 1135
    "\x07" "What does all this mean?",   // 1 voice 1136
});
static_assert(Ev0096Lines.AllCentred());

namespace {

constexpr int32_t kHum = 760, kHumParameter = 1800, kFirstVoice = 1135;
constexpr int32_t kStands = 82; // his library's action
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// His slack face while he comes to.
constexpr const char* kComingTo = "VVVVVVVVVVVVVVVVVV";

Task* Brakklod() { return BrakklodPlayer(); }
void Plays(int32_t n, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(n), BrakklodSceneTexlist(), speed, mode, blend);
}
// Line n goes with voice 1135 + n. The text stays up until it is replaced or closed, so the last
// caller has to close it.
void Says(const char* face, int32_t line) {
    EV_SetFaceAnim(Brakklod(), face);
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0096Lines.Line(static_cast<std::size_t>(line)));
}

void HeComesTo() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    InitEventSoundSlots(1);
    // A step of 1.0 from 0.1 makes the white full at the first step, which covers the camera and
    // placing work that follows.
    Ev0096.fade = EV_CreateScreenFade(1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    StartEventSound(0, kHum, kHumParameter);
    SetEventSoundParamA(0, -120, 120);
    // The event camera seeded twice more from the present one.
    EV_Wait(1);
    EV_CameraOn();
    EV_Wait(1);
    EV_CameraOn();
    CameraShot(Lin, 0, {-6.80f, -69.95f, 1256.00f}, 0x0D00, 0x8E00, 0);
    PlaceBrakklod(kEv0096At, kEv0096Heading);
    EV_StopPlayer(0);
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kStands), BrakklodSceneTexlist(), 0.2f, kOnce, 0);
    EV_SetFaceAnim(Brakklod(), kComingTo);
    EV_Wait(40);
    // The same fade is now run backwards, from full to clear in 60 frames. The test skips this if
    // there is no fade task to turn.
    if (Ev0096.fade) EV_SetScreenFadeStep(Ev0096.fade, -1.0f / 60.0f);
    CameraShot(Ease, 150, {-4.9565f, -69.67f, 1258.17f}, 0x1600, 0x8E00, 0);
    EV_Wait(30);
    EV_SetFaceAnim(Brakklod(), "XBB");
    EV_Wait(50);
}

void HeLooksAbout() {
    Says("EAAD", 0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    // He stands at x -3.00, so x -9.70 and then 2.40 lie to either side of him; the first glance
    // gets 5 frames, the second 20.
    EV_LookAlong(Brakklod(), -9.70f, -66.00f, 1256.00f);
    EV_Wait(5);
    EV_LookAlong(Brakklod(), 2.40f, -66.00f, 1252.00f);
    EV_Wait(20);
    Says("FE", 1);
    // Motion 2 plays once, then motion 7 loops for the rest of the scene.
    Plays(2, 1.0f, kOnce, 8);
    Plays(7, 1.0f, kLoop, 0);
    EV_Wait(50);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    CameraShot(Lin, 0, {7.00f, -68.60f, 1273.72f}, 0x0A00, 0x0800, 0);
    // The drift is given 80 frames but the wait is 60, so the camera is still moving as the scene
    // closes.
    CameraShot(Lin, 80, {3.00f, -68.60f, 1274.50f}, 0x0A00, 0x0800, 0);
    EV_Wait(60);
    EV_MsgClose();
}

// Played or skipped he stands where he came to, and the white is gone.
void CleanUp() {
    HandBackControl();
    EV_StopPlayer(0);
    PlaceBrakklod(kEv0096At, kEv0096Heading);
    FreeTaskRef(Ev0096.fade);
    FreeEventSoundSlots();
}

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev0096Main(int32_t mode) {
    // Clears the reference left by an earlier showing before HeComesTo stores a new one.
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0096);
        HeComesTo();
        HeLooksAbout();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0096Header = {Ev0096Main, Packs};

void BindEv0096() { BindBrakklodSceneKit(); }
