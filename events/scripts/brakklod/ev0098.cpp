// Brakklod wakes on Skarnhold.
#include "events/scripts/brakklod/ev0098.h"

#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Plays a waking scene in two parts: HeWakes opens on white, sets the camera and Brakklod behind
// it and lets it clear, then ADream has him speak. All the timing lies in fixed waits, the spoken
// lines included. The white is kept in Ev0098 so that CleanUp can hand it, with his final place,
// to the shared helper.
Ev0098Work Ev0098;

// Both Brakklod's.
constexpr EventMessageTable<2> Ev0098Lines = EnglishInEverySlot<2>({
    "\x07" "Was that... a dream?",             // 0 voice 1144
    "\x07" "More like a nightmare.",           // 1 voice 1145
});
static_assert(Ev0098Lines.AllCentred());

namespace {

constexpr int32_t kHum = 760, kHumParameter = 1800, kFirstVoice = 1144;
constexpr int32_t kStands = 82; // his library's action
constexpr auto Lin = EventCurve::Linear;

Task* Brakklod() { return BrakklodPlayer(); }
// Clears the running face first, so the new letters start at once in its place.
void Face(const char* letters) {
    EV_ClearFaceAnim(Brakklod());
    EV_SetFaceAnim(Brakklod(), letters);
}

void HeWakes() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    InitEventSoundSlots(1);
    PlaceBrakklod(kEv0098At, kEv0098Heading);
    // Starts at full white with a step so small that 25 frames take off only 0.03, which keeps the
    // picture hidden while the camera is set.
    Ev0098.fade = EV_CreateScreenFade(-0.0012f, 1.0f, 1.0f, 1.0f, 1.0f);
    StartEventSound(0, kHum, kHumParameter);
    SetEventSoundParamA(0, -120, 120);
    EV_Wait(25);
    EV_CameraPerspective(Lin, 1, 0x238E);
    CameraShot(Lin, 0, {-6.81f, -61.59f, -4.03f}, 0x055C, 0x57CF, 0);
    EV_CameraMoveA(Lin, 120, 11.38f, -64.47f, -16.06f);
    // From about 0.97 the quicker step clears the white in some 61 frames, well inside the
    // camera's move of 120.
    if (Ev0098.fade) EV_SetScreenFadeStep(Ev0098.fade, -0.016f);
    EV_Wait(40);
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kStands), BrakklodSceneTexlist(), 1.0f, kControlMotionLoop, 8);
    EV_Wait(100);
    StopEventSound(0);
}

void ADream() {
    CameraShot(Lin, 0, {-2.92f, -64.06f, 5.04f}, 0x095C, 0x25CF, 0);
    // The waits and timed lines below come to 160 frames, so this move of 200 never comes to rest
    // during the speech.
    EV_CameraMoveA(Lin, 200, -6.52f, -64.06f, 9.84f);
    EV_PlayVoiceAfter(kFirstVoice);
    EV_Wait(5);
    Face("EE");
    EV_MsgShowTimed(40, Ev0098Lines.Line(0));
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
    EV_Wait(10);
    Face("DF");
    EV_Wait(15);
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_MsgShowTimed(60, Ev0098Lines.Line(1));
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
    EV_Wait(30);
}

// Played or skipped he stands where he came to (a skip before the scene put
// him there left him where the fortress's act starts), the white gone.
void CleanUp() {
    LeaveHimWhereHeCameTo(Ev0098.fade, kEv0098At, kEv0098Heading);
}

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev0098Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0098);
        HeWakes();
        ADream();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0098Header = {Ev0098Main, Packs};

void BindEv0098() { BindBrakklodSceneKit(); }
