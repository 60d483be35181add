// Zibex's opening in Vellgrove.
#include "events/scripts/zibex/ev0001.h"

#include <array>

#include "characters/effects/character_effects.h"
#include "characters/frame/character_frame.h"
#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a timed scene as a straight run of steps in one call: the steps set positions, motions,
// sounds and shots, then block in EV_Wait, so the waits added up are the scene's clock. BindEv0001
// must have filled the pack list, texture lists and models first. The steps share the holders in
// Ev0001: SetTheTown makes most of them, later steps free what is no longer needed, and CleanUp,
// called in a separate mode, frees whatever is still held. Two recorded pad lists drive the player
// where he jumps and where he runs off.
Ev0001Work Ev0001;

constexpr EventMessageTable<2> Ev0001Lines = EnglishInEverySlot<2>({
    "\x07"
    "All this fuss for little me?", // 0 Zibex, voices 400 and 401
    "\x07"
    "Catch me if you can!", // 1 Zibex, voice 403
});
static_assert(Ev0001Lines.AllCentred());

namespace {

// The town: the cars' stand on the square of the streets' crossing,
// Zibex's first spot down the street toward the sea.
constexpr Vec3 kStand = {-152.0f, 0.0f, 1685.0f};
constexpr Vec3 kFirstSpot = {62.7f, 0.0f, 1454.3f};
constexpr float kCarSpacing = 12.0f;

// A path of N points in two straight legs, from `from` by `corner` to
// `to`, the first half of its points on the first leg.
template <int N> constexpr std::array<ActorPathPoint, N> TwoLegs(Vec3 from, Vec3 corner, Vec3 to) {
    std::array<ActorPathPoint, N> points{};
    constexpr int half = N / 2;
    for (int i = 0; i < N; ++i) {
        const bool first = i < half;
        const Vec3 a = first ? from : corner, b = first ? corner : to;
        // For 85 points half is 42: points 0 to 41 run from t = 0 to 41/42 on the first leg, point
        // 42 is the corner at t = 0, and point 84 reaches t = 1. The corner therefore appears
        // once. N must be at least 3, or a divisor becomes zero.
        const float t = first ? static_cast<float>(i) / half : static_cast<float>(i - half) / (N - 1 - half);
        points[static_cast<size_t>(i)] = {
            0, 0, 0, 0, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    return points;
}

constexpr auto kHelicopterPoints =
    TwoLegs<85>({-700.0f, 180.0f, 2300.0f}, {-400.0f, 175.0f, 1900.0f}, {kStand.x, 170.0f, kStand.z});
constexpr auto kLightPoints =
    TwoLegs<73>({kFirstSpot.x, 20.0f, kFirstSpot.z}, {-40.0f, 120.0f, 1570.0f}, {kStand.x, 320.0f, kStand.z});
constexpr auto kCar1Points =
    TwoLegs<186>({40.0f, 0.0f, 1480.0f}, {-60.0f, 0.0f, 1580.0f}, {-140.0f, 0.0f, 1660.0f});
constexpr auto kCar2Points =
    TwoLegs<212>({50.0f, 0.0f, 1470.0f}, {-50.0f, 0.0f, 1570.0f}, {-150.0f, 0.0f, 1670.0f});
constexpr auto kCar3Points =
    TwoLegs<161>({60.0f, 0.0f, 1460.0f}, {-40.0f, 0.0f, 1560.0f}, {-160.0f, 0.0f, 1680.0f});
constexpr auto kCar4Points =
    TwoLegs<188>({70.0f, 0.0f, 1450.0f}, {-30.0f, 0.0f, 1550.0f}, {-170.0f, 0.0f, 1690.0f});
// The paths keep pointers into the arrays above, so those must be static data that outlives a task
// following them.
constexpr ActorPath kHelicopterPath = {static_cast<int32_t>(kHelicopterPoints.size()),
                                       kHelicopterPoints.data()};
constexpr ActorPath kLightPath = {static_cast<int32_t>(kLightPoints.size()), kLightPoints.data()};
constexpr ActorPath kCarPaths[kEv0001Cars] = {{static_cast<int32_t>(kCar1Points.size()), kCar1Points.data()},
                                              {static_cast<int32_t>(kCar2Points.size()), kCar2Points.data()},
                                              {static_cast<int32_t>(kCar3Points.size()), kCar3Points.data()},
                                              {static_cast<int32_t>(kCar4Points.size()), kCar4Points.data()}};

// The townspeople: (object, motion, speed) of the people's tables, and
// where each stands along the streets.
struct Townsperson {
    int32_t object, motion;
    float speed;
    Vec3 at;
};
// The order matters: TheStreets sends people 0, 1, 4, 7 and 8 walking by index.
constexpr Townsperson kPeople[kEv0001People] = {
    {0, 1, 0.5f, {-280.0f, 0.0f, 1681.0f}},   {15, 18, 0.5f, {-370.0f, 0.0f, 1635.0f}},
    {17, 25, 0.5f, {-380.0f, 0.0f, 1700.0f}}, {13, 20, 0.5f, {-380.0f, 0.0f, 1665.0f}},
    {7, 5, 0.5f, {-444.0f, 0.0f, 1510.0f}},   {3, 2, 0.5f, {-152.0f, 0.0f, 1640.0f}},
    {4, 5, 0.5f, {-120.0f, 0.0f, 1700.0f}},   {6, 5, 0.5f, {40.0f, 0.0f, 1440.0f}},
    {1, 0, 0.8f, {80.0f, 0.0f, 1470.0f}},
};

constexpr int32_t kSoundSet = 73, kSlots = 6, kLoopParameter = 1800;
constexpr int32_t kTownMusic = 76, kZibexMusic = 94;
constexpr int32_t kStand1 = 1, kStand123 = 123;
// Zibex's event records: his pose over the town and the three he strikes
// before he speaks.
constexpr int32_t kPose = 44, kStrike1 = 45, kStrike2 = 46, kStrike3 = 47;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr uint8_t kHelicopterMode = 73;
constexpr int32_t kWideAngle = 10923, kNormalAngle = 12743;

// Three packs and the ending entry, empty until BindEv0001 fills them.
TexPackTableEntry Packs[4];
TexList* PictureTexlist = nullptr;
TexList* CarTexlist = nullptr;
TexList* HelicopterTexlist = nullptr;
TexList* PeopleTexlist = nullptr;
Action* CarAction = nullptr;
Action* HelicopterAction = nullptr;
ObjectNode* PeopleObjects[kEv0001People] = {};
Motion* PeopleMotions[kEv0001People] = {};

Task* Zibex() {
    return EV_GetPlayer(0);
}
TexList* ZibexList() {
    return CharacterMainTable[Character::Zibex].texlist;
}
Vec3 Above(Vec3 p, float dy) {
    return {p.x, p.y + dy, p.z};
}
// Sets the cars in a row centred on the stand: for i from 0 to 3, x is -170, -158, -146 and -134.
Vec3 CarStand(int i) {
    return {kStand.x + kCarSpacing * (static_cast<float>(i) - 1.5f), kStand.y, kStand.z};
}
constexpr auto Shot = EventShotAt;

void PlaceZibex(Vec3 at, int32_t facing) {
    EV_SetPosition(Zibex(), at.x, at.y, at.z);
    EV_SetAngle(Zibex(), 0, facing, 0);
}

// Lets a step or the clean-up give back something that may not have been made, as when the scene
// ends early.
void FreeIfSet(EventTaskRef& ref) {
    if (ref) FreeTaskRef(ref);
}

void SetTheTown() {
    LoadSoundBank(kSoundSet);
    EV_StopPlayer(0);
    InitEventSoundSlots(kSlots);
    PlaceZibex(kFirstSpot, 0);
    // Raised while the town is shown; ThePicture lowers it.
    EventFlags[kEv0001TownFlag] = 1;
    for (int i = 0; i < kEv0001Cars; ++i) {
        const Vec3 at = CarStand(i);
        EV_CreateEffect(Ev0001.cars[i].Into(), at.x, at.y, at.z, 0, 0x8000, 0);
    }
    const Vec3 heli = Above(CarStand(0), 50.0f);
    EV_CreateEffect(Ev0001.helicopter.Into(), heli.x, heli.y, heli.z, 0, 0, 0);
    // Made now but brought up later in ThePicture, which fades it to 1.
    Ev0001.picture = EV_CreateScreenSprite(PictureTexlist, 1);
    EV_SetScreenSpriteDepth(Ev0001.picture, -69.0f);
    const Vec3 light = Above(CarStand(1), 30.0f);
    Ev0001.light = EV_CreatePointTask(light.x, light.y, light.z);
    for (int i = 0; i < kEv0001People; ++i) {
        const Vec3 at = kPeople[i].at;
        EV_CreateEffect(Ev0001.people[i].Into(), at.x, at.y, at.z, 0, 0, 0);
    }
    // The new tasks get a frame before SetThemMoving sets them up.
    EV_Wait(1);
}

void SetThemMoving() {
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kStand1), ZibexList(), 1.0f, kLoop, 0);
    for (int i = 0; i < kEv0001Cars; ++i) {
        EV_SetGroundFlags(Ev0001.cars[i], 0);
        const Vec3 at = CarStand(i);
        EV_SetPosition(Ev0001.cars[i], at.x, at.y, at.z);
        EV_SetAngle(Ev0001.cars[i], 0, 0x8000, 0);
        EV_QueueAction(Ev0001.cars[i], CarAction, CarTexlist, 1.0f, kLoop, 0);
    }
    // With the snap to the ground off, the heights given here and by the paths can hold, such as
    // 50 and later 170 for the helicopter.
    EV_SetGroundFlags(Ev0001.helicopter, 0);
    EV_SetGroundFlags(Ev0001.light, 0);
    // Moved from the first car's stand to above the fourth's, x -170 to -134, until its path takes
    // over.
    const Vec3 heli = Above(CarStand(3), 50.0f);
    EV_SetPosition(Ev0001.helicopter, heli.x, heli.y, heli.z);
    EV_QueueAction(Ev0001.helicopter, HelicopterAction, HelicopterTexlist, 1.0f, kHelicopterMode, 0);
    for (int i = 0; i < kEv0001People; ++i) {
        Task* p = Ev0001.people[i];
        EV_SetGroundFlags(p, 0);
        EV_ClearMotionQueue(p);
        EV_QueueMotion(p, PeopleObjects[i], PeopleMotions[i], PeopleTexlist, kPeople[i].speed, kLoop, 0);
        EV_SetShadowScale(p, 1.0f);
    }
    EV_Wait(1);
}

// Walks a townsperson from where he stands by (dx, dz) over `frames`.
void Stroll(int i, float dx, float dz, int32_t frames) {
    // The walk starts from the table's place, not the task's present one, so a second stroll for
    // the same person would jump him back. Stroll(0, 40, 0, 200) takes x from -280 to -240, 0.2 a
    // frame.
    const Vec3 a = kPeople[i].at;
    EV_SetMoveObj(Ev0001.people[i], a.x, a.y, a.z, a.x + dx, a.y, a.z + dz, frames);
}

void TheStreets() {
    SetMusic(kTownMusic);
    // Draw mode 0 holds through the street shots; TheCarsAndTheHelicopter and CleanUp set it back
    // to 1.
    SetEffectDrawMode(0);
    EV_CameraPerspective(EventCurve::Linear, 1, kWideAngle);
    Shot(EventCurve::Linear, 0, {-330.0f, 8.0f, 1660.0f}, {-60.0f, 30.0f, -40.0f});
    // This move is longer than the 120 frames waited before the next shot, so the cut comes while
    // the camera is still travelling.
    EV_CameraMoveA(EventCurve::Linear, 150, -330.0f, 38.0f, 1660.0f);
    EV_Wait(110);
    Stroll(0, 40.0f, 0.0f, 200);
    // At 550 frames this walk outlasts the street shots; EV_ClearMoveObjAll in the next step ends
    // it after 461.
    Stroll(1, -60.0f, 80.0f, 550);
    EV_Wait(10);
    Shot(EventCurve::Linear, 0, {-420.0f, 8.0f, 1560.0f}, {50.0f, 25.0f, -50.0f});
    EV_CameraMoveA(EventCurve::Linear, 150, -390.0f, 33.0f, 1480.0f);
    EV_Wait(110);
    Stroll(4, 30.0f, 40.0f, 210);
    EV_Wait(10);
    Shot(EventCurve::Linear, 0, {20.0f, 8.0f, 1460.0f}, {-40.0f, 20.0f, 50.0f});
    EV_CameraMoveA(EventCurve::Linear, 150, -10.0f, 28.0f, 1520.0f);
    Stroll(7, -50.0f, 50.0f, 240);
    Stroll(8, -50.0f, 50.0f, 240);
    EV_Wait(120);
}

void TheCarsAndTheHelicopter() {
    EV_CameraPerspective(EventCurve::Linear, 1, kNormalAngle);
    Shot(EventCurve::Cosine, 0, kStand, {60.0f, 20.0f, -60.0f});
    EV_CameraMoveA(EventCurve::Cosine, 200, kStand.x + 40.0f, 60.0f, kStand.z - 90.0f);
    EV_MoveAlongPath(Ev0001.helicopter, &kHelicopterPath, 0.5f, 0);
    EV_Wait(20);
    StartEventSound(0, 1334, kLoopParameter);
    // The value gets a frame at -120 before the 90-frame slide to 120 begins. The 100 frames
    // waited after that let the slide finish before it is sent back.
    SetEventSoundParamA(0, -120, 1);
    EV_Wait(1);
    SetEventSoundParamA(0, 120, 90);
    EV_Wait(70);
    EV_MoveAlongPath(Ev0001.light, &kLightPath, 0.7f, 0);
    EV_Wait(30);
    SetEventSoundParamA(0, -120, 60);
    EV_Wait(10);
    PlayEventSoundOneShot(1338, 100, 0, 0);
    EV_Wait(20);
    EV_Wait(60);
    SetEffectDrawMode(1);
    Shot(EventCurve::Linear, 0, kStand, {30.0f, 200.0f, -30.0f});
    // The shot before is a cut that sets the start; this one moves on from it over 150 frames.
    Shot(EventCurve::Linear, 150, kStand, {60.0f, 120.0f, -60.0f});
    PlaceZibex({kStand.x + 30.0f, 0.0f, kStand.z}, 0xC000);
    // The walks are cleared before the people are freed ten frames later, so that no move is left
    // acting on a freed task.
    EV_ClearMoveObjAll();
    EV_Wait(10);
    for (EventTaskRef& person : Ev0001.people)
        FreeTaskRef(person);
    SetMusic(kZibexMusic);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexEvMotion(kPose), ZibexList(), 0.25f, kOnce, 0);
    EV_Wait(20);
    EV_Wait(60);
    StopEventSound(0);
    PlayEventSoundOneShot(17, 100, 0, 0);
    EV_Wait(30);
}

