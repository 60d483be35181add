// Brakklod back in Vellgrove after the past.
#include "events/scripts/brakklod/ev0086.h"

#include "core/task.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Brings Brakklod out of the white onto a street: Play clears the shared work, opens on a full
// white screen, places him, clears the white, then has him look round and speak three lines. The
// white is kept in Ev0086 from Opening until BackInTheCity ends, and CleanUp frees it too. Both
// modes use PlaceHim, so he ends on the same spot. BindEv0086 binds the shared scene kit and has
// to run before Play.
Ev0086Work Ev0086;

// All Brakklod's, a voice each.
constexpr EventMessageTable<3> Ev0086Lines = EnglishInEverySlot<3>({
    "\x07" "Ugh... where am I now?",           // 0 voice 1032
    "\x07" "This is the city again!",          // 1 voice 1033
    "\x07" "What is happening to me?",         // 2 voice 1034
});
static_assert(Ev0086Lines.AllCentred());

namespace {

constexpr int32_t kHum = 760, kHumParameter = 1800, kFirstVoice = 1032;
constexpr int32_t kWonders = 16; // BrakklodEvMotion16
constexpr Vec3 kAt = {kEv0086AtX, kEv0086AtY, kEv0086AtZ};
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;

// The points he looks along as he looks about, and the frames after each.
struct Look {
    Vec3 at;
    int32_t frames;
};
// His gaze goes out over three points and back again, then rests on the middle one. The waits add
// up to 5 * 10 + 70 = 120 frames.
constexpr Look kLooks[] = {
    {{-507.69f, 16.52f, 951.60f}, 10}, {{-528.20f, 16.52f, 1001.11f}, 10}, {{-564.25f, 16.52f, 1014.02f}, 10},
    {{-528.20f, 16.52f, 1001.11f}, 10}, {{-507.69f, 16.52f, 951.60f}, 10}, {{-528.20f, 16.52f, 1001.11f}, 70},
};

Task* Brakklod() { return BrakklodPlayer(); }
void Face(const char* letters) {
    EV_ClearFaceAnim(Brakklod());
    EV_SetFaceAnim(Brakklod(), letters);
}
void Says(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0086Lines.Line(static_cast<std::size_t>(line)));
}
void PlaceHim() { PlaceBrakklod(kAt, kEv0086Heading); }

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    // The sound slots are set up before the hum is started in slot 0.
    InitEventSoundSlots(1);
    EV_StopPlayer(0);
    EV_SetRunning();
    StartEventSound(0, kHum, kHumParameter);
    Ev0086.white = EV_CreateScreenFade(1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(1);
}

void BackInTheCity() {
    PlaceHim();
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodStandingAction(), BrakklodSceneTexlist(), 0.5f, kLoop, 0);
    EV_CameraMoveA(Ease, 0, -529.21f, 5.53f, 991.10f);
    EV_CameraMoveB(Ease, 0, 0x0C00, 0x2100, 0);
    EV_Wait(30);
    // At -0.0167 a frame the white needs about 60 frames to clear. The four waits of 30 that
    // follow give it 120 before it is freed, and the hum stops halfway through the clearing.
    if (Task* white = Ev0086.white) EV_SetScreenFadeStep(white, kEv0086Clearing);
    EV_Wait(30);
    StopEventSound(0);
    EV_CameraMoveB(Ease, 60, 0x0100, 0x2100, 0);
    EV_Wait(30);
    EV_Wait(30);
    // This glide of 300 frames outlasts the act and carries on while he looks about.
    EV_CameraMoveA(Ease, 300, -548.04f, 6.16f, 973.18f);
    EV_Wait(30);
    FreeTaskRef(Ev0086.white);
}

void HeLooksAbout() {
    Face("H");
    Says(0);
    EV_Wait(30);
    for (const Look& look : kLooks) {
        EV_LookAlong(Brakklod(), look.at.x, look.at.y, look.at.z);
        EV_Wait(look.frames);
    }
    Face("DC");
    Says(1);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(60);
}

// The window stays up: the scene's end closes it.
void HeWonders() {
    // The standing loop is cleared so that motion 16 follows now, blended in over 16.
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodEvMotion(kWonders), BrakklodSceneTexlist(), 0.5f, kLoop, 16);
    Face("D");
    Says(2);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(60);
}

// Played or skipped he stands on his spot, and the field's camera takes
// over from a view behind him.
void CleanUp() {
    PlaceHim();
    EV_CameraMoveA(Ease, 0, kEv0086ViewX, kEv0086ViewY, kEv0086ViewZ);
    EV_CameraMoveB(Ease, 0, 0xFD00, 0x8800, 0);
    EV_StopPlayer(0);
    FreeEventSoundSlots();
    FreeTaskRef(Ev0086.white);
    // A frame passes with the new view set before the field's camera takes over.
    EV_Wait(1);
    HandBackControl();
}

// No packs of its own: Brakklod's are the player's.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev0086Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0086);
        Opening();
        BackInTheCity();
        HeLooksAbout();
        HeWonders();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0086Header = {Ev0086Main, Packs};

void BindEv0086() { BindBrakklodSceneKit(); }
