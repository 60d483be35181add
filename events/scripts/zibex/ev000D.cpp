// Torvy's aircraft takes off with Zibex.
#include "events/scripts/zibex/ev000D.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the departure as one blocking script: Ev000DMain calls four beat functions in turn, and
// each paces itself with frame waits. BindEv000D has to run before them, since it builds the
// aircraft's model and action and lays the flight path. The beats share the Ev000D holders, the
// two hangar flags and the sound slots, which one beat may start and a later one stop. The rider
// modelled on the aircraft is cut off at the start and put back when Zibex jumps. Clean-up undoes
// this from whatever point was reached.
Ev000DWork Ev000D;

// The leading byte stands in a literal of its own because a hex escape takes every hex digit after
// it: joined to "Come on", it would swallow the C.
constexpr EventMessageTable<3> Ev000DLines = EnglishInEverySlot<3>({
    "\x07" "Wait here a moment, Zibex!",   // 0 Torvy, voice 713
    "\x07" "Come on, Zibex, hop on!",      // 1 unmarked, voice 714
    "\x07" "Here we go!",                  // 2 unmarked, voice 715
});
static_assert(Ev000DLines.AllCentred());

namespace {

// He runs at the aircraft, jumps in steps 23-42 and presses the action
// button in steps 88-96.
constexpr std::array<PadInputRecord, 101> JumpSteps() {
    // Steps left unset below, 0, 69 to 87 and 97 to 100, keep their value-initialised record.
    std::array<PadInputRecord, 101> r{};
    r[1] = PadStep(0, 0xF200, 8);
    r[2] = PadStep(0, 0xF100, 223);
    for (int i = 3; i <= 67; ++i) r[static_cast<size_t>(i)] = PadStep(i >= 23 && i <= 42 ? 4 : 0, 0xF400, 243);
    r[68] = PadStep(0, 0xF700, 236);
    for (int i = 88; i <= 96; ++i) r[static_cast<size_t>(i)] = PadStep(8, 0, 0);
    return r;
}
constexpr auto kJumpSteps = JumpSteps();

} // namespace

const PadInputList Ev000DZibexJumpsAboard = {kJumpSteps.data(), static_cast<uint32_t>(kJumpSteps.size())};

namespace {

// Torvy's hangar by the runway in Orlumbra act 0, by the cylinder round
// (1422, 202, 737) the story waits for Zibex in.
constexpr Vec3 kZibexAt = {1422.0f, 202.0f, 737.0f};
constexpr Vec3 kTorvyAt = {1440.0f, 202.0f, 692.0f};
constexpr Vec3 kTorvyWalks = {1458.0f, 202.0f, 675.0f};
constexpr Vec3 kTorvyToAircraft = {1500.0f, 202.0f, 640.0f};
constexpr Vec3 kTorvyAside = {1570.0f, 202.0f, 720.0f};
constexpr Vec3 kZibexWalks = {1480.0f, 202.0f, 705.0f};
constexpr Vec3 kParked = {1520.0f, 202.0f, 620.0f};
// Zibex himself is moved here, 420 down the z axis from where he started, once the rider on the
// aircraft stands in for him.
constexpr Vec3 kOutOfSight = {1422.0f, 202.0f, 317.0f};
// The runway: the roll-out's end, 95 on from the parking spot, is the path's
// first point; 31 points straight on, a dip of 20 to point 60, then a
// climbing turn of 454 to the last.
constexpr Vec3 kRunwayStart = {1600.0f, 202.0f, 570.0f};
// 122 points have 121 gaps between them, so each step is 2296 / 121, about 18.98 units.
constexpr float kPathStep = 2296.0f / static_cast<float>(kEv000DPathPoints - 1);

// Zibex's event records Z5, Z6, Z7 (15 frames each); his entry 1.
constexpr int32_t kZ5 = 71, kZ6 = 72, kZ7 = 73, kZibexStands = 1;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr int32_t kSoundSet = 78, kSoundSlots = 9, kSoundFrames = 1800, kMusic = 93, kFirstVoice = 713;
constexpr int32_t kTorvyWalkFrames = 300;
constexpr int kRiderFrom = 3; // the third child's link leads on to the rider part

TexPackTableEntry Packs[2];
TexList AircraftTexlist;
ObjectNode* AircraftModel = nullptr;
Action* AircraftAction = nullptr;
std::array<ActorPathPoint, kEv000DPathPoints> PathPoints{};
ActorPath Path = {kEv000DPathPoints, PathPoints.data()};

Task* Zibex() { return EV_GetPlayer(0); }
Task* Torvy() { return EV_GetPlayer(kEv000DTorvySlot); }
Task* Aircraft() { return Ev000D.aircraft; }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
void Zib(const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), action, ZibexList(), speed, mode, blend);
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev000DLines.Line(static_cast<std::size_t>(line)));
}
void SpeakHeld(int32_t line, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(frames, Ev000DLines.Line(static_cast<std::size_t>(line)));
}
// The angle counts 65536 to a turn: 9102 is 50 degrees, 12743 is 70 and 18204 is 100.
void Projection(int32_t angle) { EV_CameraPerspective(EventCurve::Cosine, 1, angle); }