// Zibex up on a floor at `height` under him.
Task* UpOnAFloor(float y, float floor) {
    // ThePicture calls this with 780 over a floor at 740, which leaves 40 between him and it, then
    // with 480 for both, which sets him right on it. The caller must keep the returned floor in
    // order to free it.
    PlaceZibex({kFirstSpot.x, y, kFirstSpot.z}, 0xC000);
    EV_ClearMotionQueue(Zibex());
    return EV_AttachDynamicCollision(Zibex(), floor);
}

void ThePicture() {
    EventFlags[kEv0001TownFlag] = 0;
    EV_CameraPerspective(EventCurve::Linear, 1, kNormalAngle);
    Shot(EventCurve::Linear, 0, {kFirstSpot.x, 600.0f, kFirstSpot.z}, {-200.0f, 300.0f, -200.0f});
    EV_FadeScreenSprite(Ev0001.picture, 1.0f, 1);
    Ev0001.floors[0] = UpOnAFloor(780.0f, 740.0f);
    EV_Wait(90);
    FreeIfSet(Ev0001.picture);
    // The old floor goes before UpOnAFloor attaches the next, so he has one at a time.
    FreeIfSet(Ev0001.floors[0]);
    Shot(EventCurve::Linear, 0, {kFirstSpot.x, 486.0f, kFirstSpot.z}, {-60.0f, 40.0f, -60.0f});
    EV_CameraMoveA(EventCurve::Cosine, 30, kFirstSpot.x - 20.0f, 492.0f, kFirstSpot.z - 20.0f);
    Ev0001.floors[1] = UpOnAFloor(480.0f, 480.0f);
    EV_QueueAction(Zibex(), ZibexLibraryAction(kStand1), ZibexList(), 1.0f, kLoop, 0);
    EV_Wait(30);
}

