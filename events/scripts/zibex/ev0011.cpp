// Zibex falls into Vellgrove.
#include "events/scripts/zibex/ev0011.h"

#include <array>

#include "characters/frame/character_frame.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"

// Stages Zibex's fall and landing as one blocking script of three beat functions: the fall, a
// black screen behind which the street is set up, and his run to the end point. The black screen
// passes between them through Ev0011: TheFall creates it and InTheDark frees it once the
// townsperson and Zibex are in place. CleanUp puts Zibex on the same end point whether the scene
// was played or skipped. BindEv0011 supplies the townsperson's model and needs the data modules to
// be loaded.
Ev0011Work Ev0011;

namespace {

constexpr const char* kTorvy = "\x07" "Torvy!";
constexpr std::array<const char*, 4> kLines = {
    "\x07" "Torvyyy!",                                  // 0 Zibex, voice 493
    kTorvy,                                              // 1 Zibex, voice 494
    "\x07" "Sorry, pal,\nI'm not who you're after.",     // 2 Zibex, voice 495
    "\x07" "I hope Torvy came\ndown all right...",       // 3 Zibex, voice 496
};
// The English, French and German slots show one text for both calls.
constexpr std::array<const char*, 4> kOneCall = {kTorvy, kTorvy, kLines[2], kLines[3]};

} // namespace

// One list per language slot: slots 0 and 3 tell the two calls apart, slots 1, 2 and 4 show the
// same text twice while the voices still differ.
constexpr EventMessageTable<4> Ev0011Lines = {{kLines, kOneCall, kOneCall, kLines, kOneCall}};
static_assert(Ev0011Lines.AllCentred());

namespace {

// The street: the townsperson stands by where Zibex lands; he runs off
// along it to the end point.
constexpr Vec3 kTownsperson = {-470.0f, 0.0f, 1950.0f};
// 75 above the street: he is put here under cover of the black screen and drops the rest.
constexpr Vec3 kLanding = {-462.0f, 75.0f, 1956.0f};
constexpr Vec3 kHighAbove = {-470.0f, 1000.0f, 1980.0f};
constexpr Vec3 kOutOfSight = {-470.0f, 14000.0f, 1980.0f};
constexpr Vec3 kFirstRun = {-478.0f, 0.0f, 2010.0f};
constexpr Vec3 kLastRunFrom = {kEv0011LastRunFromX, kEv0011LastRunFromY, kEv0011LastRunFromZ};
constexpr Vec3 kEnd = {kEv0011EndX, kEv0011EndY, kEv0011EndZ};

// Zibex's event motions A, B (30 frames), C (25), D and E (15).
enum ZibexMotion : int32_t { kZA = 50, kZB = 51, kZC = 52, kZD = 53, kZE = 54 };
constexpr int32_t kZibexRuns = 4; // entry 4 of his action table
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr int32_t kPeopleObject = 8, kPeopleMotion = 12, kPeopleTexlist = 6;

constexpr int32_t kSoundSet = 78, kWhistle = 1339, kImpact = 1340, kSoundFrames = 1800, kFirstVoice = 493;

TexPackTableEntry Packs[1];
// These three stay null when binding returns early, and InTheDark passes them on as they are.
ObjectNode* PersonObject = nullptr;
Motion* PersonMotion = nullptr;
TexList* PersonTexlist = nullptr;

Task* Zibex() { return EV_GetPlayer(0); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
void Place(Task* t, Vec3 at, int32_t rx, int32_t ry) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, rx, ry, 0);
}
void Zib(int32_t motion, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Zibex(), ZibexEvMotion(motion), ZibexList(), speed, mode, blend);
}
void Fresh(int32_t motion, float speed, int32_t blend) {
    EV_ClearMotionQueue(Zibex());
    Zib(motion, speed, kLoop, blend);
}
// Apart from Fresh because the run comes from the library's action table, not from his event
// motions.
void Runs(float speed, int32_t blend) {
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexRuns), ZibexList(), speed, kLoop, blend);
}
void Line(int32_t line) { EV_MsgShow(Ev0011Lines.Line(static_cast<std::size_t>(line))); }
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
void Impact() { PlayEventSoundOneShot(kImpact, 100, 0, 0); }
// Both moves take 0 frames, so the camera is there at once and a timed move after it starts from
// this view.
void Cut(Vec3 at, int32_t ax, int32_t ay) {
    EV_CameraMoveA(EventCurve::Linear, 0, at.x, at.y, at.z);
    EV_CameraMoveB(EventCurve::Linear, 0, ax, ay, 0);
}

