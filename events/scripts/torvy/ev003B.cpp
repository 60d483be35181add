// The Vortalk takes off from Torvy's workshop with Zibex on its wing.
#include "events/scripts/torvy/ev003B.h"

#include <array>
#include <cstddef>

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "fields/orlumbra/fixed_objects.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene as timed stages that Ev003BMain runs in order, and undoes it in a separate
// clean-up mode. BindEv003B has to run first: it fills the texture packs and finds the plane
// model's nodes, whose links the stages rewire to hide and show the figures. Ev003B holds the fade
// and plane tasks the stages share until the clean-up frees them. Players run on recorded pad
// steps, the plane on a straight move and then a computed track, and waits counted in frames keep
// these in step with camera, sound and voices.
Ev003BWork Ev003B;
Ev003BPlaneLinks Ev003BPlane;

// Line n goes with voice kFirstVoice + n, so entries can't be reordered alone. The leading byte
// has a literal of its own because a hex escape takes in the hex digits after it, and a line
// starting with A to F would change it.
constexpr EventMessageTable<3> Ev003BLines = EnglishInEverySlot<3>({
    "\x07" "Hold on a second, Zibex!", // 0 Torvy, voice 713
    "\x07" "Zibex! Hop on!",           // 1 Torvy, voice 714
    "\x07" "Let's go!",                // 2 Torvy, voice 715
});
static_assert(Ev003BLines.AllCentred());

namespace {

constexpr uint8_t kJumpButton = 0x04;

// Torvy runs for the workshop's door, the stick turning from 0xFB to 0xE6
// and pushed ever harder, jumps in steps 36-45, eases off and stands.
constexpr std::array<PadInputRecord, 85> TorvyRunSteps() {
    std::array<PadInputRecord, 85> r{};
    for (int k = 0; k <= 67; ++k) {
        // Whole-number division keeps both ends exact: k = 0 gives 0xFB, k = 67 gives 0xE6, and k
        // = 33 gives 251 - 693 / 67 = 241.
        const int direction = 0xFB - (0xFB - 0xE6) * k / 67;
        const int strength = k < 3 ? 228 + 9 * k : 255;
        const uint8_t buttons = k >= 36 && k <= 45 ? kJumpButton : uint8_t{0};
        r[static_cast<std::size_t>(k)] =
            PadStep(buttons, static_cast<uint16_t>(direction << 8), static_cast<uint8_t>(strength));
    }
    r[68] = PadStep(0, 0xE600, 160);
    r[69] = PadStep(0, 0xE600, 70);
    return r;
}

// Zibex stands six steps, runs at the plane with the stick at 0xF4-0xF5,
// jumps in steps 66-68 and stands the last 14.
constexpr std::array<PadInputRecord, 134> ZibexJumpSteps() {
    // Zeroed records mean no button and no stick, so the loop below fills only steps 6 to 119.
    std::array<PadInputRecord, 134> r{};
    for (int k = 6; k < 120; ++k) {
        const uint8_t buttons = k >= 66 && k <= 68 ? kJumpButton : uint8_t{0};
        r[static_cast<std::size_t>(k)] =
            PadStep(buttons, (k & 1) ? 0xF500 : 0xF400, static_cast<uint8_t>((k & 2) ? 250 : 249));
    }
    return r;
}

// The climb from the runway's end: it rolls on level a little, then rises
// ever more steeply, its nose lifting. Yaw byte 11 is the track's heading
// ((487.0, 1810.8) along x and z).
constexpr int kTakeOffPoints = 122;
constexpr std::array<ActorPathPoint, kTakeOffPoints> TakeOffPoints() {
    constexpr Vec3 from = {1529.1f, 211.8f, 857.5f}, to = {2016.1f, 645.8f, 2668.3f};
    std::array<ActorPathPoint, kTakeOffPoints> points{};
    for (int i = 0; i < kTakeOffPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kTakeOffPoints - 1);
        // The cast drops the fraction, so the nose lifts in whole units: i = 6 gives 0.99 and
        // stays 0, i = 7 gives -1, and the last point gives -20.
        const auto pitch = static_cast<int8_t>(-static_cast<int>(20.0f * t));
        // Height goes with t squared while x and z go evenly: at t = 0.5 the plane is half-way
        // along but has risen only 108.5 of 434. The first point is where the taxi in
        // ThePlaneTaxis ends; change one without the other and the plane jumps.
        points[static_cast<std::size_t>(i)] = {pitch, 11, 0, 0, from.x + (to.x - from.x) * t,
                                               from.y + (to.y - from.y) * t * t, from.z + (to.z - from.z) * t};
    }
    return points;
}

