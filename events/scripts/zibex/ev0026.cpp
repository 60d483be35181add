// Zibex and Torvy take to the sky.
#include "events/scripts/zibex/ev0026.h"

#include <array>
#include <cstdint>

#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex_bound.h"
#include "characters/torvy/torvy_bound.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/sound/music.h"
#include "player/player_slots.h"

Ev0026Work Ev0026;

namespace {

// The height Zibex watches from, where the clean-up leaves him.
constexpr Vec3 kHeight = {kEv0026EndX, kEv0026EndY, kEv0026EndZ};

// A straight way of `n` points from `from` to `to`, bowed `bow` up at its
// middle.
template <int N>
constexpr std::array<ActorPathPoint, N> Way(Vec3 from, Vec3 to, float bow) {
    std::array<ActorPathPoint, N> points{};
    for (int k = 0; k < N; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(N - 1);
        const float lift = 4.0f * bow * t * (1.0f - t);
        points[static_cast<size_t>(k)] = {0, 0, 0, 0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + lift,
                                          from.z + (to.z - from.z) * t};
    }
    return points;
}
// Torvy from high among the clouds down to beside the height (some 290);
// Zibex from below its edge on down the long way (some 800, 70 lower);
// Torvy beside him (some 770, 110 lower).
constexpr Vec3 kTorvyFrom = {kHeight.x + 250.0f, kHeight.y + 160.0f, kHeight.z - 60.0f};
constexpr Vec3 kTorvyBeside = {kHeight.x + 12.0f, kHeight.y + 12.0f, kHeight.z - 10.0f};
constexpr Vec3 kDescentFrom = {kHeight.x - 30.0f, kHeight.y - 5.0f, kHeight.z + 50.0f};
constexpr Vec3 kDescentTo = {kDescentFrom.x + 560.0f, kDescentFrom.y - 70.0f, kDescentFrom.z + 560.0f};
constexpr Vec3 kTorvyDescentFrom = {kDescentFrom.x + 20.0f, kDescentFrom.y + 30.0f, kDescentFrom.z - 10.0f};
constexpr Vec3 kTorvyDescentTo = {kTorvyDescentFrom.x + 545.0f, kTorvyDescentFrom.y - 110.0f,
                                  kTorvyDescentFrom.z + 520.0f};
constexpr auto kApproach = Way<157>(kTorvyFrom, kTorvyBeside, 20.0f);
constexpr auto kDescent = Way<171>(kDescentFrom, kDescentTo, 6.0f);
constexpr auto kTorvysDescent = Way<155>(kTorvyDescentFrom, kTorvyDescentTo, 10.0f);

// The stick from 2 % to about 90 % in five steps while its way swings from
// 0xE600 on to 0xA800; step 23 neutral; the jump held in steps 24-27 and
// 45-48 (from 1); the stick last pushed at step 54, the last 34 neutral.
constexpr std::array<PadInputRecord, 88> RunSteps() {
    std::array<PadInputRecord, 88> r{};
    for (int i = 0; i < 54; ++i) {
        if (i == 22) continue;
        const int strength = i < 5 ? 5 + (225 * i) / 4 : 230 + (i * 3) % 12;
        const int way = 0xE600 - (0x3E00 * (i < 20 ? i : 20)) / 20;
        const bool jump = (i >= 23 && i <= 26) || (i >= 44 && i <= 47);
        r[static_cast<size_t>(i)] = PadStep(jump ? 4 : 0, static_cast<uint16_t>(way), static_cast<uint8_t>(strength));
    }
    return r;
}
constexpr auto kRunSteps = RunSteps();

} // namespace

const ActorPath Ev0026TorvyApproach = {157, kApproach.data()};
const ActorPath Ev0026ZibexDescent = {171, kDescent.data()};
const ActorPath Ev0026TorvyDescent = {155, kTorvysDescent.data()};
const PadInputList Ev0026RunAndLeap = {kRunSteps.data(), static_cast<uint32_t>(kRunSteps.size())};

