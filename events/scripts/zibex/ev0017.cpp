// Zibex boards the Vortalk at Cindrel.
#include "events/scripts/zibex/ev0017.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "characters/frame/character_frame.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/torvy/vortalk_two.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "events/scripts/zibex/ev000C.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "stages/cindrel/cindrel.h"

// Runs a pick-up scene in three acts, with a plane whose model carries a hidden rider until Zibex
// has leapt. The plane and the fade are held in Ev0017 from act to act, beside the rider link,
// which swaps the rider's node in the model for a blank one. BindEv0017 must come first: it lays
// the path and saves the link that HideRider and ShowRider work on. In play, the plane is moved in
// turn by plain moves, by the path and by plain moves again, each cleared before the next takes
// over. CleanUp stops what runs and puts the rider back.
Ev0017Work Ev0017;

constexpr EventMessageTable<4> Ev0017Lines = EnglishInEverySlot<4>({
    "\x07" "Zibex! Over here!",                 // 0 Torvy, voice 525
    "\x07" "Torvy! You're all right!",          // 1 Zibex, voice 526
    "\x07" "Ready to go after him?",            // 2 Torvy, voice 527
    "\x07" "You bet! Let's go!",                // 3 Zibex, voice 528
});
static_assert(Ev0017Lines.AllCentred());

namespace {

// He runs at the plane, the stick held at 89-95 % while its way sweeps
// from 0x0800 up to 0x1100 and back down to 0xE000, the jump held in the
// 55th to 60th steps.
constexpr std::array<PadInputRecord, 108> LeapSteps() {
    std::array<PadInputRecord, 108> r{};
    for (int i = 0; i < 108; ++i) {
        // The way rises by 0x0900 over the first 40 steps, so step 20 gives 0x0C80. From there it
        // falls by 0x3100 over the other 67 and ends at -0x2000, which the mask below turns into
        // 0xE000. The two halves meet at 0x1100 when i is 40.
        const int up = 0x0800 + (0x0900 * std::min(i, 40)) / 40;
        const int way = i <= 40 ? up : 0x1100 - ((0x1100 + 0x2000) * (i - 40)) / 67;
        const bool jump = i >= 54 && i <= 59;
        // The stick's strength wavers between 227 and 242 so that it is not held dead still: 227,
        // 234, 241, 232 for the first four steps.
        r[static_cast<size_t>(i)] = PadStep(jump ? 4 : 0, static_cast<uint16_t>(way & 0xFFFF),
                                            static_cast<uint8_t>(227 + (i * 7) % 16));
    }
    return r;
}
constexpr auto kLeapSteps = LeapSteps();

} // namespace

const PadInputList Ev0017ZibexLeapsAboard = {kLeapSteps.data(), static_cast<uint32_t>(kLeapSteps.size())};

