// Coilrax rises before the fight.
#include "events/scripts/zibex/ev0024.h"

#include <array>
#include <cstdint>

#include "bosses/machines/coilrax/coilrax_event.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/music.h"

Ev0024Work Ev0024;

constexpr EventMessageTable<3> Ev0024Lines = EnglishInEverySlot<3>({
    "\x07" "Well, well. Welcome,\nlittle hero.",          // 0 Graxol, voice 601
    "\x07" "I never thought you'd\nmake it down this far!", // 1 Graxol, voice 602
    "\x07" "Graxol! Stop right there!",                  // 2 Zibex, voice 603
});
static_assert(Ev0024Lines.AllCentred());

namespace {

// The stick held at 92-100 % while its way sweeps from 0x0800 down to
// 0x0200; the jump held in steps 30-38 (from 1), let go for the last three.
constexpr std::array<PadInputRecord, 41> RunSteps() {
    std::array<PadInputRecord, 41> r{};
    for (int i = 0; i < 41; ++i) {
        const int way = 0x0800 - (0x0600 * i) / 40;
        const bool jump = i >= 29 && i <= 37;
        r[static_cast<size_t>(i)] = PadStep(jump ? 4 : 0, static_cast<uint16_t>(way),
                                            static_cast<uint8_t>(235 + (i * 5) % 21));
    }
    return r;
}
constexpr auto kRunSteps = RunSteps();

} // namespace

const PadInputList Ev0024RunAndJump = {kRunSteps.data(), static_cast<uint32_t>(kRunSteps.size())};