constexpr auto kTorvyRun = TorvyRunSteps();
constexpr auto kZibexJump = ZibexJumpSteps();
constexpr auto kTakeOffTrack = TakeOffPoints();

} // namespace

const PadInputList Ev003BTorvyRuns = {kTorvyRun.data(), static_cast<uint32_t>(kTorvyRun.size())};
const PadInputList Ev003BZibexJumps = {kZibexJump.data(), static_cast<uint32_t>(kZibexJump.size())};
const ActorPath Ev003BTakeOff = {kTakeOffPoints, kTakeOffTrack.data()};

namespace {

constexpr int32_t kSoundSet = 78, kSoundSlots = 5, kSoundFrames = 1800, kMusic = 93, kFirstVoice = 713;
constexpr int32_t kNormalView = 0x31C7;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr Vec3 kPlaneParked = {1475.1f, 209.9f, 779.6f};
constexpr Vec3 kRiderAway = {1395.0f, 221.6f, 700.6f}; // where Zibex waits out of sight once aboard

// The last entry stays null to end the list, as the header passes no count.
TexPackTableEntry Packs[3];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv003BZibexSlot); }
Task* Plane() { return Ev003B.plane; }
void Place(Task* t, Vec3 at, int32_t facing) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, facing, 0);
}
void PlaneRuns(float speed) {
    const EventActorModels& m = EventActorModelSlots;
    EV_QueueAction(Plane(), m.vortalkRiders, m.vortalkRidersTexlist, speed, kLoop, 1);
}
const char* Line(int line) { return Ev003BLines.Line(static_cast<std::size_t>(line)); }

// The chain runs propeller, pilot blank, rider blank, small parts: both
// figures at zero size.
void HideTheFigures() {
    Ev003BPlaneLinks& p = Ev003BPlane;
    if (p.propeller == nullptr || p.pilot == nullptr) return;
    // Must come before pilotBlank copies this link below. Copied earlier, it would still lead to
    // the real rider, and he would show while the pilot is hidden.
    p.pilot->sibling = &p.riderBlank;
    // Only the model is dropped. The child link stays, so a walk over the tree meets as many nodes
    // in the same order as before.
    p.pilotBlank.model = nullptr;
    p.pilotBlank.child = p.pilot->child;
    p.pilotBlank.sibling = p.pilot->sibling;
    // Saved before it is overwritten. The pilot has to be shown again before the next hiding, or
    // this would save the blank in his place.
    p.savedPilot = p.propeller->sibling;
    p.propeller->sibling = &p.pilotBlank;
}
// The propeller leads to the pilot again.
void ShowThePilot() {
    Ev003BPlaneLinks& p = Ev003BPlane;
    // A null savedPilot means nothing has been hidden in this play, and the link is left alone.
    // The rider stays hidden after this, since the pilot still leads to his blank.
    if (p.propeller != nullptr && p.savedPilot != nullptr) p.propeller->sibling = p.savedPilot;
}
// The pilot leads to the rider again.
void ShowTheRider() {
    Ev003BPlaneLinks& p = Ev003BPlane;
    if (p.pilot != nullptr && p.rider != nullptr) p.pilot->sibling = p.rider;
}

void Setting() {
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_CreateObjectFunc(Ev003B.plane.Into(), EV_CreateFaceActor, kPlaneParked.x, kPlaneParked.y, kPlaneParked.z, 0,
                        0x6600, 0);
    EV_SetGroundFlags(Plane(), 0);
    PlaneRuns(0.001f); // the propeller all but still
    // Done before the wait below lets a frame through, so the empty plane is never drawn with its
    // figures.
    HideTheFigures();
    EV_CreatePlayer(kEv003BZibexSlot, ZibexMain, 1385.0f, 190.8f, 878.1f, 0, 0x6E00, 0);
    Place(Torvy(), {1418.1f, 201.8f, 844.4f}, 0x7A00);
    EV_Wait(1);
}

