// Torvy wins on his own.
#include "events/scripts/torvy/ev0051.h"

#include <array>
#include <cstddef>

#include "core/bind/bound_exports.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a short victory scene: Setting puts Torvy and a crowd in place, HeDidIt moves the camera
// between them and shifts the crowd to its second places, and AllByHimself ends on a recorded run
// under a fade. The work keeps the crowd and the fade for CleanUp, which runs as its own mode.
// Three tables, the two sets of places and kPeople, go together by index. BindEv0051 must have
// filled the model pointers before Setting queues the crowd's motions.
Ev0051Work Ev0051;

constexpr EventMessageTable<2> Ev0051Lines = EnglishInEverySlot<2>({
    "\x07" "I did it!",                        // 0 Torvy, voice 819
    "\x07" "I did it all\nby myself!",         // 1 Torvy, voice 822
});
static_assert(Ev0051Lines.AllCentred());

// Entry i here, in kEv0051CrowdGathered and in kPeople is the same person, so the three tables
// have to keep one order.
const Vec3 kEv0051CrowdFirst[kEv0051Crowd] = {
    {-528.2f, 6.0f, 1244.9f}, {-532.2f, 10.0f, 1243.4f}, {-527.0f, 8.3f, 1272.5f}, {-538.1f, 10.0f, 1269.0f},
    {-533.5f, 6.0f, 1259.1f}, {-534.3f, 6.0f, 1266.9f},  {-539.6f, 10.0f, 1281.7f}, {-541.1f, 8.3f, 1249.9f},
    {-534.7f, 10.0f, 1234.1f}, {-526.9f, 6.0f, 1229.3f},
};
const Vec3 kEv0051CrowdGathered[kEv0051Crowd] = {
    {-431.6f, 3.0f, 1296.6f}, {-460.0f, 7.3f, 1278.9f}, {-452.9f, 7.0f, 1292.4f}, {-413.9f, 8.0f, 1281.9f},
    {-427.6f, 3.0f, 1286.2f}, {-420.7f, 3.0f, 1287.2f}, {-437.0f, 7.3f, 1288.2f}, {-444.6f, 7.0f, 1283.6f},
    {-450.4f, 8.0f, 1279.9f}, {-457.2f, 3.0f, 1281.1f},
};

namespace {

// Frame 0 at rest; 1-229 at full tilt toward 0xC000, off across the square
// to the crowd; the stick let go on the last five.
constexpr std::array<PadInputRecord, 235> RunToTheCrowd() {
    std::array<PadInputRecord, 235> r{};
    // Frame 0 and frames 230-234 are not written and keep the value-initialised record, which
    // leaves the stick at rest at both ends.
    for (int f = 1; f <= 229; ++f) r[static_cast<std::size_t>(f)] = PadStep(0, 0xC000, 255);
    return r;
}
constexpr auto kRun = RunToTheCrowd();

} // namespace

const PadInputList Ev0051RunToTheCrowd = {kRun.data(), static_cast<uint32_t>(kRun.size())};

namespace {

constexpr int32_t kSoundSet = 92, kSoundSlots = 1, kMusic = 93, kCheer = 1337, kSoundFrames = 1800;
// The people library's object and motion of each of the crowd.
struct Person {
    int object, motion;
};
constexpr Person kPeople[kEv0051Crowd] = {{17, 26}, {0, 1},  {15, 23}, {7, 8}, {9, 12},
                                          {18, 26}, {2, 1},  {16, 23}, {5, 8}, {11, 12}};
constexpr int32_t kCrowdFirstFacing = 0x050F;
// His event records: the stand, the jump up, the landing and the cheer.
constexpr int32_t kStands = 37, kJumpsUp = 48, kLands = 49, kCheers = 50;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

// BindEv0051 doesn't write to this table. Static storage starts it zeroed, so its one entry is
// already the null end mark and the scene names no packs of its own.
TexPackTableEntry Packs[1];
TexList* PeopleTexlist = nullptr;
ObjectNode* PeopleObjects[kEv0051Crowd] = {};
Motion* PeopleMotions[kEv0051Crowd] = {};

Task* Torvy() { return EV_GetPlayer(0); }
// Leaves the motion queue as it is, so a caller who wants a clean start has to clear the queue
// first.
void TorvyThenPlays(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    TorvyPlays(TorvyEvMotion(record), speed, mode, blend);
}

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    EventShot(Ease, 0, -474.6f, 5.1f, 1034.2f, 0xF9CE, 0xA2BD, 0);
    // Another shot takes over after 142 frames of waits, about halfway through this 300-frame
    // drift.
    EV_CameraMoveA(Ease, 300, -470.9f, 4.3f, 1037.4f);
    StartEventSound(0, kCheer, kSoundFrames);
    EV_SetPosition(Torvy(), kEv0051TorvyAt.x, kEv0051TorvyAt.y, kEv0051TorvyAt.z);
    EV_SetAngle(Torvy(), 0, kEv0051TorvyFacing, 0);
    EV_Wait(1);
    TorvyThenPlays(kStands, 1.0f, kLoop, 0);
    for (int i = 0; i < kEv0051Crowd; ++i) {
        const Vec3& p = kEv0051CrowdFirst[i];
        EV_CreateEffect(Ev0051.crowd[i].Into(), p.x, p.y, p.z, 0, kCrowdFirstFacing, 0);
    }
    EV_Wait(1);
    // A second pass, one frame after the crowd was made, sets flags and motions. Object, motion
    // and ref share the index i.
    for (int i = 0; i < kEv0051Crowd; ++i) {
        EV_SetGroundFlags(Ev0051.crowd[i], 0);
        EV_QueueMotion(Ev0051.crowd[i], PeopleObjects[i], PeopleMotions[i], PeopleTexlist, 0.5f, kLoop, 0);
    }
}