namespace {

constexpr int32_t kMusic = 83;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Zibex's event records C (15 frames, the one many scenes share), F, G and
// H; entries 6 and 123 of his action table; Torvy's record T and the two
// motions on his second tree.
constexpr int32_t kC = 42, kF = 23, kG = 26, kH = 27, kZibexSpins = 6, kZibexWaits = 123;
constexpr int32_t kT = 14, kM1 = 1, kM2 = 2;
constexpr uint8_t kSkyBits = kTorvyEventRotors | kTorvyEventPose;
constexpr uint8_t kAllSkyBits = kTorvyEventRotors | kTorvyEventNoMorph | kTorvyEventPose;
constexpr int32_t kDegrees86 = 15656, kDegrees70 = 12743, kDegrees69 = 12561, kDegrees100 = 18204, kDegrees60 = 10923;
constexpr uint8_t kPathAlong = 0, kPathOnce = 1;
// The model part's place on its parent.
constexpr Vec3 kPartOffset = {1.034f, 0.034f, -0.162f};

// The pod across from him and where it glides off to; where he looks after
// it; where Torvy sweeps past to.
constexpr Vec3 kPodAt = {kHeight.x - 135.0f, kHeight.y + 146.0f, kHeight.z - 268.0f};
constexpr Vec3 kPodOff = {kPodAt.x - 335.0f, kPodAt.y - 176.0f, kPodAt.z - 660.0f};
constexpr Vec3 kLookAfter = {kPodOff.x - 150.0f, kPodOff.y, kPodOff.z - 300.0f};
constexpr Vec3 kSweepTo = {kTorvyBeside.x - 180.0f, kTorvyBeside.y - 40.0f, kTorvyBeside.z - 180.0f};
constexpr Vec3 kTorvyCloud = {kEv0026TorvyCloudX, kEv0026TorvyCloudY, kEv0026TorvyCloudZ};
constexpr Vec3 kZibexCloud = {kEv0026ZibexCloudX, kEv0026ZibexCloudY, kEv0026ZibexCloudZ};

TexPackTableEntry Packs[4];
ObjectNode* ModelPart = nullptr;

Task* Zibex() { return ZibexInScene(); }
Task* Torvy() { return EV_GetPlayer(kEv0026TorvySlot); }
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
void Zib(int32_t record, float speed, uint8_t mode, uint8_t blend) { ZibexPlaysRecord(record, speed, mode, blend); }
void ZibEntry(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexSceneTexlist(), speed, mode, blend);
}
// Motion M on Torvy's second tree.
void TorvyMotion(int32_t m, float speed, uint8_t mode, uint8_t blend) {
    const Action* a = TorvyTree1EvMotion(m);
    if (a == nullptr) return;
    EV_QueueMotion(Torvy(), torvy::BoundObject(1), a->motion, TorvyTexlist(), speed, mode, blend);
}
void Shot(uint8_t curve, int32_t frames, Vec3 at, Vec3 offset) { EventShotAt(curve, frames, at, offset); }
void Place(Task* t, Vec3 at, int32_t x, int32_t heading, int32_t z) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, x, heading, z);
}
// Torvy's flag word, only while his slot holds him.
void TorvyBits(bool set, uint8_t bits) {
    Task* t = Torvy();
    if (t == nullptr || t->work == nullptr || PlayerCharacterOf(t->work) != Character::Torvy) return;
    uint8_t& word = TorvyControlBits(t->work);
    word = set ? static_cast<uint8_t>(word | bits) : static_cast<uint8_t>(word & ~bits);
}

// Beats 1 to 9: the pod glides away trailing smoke.
void ThePodGlidesAway() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    if (!Ev0026.smoke) {
        Ev0026.smoke = EV_CreateSpinFxEmitter();
        if (SpriteFxParams* d = SpinFxEmitterDesc(Ev0026.smoke)) {
            d->size = 2.0f;
            d->a = 0.9f, d->r = 0.5f, d->g = 0.5f, d->b = 0.5f;
        }
    }
    Place(Zibex(), kHeight, 0xF800, 0x9300, 0);
    Zib(kC, 0.5f, kLoop, 4);
    EV_CreatePlayer(kEv0026TorvySlot, TorvyMain, kTorvyFrom.x, kTorvyFrom.y + 400.0f, kTorvyFrom.z, 0, 0x8000, 0);
    EV_CreateHoverPod(kPodAt.x, kPodAt.y, kPodAt.z, 0, 0x5500, 0);
    EV_SetPosition(Ev0026.smoke, kPodAt.x, kPodAt.y + 20.0f, kPodAt.z);
    SetMusic(kMusic);
    Shot(EventCurve::Cosine, 0, {kHeight.x, kHeight.y + 8.0f, kHeight.z}, {30.0f, 10.0f, 40.0f});
    EV_Wait(10);
    Shot(EventCurve::Linear, 50, {kHeight.x, kHeight.y + 8.0f, kHeight.z}, {18.0f, 6.0f, 24.0f});
    EV_Wait(50);
    TorvyBits(true, kSkyBits);
    SetSpinFxEmitterPeriod(Ev0026.smoke, 1);
    EV_SetHoverPodBob(5.0f, 592);
    EV_CameraMoveA(EventCurve::Linear, 70, kHeight.x + 24.0f, kHeight.y + 16.0f, kHeight.z + 30.0f);
    EV_Wait(70);
    EV_MoveTurnHoverPod(kPodOff.x, kPodOff.y, kPodOff.z, 0, 0, 0, 170, 0);
    EV_SetMoveObj(Ev0026.smoke, kPodAt.x, kPodAt.y + 10.0f, kPodAt.z, kPodOff.x, kPodOff.y + 10.0f, kPodOff.z, 170);
    Shot(EventCurve::Linear, 80, kPodOff, {200.0f, 180.0f, 640.0f});
    EV_Wait(37);
    Zib(kF, 0.5f, kOnce, 8);
    EV_Wait(45);
    Shot(EventCurve::Cosine, 0, {kHeight.x, kHeight.y + 9.0f, kHeight.z}, {12.0f, 3.0f, -16.0f});
    EV_CameraMoveA(EventCurve::Linear, 80, kHeight.x + 8.0f, kHeight.y + 11.0f, kHeight.z - 20.0f);
    EV_ClearMotionQueue(Zibex());
    Zib(kC, 0.5f, kLoop, 0);
    EV_SetAngle(Zibex(), 0, 0x1100, 0);
    EV_Wait(110);
    Zib(kF, 0.5f, kLoop, 8);
    EV_LookAtPos(Zibex(), kLookAfter.x, kLookAfter.y, kLookAfter.z);
    EV_Wait(25);
    EV_SetFaceAnim(Zibex(), "P");
    EV_Wait(20);
}