namespace {

// Zibex watches from the act's road; the plane comes up from below the
// edge beside him and sweeps past along its path.
constexpr Vec3 kWatch = {-4250.0f, 400.0f, -2900.0f};
constexpr Vec3 kEnd = {kEv0017EndX, kEv0017EndY, kEv0017EndZ};
constexpr Vec3 kPlaneMade = {kWatch.x + 200.0f, kWatch.y - 60.0f, kWatch.z - 40.0f};
constexpr Vec3 kPlaneIn = {kWatch.x + 60.0f, kWatch.y + 10.0f, kWatch.z - 30.0f};
constexpr Vec3 kPlaneLow = {kWatch.x + 40.0f, kWatch.y - 20.0f, kWatch.z + 20.0f};
constexpr Vec3 kPlaneRisen = {kPlaneLow.x, kPlaneLow.y + 12.0f, kPlaneLow.z};
constexpr Vec3 kPlaneHigh = {kWatch.x - 400.0f, kWatch.y + 160.0f, kWatch.z - 420.0f};
constexpr Vec3 kPlaneAway = {kPlaneHigh.x - 900.0f, kPlaneHigh.y + 300.0f, kPlaneHigh.z - 900.0f};
constexpr Vec3 kFortressAt = {kWatch.x - 1400.0f, kWatch.y + 900.0f, kWatch.z - 1800.0f};
constexpr Vec3 kFortressTo = {kFortressAt.x - 1200.0f, kFortressAt.y + 200.0f, kFortressAt.z - 1000.0f};
constexpr Vec3 kSkyPoint = {kWatch.x - 100.0f, kWatch.y + 80.0f, kWatch.z - 120.0f};

// Zibex's records A (8 frames), B (15) and C (32).
constexpr int32_t kZA = 57, kZB = 58, kZC = 59;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr int32_t kSoundFrames = 1800, kMusic = 93;
constexpr int kPilotAt = 2; // the second node of the root's first chain

TexPackTableEntry Packs[3];
// Static because its address is given out twice, to the pack table and to the plane's queued
// action, and both must mean the same list.
TexList PlaneTexlist;
ObjectNode* PlaneModel = nullptr;
ObjectNode* Rider = nullptr;
Action* PlaneAction = nullptr;
// Stands in for the rider while he is hidden: no model, scale 0, his own
// child and sibling, so the tree keeps its order and its motion fits.
ObjectNode BlankRider{};
std::array<ActorPathPoint, kEv0017PathPoints> PathPoints{};
ActorPath Path = {kEv0017PathPoints, PathPoints.data()};

Task* Zibex() { return ZibexInScene(); }
Task* Plane() { return Ev0017.plane; }
constexpr auto Zib = ZibexPlaysRecord;
void Speak(int32_t line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0017Lines.Line(static_cast<std::size_t>(line)));
}
void Cut(Vec3 target, Vec3 offset) { EventShotAt(EventCurve::Linear, 0, target, offset); }
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
// The swap is made in the model tree itself, which outlives the scene, so it lasts until ShowRider
// undoes it.
void HideRider() { Ev0017.rider.Point(&BlankRider); }
// Where the plane will be `frames` on along its path from `from`, the path
// running straight in x and z.
Vec3 PlaneAhead(Vec3 from, int32_t frames) {
    const ActorPathPoint &first = PathPoints.front(), &last = PathPoints.back();
    // The share of the path flown in that many frames, not limited to 1, so a count past the
    // path's end runs on beyond it. The height is a guess along the straight line from first to
    // last point, while the path itself curves: from the start to halfway it gives 40 up where the
    // path has 20.
    const float part = kEv0017PathSpeed * static_cast<float>(frames) / static_cast<float>(kEv0017PathPoints - 1);
    return {from.x + (last.x - first.x) * part, from.y + (last.y - first.y) * part, from.z + (last.z - first.z) * part};
}
void ShowRider() { Ev0017.rider.Restore(); }

// The path: from beside the road, low past where Zibex leaps, then on and
// up, about 690 long; the nose's pitch and yaw bytes as the points carry them.
void LayThePath() {
    for (int i = 0; i < kEv0017PathPoints; ++i) {
        // Runs from 0 at the first point to exactly 1 at the last, which needs at least two
        // points.
        const float t = static_cast<float>(i) / static_cast<float>(kEv0017PathPoints - 1);
        const float x = kPlaneRisen.x - 480.0f * t, z = kPlaneRisen.z - 480.0f * t;
        const float y = kPlaneRisen.y + 80.0f * t * t;
        // The cast drops the fraction, so the pitch byte steps from 0 down to -12 and reaches -12
        // at the last point alone. The yaw byte is the same all along.
        PathPoints[static_cast<size_t>(i)] = {static_cast<int8_t>(-static_cast<int>(12.0f * t)), -96, 0, 0, x, y, z};
    }
}

