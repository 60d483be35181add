// The robot drops in on Ryn inside the base.
#include "events/scripts/ryn/ev006F.h"

#include "bosses/robots/companion/companion.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/player_control.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Stages a robot's arrival above Ryn and her retreat with the bird, timed by frame waits and by
// the ends of her own motion and walk. Ev006FMain runs the three stages in order on Play; CleanUp
// is a separate call that must cope with a skip from whichever stage was running. Bird and robot
// are reached through Ev006F.bird and a player slot, so both calls can find them. The sound slot
// and bank set up in Opening have to be there before TheRobotArrives starts the drone.
Ev006FWork Ev006F;

constexpr EventMessageTable<1> Ev006FLines = EnglishInEverySlot<1>({
    "\x07" "Oh no... not you again!", // 0 Ryn, voice 980
});
static_assert(Ev006FLines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kSoundSet = 78, kSlots = 1, kDrone = 1339, kClank = 297, kLongSound = 1800, kVoice = 980;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
// Her records R52 (30 frames, turning), R53 (30, backing off) and R54 (25,
// bracing); R41 as on Skarnhold's deck.
constexpr int32_t kR52 = 61, kR53 = 62, kR54 = 63;
constexpr int32_t kRynRuns = 44, kRynStands = 69;
// Also the starting point of the bird's flight in SheMovesOff; if the two differed, the bird would
// jump as the flight began.
constexpr Vec3 kBirdAt = {174.92f, -155.97f, 522.31f};

TexPackTableEntry Packs[2];
TexList BirdList;

Task* Ryn() { return EV_GetPlayer(0); }
// Looked up by slot at each use; the slot is filled by EV_CreatePlayer in TheRobotArrives.
Task* Robot() { return EV_GetPlayer(kEv006FRobotSlot); }
void RynRec(int32_t r, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynEvMotion(r), RynTexlist(), speed, mode, blend);
}

void Opening() {
    InitEventSoundSlots(kSlots);
    LoadSoundBank(kSoundSet);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    Ev006F.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev006F.bird, SceneMade::Named, nullptr, "bird");
    // Held 5 units below kBirdAt (-160.97 against -155.97) for one frame, then put in place.
    Place(Ev006F.bird, {kBirdAt.x, -160.97f, kBirdAt.z}, 0x8000);
    EV_Wait(1);
    Place(Ev006F.bird, kBirdAt, 0x8000);
    EV_SetGroundFlags(Ev006F.bird, 0);
    EV_ClearMotionQueue(Ev006F.bird);
    EV_QueueAction(Ev006F.bird, RynSceneFigureSlots.birdFollows, &BirdList, 1.0f, kLoop, 0);
    Place(Ryn(), {169.87f, -167.01f, 516.03f}, 0x8000);
    EV_Wait(1);
}

// The robot drops in high over them as a drone falls in pitch.
void TheRobotArrives() {
    Cut({109.88f, -138.07f, 410.57f}, 0xF993, 0x9A66, 0);
    // The next cut comes after 53 of these 100 frames, so the camera sinks only about half way,
    // from -138.07 to roughly -141.2.
    EV_CameraMoveA(EventCurve::Linear, 100, 109.31f, -144.0f, 409.82f);
    EV_Wait(1);
    RynRec(kRynR41, 0.3f, kLoop, 8);
    Face(Ryn(), "AALAALAALAAALALAAAL");
    // Created at height 60.98 and, a frame later, placed 10 units higher and turned to 0x8000. Ryn
    // stands at -167.01, so it starts some 238 units above her.
    EV_CreatePlayer(kEv006FRobotSlot, GraxrobPlayerMain, 170.0f, 60.98f, 550.0f, 0, 0x5982, 0);
    EV_Wait(1);
    Place(Robot(), {170.0f, 70.98f, 550.0f}, 0x8000);
    StartEventSound(0, kDrone, kLongSound);
    // The first pair of settings takes one frame and gives the starting values; the second pair
    // slides both to their end values over 80 frames. The waits up to StopEventSound add up to 50
    // + 10 + 20 = 80, so the drone is cut off just as the slide ends. Change one of those waits
    // and the slide length must follow.
    SetEventSoundParamC(0, 8000, 1);
    SetEventSoundParamA(0, -100, 1);
    EV_Wait(1);
    SetEventSoundParamC(0, -8000, 80);
    SetEventSoundParamA(0, 80, 80);
    EV_Wait(50);

    Cut({181.42f, -132.98f, 559.12f}, 0xE793, 0x766, 0);
    EV_Wait(10);
    EV_QueueAction(Ryn(), RynLibraryAction(kRynStands), RynTexlist(), 1.0f, kLoop, 8);
    EV_Wait(20);
    StopEventSound(0);
    PlayEventSoundOneShot(kClank, 0, 0, 0);
    EV_Wait(40);
}

// She turns, knows her pursuer and moves off with the bird.
void SheMovesOff() {
    RynRec(kR52, 1.0f, kOnce, 0);
    Cut({166.25f, -159.4f, 505.99f}, 0xF793, 0x8F66, 0);
    EV_Wait(25);
    RynRec(kR53, 1.0f, kLoop, 0);
    EV_Wait(40);
    RynRec(kR54, 1.0f, kOnce, 0);
    Face(Ryn(), "OOOOO");
    EV_PlayVoiceAfter(kVoice);
    EV_MsgShowTimed(0, Ev006FLines.Line(0));
    // Waits for R54, which is queued to play once and so has an end, before the flight and walk
    // begin. The helper is given the lookup function, not a task pointer.
    MotionsEnd(Ryn);

    EV_SetMoveObj(Ev006F.bird, kBirdAt.x, kBirdAt.y, kBirdAt.z, 175.95f, -155.97f, 492.08f, 60);
    EV_Wait(1);
    Cut({177.28f, -162.59f, 480.71f}, 0x293, 0x6E66, 0xA00);
    // Drops what is still queued, so the run starts with the walk and not behind an older motion.
    EV_ClearMotionQueue(Ryn());
    EV_QueueAction(Ryn(), RynLibraryAction(kRynRuns), RynTexlist(), 2.0f, kLoop, 0);
    EV_MoveToPointEx(Ryn(), kEv006FEnd.x, kEv006FEnd.y, kEv006FEnd.z, 2.0f, 0.06f);
    // Keeps her line up for at least 40 frames of the walk, however soon she arrives.
    EV_Wait(40);
    EV_MsgClose();
    MoveEnds(Ryn);
    EV_MoveOff(Ryn());
    EV_ClearFaceAnim(Ryn());
    EV_ClearMoveObj(Ev006F.bird);
}

void CleanUp() {
    FreeEventSoundSlots();
    // The bird's move is dropped while its reference still names it, before the task is freed. A
    // skip during the flight gets here with that move still running.
    EV_ClearMoveObj(Ev006F.bird);
    FreeTaskRef(Ev006F.bird);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv006FRobotSlot);
    PlaceRynToStay(kEv006FEnd, kEv006FEndHeading);
    EV_Wait(1);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev006FMain(int32_t mode) {
    // The bird's word is written by its create call before the first wait.
    if (mode == EventMode::Play) {
        // Ev006F is not cleared first, so the bird must be created before the first wait. With a
        // wait put ahead of it, a skip there would have CleanUp act on an old reference.
        Opening();
        TheRobotArrives();
        SheMovesOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev006FHeader = {Ev006FMain, Packs};

void BindEv006F() {
    Packs[0] = {"VER2_WING", &BirdList};
    Packs[1] = {nullptr, nullptr};
}
