// Graxol confronts Torvy at the missile.
#include "events/scripts/torvy/ev0050.h"

#include <cstddef>

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/event_actors.h"
#include "events/objects/actors/graxol_pod.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"

// Runs a confrontation scene in order: Setting places Torvy, Cast spawns pod, cars and crowd, and
// three groups of beats then drive the pod's exit, the machine's fall and the last exchange. The
// shared work holds the crowd and car refs, while the pod and the machine are freed through calls
// of their own. Two sound slots are shared out over the scene, slot 1 passing from the jets to the
// landing's thud. The crowd's models are bound apart from the texture packs, and both binds have
// to be done before the scene plays.
Ev0050Work Ev0050;

constexpr EventMessageTable<6> Ev0050Lines = EnglishInEverySlot<6>({
    "\x07" "So you got to my\nmissile first, brat!",    // 0 Graxol, voice 811
    "\x07" "I'll make every one\nof you pay for this!",  // 1 Graxol, voice 812
    "\x07" "You little fool!",                          // 2 Graxol, voice 813
    "\x07" "Out of my way, or\nyou'll be flattened!",    // 3 Graxol, voice 813
    "\x07" "I'm not scared\nof you!",                    // 4 Torvy, voice 814
    "\x07" "I can do this!",                            // 5 Torvy, voice 815
});
static_assert(Ev0050Lines.AllCentred());

// Goes by index with kPeople: person i stands at spot i with object and motion i, so a reordering
// has to be made in both tables.
const Ev0050Spot kEv0050CrowdAt[kEv0050Crowd] = {
    {{-431.6f, 3.0f, 1296.6f}, 0xB13C}, {{-452.9f, 7.0f, 1292.4f}, 0xCCBC}, {{-460.0f, 5.3f, 1278.9f}, 0xCCBC},
    {{-413.9f, 8.0f, 1281.9f}, 0xB13E}, {{-427.6f, 3.0f, 1286.2f}, 0xB13E}, {{-420.7f, 3.0f, 1287.2f}, 0xB13E},
    {{-444.6f, 7.0f, 1283.6f}, 0xCCBC}, {{-450.4f, 8.0f, 1279.9f}, 0xCCBC}, {{-457.2f, 3.0f, 1281.1f}, 0xCCBC},
};
const Ev0050Spot kEv0050CarsAt[kEv0050Cars] = {
    {{-504.1f, -7.5f, 1167.4f}, 0x3E5D},
    {{-384.5f, -7.5f, 1310.2f}, 0xC08D},
    {{-497.7f, -7.5f, 1369.0f}, 0xBED6},
    {{-499.8f, -7.5f, 1296.5f}, 0x4161},
};

namespace {

constexpr int32_t kSoundSet = 92, kSoundSlots = 2, kSoundFrames = 1800;
// The square's murmur, the pod's jets, the machine's thud and its stamp.
constexpr int32_t kMurmur = 1336, kJets = 1338, kThud = 1335, kStamp = 740;
// The people library's object and motion of each of the crowd.
struct Person {
    int object, motion;
};
// Models may repeat: entries 3 and 7 are both {7, 8}, the same object and motion at two different
// spots.
constexpr Person kPeople[kEv0050Crowd] = {{17, 26}, {0, 2}, {15, 23}, {7, 8}, {9, 12},
                                          {18, 26}, {2, 1}, {7, 8},   {10, 12}};
// His event record: the stand.
constexpr int32_t kStands = 37;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// Where the camera comes to rest on Torvy, from above the machine.
constexpr Vec3 kOnTorvy = {-433.6f, 8.4f, 1253.9f};
constexpr int32_t kOnTorvyPitch = 0xE4E4, kOnTorvyYaw = 0x8057;
// Under the machine's landing: the camera's spot and yaw while it jolts.
constexpr Vec3 kLowOnTorvy = {-423.3f, -0.3f, 1288.4f};
constexpr int32_t kLowYaw = 0x0263;

TexPackTableEntry Packs[4];
// These stay null until BindEv0050People runs. Cast passes them on to EV_QueueMotion unchecked, so
// that bind has to come first.
TexList* PeopleTexlist = nullptr;
ObjectNode* PeopleObjects[kEv0050Crowd] = {};
Motion* PeopleMotions[kEv0050Crowd] = {};

Task* Torvy() { return EV_GetPlayer(0); }

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    EV_PlayVoiceAfter(816);
    EV_Wait(1);
    EV_SetPosition(Torvy(), kEv0050TorvyAt.x, kEv0050TorvyAt.y, kEv0050TorvyAt.z);
    EV_SetAngle(Torvy(), 0, kEv0050TorvyFacing, 0);
    EV_Wait(1);
    EV_LookAlong(Torvy(), -438.8f, 35.0f, 1216.1f);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kStands), 1.0f, kLoop, 8);
    EventShot(Lin, 0, -432.8f, 7.8f, 1254.7f, 0xE369, 0x8124, 0);
    // Asks for 200 frames, but Cast's waits come to 82 and GraxolScolds then cuts away, so the
    // rise is seen for less than half its length.
    EV_CameraMoveA(Lin, 200, -433.3f, 23.9f, 1235.6f);
}