// Beats 9 to 14: Torvy comes in among the clouds and Zibex leaps off.
void TorvyComesIn() {
    EV_FreeHoverPod();
    FreeTaskRef(Ev0026.smoke);
    EV_SetGroundFlags(Torvy(), 0);
    EV_MoveAlongPath(Torvy(), &Ev0026TorvyApproach, 1.0f, kPathAlong);
    EV_ClearMotionQueue(Torvy());
    TorvyMotion(kM1, 1.0f, kLoop, 0);
    EV_SetAngle(Zibex(), 0, 0x0800, 0);
    Shot(EventCurve::Cosine, 0, {kHeight.x, kHeight.y + 8.0f, kHeight.z}, {10.0f, 4.0f, 14.0f});
    EV_CameraMoveA(EventCurve::Linear, 90, kHeight.x + 16.0f, kHeight.y + 14.0f, kHeight.z + 22.0f);
    EV_Wait(80);
    EV_CreateCameraParticles(2.5f, 4);
    Shot(EventCurve::Linear, 0, kTorvyFrom, {-40.0f, 30.0f, 60.0f});
    EV_CameraFollowTask(Torvy());
    EV_SetFaceAnim(Torvy(), "G");
    EV_Wait(76);
    EV_CameraFollowOff();
    EV_FreeCameraParticles();
    Shot(EventCurve::Linear, 0, {kHeight.x, kHeight.y + 8.0f, kHeight.z}, {-20.0f, 6.0f, -10.0f});
    EV_Wait(5);
    EV_ClearMotionQueue(Zibex());
    EV_StartInputPlayback(0, &Ev0026RunAndLeap);
    EV_Wait(20);
    EV_CameraMoveA(EventCurve::Linear, 30, kHeight.x - 30.0f, kHeight.y + 10.0f, kHeight.z + 40.0f);
    EV_CameraMoveB(EventCurve::Linear, 30, 0x0800, 0x1000, 0);
    EV_Wait(30);
    EV_ClearMotionQueue(Torvy());
    TorvyMotion(kM2, 1.0f, kLoop, 0);
    EV_SetAngle(Torvy(), 0, 0x9600, 0);
    const Vec3 t = At(Torvy(), kTorvyBeside);
    EV_SetMoveObj(Torvy(), t.x, t.y, t.z, kSweepTo.x, kSweepTo.y, kSweepTo.z, 200);
    Shot(EventCurve::Linear, 0, {kHeight.x, kHeight.y + 40.0f, kHeight.z}, {4.0f, -120.0f, 8.0f});
    EV_CameraPerspective(EventCurve::Linear, 70, kDegrees86);
    Shot(EventCurve::Linear, 70, {kHeight.x, kHeight.y + 60.0f, kHeight.z}, {10.0f, -110.0f, 14.0f});
    EV_Wait(91);
}