void HisFirstWords() {
    // Queued one behind another, so the three play in turn; the last loops until something clears
    // or follows it.
    EV_QueueAction(Zibex(), ZibexEvMotion(kStrike1), ZibexList(), 2.0f, kOnce, 8);
    EV_QueueAction(Zibex(), ZibexEvMotion(kStrike2), ZibexList(), 2.0f, kOnce, 15);
    EV_QueueAction(Zibex(), ZibexEvMotion(kStrike3), ZibexList(), 2.0f, kLoop, 15);
    EV_PlayVoiceAfter(400);
    if (SpeechLanguage == 1) EV_SetFaceAnim(Zibex(), "CDE");
    EV_Wait(20);
    EV_MsgShow(Ev0001Lines.Line(0));
    EV_Wait(5);
    // With SpeechLanguage 1 the mouth starts alongside the voice; with 0 it starts here, 25 waited
    // frames later. The same call below clears it for both.
    if (SpeechLanguage == 0) {
        EV_ClearFaceAnim(Zibex());
        EV_SetFaceAnim(Zibex(), "CDE");
    }
    EV_Wait(10);
    EV_PlayVoiceAfter(401);
    EV_Wait(30);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(15);
    EV_MsgClose();
    EV_QueueAction(Zibex(), ZibexLibraryAction(kStand1), ZibexList(), 1.0f, kLoop, 0);
    Shot(EventCurve::Linear, 0, {kFirstSpot.x, 486.0f, kFirstSpot.z}, {30.0f, 10.0f, -40.0f});
    StartEventSound(5, 1335, kLoopParameter);
    SetEventSoundParamA(5, 80, 120);
    StartEventSound(3, 1336, kLoopParameter);
    SetEventSoundParamA(3, 100, 60);
    EV_Wait(15);
    // The same sound as slot 3, started 15 frames later, which keeps the two loops out of step.
    StartEventSound(4, 1336, kLoopParameter);
    SetEventSoundParamA(4, 100, 30);
    EV_PlayVoiceAfter(402);
    // He keeps looking there until EV_LookOff in HeRunsOff.
    EV_LookAtPos(Zibex(), kStand.x, 0.0f, kStand.z);
    EV_SetFaceAnim(Zibex(), "C");
    EV_Wait(5);
}

