// Torvy and Zibex take stock in Vellgrove.
#include "events/scripts/zibex/ev002A.h"

#include <cmath>

#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/ids.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"

Ev002AWork Ev002A;

constexpr EventMessageTable<5> Ev002ALines = EnglishInEverySlot<5>({
    "\x07" "Zibex...\nwhere did our gem go?",           // 0 Torvy, voice 467
    "\x07" "Graxol has one gem, I'd say,\nbut the other is beyond him.", // 1 Zibex, voice 468
    "\x07" "He must be running\nout of ideas.",         // 2 Zibex, voice 469
    "\x07" "Still, he's ahead of us.\nI don't like it.", // 3 Torvy, voice 470
    "\x07" "Come on, Zibex,\nlet's get going!",         // 4 Torvy, voice 471
});
static_assert(Ev002ALines.AllCentred());

namespace {

constexpr Vec3 kZibexAt = {kEv002AEndX, kEv002AEndY, kEv002AEndZ};
// Torvy stands beside Zibex and steps about 4 closer in beat 11.
constexpr Vec3 kTorvyAt = {-527.0f, -2.4f, 940.0f};
constexpr Vec3 kTorvyCloser = {-530.2f, -2.4f, 942.5f};

// The face strings the two speak to.
constexpr const char* kStill = "VVVVVVVVVVVVVVVVVV";
constexpr const char* kTorvyHums = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
constexpr const char* kTorvyHumsShort = "AAAAAAAAAAAAAAAAA";

// The event motions the two play: Zibex's ZA (30 frames), ZB (20), ZC, ZD
// and ZE (15 each); Torvy's TA (5), TB (40), TC (32), TD (20), TE (5),
// TF (20) and TG (5).
enum ZibexMotion : int32_t { kZA = 30, kZB = 31, kZC = 32, kZD = 33, kZE = 34 };
enum TorvyMotion : int32_t { kTA = 30, kTB = 31, kTC = 32, kTD = 33, kTE = 34, kTF = 35, kTG = 36 };
constexpr int32_t kZibexStands = 1; // entry 1 of Zibex's action table
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kFirstVoice = 467;
constexpr int32_t kSixtyDegrees = 10923, kFiftyDegrees = 9102;

TexPackTableEntry Packs[2];

Task* Zibex() { return EV_GetPlayer(0); }
Task* Torvy() { return EV_GetPlayer(kEv002ATorvySlot); }
// Zibex's own list, loaded with him.
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
Vec3 Between() {
    const Vec3 a = At(Zibex(), kZibexAt), b = At(Torvy(), kTorvyAt);
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + 6.0f, (a.z + b.z) * 0.5f};
}

// The camera `distance` out from the two along the camera yaw `yaw`, at
// `height` over their heads, looking back at them.
void ShotFrom(uint8_t curve, int32_t frames, int32_t yaw, float distance, float height) {
    const float a = static_cast<float>(yaw & 0xFFFF) * (6.28318531f / 65536.0f);
    EventShotAt(curve, frames, Between(), {distance * std::sin(a), height, distance * std::cos(a)});
}

void Zib(int32_t motion, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Zibex(), ZibexEvMotion(motion), ZibexList(), speed, mode, blend);
}
void Tor(int32_t motion, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Torvy(), TorvyEvMotion(motion), TorvyTexlist(), speed, mode, blend);
}
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
void Line(int32_t line) { EV_MsgShow(Ev002ALines.Line(static_cast<std::size_t>(line))); }
// The line's voice, after the one playing, and the line.
void Speak(int32_t line) {
    Voice(line);
    Line(line);
}
void VoiceRunsOut() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

// Beats 1 to 5: the white screen, the two placed, the first view.
void OutOfTheWhite() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    Ev002A.white = EV_CreateScreenFade(1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    EV_CameraPerspective(EventCurve::Cosine, 1, kSixtyDegrees);
    EV_Wait(1);
    EV_SetPosition(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z);
    EV_SetAngle(Zibex(), 0, kEv002AEndRotationY, 0);
    EV_StopPlayer(0);
    EV_ClearMotionQueue(Zibex());
    Zib(kZA, 1.0f, kLoop, 0);
    EV_SetFaceAnim(Zibex(), kStill);
    EV_CreatePlayer(kEv002ATorvySlot, TorvyMain, kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, 0, kEv002ATorvyRotationY, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Torvy());
    Tor(kTA, 1.0f, kLoop, 0);
    EV_SetFaceAnim(Torvy(), kStill);
    ShotFrom(EventCurve::Cosine, 0, 0xF000, 45.0f, 12.0f);
    EV_Wait(20);
}

