// Zibex lands in the jungle and sees a light.
#include "events/scripts/zibex/ev001E.h"

#include <array>
#include <cstdint>

#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/sound/music.h"

// Plays a cutscene in three stretches, fall, search and light, timed by waits and by the ends of
// motions and voices. BindEv001E must have laid the light's path before Play, because the last
// stretch creates the light at its first point and aims a shot at its last. The event sound slots
// are opened at the start and used by number across the stretches, so a sound begun in one may end
// in the next. CleanUp is a mode of its own that frees the light and the slots and sets the final
// places of Zibex and the camera.
Ev001EWork Ev001E;

// The order is tied to the recordings: line n goes with voice 582 + n, which Say relies on.
constexpr EventMessageTable<5> Ev001ELines = EnglishInEverySlot<5>({
    "\x07" "Graxol! You'll pay for this!",         // 0 Zibex, voice 582
    "\x07" "Where am I, anyway?",                  // 1 Zibex, voice 583
    "\x07" "Huh?",                                 // 2 Zibex, voice 584
    "\x07" "A light?",                             // 3 Zibex, voice 585
    "\x07" "Looks like it wants\nto show me something.", // 4 Zibex, voice 586
});
static_assert(Ev001ELines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 82, kSlots = 5, kMusic = 95;
constexpr int32_t kThud = 1335, kLands = 1334, kWind = 1114, kHum = 760, kSlotFrames = 1800;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// His stance, and his event records A (70 frames), B (60), C-E (15 each),
// F (15, the one he shares with the meeting before the sixth water fight)
// and G (15).
constexpr int32_t kZibexStands = 1;
constexpr int32_t kA = 16, kB = 17, kC = 18, kD = 19, kE = 20, kF = 75, kG = 21;
// Upper limit for waiting on a motion queue. The two waits that use it follow motions played once;
// a looping one would run into the limit.
constexpr int32_t kWaitAtMost = 300;
// 65536 units make a full turn, so 90 degrees is 16384 and 59 degrees is 10740.6, rounded to
// 10741.
constexpr int32_t kDegrees90 = 16384, kDegrees59 = 10741, kDegrees40 = 7282, kDegrees69 = 12561;

constexpr Vec3 kOutOfSight = {-441.337f, -0.4f, -328.0f};
constexpr Vec3 kLanding = {-569.19f, 1.0f, -592.032f};
// The light starts near the ground some 90 from him and winds away, rising
// about 95 over some 520.
constexpr Vec3 kLightFrom = {-500.0f, 2.0f, -650.0f};

// Loads nothing of its own: it draws with what the field has loaded.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};
// Filled by LayThePath. Path holds the address of this array, so it needs no change when the
// points are written.
std::array<ActorPathPoint, kEv001EPathPoints> PathPoints{};
ActorPath Path = {kEv001EPathPoints, PathPoints.data()};

Task* Zibex() { return ZibexInScene(); }
constexpr auto Zib = ZibexPlaysRecord;
void Say(int line, const char* face) {
    EV_PlayVoiceAfter(582 + line);
    if (face) NewFace(Zibex(), face);
    EV_MsgShow(Ev001ELines.Line(static_cast<std::size_t>(line)));
}
void Lens(int32_t frames, int32_t angle) { EV_CameraPerspective(EventCurve::Cosine, frames, angle); }

// Beats 1 to 10: the fall from the sky, the landing, his rage.
void TheFall() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EventFlags[kEv001EFlag] = 0;
    // Parked away from the landing place while the camera falls alone; he is put there at the cut.
    EV_SetPosition(Zibex(), kOutOfSight.x, kOutOfSight.y, kOutOfSight.z);
    Lens(1, kDegrees90);
    EV_Wait(1);
    EventShot(EventCurve::Linear, 0, kLanding.x, kLanding.y + 300.0f, kLanding.z, 0xC000, 0, 0);
    EventFlags[kEv001EFlag] = 1;
    Lens(180, kDegrees59);
    // The camera drops from 300 above the landing place towards 12 above it. The cut comes after
    // 140 of the 180 frames, so the fall is still under way when it breaks off.
    EV_CameraMoveA(EventCurve::Cosine, 180, kLanding.x, kLanding.y + 12.0f, kLanding.z);
    EV_CameraMoveB(EventCurve::Linear, 55, 0xC000, 0, 7168);
    EV_Wait(55);
    EV_CameraMoveB(EventCurve::Linear, 85, 0xC000, 0, -7424);
    // This wait and the 18 after the thud make up the 85 frames of the second roll, so the sound
    // leads the cut to him by 18 frames.
    EV_Wait(67);
    PlayEventSoundOneShot(kThud, -20, 0, 0);
    EV_Wait(18);
    EV_SetPosition(Zibex(), kLanding.x, kLanding.y, kLanding.z);
    EV_SetAngle(Zibex(), 10, 0x4E00, 0);
    Zib(kA, 0.8f, kOnce, 0);
    EventShotAt(EventCurve::Cosine, 0, kLanding, {12.0f, 5.0f, 10.0f});
    EV_Wait(5);
    EventShotAt(EventCurve::Cosine, 30, kLanding, {12.0f, 8.0f, 10.0f});
    EV_Wait(25);
    PlayEventSoundOneShot(kLands, 0, 0, 0);
    // The motion is 70 frames at speed 0.8, about 88 in all, of which 30 have passed in the waits
    // above.
    WaitQueueEndWithin(Zibex(), kWaitAtMost);
    Zib(kB, 1.5f, kOnce, 0);
    WaitQueueEndWithin(Zibex(), kWaitAtMost);
    EV_PlayVoiceAfter(582);
    Zib(kC, 0.5f, kOnce, 14);
    // Queued behind the single motion before it, with no clearing between, so he passes from one
    // into the other and stays there.
    Zib(kD, 0.5f, kLoop, 10);
    EV_Wait(2);
    NewFace(Zibex(), "FAE");
    EV_MsgShow(Ev001ELines.Line(0));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_Wait(20);
}