// A shot alongside the two on their way down: ahead of Zibex, one side or
// the other.
void Alongside(int32_t frames, int k) {
    const Vec3 z = At(Zibex(), kDescentFrom);
    const float side = k % 2 == 0 ? 1.0f : -1.0f;
    Shot(EventCurve::Linear, frames, {z.x + 0.35f * frames, z.y - 0.04f * frames + 4.0f, z.z + 0.35f * frames},
         {side * 26.0f, 6.0f + 0.5f * static_cast<float>(k % 3), -side * 18.0f});
}

// What turns between the moves of the run alongside, after move `k` (from 1).
void BetweenMoves(int k) {
    switch (k) {
    case 1: EV_ClearFaceAnim(Torvy()), EV_LookOff(Torvy()); break;
    case 4: EV_LookOff(Zibex()), EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 0.0f, 0.0f); break;
    case 10: EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 0.0f, 0.0f), EV_SetFaceAnim(Zibex(), "P"); break;
    case 11: TorvyMotion(kM2, 1.5f, kLoop, 8), EV_LookOff(Zibex()); break;
    case 12: EV_SetFaceAnim(Torvy(), "G"); break;
    case 13: EV_ClearFaceAnim(Torvy()); break;
    case 14:
        EV_LookOff(Torvy());
        EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 0.0f, 0.0f);
        ZibEntry(kZibexSpins, 2.2f, kLoop, 0);
        break;
    case 15: EV_SetFaceAnim(Zibex(), "P"); break;
    case 16: EV_LookOff(Zibex()), EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 0.0f, 0.0f); break;
    default: break;
    }
}

// Beats 15 to 18: side by side down the long way, into the white.
void SideBySide() {
    EV_ClearMoveObjAll();
    EV_ClearMotionQueue(Zibex());
    EV_ClearMotionQueue(Torvy());
    ZibEntry(kZibexSpins, 2.0f, kLoop, 8);
    TorvyMotion(kM2, 1.0f, kLoop, 8);
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 0.0f, 0.0f);
    EV_SetGroundFlags(Torvy(), 0);
    // He keeps to his way down: no ground of the field lies under it.
    EV_SetGroundFlags(Zibex(), 0);
    EV_MoveAlongPath(Zibex(), &Ev0026ZibexDescent, 0.32f, kPathOnce);
    EV_MoveAlongPath(Torvy(), &Ev0026TorvyDescent, 0.32f, kPathAlong);
    EV_CameraPerspective(EventCurve::Linear, 1, kDegrees70);
    Shot(EventCurve::Cosine, 0, kDescentFrom, {-30.0f, 12.0f, 20.0f});
    Shot(EventCurve::Linear, 43, {kDescentFrom.x + 15.0f, kDescentFrom.y, kDescentFrom.z + 15.0f}, {-26.0f, 10.0f, 24.0f});
    EV_Wait(35);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 0.0f, 0.0f);
    EV_SetFaceAnim(Torvy(), "G");
    EV_Wait(8);
    constexpr int32_t kMoves[18] = {32, 16, 18, 18, 32, 28, 38, 11, 20, 22, 22, 13, 25, 24, 29, 22, 18, 26};
    for (int k = 1; k <= 18; ++k) {
        Alongside(kMoves[k - 1], k);
        EV_Wait(kMoves[k - 1]);
        BetweenMoves(k);
    }
    Alongside(21, 19);
    Ev0026.white = EV_CreateScreenFade(0.1f, 0.1f, 1.0f, 1.0f, 1.0f);
    EV_Wait(25);
}