// Beats 1-4: his first cheer, the crowd's voices, the crowd gathered.
void HeDidIt() {
    NewFace(Torvy(), "K");
    EV_Wait(40);
    EV_ClearFaceAnim(Torvy());
    // The mouth string depends on the speech language: 0 sets "M" before the text goes up, 1 sets
    // "FE" after it. For other values the face stays cleared.
    if (SpeechLanguage == 0) EV_SetFaceAnim(Torvy(), "M");
    EV_MsgShowTimed(0, Ev0051Lines.Line(0));
    if (SpeechLanguage == 1) EV_SetFaceAnim(Torvy(), "FE");
    EV_PlayVoiceAfter(819);
    EV_Wait(100);
    EV_MsgClose();
    EventShot(Ease, 0, -509.8f, 4.8f, 1239.4f, 0x0C00, 0x3B8C, 0);
    EV_CameraMoveA(Ease, 150, -513.5f, 4.8f, 1273.2f);
    EV_PlayVoiceAfter(825);
    EV_Wait(30);
    EV_PlayVoiceAfter(821);
    EV_Wait(30);
    EV_PlayVoiceAfter(824);
    EV_Wait(1);
    EventShot(Ease, 0, -472.0f, 8.4f, 1033.5f, 0xEB84, 0x9772, 0);
    EV_CameraMoveA(Ease, 200, -470.1f, 6.5f, 1036.3f);
    // The crowd is put straight onto its second places with no walk between, right after the cut
    // back to Torvy. They now share one facing, kEv0051CrowdFacing.
    for (int i = 0; i < kEv0051Crowd; ++i) {
        const Vec3& p = kEv0051CrowdGathered[i];
        EV_SetPosition(Ev0051.crowd[i], p.x, p.y, p.z);
        EV_SetAngle(Ev0051.crowd[i], 0, kEv0051CrowdFacing, 0);
    }
    EV_Wait(1);
}

// Beats 5-11: all by himself, his cheer, and his run off to the crowd.
void AllByHimself() {
    // The jump is played once and the landing is looped after it, so he has a motion to hold until
    // the cheer is queued.
    TorvyThenPlays(kJumpsUp, 0.5f, kOnce, 0);
    EV_Wait(15);
    TorvyThenPlays(kLands, 1.0f, kLoop, 0);
    EV_Wait(5);
    EV_PlayVoiceAfter(820);
    EV_Wait(5);
    EV_ClearFaceAnim(Torvy());
    SetFaceFor(Torvy(), "G", "GE");
    EV_MsgShowTimed(0, Ev0051Lines.Line(1));
    SetMusic(kMusic);
    EV_PlayVoiceAfter(822);
    EV_Wait(1);
    EV_MsgClose();
    EV_SetFaceAnim(Torvy(), "bbbbb");
    TorvyThenPlays(kCheers, 1.5f, kOnce, 16);
    EV_Wait(1);
    // This wait depends on the cheer being played once; a looping record has no end to wait for.
    EV_WaitMotionQueueEnd(Torvy());
    EventShot(Lin, 0, -463.7f, 51.4f, 1110.8f, 0xE1CE, 0x0DBD, 0);
    EV_ClearMotionQueue(Torvy());
    EV_StartThread(0, &Ev0051RunToTheCrowd);
    // The recording is 235 frames long and the waits from here come to 130 + 60 + 90 = 280, so it
    // runs out 45 frames into the last wait, when the fade is already well on.
    EV_Wait(130);
    SetEventSoundParamA(0, 120, 60);
    EventShot(Lin, 0, -419.6f, -2.2f, 1316.5f, 0x1384, 0x1172, 0);
    EV_Wait(60);
    SetEventSoundParamA(0, -120, 90);
    // At 1/60 a frame the black is full after 60 frames, and the last 30 of the wait are spent in
    // it.
    Ev0051.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

void CleanUp() {
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    // Releases what Setting made; the fade is made at the very end of the play, so an early end
    // gets here without one.
    for (EventTaskRef& person : Ev0051.crowd) FreeTaskRef(person);
    FreeTaskRef(Ev0051.fade);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// Clearing the work comes first because Setting stores the crowd's refs in it. Modes other than
// Play and CleanUp fall through untouched.
void Ev0051Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0051);
        Setting();
        HeDidIt();
        AllByHimself();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0051Header = {Ev0051Main, Packs};

void BindEv0051() {
    PeopleTexlist = BoundExport<TexList>(DataModule::Dad00, "___DAD00_TEXLISTS", 6);
    // The same i fills both arrays from kPeople, which keeps each object with the motion meant for
    // it.
    for (int i = 0; i < kEv0051Crowd; ++i) {
        PeopleObjects[i] = BoundExport<ObjectNode>(DataModule::Dad00, "___MODEL_VG_PEOPLE_OBJECTS", kPeople[i].object);
        PeopleMotions[i] = BoundExport<Motion>(DataModule::Dad00, "___MODEL_VG_PEOPLE_MOTIONS", kPeople[i].motion);
    }
}