// Beats 11 to 19: where is he; the jungle round him.
void WhereIsHe() {
    EventShotAt(EventCurve::Linear, 0, kLanding, {-15.0f, 2.0f, 8.0f});
    EventShotAt(EventCurve::Linear, 100, kLanding, {-12.0f, 3.0f, -10.0f});
    // The motion before this loops and would not end by itself.
    EV_ClearMotionQueue(Zibex());
    Zib(kE, 0.5f, kLoop, 10);
    EV_Wait(10);
    Say(1, "E");
    EV_Wait(30);
    // Slot 2 sounds on past this stretch; TheLight stops it after the next voice.
    StartEventSound(2, kWind, kSlotFrames);
    Zib(kF, 0.5f, kLoop, 8);
    EV_MsgClose();
    EV_Wait(30);
    Lens(1, kDegrees40);
    EventShotAt(EventCurve::Linear, 0, kLanding, {0.0f, 60.0f, 30.0f});
    EventShotAt(EventCurve::Cosine, 20, kLanding, {0.0f, 20.0f, 25.0f});
    // One frame for the narrow lens to take hold before it widens over 65.
    EV_Wait(1);
    Lens(65, kDegrees69);
    EV_Wait(23);
    EventShotAt(EventCurve::Linear, 55, kLanding, {-8.0f, 8.0f, 22.0f});
    EV_Wait(75);
    SetEventSoundParamA(2, 90, 1);
    EventShotAt(EventCurve::Linear, 0, kLanding, {200.0f, 60.0f, 200.0f});
    EventShotAt(EventCurve::Linear, 110, kLanding, {140.0f, 40.0f, 140.0f});
    // From here each wait is as long as its camera move, so the moves join into one long approach
    // without a cut.
    EV_Wait(110);
    EventShotAt(EventCurve::Linear, 110, kLanding, {60.0f, 20.0f, 90.0f});
    EV_Wait(110);
    EventShotAt(EventCurve::Linear, 300, kLanding, {-70.0f, 15.0f, 40.0f});
    // The sound's value slides from 90 to -60 over the same 300 frames as the camera's last move.
    SetEventSoundParamA(2, -60, 300);
    EV_Wait(300);
}