void Cast() {
    EV_CreateHoverPod(-431.5f, 50.0f, 1163.7f, 0, 0x439E, 0);
    for (int i = 0; i < kEv0050Cars; ++i) {
        const Ev0050Spot& c = kEv0050CarsAt[i];
        // Into() hands over the slot in the work that is to receive the new task, which is how
        // CleanUp can free the cars later.
        EV_CreateObjectFunc(Ev0050.cars[i].Into(), EV_CreatePathActor, c.at.x, c.at.y, c.at.z, 0, c.rotationY, 0);
    }
    EV_Wait(1);
    // The flags are set one frame after the cars are made, and the crowd below follows the same
    // pattern: make them, wait a frame, then set them up.
    for (EventTaskRef& car : Ev0050.cars) EV_SetGroundFlags(car, 1);
    StartEventSound(0, kMurmur, kSoundFrames);
    for (int i = 0; i < kEv0050Crowd; ++i) {
        const Ev0050Spot& p = kEv0050CrowdAt[i];
        EV_CreateEffect(Ev0050.crowd[i].Into(), p.at.x, p.at.y, p.at.z, 0, p.rotationY, 0);
    }
    EV_Wait(1);
    for (int i = 0; i < kEv0050Crowd; ++i) {
        EV_SetGroundFlags(Ev0050.crowd[i], 0);
        EV_QueueMotion(Ev0050.crowd[i], PeopleObjects[i], PeopleMotions[i], PeopleTexlist, 0.5f, kLoop, 0);
    }
    EV_Wait(80);
}

// Beats 1-5: Graxol scolds Torvy from the pod and rises out of sight.
void GraxolScolds() {
    EventShot(Lin, 0, -453.1f, 67.9f, 1193.3f, 0xF269, 0xE424, 0);
    EV_PlayVoiceAfter(811);
    EV_MsgShowTimed(0, Ev0050Lines.Line(0));
    EV_Wait(50);
    EventShot(Lin, 0, -458.5f, 8.3f, 1296.0f, 0x02A1, 0xF101, 0);
    // This glide starts from the cut above it and is broken off by the next cut after 130 of its
    // 220 frames.
    EventShot(Lin, 220, -420.3f, 7.3f, 1295.9f, 0x02A1, 0x0C1C, 0);
    EV_Wait(100);
    EV_MsgClose();
    EV_Wait(30);
    EventShot(Lin, 0, -425.1f, -1.8f, 1278.8f, 0x0A17, 0x051F, 0);
    EV_Wait(10);
    EV_MsgShowTimed(0, Ev0050Lines.Line(1));
    EV_PlayVoiceAfter(812);
    EV_Wait(30);
    EventShot(Lin, 30, kLowOnTorvy.x, kLowOnTorvy.y, kLowOnTorvy.z, 0x2317, kLowYaw, 0);
    // The crowd has no part in the beats that follow and is let go early. CleanUp goes through the
    // same refs again, since the scene may end before this point.
    for (EventTaskRef& person : Ev0050.crowd) FreeTaskRef(person);
    // The pod climbs from y 50 to 550 in 90 frames. The wait of 100 below covers the climb, so
    // EV_FreeHoverPod doesn't take it away in mid-flight.
    EV_MoveHoverPod(-431.5f, 550.0f, 1113.7f, 90);
    StartEventSound(1, kJets, kSoundFrames);
    SetEventSoundParamC(1, 8000, 100);
    SetEventSoundParamA(1, -100, 100);
    EV_Wait(100);
    EV_MsgClose();
    EV_FreeHoverPod();
    EV_PlayVoiceAfter(818);
    EV_Wait(1);
}