// Beats 6 to 12: the white fades, Torvy steps up and turns to Zibex.
void TheWhiteFades() {
    if (Task* white = Ev002A.white) EV_SetScreenFadeStep(white, -0.0166667f);
    const Vec3 b = Between();
    const float a = static_cast<float>(0xF000) * (6.28318531f / 65536.0f);
    EV_CameraMoveA(EventCurve::Linear, 120, b.x + 32.0f * std::sin(a), b.y + 9.0f, b.z + 32.0f * std::cos(a));
    EV_CameraPerspective(EventCurve::Linear, 120, kFiftyDegrees);
    EV_Wait(50);
    EV_SetFaceAnim(Zibex(), "XW");
    EV_Wait(5);
    EV_SetFaceAnim(Torvy(), "XWB");
    EV_Wait(27);
    Zib(kZB, 1.0f, kOnce, 0);
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStands), ZibexList(), 1.0f, kLoop, 8);
    EV_Wait(15);
    Tor(kTB, 1.0f, kOnce, 0);
    EV_WaitMotionQueueEnd(Torvy());
    EV_SetPosition(Torvy(), kTorvyCloser.x, kTorvyCloser.y, kTorvyCloser.z);
    Tor(kTC, 1.0f, kLoop, 0);
    EV_Wait(10);
    Tor(kTD, 1.0f, kOnce, 8);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 3.0f, 0.0f);
    Tor(kTE, 1.3f, kLoop, 0);
}

// Beats 13 to 16: the low view turning about the two; Torvy's question.
void WhereIsTheGem() {
    ShotFrom(EventCurve::Cosine, 0, 0x1600, 30.0f, -2.0f);
    ShotFrom(EventCurve::Linear, 180, 0xE800, 30.0f, -2.0f);
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 3.0f, 15.0f);
    EV_ClearFaceAnim(Zibex());
    EV_ClearFaceAnim(Torvy());
    const char* face = FaceFor("WCBD", "CCBD");
    if (face) EV_SetFaceAnim(Torvy(), face);
    Speak(0);
    VoiceRunsOut();
    if (face) EV_ClearFaceAnim(Torvy());
    EV_SetFaceAnim(Torvy(), kTorvyHums);
    Zib(kZC, 0.4f, kOnce, 8);
    EV_MsgClose();
    EV_WaitMotionQueueEnd(Zibex());
}

// Beats 17 to 23: Zibex reckons, Torvy urges him on.
void TheReckoning() {
    Zib(kZD, 0.15f, kLoop, 16);
    ShotFrom(EventCurve::Linear, 240, 0xD800, 34.0f, 4.0f);
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), "EAAADEDC");
    Voice(1);
    EV_MsgShowTimed(1, Ev002ALines.Line(1));
    VoiceRunsOut();
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), "EC");
    Speak(2);
    VoiceRunsOut();
    EV_ClearFaceAnim(Zibex());
    ShotFrom(EventCurve::Linear, 90, 0xC800, 30.0f, 6.0f);
    EV_LookOff(Zibex());
    EV_ClearFaceAnim(Torvy());
    EV_SetFaceAnim(Torvy(), "ECDACF");
    Speak(3);
    EV_Wait(70);
    ShotFrom(EventCurve::Linear, 120, 0xC000, 36.0f, 8.0f);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    Voice(4);
    EV_SetFaceAnim(Torvy(), "FD");
    Line(4);
    Tor(kTF, 1.0f, kOnce, 0);
    Tor(kTG, 1.0f, kLoop, 0);
    Zib(kZE, 0.6f, kLoop, 12);
    EV_Wait(10);
    ShotFrom(EventCurve::Cosine, 50, 0xB800, 44.0f, 10.0f);
    EV_Wait(30);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_SetFaceAnim(Torvy(), kTorvyHumsShort);
    EV_MsgClose();
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_SetPosition(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z);
    EV_SetAngle(Zibex(), 0, kEv002AEndRotationY, 0);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv002ATorvySlot);
    FreeTaskRef(Ev002A.white);
}

} // namespace

void Ev002AMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev002A);
        OutOfTheWhite();
        TheWhiteFades();
        WhereIsTheGem();
        TheReckoning();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev002AHeader = {Ev002AMain, Packs};

void BindEv002A() {
    Packs[0] = {"FENNO", ProgramTexlist("FENNO")};
    Packs[1] = {nullptr, nullptr};
}