// Beats 1 to 5: the fall, seen from below and from above, and the impact.
void TheFall() {
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(1);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    Place(Zibex(), kHighAbove, 0xF700, 0xB170);
    EV_Wait(1);
    Runs(2.5f, 0);
    StartEventSound(0, kWhistle, kSoundFrames);
    // The slide needs its start value first: 8000 is set and given a frame before the slide to
    // -8000 begins. 80 + 100 = 180 of its 200 frames pass before the shot from above starts it
    // afresh.
    SetEventSoundParamC(0, 8000, 1);
    SetEventSoundParamA(0, -30, 1);
    EV_Wait(1);
    SetEventSoundParamC(0, -8000, 200);
    EventShotAt(EventCurve::Linear, 0, kHighAbove, {0.0f, -60.0f, -40.0f});
    EV_Wait(80);
    Cut({kTownsperson.x + 30.0f, 4.0f, kTownsperson.z - 20.0f}, 0x3000, 0x0800);
    EV_CameraMoveB(EventCurve::Linear, 100, 0x3800, 0x0800, 0);
    EV_Wait(100);
    // Zibex is taken far up out of the picture; the camera falls in his place, from y 120 to 8 in
    // 100 frames while turning 0x6000, 135 degrees.
    Place(Zibex(), kOutOfSight, 0xF800, 0x42B8);
    Cut({kTownsperson.x, 120.0f, kTownsperson.z + 40.0f}, 0xBC00, 0x0200);
    EV_CameraMoveA(EventCurve::Linear, 100, kTownsperson.x, 8.0f, kTownsperson.z + 40.0f);
    EV_CameraMoveB(EventCurve::Linear, 100, 0xBC00, 0x6200, 0);
    SetEventSoundParamA(0, 100, 1);
    SetEventSoundParamC(0, 8000, 1);
    EV_Wait(1);
    SetEventSoundParamC(0, -8000, 100);
    EV_Wait(100);
    StopEventSound(0);
    StartRumbleTimed(0, 3);
    Ev0011.black = EV_CreateScreenFade(1.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        Impact();
        EV_Wait(5);
    }
}

// Beats 6 to 11: in the dark he calls Torvy; the picture returns on him
// beside the townsperson.
void InTheDark() {
    // The black screen hides everything from here until it is freed: 1 + 40 + 45 + 70 = 156
    // frames, in which the townsperson appears and Zibex changes place and pose.
    EV_CreateActorAt(Ev0011.townsperson.Into(), kTownsperson.x, kTownsperson.y, kTownsperson.z, 0, 0x8C0D, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0011.townsperson, 0);
    EV_ClearMotionQueue(Ev0011.townsperson);
    EV_QueueMotion(Ev0011.townsperson, PersonObject, PersonMotion, PersonTexlist, 0.5f, kLoop, 0);
    Place(Zibex(), kLanding, 0, 0x5261);
    Fresh(kZA, 1.0f, 0);
    EV_Wait(40);
    Line(0);
    Voice(0);
    EV_Wait(45);
    Line(1);
    Voice(1);
    EV_Wait(70);
    // No frame is waited between this and the new camera below, so the picture returns already on
    // the new view.
    FreeTaskRef(Ev0011.black);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Zibex(), 0.0f, 0.0f, 0.0f, 0);
    // Only 30 + 65 = 95 of the 600 frames run before HeRunsOff ends the orbit, about a sixth of
    // the quarter turn from 0x4000 to 0x8000.
    EV_CameraOrbitTask(EventCurve::Linear, 600, Zibex(), 15.0f, 0, 0x4000, 0, 80.0f, 0, 0x8000, 0, 80.0f);
    Zib(kZB, 1.0f, kOnce, 0);
    EV_Wait(30);
    Zib(kZA, 1.0f, kLoop, 0);
    EV_Wait(65);
}