// The take-off path: straight on at the runway's height for 31 points, a
// dip of 20 to point 60, then a climb of 454 to the last, turning and
// pitching its nose up. Yaw and pitch bytes as the points carry them.
void LayThePath() {
    // A yaw byte counts 256 to a turn: 27 * 256 = 6912 of 65536, about 38 degrees or 0.663
    // radians.
    const float yaw0 = 27.0f * 256.0f * 6.28318531f / 65536.0f;
    float x = kRunwayStart.x, z = kRunwayStart.z;
    for (int i = 0; i < kEv000DPathPoints; ++i) {
        float y = kRunwayStart.y;
        int8_t yaw = 27, pitch = 0;
        if (i > 30 && i <= 60) {
            y -= 20.0f * static_cast<float>(i - 30) / 30.0f;
        } else if (i > 60) {
            // t runs from 1/61 at point 61 to exactly 1 at point 121, where y is 202 - 20 + 474 =
            // 656, yaw 6 + 31 = 37 and pitch -22.
            const float t = static_cast<float>(i - 60) / static_cast<float>(kEv000DPathPoints - 61);
            y += -20.0f + 474.0f * t;
            yaw = static_cast<int8_t>(6 + static_cast<int>(31.0f * t));
            pitch = static_cast<int8_t>(-static_cast<int>(22.0f * t));
        }
        // Stored before x and z advance, so point 0 is kRunwayStart itself, where the roll-out
        // ends, and the flight starts without a jump.
        PathPoints[static_cast<size_t>(i)] = {pitch, yaw, 0, 0, x, y, z};
        // The step to the next point follows this point's own heading, so the aircraft travels the
        // way its nose points; at yaw 27 that is about 11.7 in x and 15.0 in z.
        const float a = i < 60 ? yaw0 : static_cast<float>(yaw) * 256.0f * 6.28318531f / 65536.0f;
        x += kPathStep * std::sin(a);
        z += kPathStep * std::cos(a);
    }
}

// Beats 1 to 7: Torvy asks Zibex to wait and walks off to his aircraft.
void TorvyWalksOff() {
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_SetPosition(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z);
    EV_SetAngle(Zibex(), 0, 0x6E00, 0);
    EV_Wait(1);
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 0);
    EV_CreatePlayer(kEv000DTorvySlot, TorvyMain, kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, 0, 0x7A2D, 0);
    EV_Wait(1);
    EV_CreateObjectFunc(Ev000D.aircraft.Into(), EV_CreateFaceActor, kParked.x, kParked.y, kParked.z, 0, 0x6600, 0);
    EV_SetGroundFlags(Aircraft(), 0);
    EV_Wait(1);
    EV_QueueAction(Aircraft(), AircraftAction, &AircraftTexlist, 0.7f, kLoop, 1);
    // Zibex is still on foot, so the model's link to its rider part is cut, or he would be seen
    // twice. HeJumpsAboard and CleanUp put it back.
    Ev000D.rider.Cut();
    EventShotAt(EventCurve::Linear, 0, {kZibexAt.x, kZibexAt.y + 8.0f, kZibexAt.z}, {-14.0f, 4.0f, -20.0f});
    EV_MoveToPointEx(Torvy(), kTorvyWalks.x, kTorvyWalks.y, kTorvyWalks.z, 0.4f, 2.0f);
    EV_Wait(60);
    EventShotAt(EventCurve::Cosine, 120, {kZibexAt.x + 10.0f, kZibexAt.y + 8.0f, kZibexAt.z - 20.0f},
                {-30.0f, 6.0f, -20.0f});
    WaitMoveEndWithin(Torvy(), kTorvyWalkFrames);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 4.0f, 0.0f);
    EV_SetFaceAnim(Torvy(), "ED");
    Speak(0);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearFaceAnim(Torvy());
    EV_ClearMotionQueue(Torvy());
    EV_MoveToPointEx(Torvy(), kTorvyToAircraft.x, kTorvyToAircraft.y, kTorvyToAircraft.z, 1.0f, 0.5f);
    WaitMoveEndWithin(Torvy(), kTorvyWalkFrames);
    EV_Wait(30);
}

