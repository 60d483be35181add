// Graxol scolds Q-702.
#include "events/scripts/q702/ev00B3.h"

#include <initializer_list>

#include "events/event_api.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs the scolding as four steps in a fixed order, each relying on the places, actions and camera
// left by the one before. Speech, motions and camera moves are started and then given time by
// EV_Wait, so the waits set the rhythm of the scene. The closing fade is kept in Ev00B3 because it
// is made in Play and released in CleanUp, a separate call of the same entry point.
Ev00B3Work Ev00B3;

constexpr EventMessageTable<3> Ev00B3Lines = EnglishInEverySlot<3>({
    "\x07" "Wh-what is this score?!",               // 0 Graxol, voice 1183
    "\x07" "You useless heap of bolts!",            // 1 Graxol, voice 1184
    "\x07" "Back in there and train!",              // 2 Graxol, voice 1185
});
static_assert(Ev00B3Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 91, kFirstVoice = 1183;
constexpr int32_t kStanding = 0, kWalking = 4; // ___Q702_ACTIONS entries
constexpr Vec3 kClose = {19.28f, 125.16f, -150.64f};
constexpr Vec3 kNear = {26.61f, 123.41f, -145.73f};
constexpr Vec3 kSway = {24.98f, 123.79f, -146.82f};
constexpr Vec3 kHigh = {28.02f, 128.33f, -136.29f};

TexPackTableEntry Packs[2];

void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(0, Ev00B3Lines.Line(static_cast<std::size_t>(line)));
}
// The camera's position moves to each point in turn, `frames` to each and
// a wait as long after it.
void Shake(std::initializer_list<Vec3> points, int32_t frames) {
    for (const Vec3& p : points) {
        GlideA(frames, p);
        EV_Wait(frames);
    }
}

void SetUp() {
    StartQ702Scene();
    SetMusic(kMusic);
    Cut({25.56f, 144.56f, -102.07f}, 0xED00, 0x07F2);
    Place(Q702(), {-1.77f, 108.68f, -173.04f}, 0xFD7D);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kWalking), kLoop, 0, 1.0f, true);
    EV_MoveToPointEx(Q702(), -0.52f, 108.71f, -162.05f, 0.5f, 0.06f);
    MakeGraxol({-143.89f, 108.75f, 12.23f}, 0xA6FC);
    EV_StopPlayer(kGraxolSlot);
    Place(Graxol(), {34.34f, 108.73f, -140.86f}, 0xA700);
    GraxolPlays(Record(GraxolEventAction2), kLoop, 8, 1.0f, true);
    EV_Wait(20);
}

void TheShock() {
    // Ends the walk ordered in SetUp before the robot is put at a new spot; a walk still in force
    // would go on steering it towards the old target.
    EV_MoveOff(Q702());
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0);
    EV_Wait(1);
    Place(Q702(), {0.79f, 108.73f, -157.86f}, 0x1EB8, 0xFFE0);
    Cut(kClose, 0xF800, 0xA7F2);
    GraxolPlays(Record(GraxolEventAction9), kLoop, 8);
    EV_Wait(1);
    Speak(0);
    EV_Wait(1);
    // Four moves of 3 frames take 12 frames in all. The shot was cut to kClose and the list ends
    // on kClose, so the view settles where it began.
    Shake({kNear, kClose, kNear, kClose}, 3);
}

void TheScolding() {
    Q702Plays(Record(Q702EventAction3), kOnce, 0);
    Cut(kHigh, 0xF200, 0x22F2);
    EV_Wait(5);
    Speak(1);
    GraxolPlays(Record(GraxolEventAction10), kLoop, 8);
    Cut(kNear, 0xF800, 0xA7F2);
    EV_Wait(10);
    Shake({kSway, kNear, kSway, kNear, kSway}, 10);
    EV_MsgClose();
    Q702Plays(Record(Q702EventAction4), kLoop, 16);
    Cut(kHigh, 0xF200, 0x22F2);
    EV_Wait(50);
    Speak(2);
    EV_Wait(10);
    GraxolPlays(Record(GraxolEventAction8), kOnce, 0);
    EV_Wait(20);
    Cut({18.04f, 120.27f, -133.78f}, 0xFC00, 0xDBF2);
    EV_Wait(30);
    EV_MsgClose();
}

void TheRobotWalksOff() {
    Glide(20, {26.09f, 123.79f, -148.48f}, 0xFF00, 0x2AF2);
    Q702Plays(Record(Q702EventAction2), kOnce, 0, 0.5f);
    EV_Wait(40);
    // Made before the last shot, so the walk away plays while the screen darkens; the waits that
    // follow give it 10 + 50 = 60 frames.
    Ev00B3.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(10);
    Cut({-1.58f, 126.0f, -200.57f}, 0xFF00, 0x80F2);
    Place(Q702(), kEv00B3WalkFrom, 0x7D24);
    Q702Plays(Q702LibraryAction(kWalking), kLoop, 0, 1.0f, true);
    EV_MoveToPointEx(Q702(), kEv00B3WalkTo.x, kEv00B3WalkTo.y, kEv00B3WalkTo.z, 0.5f, 0.06f);
    EV_Wait(50);
}

// Skipped or played, the robot ends where its walk away does.
void CleanUp() {
    FreeTaskRef(Ev00B3.fade);
    EV_RemovePlayer(kGraxolSlot);
    EV_StopPlayer(0);
    // Play orders this walk but does not wait for the robot to arrive, so the final place is set
    // here from the same two constants.
    PlaceQ702AtWalkEnd(kEv00B3WalkFrom, kEv00B3WalkTo);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00B3Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Comes before SetUp, so that a later CleanUp finds only a fade made in this run.
        ClearEventWork(Ev00B3);
        SetUp();
        TheShock();
        TheScolding();
        TheRobotWalksOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B3Header = {Ev00B3Main, Packs};

void BindEv00B3() { q702_scene::BindGraxolPackList(Packs); }