// The landing's jolts: the camera's pitch cut again and again, each held for
// the frames beside it.
void Jolts() {
    struct Jolt {
        int32_t pitch, frames;
    };
    // The first eleven cuts take 16 frames together. The last returns to 0x0E17, the pitch the
    // camera held before the landing, and stays there for 40.
    constexpr Jolt kJolts[] = {{0x0F17, 2}, {0x0C17, 1}, {0x0F17, 2}, {0x0B17, 1}, {0x0E17, 1}, {0x0B17, 2},
                               {0x0D17, 1}, {0x0B17, 2}, {0x0D17, 1}, {0x0F17, 2}, {0x0D17, 1}, {0x0E17, 40}};
    StartRumbleTimed(0, 5);
    for (const Jolt& j : kJolts) {
        EventShot(Lin, 0, kLowOnTorvy.x, kLowOnTorvy.y, kLowOnTorvy.z, j.pitch, kLowYaw, 0);
        EV_Wait(j.frames);
    }
}

// Beats 6-13: the walking machine drops from the sky and lands.
void TheMachineLands() {
    // The machine is made high over the square at y 350, then given its target, and put into Fall
    // last, with a few frames between the steps.
    EV_CreateGraxolPodB(kEv0050MachineAt.x, kEv0050MachineAt.y, kEv0050MachineAt.z, 0, 0xFB58, 0);
    EV_Wait(3);
    EV_SetGraxolPodBTarget(4.0f, 2.5f);
    EV_Wait(2);
    EV_SetGraxolPodBMode(GraxolPodBMode::Fall);
    // Slot 1 still carries the jets begun in GraxolScolds. Both parameters are now sent to the
    // opposite sign of what the pod's rise used: 8000 becomes -8000 and -100 becomes 100.
    SetEventSoundParamC(1, -8000, 80);
    SetEventSoundParamA(1, 100, 80);
    EV_Wait(40);
    SetEventSoundParamA(0, 100, 1);
    EV_PlayVoiceAfter(795);
    EV_Wait(1);
    SetEventSoundParamA(0, -100, 100);
    EV_CameraMoveB(Lin, 10, 0x0E17, kLowYaw, 0);
    EV_Wait(60);
    // The jets have to be stopped before the thud can take over slot 1, as the scene asked for two
    // slots and the murmur holds the other.
    StopEventSound(1);
    EV_Wait(1);
    StartEventSound(1, kThud, kSoundFrames);
    SetEventSoundParamA(1, 120, 1);
    SetEventSoundParamA(1, -100, 100);
    EV_Wait(1);
    Jolts();
    StopEventSound(1);
    PlayEventSoundOneShot(kStamp, 0, 0, 0);
    EventShot(Lin, 0, -443.2f, -1.1f, 1249.1f, 0x0EED, 0x1888, 0);
    EV_Wait(18);
    PlayEventSoundOneShot(kStamp, 0, 0, 0);
    EventShot(Lin, 0, -400.7f, 40.2f, 1221.3f, 0x08FB, 0x13C6, 0);
    EV_Wait(12);
    EventShot(Lin, 0, -444.1f, 5.0f, 1267.1f, 0xF4FB, 0xD1C6, 0);
    EventShot(Ease, 15, -530.2f, 75.7f, 1310.6f, 0xF4FB, 0xE1C6, 0);
    EV_Wait(13);
    PlayEventSoundOneShot(kStamp, 0, 0, 0);
    // Takes over after 13 of the 15 frames of the quick pull-back, turning it into a slow drift
    // that the next cut ends after 100 of its 150 frames.
    EV_CameraMoveA(Ease, 150, -539.3f, 79.5f, 1320.6f);
    EV_Wait(100);
}