namespace {

constexpr int32_t kSoundSet = 84, kSlots = 5, kMusic = 43, kSoundParameter = 1800;
constexpr int32_t kMachineOpens = 1334, kBlast = 1335, kRoar = 1336, kDrop = 744;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// His 15-frame event record, the one many scenes share.
constexpr int32_t kStance = 42;
constexpr int32_t kShakes = 90, kSecondShakes = 63;

constexpr float kFloor = kEv0024MachineY;
constexpr Vec3 kMachine = {kEv0024MachineX, kEv0024MachineY, kEv0024MachineZ};
constexpr Vec3 kStart = {kEv0024StartX, kFloor, kEv0024MachineZ};
// The end of his walk toward the machine, the replay spot 11 past it, and
// his run on through the wreckage.
constexpr Vec3 kWalkEnd = {kEv0024StartX + 240.0f, kFloor, kEv0024MachineZ};
constexpr Vec3 kReplay = {kWalkEnd.x + 11.0f, kFloor, kEv0024MachineZ};
constexpr Vec3 kLanding = {-250.0f, kFloor, kEv0024MachineZ};
constexpr float kRunOn = 180.0f;
constexpr Vec3 kArenaDrop = {kEv0024EndX, 100.0f, kEv0024EndZ};
// The wreckage spawners, some 440 above the floor about the machine, and
// their velocity spread, scale and place spread.
constexpr Vec3 kSpawnerAt[3] = {{kEv0024MachineX - 76.0f, kFloor + 440.0f, kEv0024MachineZ},
                                {kEv0024MachineX - 110.0f, kFloor + 440.0f, kEv0024MachineZ + 116.0f},
                                {kEv0024MachineX - 40.0f, kFloor + 440.0f, kEv0024MachineZ - 181.0f}};
constexpr float kSpread = 3.0f, kPieceScale = 0.4f;
constexpr float kPlaceSpread[3] = {80.0f, 50.0f, 50.0f};

TexPackTableEntry Packs[2] = {{nullptr, nullptr}, {nullptr, nullptr}};

Task* Zibex() { return ZibexInScene(); }
constexpr auto Zib = ZibexPlaysRecord;
void Cut(Vec3 at, Vec3 offset) { EventShotAt(EventCurve::Cosine, 0, at, offset); }
void Ease(int32_t frames, Vec3 at, Vec3 offset) { EventShotAt(EventCurve::Cosine, frames, at, offset); }
void Angles(int32_t frames, int32_t x, int32_t y, int32_t z) { EV_CameraMoveB(EventCurve::Cosine, frames, x, y, z); }
void Place(Vec3 at) { EV_SetPosition(Zibex(), at.x, at.y, at.z); }
void FadeStep(float step) {
    if (Task* fade = Ev0024.fade) EV_SetScreenFadeStep(fade, step);
}
void Line(int line) { EV_MsgShow(Ev0024Lines.Line(static_cast<std::size_t>(line))); }
void Rumble(int32_t frames) { StartRumbleTimed(0, frames > 0 ? frames : 1); }

// The view shaken `moves` times, each move two frames to one side or the
// other of its centre, a frame's wait after each; the move numbered
// `repeatAt` is followed by another to the same side.
struct ShakeSides {
    int32_t first[3], second[3];
};
void Shake(int32_t moves, const ShakeSides& sides, int32_t repeatAt) {
    bool first = true;
    for (int32_t k = 1; k <= moves; ++k) {
        const int32_t* a = first ? sides.first : sides.second;
        Angles(2, a[0], a[1], a[2]);
        EV_Wait(1);
        if (k != repeatAt) first = !first;
    }
}
constexpr ShakeSides kFirstShake = {{0x1A00, 0xBF00, 0x0100}, {0x1C00, 0xC100, 0xFF00}};
constexpr ShakeSides kSecondShake = {{0x0F00, 0x8C00, 0x0100}, {0x1100, 0x8A00, 0xFF00}};
Vec3 ZibexAt() {
    const Task* t = Zibex();
    return t && t->work ? t->work->position : kLanding;
}

// Beats 1 to 5: out of the black he walks up, runs and jumps, twice.
void HeRunsUp() {
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kMusic);
    Ev0024.fade = EV_CreateScreenFade(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(1);
    CoilraxEventStart(kMachine.x, kMachine.y, kMachine.z, kEv0024MachineYaw);
    Ev0024.ground = EV_AttachDynamicCollision(Zibex(), kFloor);
    Place(kStart);
    EV_SetAngle(Zibex(), 0, kEv0024StartHeading, 0);
    Cut(kStart, {-40.0f, 14.0f, 6.0f});
    EV_CameraFollowTask(Zibex());
    FadeStep(-0.00625f);
    EV_MoveToPointEx(Zibex(), kWalkEnd.x, kWalkEnd.y, kWalkEnd.z, 0.8f, 1.1f);
    EV_Wait(80);
    EV_CameraFollowOff();
    Cut(kWalkEnd, {90.0f, 10.0f, -50.0f});
    WaitMoveEndWithin(Zibex(), 300);
    EV_ClearMotionQueue(Zibex());
    EV_StartInputPlayback(0, &Ev0024RunAndJump);
    EV_Wait(60);
    Place(kReplay);
    EV_SetAngle(Zibex(), 0, kEv0024StartHeading, 0);
    EV_CameraMoveA(EventCurve::Cosine, 0, kReplay.x + 50.0f, kReplay.y + 12.0f, kReplay.z + 60.0f);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Zibex(), 0.0f, 5.0f, 0.0f, 0);
    EV_CameraFollowTask(Zibex());
    EV_ClearMotionQueue(Zibex());
    EV_StartInputPlayback(0, &Ev0024RunAndJump);
    EV_Wait(50);
    EV_CameraFollowOff();
    EV_Wait(30);
}

// Beats 6 to 12: he stops before the machine, which opens on Graxol.
void TheMachineOpens() {
    EV_CameraLookOff();
    const Vec3 at = ZibexAt();
    Cut(at, {20.0f, 2.0f, -14.0f});
    Zib(kStance, 1.0f, kOnce, 8);
    EV_Wait(80);
    Cut(at, {-18.0f, 6.0f, 16.0f});
    EV_Wait(60);
    Cut(kMachine, {-380.0f, 60.0f, 160.0f});
    Ease(60, kMachine, {-340.0f, 80.0f, 120.0f});
    EV_Wait(58);
    Cut({kMachine.x, kMachine.y + 20.0f, kMachine.z}, {-120.0f, 10.0f, 40.0f});
    Ease(120, {kMachine.x, kMachine.y + 90.0f, kMachine.z}, {-140.0f, 60.0f, 40.0f});
    EV_Wait(60);
    PlayEventSoundOneShot(kMachineOpens, 0, 0, 0);
    CoilraxEventSetMode();
    CoilraxEventSetFlag();
    EV_Wait(60);
    for (int line = 0; line < 2; ++line) {
        EV_PlayVoiceAfter(601 + line);
        Line(line);
        EV_Wait(1);
        EV_WaitVoiceEnd();
    }
    CoilraxEventSetFlag2();
    EV_Wait(5);
    EV_MsgClose();
    CoilraxEventSetMode3();
    PlayEventSoundOneShot(kMachineOpens, 0, 0, 0);
    EV_Wait(80);
}

