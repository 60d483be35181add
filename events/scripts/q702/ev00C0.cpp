// Graxol's orders inside the ship.
#include "events/scripts/q702/ev00C0.h"

#include "events/event_api.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/sound/music.h"

constexpr EventMessageTable<3> Ev00C0Lines = EnglishInEverySlot<3>({
    "\x07" "So you've got the\n\"Jet Booster\" now.",      // 0 Graxol, voice 1273
    "\x07" "Report to the rear\nof the ship at once!",       // 1 Graxol, voice 1274
    "\x07" "And be quick about it!",                         // 2 Graxol, voice 1275
});
static_assert(Ev00C0Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 31, kFirstVoice = 1273;
constexpr int32_t kWaiting = 0; // ___Q702_ACTIONS entry
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

void Turn(int32_t frames, int32_t bx, int32_t by, uint8_t curve) { EV_CameraMoveB(curve, frames, bx, by, 0x0100); }

// Here each line shows before its voice is asked for.
void Say(int32_t line) {
    EV_MsgShow(Ev00C0Lines.Line(static_cast<std::size_t>(line)));
    EV_PlayVoiceAfter(kFirstVoice + line);
}

void TheRobotStands() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    SetMusic(kMusic);
    EV_StopPlayer(0);
    Q702Plays(Q702LibraryAction(kWaiting), kLoop, 0, 0.4f, true);
    Place(Q702(), kEv00C0At, kEv00C0Heading);
    GlideA(0, {39.4f, 3.8f, -56.16f});
    Turn(0, 0x03AB, 0x441B, Lin);
    GlideA(80, {40.05f, 10.8f, -56.06f}, Ease);
    Turn(80, 0x14AB, 0x441B, Lin);
    EV_Wait(80);
    GlideA(0, {38.76f, 26.0f, -46.24f});
    Turn(0, 0xE8AB, 0x2E1B, Lin);
    GlideA(180, {33.57f, 42.42f, -22.2f}, Ease);
    Turn(180, 0xE3AB, 0x0F1B, Ease);
}

void TheOrders() {
    Say(0);
    EV_Wait(5);
    EV_WaitVoiceEnd();
    EV_Wait(60);
    Say(1);
    EV_WaitVoiceEnd();
    EV_Wait(130);
    GlideA(0, {40.4f, 9.8f, -66.1f});
    Turn(0, 0x01AB, 0x571B, Lin);
    Turn(20, 0x03AB, 0x571B, Ease);
    Say(2);
    EV_WaitVoiceEnd();
    EV_Wait(80);
    EV_MsgClose();
}

// The robot is left where it stood, skipped or played: a skip on the first
// pass, before it is placed, would leave it wherever it came in.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    EV_StopVoice();
    PlaceQ702ToStay(kEv00C0At, kEv00C0Heading);
}

} // namespace

void Ev00C0Main(int32_t mode) {
    if (mode == EventMode::Play) {
        TheRobotStands();
        TheOrders();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00C0Header = {Ev00C0Main, Packs};