// The glide down onto Torvy, restarted toward the same spot over `frames`.
void GlideOntoTorvy(int32_t frames) {
    // Called with 1000, 500, 100 and then 10 frames. The first three are replaced early, after
    // waits of 100, 100 and 10, so each shorter time hurries the camera on; the last has 20 frames
    // of waiting for its 10 and arrives.
    EventShot(Ease, frames, kOnTorvy.x, kOnTorvy.y, kOnTorvy.z, kOnTorvyPitch, kOnTorvyYaw, 0);
}

// Beats 14-17: Graxol orders Torvy off, and Torvy steels himself.
void TorvyStandsFirm() {
    EventShot(Lin, 0, -421.5f, 93.1f, 1160.8f, 0xE2E4, 0x7760, 0);
    EV_PlayVoiceAfter(813);
    // Two texts follow each other under the one voice 813: the first for 40 frames, the second
    // until the next line replaces it.
    EV_MsgShowTimed(40, Ev0050Lines.Line(2));
    EV_MsgShowTimed(0, Ev0050Lines.Line(3));
    GlideOntoTorvy(1000);
    EV_Wait(100);
    GlideOntoTorvy(500);
    EV_PlayVoiceAfter(814);
    NewFace(Torvy(), "EDU");
    EV_MsgShowTimed(0, Ev0050Lines.Line(4));
    EV_Wait(100);
    GlideOntoTorvy(100);
    EV_PlayVoiceAfter(815);
    EV_SetFaceAnim(Torvy(), "EAE");
    EV_MsgShowTimed(0, Ev0050Lines.Line(5));
    EV_Wait(10);
    GlideOntoTorvy(10);
    EV_Wait(20);
    EV_MsgClose();
    EV_LookOff(Torvy());
    EV_ClearMoveObjAll();
}

// Repeats some of the freeing that the beats do themselves, such as the pod and the crowd, because
// it can't tell how far the play got.
void CleanUp() {
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_FreeGraxolPodB();
    EV_FreeHoverPod();
    for (EventTaskRef& person : Ev0050.crowd) FreeTaskRef(person);
    for (EventTaskRef& car : Ev0050.cars) FreeTaskRef(car);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0050Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0050);
        Setting();
        Cast();
        GraxolScolds();
        TheMachineLands();
        TorvyStandsFirm();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0050Header = {Ev0050Main, Packs};

void BindEv0050() {
    const char* const names[] = {"EV_GRAXMOBLE0", "EV_GRAXMOBLE2", "EV_GRAXOL_BODY"};
    // Packs keeps the name pointers after the local array is gone; that holds because they point
    // to string literals, which last as long as the program.
    for (std::size_t i = 0; i < 3; ++i) Packs[i] = {names[i], ProgramTexlist(names[i])};
    Packs[3] = {nullptr, nullptr};
}

void BindEv0050People() {
    // One texture list serves the whole crowd, so Cast passes the same pointer for each person.
    PeopleTexlist = BoundExport<TexList>(DataModule::Dad00, "___DAD00_TEXLISTS", 6);
    for (int i = 0; i < kEv0050Crowd; ++i) {
        PeopleObjects[i] = BoundExport<ObjectNode>(DataModule::Dad00, "___MODEL_VG_PEOPLE_OBJECTS", kPeople[i].object);
        PeopleMotions[i] = BoundExport<Motion>(DataModule::Dad00, "___MODEL_VG_PEOPLE_MOTIONS", kPeople[i].motion);
    }
}
