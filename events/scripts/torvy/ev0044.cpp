// Torvy arrives in the past.
#include "events/scripts/torvy/ev0044.h"

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/torvy/white_light.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a two-line scene as a timed script. Setting starts the sound set and music and places
// Torvy, then OutOfTheWhite runs the shots, voices and waits from full white to his last line. The
// scene keeps no task refs of its own, so Play has no work to clear, and the ending is left to
// EndWhiteLightScene, which Ev0045 uses too.
constexpr EventMessageTable<2> Ev0044Lines = EnglishInEverySlot<2>({
    "\x07" "I thought I'd come down in the desert...", // 0 Torvy, voice 729
    "\x07" "Where on earth am I?",                     // 1 Torvy, voice 730
});
static_assert(Ev0044Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 78, kSoundSlots = 1, kMusic = 95;
constexpr int32_t kHum = 760, kSoundFrames = 1800;
constexpr uint8_t kLoop = kControlMotionLoop;

// Loads nothing of its own.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Torvy() { return EV_GetPlayer(0); }

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    SetMusic(kMusic);
    EV_SetPosition(Torvy(), kEv0044TorvyAt.x, kEv0044TorvyAt.y, kEv0044TorvyAt.z);
    EV_SetAngle(Torvy(), 0, kEv0044TorvyFacing, 0);
    EV_Wait(1);
}

void OutOfTheWhite() {
    EventShot(EventCurve::Linear, 0, -13.4f, 14.1f, 1345.5f, 0x0700, 0x91DC, 0);
    EV_CameraMoveA(EventCurve::Cosine, 250, -15.2f, 14.1f, 1346.4f);
    // The reverse of Ev0045's closing 60, 30, 0: with no rise, the white is full at once, holds
    // for 30 and clears over 60.
    EV_StartWhiteFlashHold(0, 30, 60);
    // Started for 1800 frames, far more than the waits of 197 before StopEventSound, so that call
    // is what ends it.
    StartEventSound(0, kHum, kSoundFrames);
    SetEventSoundParamA(0, -120, 120);
    EV_Wait(50);
    EV_SetFaceAnim(Torvy(), "EAELBC");
    EV_Wait(7);
    EV_PlayVoiceAfter(729);
    EV_MsgShowTimed(1, Ev0044Lines.Line(0));
    EV_Wait(140);
    StopEventSound(0);
    EV_MsgClose();
    EventShot(EventCurve::Linear, 0, -1.6f, 24.2f, 1318.8f, 0x0700, 0xFFDC, 0);
    EV_CameraMoveA(EventCurve::Cosine, 100, -1.9f, 13.0f, 1382.7f);
    EV_Wait(30);
    // His slow wondering look about, motion B of his frog scenes' set.
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(RecordOf(GubFrogSceneRecords.torvy, 'B'), 0.2f, kLoop, 0);
    EV_PlayVoiceAfter(730);
    EV_MsgShowTimed(0, Ev0044Lines.Line(1));
    EV_Wait(90);
    EV_MsgClose();
    EV_MsgClose();
}

} // namespace

void Ev0044Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Setting();
        OutOfTheWhite();
    } else if (mode == EventMode::CleanUp) {
        EndWhiteLightScene();
    }
}

const EventHeader Ev0044Header = {Ev0044Main, Packs};