// Beats 19 to 29: the two among the clouds, and the black.
void AmongTheClouds() {
    Shot(EventCurve::Linear, 50, kTorvyCloud, {20.0f, 6.0f, -24.0f});
    EV_SetPosition(Torvy(), kTorvyCloud.x, kTorvyCloud.y, kTorvyCloud.z);
    EV_Wait(20);
    EV_ClearPathQueue(Zibex());
    EV_ClearMotionQueue(Zibex());
    ZibEntry(kZibexSpins, 0.7f, kLoop, 0);
    TorvyBits(false, kAllSkyBits);
    EV_CreateCameraParticles(2.5f, 6);
    EV_ClearFaceAnim(Zibex());
    EV_ClearFaceAnim(Torvy());
    EV_ClearPathQueue(Torvy());
    EV_ClearMotionQueue(Torvy());
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 2.0f, 0.0f);
    Place(Torvy(), kTorvyCloud, 0xFFBA, 0x30E5, 0x33);
    Place(Zibex(), kZibexCloud, kEv0026EndAngles[0], kEv0026EndAngles[1], kEv0026EndAngles[2]);
    Ev0026.cloudFloors[0] = EV_AttachDynamicCollision(Zibex(), kZibexCloud.y);
    Ev0026.cloudFloors[1] = EV_AttachDynamicCollision(Torvy(), kTorvyCloud.y);
    EV_QueueAction(Torvy(), TorvyEvMotion(kT), TorvyTexlist(), 1.0f, kLoop, 0);
    ZibEntry(kZibexWaits, 0.5f, kLoop, 0);
    EV_CameraPerspective(EventCurve::Linear, 1, kDegrees69);
    EV_Wait(10);
    EV_SetAngle(Zibex(), kEv0026EndAngles[0], kEv0026EndAngles[1], kEv0026EndAngles[2]);
    EV_Wait(10);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    const Vec3 mid = {(kTorvyCloud.x + kZibexCloud.x) * 0.5f, kZibexCloud.y + 6.0f, (kTorvyCloud.z + kZibexCloud.z) * 0.5f};
    Shot(EventCurve::Linear, 0, mid, {-8.0f, 3.0f, -26.0f});
    if (Task* white = Ev0026.white) EV_SetScreenFadeStep(white, -1.0f / 60.0f);
    EV_Wait(60);
    Shot(EventCurve::Linear, 80, mid, {-14.0f, 4.0f, -22.0f});
    EV_SetFaceAnim(Zibex(), "FEFEFEF");
    EV_Wait(80);
    Shot(EventCurve::Linear, 100, mid, {-22.0f, 6.0f, -10.0f});
    EV_Wait(120);
    Shot(EventCurve::Linear, 55, {kZibexCloud.x, kZibexCloud.y + 6.0f, kZibexCloud.z}, {-10.0f, 2.0f, -14.0f});
    EV_CameraPerspective(EventCurve::Cosine, 55, kDegrees100);
    EV_Wait(20);
    EV_ClearFaceAnim(Zibex());
    EV_ClearMotionQueue(Zibex());
    Ev0026.hook.Point(ModelPart);
    Zib(kG, 1.0f, kOnce, 0);
    Zib(kH, 1.0f, kLoop, 0);
    EV_Wait(43);
    Shot(EventCurve::Linear, 4, {kZibexCloud.x, kZibexCloud.y + 6.0f, kZibexCloud.z}, {-5.0f, 1.0f, -7.0f});
    EV_CameraPerspective(EventCurve::Cosine, 4, kDegrees60);
    EV_Wait(40);
    Ev0026.black = EV_CreateScreenFade(1.0f / 30.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(30);
}

// The controls stay off: the story's record finishes after the scene.
void CleanUp() {
    TorvyBits(false, kAllSkyBits);
    EV_CameraOff();
    EV_ClearMoveObjAll();
    EV_ClearPathQueue(Zibex());
    EV_ClearPathQueue(Torvy());
    Ev0026.hook.Restore();
    for (EventTaskRef& floor : Ev0026.cloudFloors) FreeTaskRef(floor);
    EV_SetPosition(Zibex(), kEv0026EndX, kEv0026EndY, kEv0026EndZ);
    EV_SetAngle(Zibex(), kEv0026EndAngles[0], kEv0026EndAngles[1], kEv0026EndAngles[2]);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0026TorvySlot);
    FreeTaskRef(Ev0026.white);
    FreeTaskRef(Ev0026.black);
    EV_FreeCameraParticles();
    EV_FreeHoverPod();
    FreeTaskRef(Ev0026.smoke);
}

} // namespace

void Ev0026Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // The three task holders; the link patch keeps what its bind saved.
        Ev0026.smoke = nullptr;
        Ev0026.white = nullptr;
        Ev0026.black = nullptr;
        for (EventTaskRef& floor : Ev0026.cloudFloors) floor = nullptr;
        ThePodGlidesAway();
        TorvyComesIn();
        SideBySide();
        AmongTheClouds();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0026Header = {Ev0026Main, Packs};

const ObjectNode* Ev0026ModelPart() { return ModelPart; }

void BindEv0026() {
    Packs[0] = {"FENNO", ProgramTexlist("FENNO")};
    Packs[1] = {"EV_GRAXMOBLE0", ProgramTexlist("EV_GRAXMOBLE0")};
    Packs[2] = {"EV_SKCLOUD", ProgramTexlist("EV_SKCLOUD")};
    Packs[3] = {nullptr, nullptr};
    // The part: a stand-in of our own, one box in Zibex's first texture,
    // drawn where the scene's part sits on his body.
    if (ModelPart == nullptr) {
        ModelPart = stand_in::TexturedBoxNode({{0.0f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.6f}}, 0);
        ModelPart->position = kPartOffset;
    }
    Ev0026.hook.Bind(zibex::BoundObject(kEv0026HookEntry));
}