void TheCarsDriveOff() {
    EV_ClearFaceAnim(Zibex());
    // Cars 0 to 2 leave at once; the fourth stays until after the cut 25 frames later.
    for (int i = 0; i < 3; ++i)
        EV_MoveAlongPath(Ev0001.cars[i], &kCarPaths[i], 1.0f, 0);
    EV_Wait(25);
    Shot(EventCurve::Linear, 0, {0.0f, 10.0f, 1520.0f}, {80.0f, 60.0f, -80.0f});
    EV_CameraMoveA(EventCurve::Linear, 200, 60.0f, 80.0f, 1460.0f);
    EV_MoveAlongPath(Ev0001.cars[3], &kCarPaths[3], 1.0f, 0);
    EV_Wait(30);
    PlayEventSoundOneShot(1337, 100, 0, 0);
    EV_Wait(30);
    EV_ClearMotionQueue(Zibex());
    // The list has 61 records and the waits after it come to 100 frames, so the playback runs out
    // inside this step.
    EV_StartInputPlayback(0, &Ev0001Jumps);
    EV_Wait(10);
    // Taken away ten frames into the playback: the first press, passes 0 to 7, comes with the
    // floor in place, the second, from pass 16, without it.
    FreeIfSet(Ev0001.floors[1]);
    PlayEventSoundOneShot(1337, 60, 0, 0);
    EV_Wait(30);
    PlayEventSoundOneShot(1337, 80, 0, 0);
    SetEventSoundParamA(5, -80, 120);
    EV_Wait(60);
}