// Beat 11: the ground shakes under the camera.
void TheGroundShakes() {
    StartRumbleTimed(0, 0);
    // Each row is a pitch, the frames of the move and the frames waited. The wait is shorter than
    // the move, so a new swing takes over before the last has ended; the swings shrink from 0xA00
    // between the first two pitches to 0x200 between the last two. The waits add up to 37 frames.
    constexpr std::array<std::array<int32_t, 3>, 9> kShake = {{{0xF700, 5, 3}, {0x0100, 5, 3}, {0xF900, 5, 3},
                                                              {0x0000, 5, 3}, {0xFA00, 6, 5}, {0xFF00, 6, 5},
                                                              {0xFB00, 6, 5}, {0xFE00, 6, 5}, {0xFC00, 6, 5}}};
    for (const auto& [pitch, frames, wait] : kShake) {
        EV_CameraMoveB(EventCurve::Cosine, frames, pitch, 0xE2F4, 0);
        EV_Wait(wait);
    }
}

// Beats 8 to 17: Zibex strolls on; the ground shakes and the hangar opens.
void TheHangarOpens() {
    Zib(ZibexEvMotion(kZ6), 0.4f, kLoop, 16);
    EV_Wait(120);
    EV_CameraFollowTask(Zibex());
    EV_ClearMotionQueue(Zibex());
    EV_MoveToPointEx(Zibex(), kZibexWalks.x, kZibexWalks.y, kZibexWalks.z, 0.4f, 1.0f);
    // The walk of about 66 units at 0.4 needs some 165 frames, so the shaking starts just as he is
    // about to arrive.
    EV_Wait(160);
    EV_CameraMoveB(EventCurve::Cosine, 5, 0xF800, 0xE2F4, 0);
    Zib(ZibexEvMotion(kZ7), 0.6f, kOnce, 8);
    Zib(ZibexLibraryAction(kZibexStands), 0.4f, kOnce, 20);
    EV_Wait(3);
    TheGroundShakes();
    EV_CameraFollowOff();
    EV_ClearMotionQueue(Zibex());
    EV_Wait(30);
    EV_SetFaceAnim(Zibex(), "bbbbbbbbbbbb");
    Zib(ZibexEvMotion(kZ5), 0.2f, kOnce, 16);
    const Vec3 z = At(Zibex(), kZibexWalks);
    EventShotAt(EventCurve::Cosine, 0, {z.x, z.y + 7.0f, z.z}, {10.0f, 1.0f, -14.0f});
    EV_Wait(40);
    EV_ClearFaceAnim(Zibex());
    // The second flag follows 120 + 1 frames after this one, and CleanUp resets both.
    EventFlags[kEv000DFirstFlag] = 1;
    // Slot 0 lasts for the first stage only. Slots 1 and 2 are stopped by HeJumpsAboard and slot 3
    // by TheTakeOff, so a change to one beat has to keep the others' slots in mind.
    StartEventSound(0, 1333, kSoundFrames);
    StartEventSound(1, 1334, kSoundFrames);
    SetMusic(kMusic);
    EventShotAt(EventCurve::Linear, 0, kParked, {-200.0f, 160.0f, 260.0f});
    EV_CameraMoveA(EventCurve::Cosine, 200, kParked.x - 120.0f, kParked.y + 80.0f, kParked.z + 160.0f);
    EV_CameraMoveB(EventCurve::Linear, 200, 0xF000, 0xC800, 0);
    EV_Wait(120);
    StopEventSound(0);
    EV_SetPosition(Torvy(), kTorvyAside.x, kTorvyAside.y, kTorvyAside.z);
    EV_SetAngle(Torvy(), 0, 0x569C, 0);
    EV_Wait(1);
    EventFlags[kEv000DSecondFlag] = 1;
    StartEventSound(2, 1335, kSoundFrames);
    StartEventSound(3, 1336, kSoundFrames);
    EV_Wait(80);
    const Vec3 far = {kRunwayStart.x + 300.0f, kRunwayStart.y + 30.0f, kRunwayStart.z + 200.0f};
    EventShotAt(EventCurve::Linear, 0, kRunwayStart, {far.x - kRunwayStart.x, 30.0f, far.z - kRunwayStart.z});
    EventShotAt(EventCurve::Linear, 150, kRunwayStart, {far.x - kRunwayStart.x + 60.0f, 40.0f,
                                                        far.z - kRunwayStart.z + 40.0f});
    EV_Wait(200);
}