// Torvy asks Zibex to wait and runs into the workshop, which opens.
void TorvyRunsIn() {
    EventShot(EventCurve::Linear, 0, 1434.6f, 211.2f, 839.3f, 0xF700, 0x4F00, 0);
    EV_MoveToPointEx(Torvy(), 1412.9f, 201.8f, 819.4f, 0.4f, 2.0f);
    EV_CameraMoveB(EventCurve::Cosine, 80, 0xFF00, 0x1100, 0);
    EventFlags[kGateSetFlag] = 1;
    EV_Wait(60);
    WaitMoveEndWithin(Torvy(), 300);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 4.0f, 0.0f);
    EV_SetFaceAnim(Torvy(), "EDC");
    EV_PlayVoiceAfter(kFirstVoice);
    EV_MsgShow(Line(0));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearFaceAnim(Torvy());
    EV_LookOff(Torvy());
    Place(Torvy(), {1434.1f, 201.8f, 796.2f}, 0x654E);
    EV_Wait(1);
    EventShot(EventCurve::Linear, 0, 1430.5f, 209.3f, 798.8f, 0xFF00, 0xD500, 0);
    EV_CameraPerspective(EventCurve::Linear, 0, 0x58E4);
    // Starts half dark and creeps up: 26 frames add about 0.02. The step of 1/30 set later then
    // needs about 15 of its 40 frames to reach full black, which covers the cut to the next stage.
    Ev003B.fade = EV_CreateScreenFade(0.000769f, 0.5f, 0.0f, 0.0f, 0.0f);
    EV_Wait(1);
    EV_CameraPerspective(EventCurve::Cosine, 60, kNormalView);
    EV_ClearMotionQueue(Torvy());
    EV_StartThread(0, &Ev003BTorvyRuns);
    EV_Wait(25);
    StartEventSound(0, 1336, kSoundFrames);
    EV_SetScreenFadeStep(Ev003B.fade, 1.0f / 30.0f);
    EV_Wait(40);
}

// Torvy at the controls, the plane taxis out to the runway's end.
void ThePlaneTaxis() {
    // The player is moved away because the pilot figure in the plane's model stands for him from
    // here on; ShowThePilot brings it in while the screen is dark.
    Place(Torvy(), {1395.0f, 221.6f, 701.0f}, 0x1612); // out of sight
    EventShot(EventCurve::Linear, 0, 1449.2f, 216.6f, 768.9f, 0xFC00, 0xA800, 0);
    Place(Zibex(), {1445.7f, 190.8f, 866.1f}, 0x6600);
    EV_Wait(1);
    EV_ClearMotionQueue(Plane());
    EV_Wait(1);
    ShowThePilot();
    PlaneRuns(0.7f);
    SetMusic(kMusic);
    StartEventSound(1, 1335, kSoundFrames);
    EventFlags[kSideGateFlag] = 1;
    EV_SetScreenFadeStep(Ev003B.fade, -0.005f);
    EventShot(EventCurve::Cosine, 190, 1462.8f, 219.5f, 763.1f, 0xF600, 0x9A00, 0);
    EV_Wait(320);
    StopEventSound(1);
    StartEventSound(2, 1338, kSoundFrames);
    // The move takes 360 frames, and the waits from here to the end of ZibexJumpsOn add up to 431.
    // The rider figure is shown after 401, so the plane already stands still when it takes over
    // from Zibex, and has reached the track's start before the take-off.
    EV_SetMoveObj(Plane(), kPlaneParked.x, 211.9f, kPlaneParked.z, 1529.1f, 211.9f, 857.5f, 360);
    EV_LookAtTaskPoint(Zibex(), Plane(), 0.0f, 10.0f, 0.0f);
    EV_Wait(80);
    EventShot(EventCurve::Linear, 0, 1516.1f, 287.2f, 825.6f, 0xD100, 0x1E00, 0);
    EV_CameraFollowTask(Plane());
    EV_Wait(180);
}

// Torvy calls Zibex aboard; he runs and jumps onto the wing.
void ZibexJumpsOn() {
    EV_CameraFollowOff();
    EventShot(EventCurve::Linear, 0, 1540.6f, 222.1f, 849.6f, 0xF700, 0x4E00, 0x0100);
    EventShot(EventCurve::Cosine, 130, 1541.0f, 218.1f, 856.1f, 0xF700, 0x4F00, 0);
    EV_LookOff(Zibex());
    EV_SetAngle(Zibex(), 0, 0x4000, 0);
    EV_Wait(1);
    EV_PlayVoiceAfter(kFirstVoice + 1);
    SetEventSoundParamA(2, -100, 100);
    EV_MsgShowTimed(60, Line(1));
    EV_Wait(60);
    EV_MsgFadeOut();
    EV_ClearMotionQueue(Zibex());
    EV_StartThread(kEv003BZibexSlot, &Ev003BZibexJumps);
    EV_Wait(80);
    // Figure and player change places with no wait between, so no frame shows two of him or none.
    // The 80 frames before must outlast the jump at steps 66 to 68 of his record.
    ShowTheRider();
    EV_SetPosition(Zibex(), kRiderAway.x, kRiderAway.y, kRiderAway.z);
    EV_Wait(30);
}

