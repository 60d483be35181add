// Q-702's report of the rescue and the upgraded Q-701's fly-by.
#include "events/scripts/short/ev0142.h"

#include "core/flow/sound_sets.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

Ev0142Work Ev0142;

constexpr EventMessageTable<4> Ev0142Lines = EnglishInEverySlot<4>({
    "\x07" "Rescue of Q-705: complete.",   // 0 Q-702, voice 1311
    "\x07" "Units remaining...",           // 1 Q-702, voice 1312
    "\x07" "Q-702.",                       // 2 Q-702, voice 1313
    "\x07" "...Q-701.",                    // 3 Q-702, voice 1314
});
static_assert(Ev0142Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kOneShotSound = 1333, kFlyBySound = 1334, kLongSound = 1800;
constexpr int32_t kQ702Idle = 0, kQ702Turn = 1, kQ702Stand = 2; // ___Q702_ACTIONS entries
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

// In list order: the upgraded Q-701's, the two pictures'.
TexPackTableEntry Packs[3];
TexList* KaiList() { return Packs[0].list; }
TexList* PictureList() { return Packs[1].list; }

Task* Robot() { return Ev0142.robot.get(); }
Task* Picture() { return Ev0142.picture.get(); }

void RobotPlays(SceneAction a, float speed, uint8_t mode, uint8_t blend) {
    if (Robot()) EV_QueueAction(Robot(), Record(a), KaiList(), speed, mode, blend);
}
void Both(uint8_t curve, int32_t frames, Vec3 a, int32_t bx, int32_t by, int32_t bz) {
    CameraA(curve, frames, a);
    CameraB(curve, frames, bx, by, bz);
}
void Say(int32_t line) {
    EV_PlayVoiceAfter(kEv0142Voices[line]);
    EV_MsgShow(Ev0142Lines.Line(static_cast<std::size_t>(line)));
}

// The fly-by: a smooth curve through the five points told (Catmull-Rom,
// its ends carried straight on), its angle bytes turning evenly from the
// first point's to the last's as the robot banks round.
constexpr Vec3 Mark(int k) {
    const auto& m = kEv0142FlyByMarks;
    if (k < 0) return {2 * m[0].at.x - m[1].at.x, 2 * m[0].at.y - m[1].at.y, 2 * m[0].at.z - m[1].at.z};
    if (k > 4) return {2 * m[4].at.x - m[3].at.x, 2 * m[4].at.y - m[3].at.y, 2 * m[4].at.z - m[3].at.z};
    return m[static_cast<std::size_t>(k)].at;
}
constexpr float CatmullRom(float p0, float p1, float p2, float p3, float t) {
    return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                   (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
}
constexpr std::array<ActorPathPoint, kEv0142PathPoints> FlyByPoints() {
    constexpr int8_t kFirst[3] = {0, -11, 3};   // 0x00, 0xF5, 0x03
    constexpr int8_t kLast[3] = {9, -88, -10};  // 0x09, 0xA8, 0xF6
    std::array<ActorPathPoint, kEv0142PathPoints> out{};
    for (int i = 0; i < kEv0142PathPoints; ++i) {
        const int k = i == kEv0142PathPoints - 1 ? 3 : i / 30;
        const float t = i == kEv0142PathPoints - 1 ? 1.0f : static_cast<float>(i % 30) / 30.0f;
        const Vec3 a = Mark(k - 1), b = Mark(k), c = Mark(k + 1), d = Mark(k + 2);
        const float along = static_cast<float>(i) / static_cast<float>(kEv0142PathPoints - 1);
        auto turn = [&](int n) {
            return static_cast<int8_t>(static_cast<float>(kFirst[n]) +
                                       static_cast<float>(kLast[n] - kFirst[n]) * along);
        };
        out[static_cast<std::size_t>(i)] = {turn(0), turn(1), turn(2), 0,
                                            CatmullRom(a.x, b.x, c.x, d.x, t), CatmullRom(a.y, b.y, c.y, d.y, t),
                                            CatmullRom(a.z, b.z, c.z, d.z, t)};
    }
    return out;
}
constexpr auto kFlyByPoints = FlyByPoints();

// Beats 1 to 3: the set-up, Q-702 at its spot, the robot made far off.
void SetUp() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kEv0142SoundSet);
    InitEventSoundSlots(kEv0142Slots);
    Place(Q702(), kEv0142Q702At, kEv0142Q702Yaw);
    EV_StopPlayer(0);
    Q702Plays(Q702LibraryAction(kQ702Idle), kLoop, 8, 0.4f, true);
    MakeUpgradedQ701(Ev0142.robot, {-12.45f, 776.22f, -368.58f}, 0x0A00, 0xE320, 0);
    EV_Wait(1);
}

// Beats 4 to 7: the report.
void TheReport() {
    Both(Lin, 0, {-9.136f, 734.91f, 1027.55f}, 0x0C45, 0x8D25, 0);
    Both(Ease, 150, {-9.136f, 743.0f, 1027.55f}, 0x0C45, 0x8D25, 0);
    Say(0);
    EV_Wait(30);
    Q702Plays(Q702LibraryAction(kQ702Turn), kOnce, 8, 0.5f);
    Q702Plays(Q702LibraryAction(kQ702Stand), kLoop, 8, 0.3f);
    EV_Wait(32);
    EV_WaitVoiceEnd();
    Both(Ease, 140, {-7.566f, 746.338f, 1040.9f}, 0x1445, 0x9A25, 0);
    EV_Wait(30);
    Say(1);
    EV_Wait(40);
    Q702Plays(Record(Q702EventActionA), kLoop, 32);
    EV_Wait(45);
    EV_MsgClose();
}