// Beats 1 to 9: the fortress drifts off; Torvy comes in on the plane.
void TheFortressDriftsOff() {
    Ev0017.fade = OpenThePickUpAtCindrel();
    EV_CameraLookOff();
    EV_SetPosition(Zibex(), kWatch.x, kWatch.y, kWatch.z);
    EV_SetAngle(Zibex(), 0, 0x3000, 0);
    EV_CreateModelSlot(kFortressAt.x, kFortressAt.y, kFortressAt.z, 0, 0xAD00, 0, 0.03f, 0.03f, 0.03f,
                       FortressFromAfar(), FortressFromAfarTexlist(), kEv0017FortressSlot);
    EV_SetModelSlotParam(kEv0017FortressSlot, FortressFromAfarMotion(), 0);
    EV_SetModelSlotMotion(kEv0017FortressSlot, 0, 1.0f, -1);
    EV_CreateActorAt(Ev0017.plane.Into(), kPlaneMade.x, kPlaneMade.y, kPlaneMade.z, 0, 0xF000, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Plane(), 0);
    EV_SetPosition(Plane(), kPlaneMade.x, kPlaneMade.y, kPlaneMade.z);
    EV_SetAngle(Plane(), 0xE000, 0xFF00, 0);
    EV_QueueAction(Plane(), PlaneAction, &PlaneTexlist, 1.0f, kLoop, 0);
    HideRider();
    // Slow enough to outlast the act: 651 frames are waited before HeLeapsAboard clears the moves,
    // so the fortress stops about two thirds of the way along.
    EV_SetMoveObj(EV_GetModelSlot(kEv0017FortressSlot), kFortressAt.x, kFortressAt.y, kFortressAt.z, kFortressTo.x,
                  kFortressTo.y, kFortressTo.z, 1000);
    StartEventSound(1, 1344, kSoundFrames);
    SetEventSoundParamA(1, 106, 1);
    EV_Wait(1);
    const Vec3 up = {kWatch.x, kWatch.y + 8.0f, kWatch.z};
    EV_CameraMoveA(EventCurve::Linear, 0, up.x + 20.0f, up.y, up.z + 20.0f);
    EV_CameraMoveB(EventCurve::Linear, 0, 0x1400, 0xA000, 0);
    EV_CameraMoveB(EventCurve::Linear, 190, 0x1800, 0x9C00, 0);
    EV_Wait(40);
    SetEventSoundParamA(1, 20, 120);
    EV_Wait(140);
    const Vec3 head = {kWatch.x, kWatch.y + 7.0f, kWatch.z};
    Cut(head, {-16.0f, 1.0f, 20.0f});
    EventShotAt(EventCurve::Cosine, 130, head, {-10.0f, 1.0f, 14.0f});
    Zib(kZA, 1.0f, kOnce, 20);
    Zib(kZB, 0.5f, kLoop, 0);
    EV_Wait(140);
    EV_LookAtPos(Zibex(), kSkyPoint.x, kSkyPoint.y, kSkyPoint.z);
    Cut(head, {-6.0f, 0.5f, 8.0f});
    EV_CameraMoveA(EventCurve::Linear, 100, head.x - 8.0f, head.y + 1.0f, head.z + 6.0f);
    EV_Wait(100);
    EV_LookOff(Zibex());
    EV_LookAtTaskPoint(Zibex(), Plane(), 0.0f, 1.0f, 0.0f);
    StartEventSound(2, 1343, kSoundFrames);
    SetEventSoundParamA(2, 80, 120);
    EV_SetMoveObj(Plane(), kPlaneMade.x, kPlaneMade.y, kPlaneMade.z, kPlaneIn.x, kPlaneIn.y, kPlaneIn.z, 120);
    EventShotAt(EventCurve::Cosine, 85, head, {20.0f, 4.0f, 16.0f});
    EV_Wait(140);
    // The plane's first move had 120 frames and 140 were waited, so it is over. The jump to the
    // low spot falls in the same step as the cut below and is hidden by it.
    EV_SetPosition(Plane(), kPlaneLow.x, kPlaneLow.y, kPlaneLow.z);
    EV_SetAngle(Plane(), 0xDB00, 0x0C00, 0);
    Cut(kPlaneLow, {30.0f, 10.0f, 30.0f});
    EventShotAt(EventCurve::Linear, 120, kPlaneLow, {36.0f, 14.0f, 24.0f});
    SetEventSoundParamA(2, 110, 5);
    Speak(0, 525);
    EV_Wait(40);
    EV_SetMoveObj(Plane(), kPlaneLow.x, kPlaneLow.y, kPlaneLow.z, kPlaneRisen.x, kPlaneRisen.y, kPlaneRisen.z, 60);
    SetMusic(kMusic);
    EV_Wait(50);
}