// Beats 18 to 25: the aircraft rolls out and Zibex jumps aboard.
void HeJumpsAboard() {
    StopEventSound(1);
    EV_CameraMoveA(EventCurve::Cosine, 0, kParked.x, kParked.y + 120.0f, kParked.z + 20.0f);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0xC400, 0x8000, 0xFB00);
    Projection(9102);
    StopEventSound(2);
    EV_SetAngle(Zibex(), 0, 0x569C, 0);
    // The roll-out takes 400 frames, exactly the 150 and 250 waited below, so the shots after that
    // can use kRunwayStart as the aircraft's place.
    EV_SetMoveObj(Aircraft(), kParked.x, kParked.y, kParked.z, kRunwayStart.x, kRunwayStart.y, kRunwayStart.z, 400);
    EV_Wait(150);
    EventShotAt(EventCurve::Cosine, 0, At(Aircraft(), kParked), {30.0f, 8.0f, 20.0f});
    EV_CameraFollowTask(Aircraft());
    Projection(12743);
    EV_Wait(250);
    EV_CameraFollowOff();
    EV_CameraMoveA(EventCurve::Linear, 0, kRunwayStart.x + 28.0f, kRunwayStart.y + 8.0f, kRunwayStart.z + 20.0f);
    EV_CameraMoveB(EventCurve::Linear, 0, 0xF800, 0x5800, 0x0100);
    SpeakHeld(1, 60);
    EV_Wait(10);
    EV_MsgClose();
    EV_ClearMotionQueue(Zibex());
    // Drives Zibex by recorded controls instead of a move order. From here 38 + 60 = 98 frames
    // pass before he is put out of sight, so a longer recording needs longer waits.
    EV_StartInputPlayback(0, &Ev000DZibexJumpsAboard);
    // No frame has passed since playback began, so this is still the spot he starts his run from.
    const Vec3 z = At(Zibex(), kZibexWalks);
    EV_CameraMoveA(EventCurve::Cosine, 0, z.x + 12.0f, z.y + 6.0f, z.z - 12.0f);
    Projection(18204);
    EV_CameraLookAtTask(EventCurve::Cosine, 38, Zibex(), 0.0f, 3.0f, 0.0f, 0);
    // The rider returns while the camera is turned to Zibex; both exist until he is moved to
    // kOutOfSight.
    Ev000D.rider.Restore();
    EV_Wait(38);
    EV_CameraLookOff();
    EV_Wait(60);
    EV_SetPosition(Zibex(), kOutOfSight.x, kOutOfSight.y, kOutOfSight.z);
    EV_SetAngle(Zibex(), 0xF800, 0x1400, 0);
    EV_Wait(30);
    EV_CameraMoveA(EventCurve::Linear, 0, kRunwayStart.x + 30.0f, kRunwayStart.y + 6.0f, kRunwayStart.z - 20.0f);
    Projection(12561);
    EV_Wait(1);
    // This look lasts past the end of the function: TheTakeOff turns it off.
    EV_CameraLookAtTask(EventCurve::Linear, 0, Aircraft(), 10.0f, 0.0f, 10.0f, 0);
    EV_Wait(80);
}

