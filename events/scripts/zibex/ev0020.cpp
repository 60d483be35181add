// Zibex follows the light to the mural.
#include "events/scripts/zibex/ev0020.h"

#include <cstdint>

#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/sound/music.h"

Ev0020Work Ev0020;

constexpr EventMessageTable<2> Ev0020Lines = EnglishInEverySlot<2>({
    "\x07" "Whoa! What's this?",                // 0 Zibex, voice 587
    "\x07" "A mural... a huge one!",            // 1 Zibex, voice 588
});
static_assert(Ev0020Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 97, kSlots = 2, kMusic = 40, kSlotFrames = 1800;
constexpr int32_t kHum = 760, kWhoosh = 768, kSplash = 1335, kFlash = 110;
constexpr uint8_t kLoop = kControlMotionLoop;
// His stance and his run, and his event record of 32 frames.
constexpr int32_t kZibexStands = 1, kZibexRuns = 4, kWonders = 24;
// The orbit round him: from a quarter behind at 11 out to 30.
constexpr int32_t kOrbitFrom = -18203, kOrbitTo = -27306;

constexpr Vec3 kLightAt = {-23.14f, 25.0f, -1.6f};
constexpr Vec3 kLightTo = {-445.76f, 25.0f, -11.85f};
constexpr Vec3 kZibexAt = {0.41f, 10.0f, 2.67f};
constexpr Vec3 kRunTo = {kEv0020RunToX, kEv0020RunToY, kEv0020RunToZ};
constexpr Vec3 kSecondRun = {-365.35f, 30.02f, 7.09f};
constexpr Vec3 kWater = {kEv0020WaterX, kEv0020WaterY, kEv0020WaterZ};
// Half way between him and the light where it first shows.
constexpr Vec3 kBetween = {(kZibexAt.x + kLightAt.x) / 2, (kZibexAt.y + kLightAt.y) / 2, (kZibexAt.z + kLightAt.z) / 2};
// The wall painting stands at the end of the way, past his run.
constexpr Vec3 kMural = {-470.0f, 50.0f, 5.0f};

// The water rings' pictures, bound at start-up.
TexPackTableEntry Packs[2];

Task* Zibex() { return ZibexInScene(); }
void Run(int32_t entry, float speed, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexSceneTexlist(), speed, kLoop, blend);
}
void Splash() { EV_CreateWaveEmitter(kWater.x, kWater.y, kWater.z, 0.4f, 1.0f, 3, 10, kEv0020WaveSlot); }