void HeRunsOff() {
    // The cars go in two pairs, 0 and 2 now, 1 and 3 after the 60-frame wait below.
    FreeTaskRef(Ev0001.cars[0]);
    FreeTaskRef(Ev0001.cars[2]);
    SetEventSoundParamA(4, -100, 80);
    SetEventSoundParamA(3, -100, 80);
    EV_LookOff(Zibex());
    EV_ClearMotionQueue(Zibex());
    // He is back over his first spot, 30 up, with no floor attached this time.
    PlaceZibex(Above(kFirstSpot, 30.0f), 0x6000);
    EV_CameraMoveA(EventCurve::Linear, 0, kFirstSpot.x + 30.0f, 40.0f, kFirstSpot.z - 30.0f);
    EV_CameraLookAtTask(EventCurve::Linear, 0, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(60);
    EV_QueueAction(Zibex(), ZibexLibraryAction(kStand123), ZibexList(), 0.2f, kLoop, 0);
    StopEventSound(5);
    FreeTaskRef(Ev0001.cars[1]);
    FreeTaskRef(Ev0001.cars[3]);
    // The camera's hold on him ends before the next shot, which sets a view of its own.
    EV_CameraLookOff();
    EV_CameraPerspective(EventCurve::Linear, 1, kWideAngle);
    Shot(EventCurve::Linear, 0, Above(kFirstSpot, 6.0f), {12.0f, 4.0f, -12.0f});
    EV_CameraMoveA(EventCurve::Linear, 90, kFirstSpot.x + 8.0f, 8.0f, kFirstSpot.z - 8.0f);
    EV_Wait(10);
    EV_PlayVoiceAfter(403);
    EV_SetFaceAnim(Zibex(), "E");
    EV_MsgShow(Ev0001Lines.Line(1));
    EV_Wait(30);
    EV_Wait(30);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    // Both loops have had 130 waited frames since their slide to -100 began, well past its 80.
    StopEventSound(3);
    StopEventSound(4);
    Shot(EventCurve::Linear, 0, Above(kFirstSpot, 6.0f), {-10.0f, 6.0f, 16.0f});
    EV_CameraMoveA(EventCurve::Linear, 90, kFirstSpot.x - 20.0f, 14.0f, kFirstSpot.z + 30.0f);
    EV_CameraLookAtTask(EventCurve::Linear, 60, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_ClearMotionQueue(Zibex());
    // His queue is cleared so that the recorded pad moves him instead of a queued motion. The 90
    // frames waited below cover records 0 to 89 of the 98.
    EV_StartInputPlayback(0, &Ev0001RunOff);
    Ev0001.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// Runs after a full play or one ended part-way, so nothing here may assume which holders are
// filled. The draw mode, camera and controls are put back whatever step was reached.
void CleanUp() {
    SetEffectDrawMode(1);
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    FreeIfSet(Ev0001.picture);
    FreeIfSet(Ev0001.fade);
    FreeIfSet(Ev0001.floors[0]);
    FreeIfSet(Ev0001.floors[1]);
    FreeIfSet(Ev0001.light);
    for (EventTaskRef& car : Ev0001.cars)
        FreeTaskRef(car);
    FreeTaskRef(Ev0001.helicopter);
    for (EventTaskRef& person : Ev0001.people)
        FreeTaskRef(person);
    // The town's flag is down once the scene is over, however it ended: a
    // skip while the town was shown used to leave it up.
    EventFlags[kEv0001TownFlag] = 0;
}

// The jumps: the jump button for 8 passes, let go for 8, held for 8, then
// the pad left alone.
constexpr std::array<PadInputRecord, 61> JumpSteps() {
    // Starts as zeros, so records 24 to 60 leave the pad alone without being written.
    std::array<PadInputRecord, 61> steps{};
    for (int i = 0; i < 24; ++i)
        steps[static_cast<size_t>(i)].buttons = (i < 8 || i >= 16) ? 4 : 0;
    return steps;
}
// The run: a pass at rest, the stick pushed down-left to full over 8, the
// action button held 12 passes at full, then the stick alone.
constexpr std::array<PadInputRecord, 98> RunSteps() {
    std::array<PadInputRecord, 98> steps{};
    // Record 0 is skipped and stays zero: that is the pass at rest.
    for (int i = 1; i < 98; ++i) {
        PadInputRecord& s = steps[static_cast<size_t>(i)];
        // Steady at -45 up to record 20, then wavering: records 21, 22 and 23 give -43, -44 and
        // -45.
        s.direction = static_cast<int8_t>(i < 21 ? -45 : -43 - i % 3);
        // Whole-number steps: record 1 gives 1, record 2 gives 36 and record 8 gives 251. From
        // record 21 on it alternates between 250 and 249, so the value stays within the 255 a byte
        // can hold.
        s.strength = static_cast<uint8_t>(i <= 8 ? 1 + (i - 1) * 250 / 7 : (i < 21 ? 251 : 249 + i % 2));
        s.buttons = (i >= 9 && i < 21) ? 2 : 0;
    }
    return steps;
}
constexpr auto kJumpSteps = JumpSteps();
constexpr auto kRunSteps = RunSteps();

} // namespace

// The list points at the static array and takes its length from it, so the two cannot disagree
// when the steps change.
const PadInputList Ev0001Jumps = {kJumpSteps.data(), static_cast<uint32_t>(kJumpSteps.size())};
const PadInputList Ev0001RunOff = {kRunSteps.data(), static_cast<uint32_t>(kRunSteps.size())};

// Play runs the steps in order within one call, blocking in their waits. CleanUp is a call of its
// own and must not rely on Play having reached its end. Any other mode does nothing.
void Ev0001Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Cleared before the first step, so this play does not start with holders from an earlier
        // one.
        ClearEventWork(Ev0001);
        EV_CameraOn();
        EV_DisableControl();
        EV_SetRunning();
        EV_Wait(1);
        SetTheTown();
        SetThemMoving();
        TheStreets();
        TheCarsAndTheHelicopter();
        ThePicture();
        HisFirstWords();
        TheCarsDriveOff();
        HeRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Points at Packs itself, so BindEv0001 can fill the entries afterwards, but it must do so before
// the event's packs are loaded.
const EventHeader Ev0001Header = {Ev0001Main, Packs};

void BindEv0001() {
    // Static because Packs and the file's pointers keep these addresses after the function
    // returns.
    static TexList picture, car, helicopter;
    PictureTexlist = &picture;
    CarTexlist = &car;
    HelicopterTexlist = &helicopter;
    Packs[0] = {"ICM0001_3", PictureTexlist};
    Packs[1] = {"VGPATCAR_BODY", CarTexlist};
    Packs[2] = {"EV_HELI", HelicopterTexlist};
    Packs[3] = {nullptr, nullptr};
    // Without the field's library the townspeople stand without a model.
    if (AreDataModulesLoaded()) {
        PeopleTexlist = BoundExport<TexList>(DataModule::Dad00, "___DAD00_TEXLISTS", 6);
        // Filled in kPeople's order, so index i names the same person in the table, the objects,
        // the motions and the task holders.
        for (int i = 0; i < kEv0001People; ++i) {
            PeopleObjects[i] =
                BoundExport<ObjectNode>(DataModule::Dad00, "___MODEL_VG_PEOPLE_OBJECTS", kPeople[i].object);
            PeopleMotions[i] =
                BoundExport<Motion>(DataModule::Dad00, "___MODEL_VG_PEOPLE_MOTIONS", kPeople[i].motion);
        }
    }
    // CarAction marks both models as built: a repeated bind refreshes the lists and tables above
    // but does not build a second pair.
    if (CarAction != nullptr) return;
    // The car a box on its wheels' box, the helicopter a cabin under its
    // rotor and tail: stand-ins of our own, each box a picture of its pack.
    CarAction = stand_in::Held(
        stand_in::Group({stand_in::TexturedBoxNode({{0, 2.5f, 0}, {4.0f, 1.5f, 8.0f}}, 0),
                         stand_in::TexturedBoxNode({{0, 5.0f, -1.0f}, {3.5f, 1.2f, 4.0f}}, 1)}),
        60);
    HelicopterAction = stand_in::Held(
        stand_in::Group({stand_in::TexturedBoxNode({{0, 0, 0}, {4.0f, 4.0f, 6.0f}}, 0),
                         stand_in::TexturedBoxNode({{0, 5.0f, 0}, {14.0f, 0.3f, 1.0f}}, 1),
                         stand_in::TexturedBoxNode({{0, 1.0f, -11.0f}, {0.8f, 0.8f, 6.0f}}, 2)}),
        60);
}