// Beats 10 to 15: the plane sweeps past and Zibex leaps aboard.
void HeLeapsAboard() {
    EV_SetAngle(Zibex(), 0, 0x1F00, 0);
    Zib(kZC, 1.0f, kLoop, 8);
    EV_LookOff(Zibex());
    // The plane's rise has 60 frames and 50 are waited, so it is still running. It has to end
    // before EV_MoveAlongPath, or two movers would place the plane at once.
    EV_ClearMoveObjAll();
    EV_CameraLookOff();
    EV_Wait(1);
    EventShotAt(EventCurve::Linear, 0, kWatch, {60.0f, 50.0f, 60.0f});
    EventShotAt(EventCurve::Cosine, 90, kWatch, {70.0f, 40.0f, 40.0f});
    StartEventSound(3, 1338, kSoundFrames);
    SetEventSoundParamA(3, 100, 1);
    EV_Wait(17);
    EV_MoveAlongPath(Plane(), &Path, kEv0017PathSpeed, 0);
    Speak(1, 526);
    EV_Wait(50);
    EV_LookOff(Zibex());
    EV_MsgClose();
    StopEventSound(2);
    // From behind him, turning to where the plane will be as he leaps.
    const Vec3 leap = PlaneAhead(kPlaneRisen, 171);
    // The 171 frames used for the point above are the waits from the start of the path to the
    // hand-over: 50 + 15 + 106. Change one of those waits and that number must change with it.
    const Vec3 back = {kWatch.x + 4.0f, kWatch.y + 16.0f, kWatch.z + 4.0f};
    Cut(kWatch, {24.0f, 10.0f, 24.0f});
    // An offset is counted from the target, so this one brings the camera to back wherever leap
    // lies. The aim takes 100 frames to turn, while the move below gives the camera 110 to arrive.
    EventShotAt(EventCurve::Linear, 100, leap, {back.x - leap.x, back.y - leap.y, back.z - leap.z});
    EV_CameraMoveA(EventCurve::Cosine, 110, back.x, back.y, back.z);
    EV_ClearMotionQueue(Zibex());
    SetEventSoundParamA(3, 110, 1);
    SetEventSoundParamC(3, -1440, 100);
    EV_Wait(15);
    EV_StartInputPlayback(0, &Ev0017ZibexLeapsAboard);
    SetEventSoundParamA(3, 128, 100);
    EV_Wait(106);
    // The hand-over: Zibex is taken to his end spot and the rider in the plane's model is shown in
    // the same step, so that he is not seen twice or missing.
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    EV_CameraLookOff();
    ShowRider();
    const Vec3 plane = At(Plane(), kPlaneRisen);
    const Vec3 ahead = PlaneAhead(plane, 90);
    Cut(plane, {30.0f, 6.0f, 40.0f});
    EventShotAt(EventCurve::Linear, 90, ahead, {40.0f, 10.0f, -20.0f});
    EV_CameraMoveA(EventCurve::Linear, 95, ahead.x + 40.0f, ahead.y + 10.0f, ahead.z - 20.0f);
    SetEventSoundParamA(3, 110, 1);
    EV_Wait(1);
}