// One picture of the remaining units: in, the hum and the scan lines, out.
void ShowPicture() {
    if (Picture()) EV_FadeScreenSprite(Picture(), 1.0f, 16);
    EV_Wait(16);
}
void HidePicture() {
    if (Picture()) EV_FadeScreenSprite(Picture(), 0.0f, 16);
    EV_FreeScanlineFx();
    EV_Wait(16);
}
void ScanLinesAndHum() {
    EV_CreateScanlineFx(128, 0, 80, 85, 5);
    PlayEventSoundOneShot(kOneShotSound, 0, 0, 0);
}

// Beat 8: the two pictures, the second only another texture of the first.
void ThePictures() {
    Ev0142.picture = EV_CreateScreenSprite(PictureList(), 1);
    if (Picture()) EV_SetScreenSpriteDepth(Picture(), kEv0142PictureDepth);
    ShowPicture();
    ScanLinesAndHum();
    EV_Wait(60);
    HidePicture();
    if (Picture()) EV_SetScreenSpriteParam(Picture(), 1);
    ShowPicture();
    ScanLinesAndHum();
    EV_Wait(60);
    HidePicture();
}

// Beats 9 to 11: Q-702 names itself; the robot is put on the fly-by's way.
void ItsOwnName() {
    Both(Lin, 0, {-9.748f, 734.38f, 1043.6f}, 0x0B45, 0x8F25, 0x0100);
    EV_Wait(20);
    Q702Plays(Record(Q702EventActionB), kLoop, 72, 0.6f);
    EV_Wait(10);
    Both(Ease, 95, {-11.06f, 743.5f, 1030.63f}, 0x0B45, 0x9A25, 0x0200);
    EV_Wait(105);
    Both(Lin, 120, {-12.677f, 743.6f, 1034.8f}, 0x0B45, 0x9D25, 0x0200);
    Lens(kEv0142Lens, Ease, 120);
    Say(2);
    EV_Wait(80);
    if (Robot()) {
        EV_SetGroundFlags(Robot(), 0);
        Place(Robot(), {-47.7f, 758.6f, 962.9f}, 0x3150, 0xF9EE);
    }
    RobotPlays(Q701KaiEventAction, 1.0f, kLoop, 8);
    SetMusic(kEv0142FlyByMusic);
    Q702Plays(Record(Q702EventActionC), kLoop, 8);
    EV_MsgClose();
    EV_Wait(30);
}

// Beats 12 to 16: the fly-by, the camera following it, its roar dying away.
void TheFlyBy() {
    Both(Lin, 35, {-11.78f, 750.433f, 1045.66f}, 0x0745, 0xB725, 0x0300);
    StartEventSound(0, kFlyBySound, kLongSound);
    SetEventSoundParamA(0, -40, 1);
    EV_Wait(35);
    if (Robot()) EV_MoveAlongPath(Robot(), &Ev0142FlyBy, 0.5f, 0);
    EV_Wait(1);
    CameraA(Lin, 30, {-11.43f, 749.577f, 1051.5f});
    EV_CameraLookAtTask(Ease, 1, Robot(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(71);
    CameraA(Lin, 0, {-133.06f, 855.0f, 797.57f});
    if (Robot()) EV_CameraFollowTask(Robot());
    SetEventSoundParamA(0, -10, 1);
    EV_Wait(60);
    EV_CameraFollowOff();
    SetEventSoundParamA(0, -40, 1);
    EV_Wait(1);
    SetEventSoundParamA(0, -90, 70);
    CameraA(Lin, 0, {-11.43f, 751.577f, 1051.5f});
    EV_Wait(70);
    EV_CameraLookOff();
}

// Beats 17 and 18: Q-702 names the robot.
void ItsName() {
    Both(Lin, 0, {-4.064f, 746.52f, 1035.58f}, 0x0D45, 0x8425, 0);
    Q702Plays(Record(Q702EventActionA), kLoop, 32);
    EV_Wait(20);
    Say(3);
    EV_Wait(40);
    Both(Lin, 130, {-8.04f, 738.47f, 996.6f}, 0x0C9E, 0x8425, 0);
    EV_Wait(20);
    EV_MsgClose();
    EV_Wait(80);
}

// Played or skipped: Q-702 back at its spot, the robot, the picture, the
// sound slots and the scan lines gone. The lens is the event's end's to
// put back.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    Place(Q702(), kEv0142Q702At, kEv0142Q702Yaw);
    EV_StopPlayer(0);
    FreeTaskRef(Ev0142.robot);
    if (Picture()) FreeTaskRef(Ev0142.picture);
    FreeEventSoundSlots();
    EV_FreeScanlineFx();
}

} // namespace

const ActorPath Ev0142FlyBy = {kEv0142PathPoints, kFlyByPoints.data()};

void Ev0142Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Ev0142.robot = nullptr; // the picture is left as it is: the clean-up empties it
        SetUp();
        TheReport();
        ThePictures();
        ItsOwnName();
        TheFlyBy();
        ItsName();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0142Header = {Ev0142Main, Packs};

void BindEv0142() {
    static TexList kai, pictures;
    Packs[0] = {"EV_Q701KAI", &kai};
    Packs[1] = {"ICM0142", &pictures};
    Packs[2] = {nullptr, nullptr};
}