// Beats 1 to 9: the light flies off through the ruin and he runs after it.
void AfterTheLight() {
    SetMusic(kMusic);
    Ev0020.light = EV_CreatePointTask(kLightAt.x, kLightAt.y, kLightAt.z);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0020.light, 0);
    EV_SetPosition(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z);
    EV_SetAngle(Zibex(), 0, 48561, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    StartEventSound(0, kHum, kSlotFrames);
    SetEventSoundParamA(0, -100, 200);
    EV_LookAtPos(Zibex(), kLightAt.x, kLightAt.y, kLightAt.z);
    EventShotAt(EventCurve::Linear, 0, kBetween, {0.0f, 8.0f, 45.0f});
    EventShotAt(EventCurve::Cosine, 100, kBetween, {10.0f, 10.0f, 40.0f});
    EV_Wait(80);
    EV_SetMoveObj(Ev0020.light, kLightAt.x, kLightAt.y, kLightAt.z, kLightTo.x, kLightTo.y, kLightTo.z, 300);
    EV_Wait(20);
    Run(kZibexRuns, 2.5f, 16);
    EV_MoveToPointEx(Zibex(), kRunTo.x, kRunTo.y, kRunTo.z, 1.72f, 0.06f);
    EV_Wait(10);
    EV_LookOff(Zibex());
    EV_Wait(20);
    EventShotAt(EventCurve::Linear, 0, {-120.0f, 20.0f, 2.0f}, {110.0f, 12.0f, 6.0f});
    EV_Wait(50);
    StopEventSound(0);
    EventShotAt(EventCurve::Linear, 0, {-220.0f, 28.0f, 4.0f}, {40.0f, 140.0f, 20.0f});
    EventShotAt(EventCurve::Linear, 150, {-260.0f, 28.0f, 4.0f}, {30.0f, 120.0f, 16.0f});
    EV_Wait(60);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    PlayEventSoundOneShot(kWhoosh, 100, 0, 0);
    EV_CameraLookAtTask(EventCurve::Linear, 0, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_CameraOrbitTask(EventCurve::Linear, 80, Zibex(), 2.0f, 0, kOrbitFrom, 0, 11.0f, 0, kOrbitTo, 0, 30.0f);
    EV_Wait(65);
}

// Beats 10 to 17: the splash through the water and the last of the run.
void ThroughTheWater() {
    EV_CameraFollowOff();
    EV_CameraLookOff();
    Splash();
    EventShotAt(EventCurve::Linear, 0, kWater, {-14.0f, 3.0f, 16.0f});
    PlayEventSoundOneShot(kSplash, 100, 0, 0);
    EV_Wait(30);
    Splash();
    EV_Wait(40);
    EV_ClearMotionQueue(Zibex());
    Run(kZibexRuns, 2.0f, 0);
    EV_FreeWaveEmitter(kEv0020WaveSlot);
    FreeTaskRef(Ev0020.light);
    EV_ClearMoveObjAll();
    EV_Wait(10);
    EV_SetPosition(Zibex(), kSecondRun.x, kSecondRun.y, kSecondRun.z);
    EV_SetAngle(Zibex(), 0, 48172, 0);
    EV_Wait(1);
    EV_MoveToPointEx(Zibex(), kRunTo.x, kRunTo.y, kRunTo.z, 0.5f, 0.06f);
    EV_Wait(20);
    EventShotAt(EventCurve::Linear, 0, kRunTo, {30.0f, 8.0f, -18.0f});
    EV_Wait(20);
    Run(kZibexStands, 1.0f, 8);
    EV_Wait(30);
    ZibexPlaysRecord(kWonders, 0.2f, kLoop, 16);
    EV_Wait(60);
}

// Beats 18 to 24: before the mural; the camera rises along it into the white.
void TheMural() {
    EventShotAt(EventCurve::Linear, 0, kRunTo, {-70.0f, 60.0f, 10.0f});
    EventShotAt(EventCurve::Linear, 200, kRunTo, {-60.0f, 50.0f, 16.0f});
    EV_Wait(10);
    NewFace(Zibex(), "I");
    EV_PlayVoiceAfter(587);
    EV_MsgShow(Ev0020Lines.Line(0));
    EV_Wait(70);
    EventShotAt(EventCurve::Linear, 0, kRunTo, {14.0f, 6.0f, 0.0f});
    EventShotAt(EventCurve::Cosine, 60, kRunTo, {16.0f, 8.0f, 8.0f});
    EV_Wait(30);
    EV_PlayVoiceAfter(588);
    NewFace(Zibex(), "E");
    EV_MsgShowTimed(0, Ev0020Lines.Line(1));
    EV_Wait(30);
    EV_MsgClose();
    EV_MsgClose();
    EventShotAt(EventCurve::Cosine, 60, {kMural.x, kMural.y - 20.0f, kMural.z}, {100.0f, 8.0f, 8.0f});
    EV_Wait(60);
    EventShotAt(EventCurve::Cosine, 500, {kMural.x, kMural.y + 30.0f, kMural.z}, {90.0f, -10.0f, 6.0f});
    EV_Wait(250);
    StartEventSound(1, kFlash, kSlotFrames);
    EV_StartWhiteFlashHold(60, 30, 0);
    EV_Wait(90);
}

// Runs at the end of the scene and again as mode 2: each step is safe
// twice. The water's emitter goes too: a skip can leave it running.
void CleanUp() {
    FreeTaskRef(Ev0020.light);
    EV_ClearMoveObjAll();
    EV_FreeWaveEmitter(kEv0020WaveSlot);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
    EV_FreeWhiteFlash();
}

} // namespace

void Ev0020Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0020);
        LoadSoundBank(kSoundSet);
        InitEventSoundSlots(kSlots);
        EV_CameraOn();
        EV_DisableControl();
        EV_SetRunning();
        EV_StopPlayer(0);
        AfterTheLight();
        ThroughTheWater();
        TheMural();
        CleanUp();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0020Header = {Ev0020Main, Packs};

void BindEv0020() {
    Packs[0] = {"WAVE7_WA", ProgramTexlist("WAVE7_WA")};
    Packs[1] = {nullptr, nullptr};
}
