// Zibex has lost Ryn.
#include "events/scripts/zibex/ev0014.h"

#include <cstddef>

#include "characters/frame/character_frame.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Runs Zibex along a straight line to a fixed end point, then has him speak three lines there
// while the camera drifts round his head. The run, the shots and the final placing are all worked
// out from the same end point, so both beats and CleanUp agree on where he ends. Ev0014Main runs
// the beats in order in play mode and CleanUp in clean-up mode. The beats wait for set numbers of
// frames, not for his run to finish.
constexpr EventMessageTable<3> Ev0014Lines = EnglishInEverySlot<3>({
    "\x07" "Huh? Where did Ryn go?",                   // 0 Zibex, voice 513
    "\x07" "That robot must\nhave gone after her!",     // 1 Zibex, voice 514
    "\x07" "I've got to find\nher before it does!",     // 2 Zibex, voice 515
});
static_assert(Ev0014Lines.AllCentred());

namespace {

constexpr Vec3 kEnd = {kEv0014EndX, kEv0014EndY, kEv0014EndZ};
// He runs the last 42 up to his end point along his end facing.
constexpr float kRunUp = 42.0f;

// His event records E (15 frames) and L (15); his action-table entries.
constexpr int32_t kZE = 54, kZL = 65;
constexpr int32_t kZibexRuns = 4, kZibexStands = 1;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

// Only the empty entry that ends the table: the scene asks for no packs of its own.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Zibex() { return EV_GetPlayer(0); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
void Zib(const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), action, ZibexList(), speed, mode, blend);
}
void Line(int32_t line) { EV_MsgShow(Ev0014Lines.Line(static_cast<std::size_t>(line))); }
void Face(const char* letters) {
    EV_ClearFaceAnim(Zibex());
    if (letters) EV_SetFaceAnim(Zibex(), letters);
}

// Beats 1 to 3: he runs up to his end point and stops.
void HeRunsUp() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    const Vec3 way = PlayerYaw::FromHeading(Heading(kEv0014EndRotationY)).Direction();
    // The start lies 42 back from the end point, against the facing and at the same height. With a
    // direction of (1, 0, 0) it would be (714.76, 50, 1769.88).
    const Vec3 start = {kEnd.x - kRunUp * way.x, kEnd.y, kEnd.z - kRunUp * way.z};
    EV_SetPosition(Zibex(), start.x, start.y, start.z);
    EV_SetAngle(Zibex(), 0, kEv0014EndRotationY, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexRuns), 2.5f, kLoop, 0);
    EventShotAt(EventCurve::Linear, 0, {kEnd.x, kEnd.y + 8.0f, kEnd.z}, {20.0f * way.x, 60.0f, 20.0f * way.z});
    // The pair (-way.z, way.x) is the facing turned a quarter, so the camera ends 24 ahead of him
    // and 12 to one side: for (1, 0, 0) the offset is (24, 22, 12).
    EventShotAt(EventCurve::Linear, 50, {kEnd.x, kEnd.y + 8.0f, kEnd.z},
                {24.0f * way.x - 12.0f * way.z, 22.0f, 24.0f * way.z + 12.0f * way.x});
    EV_MoveToPointEx(Zibex(), kEnd.x, kEnd.y, kEnd.z, 1.75f, 0.06f);
    EV_Wait(60);
    Zib(ZibexEvMotion(kZE), 0.15f, kLoop, 8);
    EV_Wait(20);
}

// Beats 4 to 9: Ryn is gone; the robot; he must find her first.
void HeHasLostHer() {
    const Vec3 head = {kEnd.x, kEnd.y + 7.0f, kEnd.z};
    EventShotAt(EventCurve::Linear, 0, head, {26.0f, 0.0f, -6.0f});
    // The waits in this beat add up to 215, so by those alone this move of 270 has not ended when
    // the last line closes.
    EventShotAt(EventCurve::Linear, 270, head, {18.0f, 1.0f, 14.0f});
    EV_ClearFaceAnim(Zibex());
    if (SpeechLanguage == 1) EV_SetFaceAnim(Zibex(), "DBD");
    EV_PlayVoiceAfter(513);
    if (SpeechLanguage == 0) EV_SetFaceAnim(Zibex(), "DD");
    Line(0);
    EV_Wait(80);
    EV_ClearFaceAnim(Zibex());
    EV_PlayVoiceAfter(514);
    EV_SetFaceAnim(Zibex(), "EC");
    Line(1);
    EV_Wait(25);
    Zib(ZibexEvMotion(kZL), 0.2f, kOnce, 4);
    EV_Wait(40);
    Face("L");
    Zib(ZibexLibraryAction(kZibexStands), 0.5f, kOnce, 16);
    EV_Wait(30);
    EV_PlayVoiceAfter(515);
    Face(FaceFor("D", "DE"));
    Line(2);
    EV_Wait(40);
    EV_MsgClose();
}

// Sets the end place again, since a skipped scene may leave him short of it, and lets a frame pass
// before the camera and controls go back.
void CleanUp() {
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    EV_SetAngle(Zibex(), 0, kEv0014EndRotationY, 0);
    EV_Wait(1);
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0014Main(int32_t mode) {
    if (mode == EventMode::Play) {
        HeRunsUp();
        HeHasLostHer();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0014Header = {Ev0014Main, Packs};
