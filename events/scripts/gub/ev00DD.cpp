// Gub and the frog feel the fortress shake.
#include "events/scripts/gub/ev00DD.h"

#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a scene in two halves, a slow fade out of white and then a shaking camera with rumbles,
// each written as a straight run of calls with waits between. The frog and the white screen are
// tasks the scene makes and keeps in its work, so that the clean-up can free them. The shaking of
// the picture is made of short camera pitch moves at one fixed yaw, with the rumbles placed
// between the runs.
Ev00DDWork Ev00DD;

constexpr EventMessageTable<4> Ev00DDLines = EnglishInEverySlot<4>({
    "\x07"
    "I don't like this\nplace, froggy.", // 0 Gub, voice 1363
    "\x07"
    "If something happens now,\nI saved you for nothing!", // 1 Gub, voice 1364
    "\x07"
    "Nobody would come\nto save us both...", // 2 Gub, voice 1365
    "\x07"
    "We'd better get going!", // 3 Gub, voice 1366
});
static_assert(Ev00DDLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 81, kSoundSlots = 1, kFirstVoice = 1363;
constexpr int32_t kHum = 760, kRumble = 1333, kLongSound = 1800;
constexpr int32_t kGubLooks = 31; // GubEvMotion31
constexpr int32_t kShakeYaw = 0x6993;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];

Task* Gub() {
    return GubPlayer();
}
void Rumbles(int32_t volume) {
    PlaySoundAtPos(kRumble, nullptr, 0, volume, kEv00DDGubX, kEv00DDGubY, kEv00DDGubZ);
}
// The close follows at once, so the frame count given to EV_MsgShowTimed is what keeps the line on
// screen.
void LineFor(std::size_t line, int32_t frames) {
    EV_MsgShowTimed(frames, Ev00DDLines.Line(line));
    EV_MsgClose();
}
// `count` pitch moves of `frames` at the shaking yaw, alternating `a` and
// `b`, each followed by 3 frames; `voiceAfter` (when not 0) is asked for
// after that move.
void Shake(int count, int32_t frames, int32_t a, int32_t b, bool lastWaits = true, int voiceAfter = 0,
           int32_t lastTwo = -1) {
    for (int k = 0; k < count; ++k) {
        int32_t pitch = k % 2 == 0 ? a : b;
        // Overrides the alternation for the last two moves: with 13 moves and 0x04CB, k = 11 and
        // 12 both take 0x04CB, so the shaking settles on one pitch.
        if (lastTwo >= 0 && k >= count - 2) pitch = lastTwo;
        EV_CameraMoveB(Lin, frames, pitch, kShakeYaw, 0);
        if (voiceAfter != 0 && k + 1 == voiceAfter) EV_PlayVoiceAfter(kFirstVoice + 1);
        // Waiting 3 frames while a move is given 4 or 5 means the next one is asked for before
        // this one has run its length. Without `lastWaits` the final move is left running when the
        // function returns.
        if (lastWaits || k + 1 < count) EV_Wait(3);
    }
}

// The setting and beats 1 and 2: out of the white, Gub and the frog.
void OutOfTheWhite() {
    StartGubScene(-1, 0);
    EV_Wait(1);
    EV_StopPlayer(0);
    InitEventSoundSlots(kSoundSlots);
    LoadSoundBank(kSoundSet);
    Ev00DD.white = EV_CreateScreenFade(-0.0012f, 1.0f, 1.0f, 1.0f, 1.0f);
    StartEventSound(0, kHum, kLongSound);
    SetEventSoundParamA(0, -120, 120);
    EV_SetPosition(Gub(), kEv00DDGubX, kEv00DDGubY, kEv00DDGubZ);
    EV_SetAngle(Gub(), 0, 0x7F79, 0x0119);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    EV_QueueAction(Gub(), GubEvMotion(kGubLooks), GubTexlist(), 1.0f, kControlMotionLoop, 0);
    MakeFrogTurnedAsGub(Ev00DD.frog.Into());
    EV_Wait(1);
    EV_SetGroundFlags(Ev00DD.frog, 0);
    EV_SetPosition(Ev00DD.frog, kEv00DDGubX, kEv00DDGubY - 1.5f, kEv00DDGubZ);
    EV_ClearMotionQueue(Ev00DD.frog);
    EV_QueueAction(Ev00DD.frog, GubFrogReturnRecords[0].get(), Packs[0].list, 1.0f, kControlMotionLoop, 1);
    GubShot(Lin, 0, -5.2f, 11.1f, 180.5f, 0x0584, 0x908F, 0);
    EV_Wait(30);
    // The fade began with a step of -0.0012 and now goes on at -0.02; the ref is tested first in
    // case the fade is already gone.
    if (Task* white = Ev00DD.white) EV_SetScreenFadeStep(white, -0.02f);
    EV_CameraMoveA(Lin, 200, -15.4f, 7.6f, 156.8f);
    EV_Wait(120);
    StopEventSound(0);
    GubShot(Lin, 0, -14.2f, 13.0f, 210.5f, 0xFFCB, 0xE8CE, 0);
    GubShot(Lin, 180, -47.1f, 13.0f, 191.8f, 0xFFCB, 0xEECE, 0);
    EV_PlayVoiceAfter(kFirstVoice);
    EV_Wait(10);
    LineFor(0, 140);
}

// Beats 3 and 4: the floor shakes; time to go.
void TheFloorShakes() {
    GubShot(Lin, 0, 27.7f, 6.7f, 128.3f, 0x04CB, kShakeYaw, 0);
    EV_Wait(30);
    EV_CameraMoveA(Lin, 160, 18.2f, 9.1f, 145.7f);
    Rumbles(120);
    StartRumbleTimed(0, 3);
    Shake(10, 5, 0x04CB, 0x12CB);
    Rumbles(80);
    Shake(5, 4, 0x04CB, 0x09CB);
    Rumbles(30);
    Shake(8, 4, 0x05CB, 0x04CB);
    Rumbles(60);
    // Voice 1364 is asked for after the tenth of these moves, so the speech is under way during
    // the shaking and its text follows once the run is over.
    Shake(13, 4, 0x05CB, 0x04CB, false, 10, 0x04CB);
    Rumbles(20);
    LineFor(1, 120);
    Rumbles(10);
    EV_PlayVoiceAfter(kFirstVoice + 2);
    EV_MsgShowTimed(200, Ev00DDLines.Line(2));
    EV_WaitVoiceEnd();
    EV_MsgClose();
    GubShot(Lin, 0, -19.5f, 21.6f, 222.6f, 0xF5CB, 0xED93, 0);
    EV_CameraMoveA(Lin, 120, -26.4f, 25.3f, 235.4f);
    EV_PlayVoiceAfter(kFirstVoice + 3);
    EV_Wait(10);
    LineFor(3, 60);
    EV_Wait(30);
}

void CleanUp() {
    // The rumbles are played by position and not in a sound slot, so freeing the slots alone would
    // not cover them.
    StopAllSounds();
    FreeEventSoundSlots();
    FreeTaskRef(Ev00DD.white);
    EV_StopPlayer(0);
    FreeTaskRef(Ev00DD.frog);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00DDMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00DD);
        OutOfTheWhite();
        TheFloorShakes();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00DDHeader = {Ev00DDMain, Packs};

void BindEv00DD() {
    // Entry 0 of the table gives the frog's motion its texture list in OutOfTheWhite, so this must
    // come before the scene is played.
    BindFrogPackList(Packs);
}