// Beats 12 to 23: he gets up, speaks to the townsperson and runs off.
void HeRunsOff() {
    EV_MsgClose();
    EV_CameraFollowOff();
    EV_CameraLookOff();
    // A copy taken once: the close shots below stay on the spot where he is now, even if he moves.
    // Without his work the townsperson's place serves.
    const Vec3 z = Zibex() && Zibex()->work ? Zibex()->work->position : kTownsperson;
    Cut({z.x - 20.0f, z.y + 3.0f, z.z + 20.0f}, 0xFC00, 0x6000);
    EV_CameraMoveB(EventCurve::Linear, 10, 0xF800, 0x6000, 0);
    Zib(kZC, 0.7f, kOnce, 0);
    EV_Wait(25);
    Impact();
    EV_Wait(40);
    EventShotAt(EventCurve::Cosine, 0, {z.x, z.y + 6.0f, z.z}, {-25.0f, 6.0f, 25.0f});
    EventShotAt(EventCurve::Cosine, 100, {z.x, z.y + 6.0f, z.z}, {-30.0f, 10.0f, 12.0f});
    Fresh(kZD, 0.2f, 8);
    EV_Wait(10);
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), "G");
    Voice(2);
    Line(2);
    EV_Wait(70);
    Fresh(kZE, 0.8f, 8);
    EV_MsgClose();
    EV_Wait(10);
    Runs(2.0f, 8);
    EV_Wait(30);
    // About 56 units from the landing spot at 2.0 a frame take 28 frames, so he is there when the
    // camera cuts to kFirstRun.
    EV_MoveToPointEx(Zibex(), kFirstRun.x, kFirstRun.y, kFirstRun.z, 2.0f, 0.06f);
    EV_Wait(30);
    Cut({kFirstRun.x + 30.0f, 10.0f, kFirstRun.z - 10.0f}, 0xF800, 0xD000);
    EV_CameraMoveB(EventCurve::Linear, 70, 0xF800, 0xB800, 0);
    EV_Wait(25);
    Voice(3);
    Line(3);
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), "D");
    EV_SetAngle(Ev0011.townsperson, 0, 0x55CD, 0);
    EV_Wait(1);
    // The last stretch is 60 units long; at 1.5 a frame that is 40 frames, inside the 50 waited
    // before the text closes.
    Place(Zibex(), kLastRunFrom, 0, kEv0011LastRunRotationY);
    EventShotAt(EventCurve::Linear, 0, kEnd, {30.0f, 12.0f, -40.0f});
    EventShotAt(EventCurve::Linear, 150, kEnd, {36.0f, 14.0f, -46.0f});
    EV_MoveToPointEx(Zibex(), kEnd.x, kEnd.y, kEnd.z, 1.5f, 0.06f);
    EV_Wait(50);
    EV_MsgClose();
    EV_Wait(120);
    EV_StopPlayer(0);
}

void CleanUp() {
    EV_StopPlayer(0);
    FreeEventSoundSlots();
    // After a full play the black screen is already gone; after a skip in the dark it is still up,
    // so it is released here too.
    FreeTaskRef(Ev0011.black);
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    EV_SetAngle(Zibex(), 0, kEv0011EndRotationY, 0);
    EV_Wait(1);
    // Skipped during the fall he left the wait still falling onto the street
    // a little under his end point: put back on it, standing now.
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    FreeTaskRef(Ev0011.townsperson);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0011Main(int32_t mode) {
    if (mode == EventMode::Play) {
        TheFall();
        InTheDark();
        HeRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0011Header = {Ev0011Main, Packs};

void BindEv0011() {
    // Written before the early return, so the list has its end mark even when nothing else can be
    // bound.
    Packs[0] = {nullptr, nullptr};
    // Without the field's library the townsperson stands without a model.
    if (!AreDataModulesLoaded()) return;
    PersonTexlist = BoundExport<TexList>(DataModule::Dad00, "___DAD00_TEXLISTS", kPeopleTexlist);
    PersonObject = BoundExport<ObjectNode>(DataModule::Dad00, "___MODEL_VG_PEOPLE_OBJECTS", kPeopleObject);
    PersonMotion = BoundExport<Motion>(DataModule::Dad00, "___MODEL_VG_PEOPLE_MOTIONS", kPeopleMotion);
}
