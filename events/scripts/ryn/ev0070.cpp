// Ryn and the bird out of the base.
#include "events/scripts/ryn/ev0070.h"

#include "core/task.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/player_control.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Brings the bird down to Ryn, walks her a few steps and plays five voiced lines with changing
// shots. Ev0070Main runs TheBirdComesDown and TheyTalk on Play, with the timing held by frame
// waits; the bird's descent overlaps the two. CleanUp, called with its own mode, drops the move,
// frees the bird and puts Ryn at kEv0070End, the same point her walk aims for. The bird's
// reference in Ev0070 is what joins the two calls.
Ev0070Work Ev0070;

constexpr EventMessageTable<5> Ev0070Lines = EnglishInEverySlot<5>({
    "\x07" "Phew... that was close!",                       // 0 Ryn, voice 981
    "\x07" "But there was no sign\nof your family in there.", // 1 Ryn, voice 982
    "\x07" "What? You got away\nfrom Skarnhold?",            // 2 Ryn, voice 983
    "\x07" "Then your family could\nstill be in there!",      // 3 Ryn, voice 984
    "\x07" "Let's go and look.\nWill you come?",              // 4 Ryn, voice 985
});
static_assert(Ev0070Lines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kMusic = 89;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
// Her records R1 (30 frames, catching her breath), R2 (30, a start of
// understanding) and R3 (30, standing thinking after it).
constexpr int32_t kR1 = 64, kR2 = 65, kR3 = 66;
constexpr int32_t kRynRuns = 44, kRynStands = 69;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];
TexList BirdList;

Task* Ryn() { return EV_GetPlayer(0); }
void RynRec(int32_t r, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynEvMotion(r), RynTexlist(), 1.0f, mode, blend);
}
// Takes a library entry such as kRynRuns, where RynRec takes one of her event records. The two
// number ranges go through different lookups, so a constant of one kind must not be passed to the
// other.
void RynTable(int32_t entry, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynLibraryAction(entry), RynTexlist(), 1.0f, mode, blend);
}
// The frame count comes second here but first in EV_MsgShowTimed.
void Line(int line, int32_t frames) { EV_MsgShowTimed(frames, Ev0070Lines.Line(static_cast<std::size_t>(line))); }

void TheBirdComesDown() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    SetMusic(kMusic);
    Cut({30.35f, 8.48f, -172.77f}, 0xF800, 0x3700, 0);
    Glide(40, {15.87f, 10.03f, -152.4f}, 0xF600, 0x1800, 0);
    Ev0070.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0070.bird, SceneMade::Named, nullptr, "bird");
    EV_SetGroundFlags(Ev0070.bird, 0);
    Place(Ev0070.bird, {-1.78f, 13.0f, -180.51f}, 0x17D8);
    EV_ClearMotionQueue(Ev0070.bird);
    EV_QueueAction(Ev0070.bird, RynSceneFigureSlots.birdFollows, &BirdList, 1.0f, kLoop, 0);
    // Starts from the very point the bird was just placed at, so there is no jump. The flight
    // takes 60 frames and this function waits only 41, so the last 19 pass during her first line
    // in TheyTalk.
    EV_SetMoveObj(Ev0070.bird, -1.78f, 13.0f, -180.51f, 2.52f, 7.0f, -167.72f, 60);
    Place(Ryn(), {6.19f, 0.19f, -179.35f}, kEv0070EndHeading);
    EV_MoveToPointEx(Ryn(), kEv0070End.x, kEv0070End.y, kEv0070End.z, 1.0f, 0.06f);
    EV_ClearMotionQueue(Ryn());
    RynTable(kRynRuns, kOnce, 0);
    // As long as the camera's 40-frame glide, so she changes to standing when the camera comes to
    // rest.
    EV_Wait(40);
    RynTable(kRynStands, kLoop, 0);
    EV_Wait(1);
}

void TheyTalk() {
    Face(Ryn(), "SSSEDO");
    EV_PlayVoiceAfter(981);
    Line(0, 0);
    RynRec(kR1, kLoop, 16);
    EV_Wait(140);
    EV_PlayVoiceAfter(982);
    Face(Ryn(), "CDE");
    // The only line given a frame count: 60 against a wait of 50, so it runs 10 frames into the
    // next shot.
    Line(1, 60);
    EV_Wait(50);

    Cut({-1.99f, 4.49f, -174.22f}, 0x0700, 0x9E00, 0);
    // R2 lasts 30 frames and plays once; the wait matches it, and R3 then loops as the held pose.
    RynRec(kR2, kOnce, 8);
    EV_Wait(30);
    RynRec(kR3, kLoop, 0);
    EV_Wait(40);
    EV_SetFaceAnim(Ryn(), "H");
    EV_Wait(45);
    EV_SetFaceAnim(Ryn(), "EDC");
    EV_PlayVoiceAfter(983);
    Line(2, 0);
    EV_Wait(120);
    EV_ClearFaceAnim(Ryn());

    // FaceFor may give no face for this line. Her face animation was cleared just above, so she
    // then speaks without one, while voice and text go on either way.
    if (const char* face = FaceFor("CDED", "CD")) Face(Ryn(), face);
    EV_PlayVoiceAfter(984);
    Line(3, 0);
    EV_Wait(100);
    RynTable(kRynStands, kLoop, 8);
    EV_Wait(30);

    Cut({8.88f, 0.69f, -147.09f}, 0x0D00, 0x0600, 0);
    EV_Wait(10);
    // Same angles as the cut, so only the camera's position moves, over 10 frames at an even rate.
    Glide(10, {7.07f, 4.77f, -159.3f}, 0x0D00, 0x0600, 0, Lin);
    EV_Wait(10);
    EV_SetFaceAnim(Ryn(), "G");
    EV_PlayVoiceAfter(985);
    Line(4, 0);
    EV_Wait(50);
    EV_MsgClose();
    EV_Wait(10);
}

void CleanUp() {
    EV_StopPlayer(0);
    // TheyTalk never drops the bird's move, so it is done here after a full run as well as after a
    // skip, before the task is freed.
    EV_ClearMoveObj(Ev0070.bird);
    FreeTaskRef(Ev0070.bird);
    PlaceRynToStay(kEv0070End, kEv0070EndHeading);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0070Main(int32_t mode) {
    // The bird's word is written by its create call before the first wait.
    if (mode == EventMode::Play) {
        // The bird's reference is not cleared beforehand, so its create call has to stay ahead of
        // the first wait in TheBirdComesDown.
        TheBirdComesDown();
        TheyTalk();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0070Header = {Ev0070Main, Packs};

void BindEv0070() {
    Packs[0] = {"VER2_WING", &BirdList};
    Packs[1] = {nullptr, nullptr};
}