// Beats 16 to 31: the two agree to give chase and fly off into the black.
void TheyFlyOff() {
    SetEventSoundParamA(3, 105, 90);
    EV_Wait(95);
    const ActorPathPoint& last = PathPoints.back();
    const Vec3 end = {last.x, last.y, last.z};
    EventShotAt(EventCurve::Linear, 0, end, {60.0f, -40.0f, 60.0f});
    EventShotAt(EventCurve::Linear, 40, end, {40.0f, -30.0f, 40.0f});
    EngineNoteAsThePathRunsOut(Plane(), 3);
    EventShotAt(EventCurve::Linear, 60, end, {20.0f, -10.0f, 20.0f});
    // The path must let go of the plane before it is set at kPlaneHigh below, or it could pull it
    // back to the path's end.
    EV_ClearPathQueue(Plane());
    EV_Wait(60);
    EventShotAt(EventCurve::Linear, 0, kPlaneHigh, {40.0f, 20.0f, 60.0f});
    SetEventSoundParamA(3, 115, 1);
    SetEventSoundParamC(3, -1440, 1);
    EV_Wait(1);
    EV_SetPosition(Plane(), kPlaneHigh.x, kPlaneHigh.y, kPlaneHigh.z);
    EV_SetAngle(Plane(), 0, 0xED00, 0);
    EventShotAt(EventCurve::Linear, 110, kPlaneHigh, {24.0f, 8.0f, 30.0f});
    EV_Wait(30);
    Speak(2, 527);
    // One frame passes between asking for the voice and waiting for its end, so that the wait does
    // not look before the voice has begun. The text stays up until the next line takes its place.
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_Wait(10);
    EventShotAt(EventCurve::Linear, 0, kPlaneHigh, {-24.0f, 8.0f, 30.0f});
    EventShotAt(EventCurve::Linear, 50, kPlaneHigh, {-20.0f, 6.0f, 24.0f});
    Speak(3, 528);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_CameraMoveA(EventCurve::Linear, 0, kPlaneHigh.x - 30.0f, kPlaneHigh.y + 10.0f, kPlaneHigh.z + 40.0f);
    EV_Wait(5);
    SetEventSoundParamA(3, 128, 1);
    SetEventSoundParamC(3, 2440, 1);
    EV_Wait(1);
    // The waits after this come to 13 + 45 + 30 + 90 = 178 of the move's 210 frames, so the plane
    // is still flying when the picture has gone black.
    EV_SetMoveObj(Plane(), kPlaneHigh.x, kPlaneHigh.y, kPlaneHigh.z, kPlaneAway.x, kPlaneAway.y, kPlaneAway.z, 210);
    EV_CameraMoveA(EventCurve::Linear, 13, kPlaneHigh.x - 20.0f, kPlaneHigh.y + 12.0f, kPlaneHigh.z + 50.0f);
    EV_Wait(13);
    EV_CameraMoveA(EventCurve::Linear, 45, kPlaneHigh.x + 20.0f, kPlaneHigh.y + 40.0f, kPlaneHigh.z + 120.0f);
    EV_Wait(45);
    SetEventSoundParamA(3, 30, 160);
    SetEventSoundParamC(3, -1440, 160);
    EV_CameraMoveA(EventCurve::Linear, 80, kPlaneHigh.x + 40.0f, kPlaneHigh.y + 60.0f, kPlaneHigh.z + 180.0f);
    EV_Wait(30);
    // Added once a frame, 0.02 makes a full 1 in 50 frames, which leaves time to spare in the 90
    // that are waited.
    if (Task* fade = Ev0017.fade) EV_SetScreenFadeStep(fade, 0.02f);
    EV_Wait(90);
    EV_ClearMoveObjAll();
    StopEventSound(3);
}

void CleanUp() {
    StopAllSounds();
    EV_CameraOff();
    EV_EnableControl();
    // The played scene ends sounds 2 and 3 itself but leaves sound 1 to this call. After a skip,
    // whichever had started end here.
    StopEventSound(1);
    StopEventSound(2);
    StopEventSound(3);
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    // After a skip before the hand-over the blank is still in the tree. The model is built once
    // and used again, so the link has to be whole before the plane goes.
    ShowRider();
    EV_ClearMoveObjAll();
    EV_DeleteModelSlot(kEv0017FortressSlot);
    FreeTaskRef(Ev0017.plane);
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    FreeTaskRef(Ev0017.fade);
    SetCindrelFog(GetClipLevelSetting());
}

} // namespace