// Beats 13 to 17: the machine rises away, the wreckage rains down and he
// runs on through it.
void TheWreckageFalls() {
    StartEventSound(0, kRoar, kSoundParameter);
    CoilraxEventSetMode4();
    SetEventSoundParamA(0, -4, 300);
    Angles(120, 0x1B00, 0xC000, 0);
    EV_Wait(200);
    PlayEventSoundOneShot(kBlast, 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        const Vec3 at = kSpawnerAt[k];
        Ev0024.spawners[k] = EV_CreateRandomSpawner(at.x, at.y, at.z, kSpread, kPieceScale, kPlaceSpread[k],
                                                    kEv0024SpawnerIntervals[k]);
    }
    EV_PlayVoiceAfter(603);
    Line(2);
    Rumble(10);
    // About (0x1B00, 0xC000, 0): the 17th and 18th moves both go to the
    // first side.
    Shake(kShakes, kFirstShake, 17);
    Angles(2, 0x1B00, 0xC000, 0xFF00);
    EV_MsgClose();
    Angles(2, 0x1A00, 0xBF00, 0x0100);
    EV_Wait(1);
    Angles(2, 0x1B00, 0xC000, 0xFF00);
    EV_Wait(1);
    Rumble(0);
    const Vec3 at = ZibexAt();
    Cut(at, {-30.0f, 12.0f, -6.0f});
    EV_CameraFollowTask(Zibex());
    EV_MoveToPointEx(Zibex(), at.x + kRunOn, kFloor, at.z, 1.5f, 2.0f);
    EV_Wait(1);
    Rumble(10);
    Shake(kSecondShakes, kSecondShake, 0);
    Rumble(0);
    Angles(2, 0x1100, 0x8A00, 0xFF00);
}

// Beats 18 to 22: black, and out of it he drops into the arena.
void HeDropsIntoTheArena() {
    CoilraxEventFreeAll();
    WaitMoveEndWithin(Zibex(), 300);
    FadeStep(0.0125f);
    EV_Wait(160);
    StartEventSound(1, kDrop, kSoundParameter);
    FreeTaskRef(Ev0024.ground);
    Place(kArenaDrop);
    EV_SetAngle(Zibex(), 0, kEv0024EndHeading, 0);
    EV_Wait(10);
    FadeStep(-1.0f / 60.0f);
    EV_Wait(30);
    Zib(kStance, 1.0f, kLoop, 8);
    EV_CameraFollowOff();
    EV_CameraOn();
    Cut(kArenaDrop, {40.0f, -60.0f, 70.0f});
    Ease(200, kArenaDrop, {70.0f, -70.0f, 30.0f});
    EV_Wait(100);
    StopEventSound(1);
}

void CleanUp() {
    FreeEventSoundSlots();
    EV_CameraOff();
    EV_EnableControl();
    FreeTaskRef(Ev0024.fade);
    FreeTaskRef(Ev0024.ground);
    EV_SetPosition(Zibex(), kEv0024EndX, kEv0024EndY, kEv0024EndZ);
    EV_SetAngle(Zibex(), 0, kEv0024EndHeading, 0);
    Rumble(0);
    CoilraxEventFreeAll();
    for (EventTaskRef& spawner : Ev0024.spawners) FreeTaskRef(spawner);
    EV_StopPlayer(0);
}

} // namespace

void Ev0024Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0024);
        HeRunsUp();
        TheMachineOpens();
        TheWreckageFalls();
        HeDropsIntoTheArena();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0024Header = {Ev0024Main, Packs};

void BindEv0024() { Packs[0] = {"F_GRAX_ZANGAI", ProgramTexlist("F_GRAX_ZANGAI")}; }