// Beats 26 to 32: the take-off and the fade to black.
void TheTakeOff() {
    SpeakHeld(2, 60);
    EV_CameraFollowTask(Aircraft());
    EV_QueueAction(Aircraft(), AircraftAction, &AircraftTexlist, 1.0f, kLoop, 1);
    EV_Wait(1);
    EV_MsgClose();
    StartEventSound(5, 1338, kSoundFrames);
    // The speed is in points: 121 gaps at 0.5 a frame make 242 frames. The waits from here on add
    // up to 240, so CleanUp clears a path that is just about to end.
    EV_MoveAlongPath(Aircraft(), &Path, kEv000DPathSpeed, 0);
    SetEventSoundParamA(5, -100, 160);
    EV_Wait(40);
    EV_CameraFollowOff();
    EV_Wait(40);
    EV_CameraLookOff();
    EV_Wait(30);
    StopEventSound(3);
    StartEventSound(4, 1337, kSoundFrames);
    EV_Wait(40);
    Ev000D.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(80);
    StopEventSound(4);
    StopEventSound(5);
    EV_Wait(10);
}

// May come after a skip at any beat, so it assumes nothing about how far the scene got: it also
// resets flags that were not yet set.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    FreeTaskRef(Ev000D.fade);
    // The model outlives the scene and is handed out by Ev000DAircraftModel, so the link must not
    // stay cut.
    Ev000D.rider.Restore();
    EV_ClearPathQueue(Aircraft());
    EventFlags[kEv000DSecondFlag] = 0;
    EventFlags[kEv000DFirstFlag] = 0;
    FreeTaskRef(Ev000D.aircraft);
    EV_RemovePlayer(kEv000DTorvySlot);
    EV_StopPlayer(0);
}

} // namespace

void Ev000DMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // The holders only: the rider link keeps what binding saved.
        Ev000D.aircraft = nullptr;
        Ev000D.fade = nullptr;
        TorvyWalksOff();
        TheHangarOpens();
        HeJumpsAboard();
        TheTakeOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev000DHeader = {Ev000DMain, Packs};

// Builds the model on the first call and returns the same one after that, making AircraftAction
// along with it. The order of the children matters: cutting the third child's link hides the
// fourth to eighth together, so a new part of the aircraft itself has to go before the rider's
// boxes, and kRiderFrom must grow with it.
ObjectNode* Ev000DAircraftModel() {
    if (AircraftModel != nullptr) return AircraftModel;
    // The aircraft: a fuselage, two wings, a tail and, from the fourth child
    // on, Zibex riding on its back (legs, body, arms, head); each a picture
    // of its pack.
    AircraftModel =
        stand_in::Group({stand_in::TexturedBoxNode({{0.0f, 3.0f, 0.0f}, {3.0f, 2.5f, 12.0f}}, 0),
                         stand_in::TexturedBoxNode({{0.0f, 3.0f, 1.0f}, {14.0f, 0.5f, 3.0f}}, 1),
                         stand_in::TexturedBoxNode({{0.0f, 6.0f, -10.0f}, {0.5f, 3.0f, 2.0f}}, 2),
                         stand_in::TexturedBoxNode({{0.0f, 7.0f, 2.0f}, {1.0f, 1.5f, 0.6f}}, 3),
                         stand_in::TexturedBoxNode({{0.0f, 9.5f, 2.0f}, {1.2f, 1.2f, 0.8f}}, 3),
                         stand_in::TexturedBoxNode({{-1.8f, 9.5f, 2.0f}, {0.5f, 1.2f, 0.5f}}, 3),
                         stand_in::TexturedBoxNode({{1.8f, 9.5f, 2.0f}, {0.5f, 1.2f, 0.5f}}, 3),
                         stand_in::TexturedBoxNode({{0.0f, 11.8f, 2.0f}, {1.0f, 1.0f, 1.0f}}, 3)});
    AircraftAction = stand_in::Held(AircraftModel, 6);
    return AircraftModel;
}

void BindEv000D() {
    Packs[0] = {"EV_VT1_WITH_ZIBEX", &AircraftTexlist};
    Packs[1] = {nullptr, nullptr};
    LayThePath();
    if (AircraftModel != nullptr) return;
    ObjectNode* third = Ev000DAircraftModel()->child;
    // Two steps, for i = 1 and 2, lead from the first child to the third.
    for (int i = 1; i < kRiderFrom && third != nullptr; ++i) third = third->sibling;
    Ev000D.rider.Bind(third);
}
