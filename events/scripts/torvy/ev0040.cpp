// Torvy wakes after his dream and resolves to finish his new plane.
#include "events/scripts/torvy/ev0040.h"

#include <cstddef>

#include "characters/torvy/torvy.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Plays a spoken scene in three stages, from Asleep to HeResolves, with a clean-up mode that sets
// the same end state whether or not they all ran. One line number picks the text here, the voice
// and the mouth pattern, so the three have to keep the same order. Say only starts a line; the
// stages time it with waits and clear the face themselves. Bits in the player's work change how he
// is displayed while he sleeps and are cleared once he gets up.
constexpr EventMessageTable<8> Ev0040Lines = EnglishInEverySlot<8>({
    "\x07" "That dream... it brought it all back.",           // 0 Torvy, voice 718
    "\x07" "I owe Zibex so much.",                           // 1 Torvy, voice 719
    "\x07" "Zibex...",                                       // 2 Torvy, voice 720
    "\x07" "Where did you go? I hope you're all right.",     // 3 Torvy, voice 721
    "\x07" "The Vortalk just isn't powerful enough.",        // 4 Torvy, voice 722
    "\x07" "To catch the Skarnhold I must finish my prototype!", // 5 Torvy, voice 723
    "\x07" "But it needs a Murko Emerald to run.",          // 6 Torvy, voice 724
    "\x07" "I'd better find one, fast!",                     // 7 Torvy, voice 725
});
static_assert(Ev0040Lines.AllCentred());

namespace {

constexpr int32_t kFirstVoice = 718;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr int32_t kAsleep = 17, kWaking = 18, kGettingUp = 19, kUp = 20, kToTalk = 57, kTalking = 58;
constexpr int32_t kToLast = 40, kLast = 41;
constexpr int32_t kTorvyIdle = 79; // entry of his library's action table
// The two bits his display reads: the tail held at rest and the other state.
constexpr uint8_t kSleepBits = kTorvyEventNoMorph | kTorvyEventRotors;

TexPackTableEntry Packs[1];

Task* Torvy() { return EV_GetPlayer(0); }
// Points straight into the player's work, or is null when there is none. Callers fetch it anew for
// each change and don't keep it across a wait, during which the work could go away.
uint8_t* DisplayBits() {
    Task* t = Torvy();
    return t != nullptr && t->work != nullptr ? &TorvyControlBits(t->work) : nullptr;
}
void Stand() {
    EV_SetPosition(Torvy(), kEv0040EndX, kEv0040EndY, kEv0040EndZ);
}
// Line k with its voice and mouth.
void Say(int line) {
    NewFace(Torvy(), kEv0040Faces[line]);
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0040Lines.Line(static_cast<std::size_t>(line)));
}

void Asleep() {
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    if (uint8_t* bits = DisplayBits()) *bits |= kTorvyEventNoMorph;
    EV_SetPosition(Torvy(), 125.9f, 72.6f, 267.9f);
    EV_SetAngle(Torvy(), 0, 0, 0);
    EV_Wait(1);
    EV_SetAngle(Torvy(), 0, 0, 0);
    EV_SetFaceAnim(Torvy(), "VVVVVVVVVVVVVVVVVVVVVVVVVVVVV");
    TorvyPlays(TorvyEvMotion(kAsleep), 1.0f, kLoop, 0);
    // The sky over him, then down on him, the camera turned over and
    // righting itself as it rises.
    EV_CameraMoveB(EventCurve::Linear, 0, 0x1F00, 0x0400, 0);
    EV_CameraMoveA(EventCurve::Linear, 0, 125.0f, 93.5f, 295.1f);
    EV_CameraMoveB(EventCurve::Cosine, 240, 0x1400, 0x0400, 0);
    EV_Wait(120);
    // The roll of 0x8000 is half a turn and runs evenly to 0 over 200 frames, but the next shot
    // cuts in after 120. The picture is then still tilted by two fifths of it, about 72 degrees.
    EV_CameraMoveB(EventCurve::Linear, 0, 0xD100, 0xF800, 0x8000);
    EV_CameraMoveA(EventCurve::Linear, 0, 124.1f, 101.9f, 279.4f);
    EV_CameraMoveA(EventCurve::Linear, 200, 121.1f, 136.6f, 294.5f);
    EV_CameraMoveB(EventCurve::Linear, 200, 0xD100, 0xF800, 0);
    EV_Wait(120);
    EventShot(EventCurve::Linear, 0, 116.9f, 81.9f, 285.2f, 0xF000, 0xEB00, 0);
    EV_CameraMoveA(EventCurve::Cosine, 100, 121.0f, 78.5f, 277.9f);
    EV_Wait(72);
    NewFace(Torvy(), "XBB");
    EV_Wait(158);
}