void Ev0017Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // The holders only: the rider link keeps what binding saved.
        Ev0017.plane = nullptr;
        Ev0017.fade = nullptr;
        TheFortressDriftsOff();
        HeLeapsAboard();
        TheyFlyOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0017Header = {Ev0017Main, Packs};

ObjectNode* Ev0017PlaneModel() {
    // Built at the first call and handed back as it is from then on, so its callers share one tree
    // and one rider.
    if (PlaneModel != nullptr) return PlaneModel;
    // The plane: a fuselage whose first chain holds the wing seat, Torvy at
    // the stick (body and head), Zibex riding behind him (body, head, arms)
    // and the tail and wings; each a picture of its pack.
    ObjectNode* pilot = stand_in::Group({stand_in::TexturedBoxNode({{0.0f, 6.0f, 2.0f}, {1.0f, 1.5f, 0.8f}}, 2),
                                         stand_in::TexturedBoxNode({{0.0f, 8.3f, 2.0f}, {1.0f, 1.0f, 1.0f}}, 2)});
    Rider = stand_in::Group({stand_in::TexturedBoxNode({{0.0f, 6.5f, -2.0f}, {1.0f, 1.5f, 0.6f}}, 3),
                             stand_in::TexturedBoxNode({{0.0f, 9.0f, -2.0f}, {1.2f, 1.2f, 1.0f}}, 3),
                             stand_in::TexturedBoxNode({{-1.8f, 6.8f, -2.0f}, {0.5f, 1.2f, 0.5f}}, 3),
                             stand_in::TexturedBoxNode({{1.8f, 6.8f, -2.0f}, {0.5f, 1.2f, 0.5f}}, 3)});
    ObjectNode* seat = stand_in::TexturedBoxNode({{0.0f, 4.0f, 0.0f}, {2.0f, 0.6f, 5.0f}}, 1);
    ObjectNode* wings = stand_in::TexturedBoxNode({{0.0f, 3.0f, 1.0f}, {14.0f, 0.5f, 3.0f}}, 1);
    ObjectNode* tail = stand_in::TexturedBoxNode({{0.0f, 6.0f, -10.0f}, {0.5f, 3.0f, 2.0f}}, 1);
    // The order of this chain matters: BindEv0017 finds the pilot by counting from the seat, and
    // the rider link hangs on the pilot's sibling. A node put in before the pilot means changing
    // kPilotAt.
    seat->sibling = pilot;
    pilot->sibling = Rider;
    Rider->sibling = wings;
    wings->sibling = tail;
    PlaneModel = stand_in::TexturedBoxNode({{0.0f, 3.0f, 0.0f}, {3.0f, 2.5f, 12.0f}}, 0);
    PlaneModel->child = seat;
    // Made last, since it is given the whole tree and the nodes must be linked by then.
    PlaneAction = stand_in::Held(PlaneModel, 45);
    return PlaneModel;
}

ObjectNode* Ev0017Rider() {
    // Called for the building it does; Rider is null until the plane exists.
    Ev0017PlaneModel();
    return Rider;
}

bool Ev0017RiderShown() { return Ev0017.rider.Whole(); }

void BindEv0017() {
    Packs[0] = {"SK_LIGHT", FortressFromAfarTexlist()};
    Packs[1] = {"EV_VT2BEFORE_WITH_ZIBEX", &PlaneTexlist};
    Packs[2] = {nullptr, nullptr};
    LayThePath();
    if (PlaneAction != nullptr) return;
    ObjectNode* pilot = Ev0017PlaneModel()->child;
    // Counts from 1 at the seat, so with kPilotAt at 2 the loop takes one step and stops at the
    // pilot, whose sibling is the rider.
    for (int i = 1; i < kPilotAt && pilot != nullptr; ++i) pilot = pilot->sibling;
    Ev0017.rider.Bind(pilot);
    // The blank rider takes the rider's own nodes as binding finds them.
    BlankRider = ObjectNode{};
    BlankRider.child = Rider->child;
    // Keeps the wings and tail in the chain: without it the tree would end at the blank and they
    // would vanish with the rider.
    BlankRider.sibling = Rider->sibling;
}