// Beats 20 to 30: the light rises and drifts off; he means to follow it.
void TheLight() {
    EV_SetAngle(Zibex(), 10, 0x7600, 2);
    EV_ClearMotionQueue(Zibex());
    EventShotAt(EventCurve::Linear, 0, kLanding, {-4.0f, 8.0f, 14.0f});
    EventShotAt(EventCurve::Linear, 40, kLanding, {-3.0f, 7.0f, 10.0f});
    Zib(kG, 0.4f, kLoop, 0);
    const ActorPathPoint& first = PathPoints[0];
    // The first point works out to kLightFrom itself, so the light does not jump when it is sent
    // along the path.
    Ev001E.light = EV_CreatePointTask(first.x, first.y, first.z);
    EV_Wait(20);
    EV_SetGroundFlags(Ev001E.light, 0);
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStands), ZibexSceneTexlist(), 1.0f, kLoop, 6);
    EV_Wait(20);
    Say(2, nullptr);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    StopEventSound(2);
    SetMusic(kMusic);
    StartEventSound(3, kHum, kSlotFrames);
    SetEventSoundParamA(3, 0, 1);
    EventShotAt(EventCurve::Linear, 0, kLightFrom, {-60.0f, 6.0f, 50.0f});
    EventShotAt(EventCurve::Linear, 170, kLightFrom, {-55.0f, 10.0f, 45.0f});
    EV_Wait(1);
    // The 180 frames match the waits of 30 and 150 below, so the hum finishes its slide as the
    // view returns to Zibex.
    SetEventSoundParamA(3, -20, 180);
    EV_Wait(30);
    EV_MoveAlongPath(Ev001E.light, &Path, kEv001ELightSpeed, 0);
    EV_Wait(150);
    EventShotAt(EventCurve::Linear, 0, kLanding, {-6.0f, 6.0f, 8.0f});
    EventShotAt(EventCurve::Linear, 90, kLanding, {-5.0f, 6.0f, 6.0f});
    Say(3, "AE");
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EventShotAt(EventCurve::Linear, 0, kLanding, {-10.0f, 8.0f, 12.0f});
    // Taken from the path and not written out, so the shot still finds its end if the path is
    // changed.
    const ActorPathPoint& last = PathPoints[kEv001EPathPoints - 1];
    EventShotAt(EventCurve::Linear, 240, {last.x, last.y, last.z}, {-60.0f, 10.0f, 60.0f});
    Say(4, "DE");
    EV_WaitVoiceEnd();
    EV_Wait(180);
    EV_MsgClose();
    EV_Wait(20);
    StopEventSound(3);
    EventShotAt(EventCurve::Linear, 0, kLanding, {-6.0f, 6.0f, 8.0f});
    EventShotAt(EventCurve::Linear, 70, kLanding, {-5.0f, 6.0f, 6.0f});
    EV_Wait(70);
    EventShotAt(EventCurve::Linear, 0, kLanding, {-10.0f, 10.0f, 20.0f});
    EventShotAt(EventCurve::Linear, 60, kLanding, {-14.0f, 10.0f, 16.0f});
    EV_Wait(80);
}

// Sets the end state for a skip as well as a full run: the light may not exist yet, and freeing
// the slots covers whichever sounds were left running. The camera is placed for the field after
// the event camera is off, and the last wait gives that a frame.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_SetPosition(Zibex(), kEv001EEndX, kEv001EEndY, kEv001EEndZ);
    EV_SetAngle(Zibex(), kEv001EEndAngles[0], kEv001EEndAngles[1], kEv001EEndAngles[2]);
    EV_StopPlayer(0);
    FreeTaskRef(Ev001E.light);
    FreeEventSoundSlots();
    EV_CameraMoveA(EventCurve::Linear, 0, -566.1f, 5.45f, -577.9f);
    EV_CameraMoveB(EventCurve::Linear, 0, 0x800, 0xFF00, 0);
    EV_Wait(1);
}

// The way: 94 steps winding away from the start, rising 95 over some 520.
void LayThePath() {
    for (int i = 0; i < kEv001EPathPoints; ++i) {
        // Runs from 0 at the first point to 1 at the last, hence the division by 94 and not 95.
        const float t = static_cast<float>(i) / static_cast<float>(kEv001EPathPoints - 1);
        // A sideways sweep that climbs to 40 over 12 points and falls back over the next 12: point
        // 6 gives 20, point 12 gives 40, point 18 gives 20 and point 24 gives 0 again.
        const float wind = 40.0f * static_cast<float>(i % 24 < 12 ? i % 12 : 12 - i % 12) / 12.0f;
        // Point 47 is half way: t is 0.5 and the sweep 3.33, which puts it at x -246.67, y 49.5, z
        // -720.
        PathPoints[static_cast<size_t>(i)] = {0, 0, 0, 0, kLightFrom.x + 500.0f * t + wind, kLightFrom.y + 95.0f * t,
                                              kLightFrom.z - 140.0f * t};
    }
}

} // namespace

void Ev001EMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Drops any old light reference first, so that a skip before the light is made finds none.
        ClearEventWork(Ev001E);
        TheFall();
        WhereIsHe();
        TheLight();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev001EHeader = {Ev001EMain, Packs};

// The path lives as long as the program, but its points are all zero until BindEv001E has run.
const ActorPath* Ev001ELightPath() { return &Path; }

void BindEv001E() { LayThePath(); }