void TheTakeOff() {
    EV_PlayVoiceAfter(kFirstVoice + 2);
    EV_MsgShowTimed(60, Line(2));
    // His record has 134 steps but only 110 frames have passed since it started, so he may have
    // moved since he was put here.
    Place(Zibex(), kRiderAway, 0);
    EV_CameraMoveA(EventCurve::Linear, 0, 1556.4f, 224.1f, 841.8f);
    EV_CameraPerspective(EventCurve::Linear, 0, 0x3111);
    EV_CameraLookAtTask(EventCurve::Linear, 0, Plane(), 0.0f, 0.0f, 0.0f, 0);
    PlaneRuns(1.0f);
    EV_Wait(1);
    EV_CameraFollowTask(Plane());
    EV_MsgClose();
    SetEventSoundParamA(2, 0, 0);
    // Taken as points a frame, 0.5 covers 120 points in the 240 frames of waits below, just short
    // of the track's last, so the plane is still climbing when the screen is black.
    EV_MoveAlongPath(Plane(), &Ev003BTakeOff, 0.5f, 0);
    EV_Wait(40);
    SetEventSoundParamA(2, -200, 160);
    EV_CameraFollowOff();
    EV_Wait(40);
    EV_CameraLookOff();
    EV_Wait(20);
    StopEventSound(0);
    StartEventSound(3, 1337, 100);
    SetEventSoundParamA(3, -200, 100);
    EV_Wait(50);
    EV_SetScreenFadeStep(Ev003B.fade, 1.0f / 60.0f);
    EV_Wait(80);
    StopEventSound(2);
    StopEventSound(3);
    EV_Wait(10);
}

// The model is shared: both figures are shown again whatever the scene
// reached.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev003B.fade);
    EventFlags[kSideGateFlag] = 0;
    EventFlags[kGateSetFlag] = 0;
    // Both links go back before the plane is freed, since the model outlives this task and others
    // draw it.
    ShowThePilot();
    ShowTheRider();
    EV_ClearPathQueue(Plane());
    FreeTaskRef(Ev003B.plane);
    EV_RemovePlayer(kEv003BZibexSlot);
    EV_StopPlayer(0);
}

} // namespace

void Ev003BMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev003B);
        // Left over from an earlier play, this would let a clean-up that comes before the hiding
        // rewrite the propeller's link.
        Ev003BPlane.savedPilot = nullptr;
        Setting();
        TorvyRunsIn();
        ThePlaneTaxis();
        ZibexJumpsOn();
        TheTakeOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev003BHeader = {Ev003BMain, Packs};

void BindEv003B() {
    BindVortalkStandIn();
    const EventActorModels& m = EventActorModelSlots;
    Packs[0] = {"EV_VT1_WITH_ZIBEX", m.vortalkRidersTexlist};
    Packs[1] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    Packs[2] = {nullptr, nullptr};
    Ev003BPlaneLinks& p = Ev003BPlane;
    // The links are looked up only once: a second search made while the figures are hidden would
    // find the blanks in their place.
    if (p.propeller != nullptr || m.vortalkRiders == nullptr) return;
    ObjectNode* node = m.vortalkRiders->object->child;
    // The walk ends at the rider, so his index has to be the greatest of the three. A shorter
    // chain leaves the missing nodes null, which the hide and show functions test for.
    for (int i = 0; node != nullptr && i <= kVortalkRiderChild; ++i, node = node->sibling) {
        if (i == kVortalkPropellerChild) p.propeller = node;
        if (i == kVortalkPilotChild) p.pilot = node;
        if (i == kVortalkRiderChild) p.rider = node;
    }
    // The rider blank stands in the rider's place: his links at zero size.
    if (p.rider != nullptr) {
        p.riderBlank.child = p.rider->child;
        p.riderBlank.sibling = p.rider->sibling;
    }
}
