// Ryn wakes on Skarnhold.
#include "events/scripts/ryn/ev006C.h"

#include "core/task.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Plays a short waking scene for one actor and puts the game back in order afterwards. For Play,
// Ev006CMain clears the work and runs SheComesTo from top to bottom, its waits pacing camera,
// sound, faces and text; for CleanUp it undoes whatever of that was reached. The fade handle in
// Ev006C is shared by both halves. Both put Ryn on the same end position, so a skipped scene
// leaves her where a played one does.
Ev006CWork Ev006C;

constexpr EventMessageTable<3> Ev006CLines = EnglishInEverySlot<3>({
    "\x07" "What... was that?",         // 0 Ryn, voice 961
    "\x07" "Was I dreaming?",           // 1 Ryn, voice 962
    "\x07" "I have to get out of here!", // 2 Ryn, voice 963
});
static_assert(Ev006CLines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kSlots = 1, kHum = 760, kLongSound = 1800, kFirstVoice = 961;
constexpr int32_t kRynStands = 69;
constexpr uint8_t kLoop = kControlMotionLoop;

// The null entry ends the list, so this scene names no texture pack of its own.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Ryn() { return EV_GetPlayer(0); }
void RynStands(uint8_t blend) {
    EV_QueueAction(Ryn(), RynLibraryAction(kRynStands), RynTexlist(), 1.0f, kLoop, blend);
}
void Say(int line, const char* face, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    Face(Ryn(), face);
    EV_MsgShowTimed(frames, Ev006CLines.Line(static_cast<std::size_t>(line)));
}

void SheComesTo() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    InitEventSoundSlots(kSlots);
    Ev006C.fade = EV_CreateScreenFade(-0.0012f, 1.0f, 1.0f, 1.0f, 1.0f);
    Cut({290.17f, 15.8f, 1.76f}, 0x200, 0xD690, 0);
    Place(Ryn(), {kEv006CEndX, kEv006CEndY, kEv006CEndZ}, kEv006CEndHeading);
    EV_Wait(1);
    StartEventSound(0, kHum, kLongSound);
    SetEventSoundParamA(0, -120, 120);
    EV_ClearMotionQueue(Ryn());
    RynStands(8);
    EV_Wait(29);
    // The white starts at 1.0 and loses 0.0012 a frame, so about 0.96 is left after the waits of 1
    // and 29; at 0.016 a frame the rest clears in some 60 frames.
    if (Ev006C.fade) EV_SetScreenFadeStep(Ev006C.fade, -0.016f);
    EV_CameraMoveA(EventCurve::Linear, 200, 277.57f, 15.01f, 10.16f);
    EV_Wait(60);
    StopEventSound(0);
    EV_QueueAction(Ryn(), RynEvMotion(kRynR41), RynTexlist(), 1.0f, kLoop, 0);

    Say(0, "EEE", 0);
    EV_Wait(40);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(40);
    RynStands(8);
    EV_Wait(15);
    // Spelt out instead of going through Say, which takes a single face string, while this line
    // hands SetFaceFor two.
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_ClearFaceAnim(Ryn());
    SetFaceFor(Ryn(), "CDEE", "DF");
    EV_MsgShowTimed(100, Ev006CLines.Line(1));
    EV_ClearFaceAnim(Ryn());
    EV_Wait(15);
    Cut({303.16f, 26.02f, 17.45f}, 0xEE00, 0x1C90, 0);
    EV_CameraMoveA(EventCurve::Linear, 150, 319.48f, 37.99f, 36.8f);
    EV_Wait(15);
    Say(2, "ICCC", 100);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(15);
}

void CleanUp() {
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    FreeTaskRef(Ev006C.fade);
    EV_CameraOff();
    EV_EnableControl();
    // Skipped early she would be left wherever the field had her.
    PlaceRynToStay({kEv006CEndX, kEv006CEndY, kEv006CEndZ}, kEv006CEndHeading);
}

} // namespace

void Ev006CMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev006C);
        SheComesTo();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev006CHeader = {Ev006CMain, Packs};
