// It was no dream.
#include "events/scripts/final/ev00F6.h"

#include <cstddef>

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"

// Plays a short scene for Zibex alone: he is posed behind a full white screen, the white thins as
// the camera swings round him, and two voiced lines follow with new motions and a closer view.
// Ev00F6Main runs the two beats in order on Play and ends the scene on CleanUp, and the fade kept
// in Ev00F6 is the state they share. BindEv00F6 has to fill the two motion records before Play,
// because the beats queue them.
Ev00F6Work Ev00F6;

constexpr EventMessageTable<2> Ev00F6Lines = EnglishInEverySlot<2>({
    "\x07" "Huh? I know this place...",      // 0 Zibex, voice 1428
    "\x07" "So it wasn't a dream after all!", // 1 Zibex, voice 1429
});
// The build stops here unless the table passes the centring check, so an edited line cannot lose
// it unnoticed.
static_assert(Ev00F6Lines.AllCentred());

namespace {

constexpr int32_t kSoundSlots = 1, kHum = 760, kSoundFrames = 1800, kFirstVoice = 1428;
constexpr int32_t kZibexStandsTall = 123;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear;

// The scene loads no pack of its own.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};
// Zibex's two 15-frame motions of the scene, on his body.
SceneMotionRecord ZibexWakes, ZibexLooksAbout;

Task* Zibex() { return ZibexInScene(); }
void Zib(const SceneMotionRecord& r, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), r.get(), ZibexSceneTexlist(), speed, mode, blend);
}
// Used on Play and again in the clean-up, so that a skipped scene leaves him on the same spot and
// heading as a played one.
void PlaceZibex() {
    EV_SetPosition(Zibex(), kEv00F6AtX, kEv00F6AtY, kEv00F6AtZ);
    EV_SetAngle(Zibex(), kEv00F6Angles[0], kEv00F6Angles[1], kEv00F6Angles[2]);
}
// The camera's angles first, then its place.
void ShotBA(int32_t frames, int32_t ax, int32_t ay, int32_t az, float x, float y, float z) {
    EV_CameraMoveB(Lin, frames, ax, ay, az);
    EV_CameraMoveA(Lin, frames, x, y, z);
}

void OutOfTheWhite() {
    EV_DisableControl();
    EV_SetRunning();
    InitEventSoundSlots(kSoundSlots);
    // A step of 1.0 makes the white full at once, which hides the placing and the first camera
    // cut.
    Ev00F6.white = EV_CreateScreenFade(1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    StartEventSound(0, kHum, kSoundFrames);
    SetEventSoundParamA(0, -120, 120);
    PlaceZibex();
    EV_StopPlayer(0);
    EV_SetFaceAnim(Zibex(), "VVVVVVVVVVVVVVVVVVVVVV");
    Zib(ZibexWakes, 0.5f, kLoop, 0);
    EV_Wait(1);
    EV_CameraOn();
    ShotBA(0, 768, 25856, 0, 19.9f, -37.6f, 1441.1f);
    EV_Wait(30);
    // The 80-frame swing matches the waits of 30 and 50 that follow, so it ends with the beat. The
    // white, losing 1/60 a step, is gone after 60 steps.
    ShotBA(80, 768, 30976, 64768, 16.475f, -37.6f, 1439.2f);
    FadeStep(Ev00F6.white, -1.0f / 60.0f);
    EV_Wait(30);
    NewFace(Zibex(), "XW");
    EV_Wait(50);
}

void NoDream() {
    Zib(ZibexLooksAbout, 0.4f, kLoop, 8);
    EV_PlayVoiceAfter(kFirstVoice);
    NewFace(Zibex(), "EAAAAAF");
    EV_MsgShow(Ev00F6Lines.Line(0));
    EV_Wait(45);
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStandsTall), ZibexSceneTexlist(), 0.5f, kLoop, 8);
    EV_WaitVoiceEnd();
    // A move of 0 frames is a cut; the 90-frame move after it starts from this view.
    ShotBA(0, 768, 9728, 64768, 22.05f, -40.624f, 1450.0f);
    ShotBA(90, 768, 768, 64768, 20.08f, -40.7f, 1453.16f);
    EV_Wait(10);
    EV_MsgShow(Ev00F6Lines.Line(1));
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(15);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    PlaceZibex();
    FreeTaskRef(Ev00F6.white);
    FreeEventSoundSlots();
}

} // namespace

void Ev00F6Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00F6);
        OutOfTheWhite();
        NoDream();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00F6Header = {Ev00F6Main, Packs};

void BindEv00F6() {
    // The body is looked up only once the data modules are loaded; before that both motions are
    // bound to null.
    ObjectNode* body = AreDataModulesLoaded() ? CharacterBody("___ZIBEX_OBJECTS") : nullptr;
    ZibexWakes.Bind(body, 15);
    ZibexLooksAbout.Bind(body, 15);
}