void HeWakes() {
    Say(0);
    EV_Wait(120);
    EventShot(EventCurve::Linear, 0, 121.7f, 74.5f, 266.8f, 0x1800, 0xB700, 0xFE00);
    EV_CameraMoveB(EventCurve::Cosine, 200, 0x1900, 0xB300, 0xFE00);
    Say(1);
    EV_Wait(120);
    EV_ClearFaceAnim(Torvy());
    Say(2);
    EV_Wait(80);
    EV_ClearFaceAnim(Torvy());
    EventShot(EventCurve::Linear, 0, 113.6f, 75.2f, 265.1f, 0x0E00, 0xB700, 0xFE00);
    EV_CameraMoveB(EventCurve::Linear, 60, 0x0E00, 0xAA00, 0xFE00);
    TorvyPlays(TorvyEvMotion(kWaking), 1.0f, kOnce, 0);
    // The waking motion plays once with nothing queued behind it, so this wait ends with it.
    EV_WaitMotionQueueEnd(Torvy());
    EventShot(EventCurve::Linear, 0, 120.6f, 75.0f, 288.1f, 0x0700, 0xF2BC, 0);
    // Bits, position and camera change together with no wait between, so the jump from lying to
    // standing is hidden by the cut.
    if (uint8_t* bits = DisplayBits()) *bits &= static_cast<uint8_t>(~kSleepBits);
    Stand();
    EV_Wait(1);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kGettingUp), 1.0f, kLoop, 0);
    EV_Wait(1);
    TorvyPlays(TorvyEvMotion(kUp), 1.0f, kOnce, 0);
    EV_WaitMotionQueueEnd(Torvy());
}

void HeResolves() {
    EV_CameraMoveA(EventCurve::Cosine, 160, 118.7f, 73.9f, 293.7f);
    TorvyPlays(TorvyEvMotion(kToTalk), 1.0f, kOnce, 8);
    EV_Wait(20);
    TorvyPlays(TorvyEvMotion(kTalking), 1.0f, kLoop, 0);
    EV_Wait(60);
    Say(3);
    EV_Wait(80);
    EV_ClearFaceAnim(Torvy());
    EV_Wait(20);
    EventShot(EventCurve::Linear, 0, 133.2f, 75.0f, 299.9f, 0x0400, 0x08BC, 0);
    EV_CameraMoveA(EventCurve::Cosine, 500, 130.4f, 76.3f, 287.3f);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyLibraryAction(kTorvyIdle), 0.5f, kLoop, 16);
    constexpr int32_t kHeld[3][2] = {{80, 50}, {150, 10}, {80, 20}}; // lines 4-6: up, then quiet
    for (int line = 4; line <= 6; ++line) {
        Say(line);
        EV_Wait(kHeld[line - 4][0]);
        EV_ClearFaceAnim(Torvy());
        EV_Wait(kHeld[line - 4][1]);
    }
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kToLast), 1.0f, kOnce, 10);
    TorvyPlays(TorvyEvMotion(kLast), 1.0f, kLoop, 0);
    EV_Wait(40);
    Say(7);
    EV_Wait(40);
    EV_ClearFaceAnim(Torvy());
    EV_Wait(72);
    EV_ClearMotionQueue(Torvy());
}

// Standing where he got up, with his display as in play.
void CleanUp() {
    // A skipped scene can leave him lying down with his display bits set, so place, facing and
    // bits are all set here again; clearing bits that are already clear changes nothing.
    Stand();
    EV_SetAngle(Torvy(), 0, kEv0040EndFacing, 0);
    EV_StopPlayer(0);
    if (uint8_t* bits = DisplayBits()) *bits &= static_cast<uint8_t>(~kSleepBits);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0040Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Asleep();
        HeWakes();
        HeResolves();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0040Header = {Ev0040Main, Packs};

void BindEv0040() { Packs[0] = {nullptr, nullptr}; }
