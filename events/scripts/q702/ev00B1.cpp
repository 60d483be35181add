// Graxol sends Q-702 to the shooting range.
#include "events/scripts/q702/ev00B1.h"

#include "events/event_api.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene in four beats that place the two actors, speak the lines and send Q-702 walking
// to the door while the screen fades. `Ev00B1` carries the fade from the last beat to the
// clean-up, which frees it, removes Graxol and sets the robot at the end of its walk. Both modes
// take that walk from the same two points, so changing them moves the played and the skipped
// ending together.
Ev00B1Work Ev00B1;

// The "\x07" stays a separate literal because a hex escape takes in every hex digit after it:
// joined to "Behind" it would be read as \x07Be.
constexpr EventMessageTable<4> Ev00B1Lines = EnglishInEverySlot<4>({
    "\x07" "Behind that door lies\nmy shooting range.",   // 0 Graxol, voice 1177
    "\x07" "Your elder brother Q-701\ntrains in there.",   // 1 Graxol, voice 1178
    "\x07" "In you go, Lantern!",                          // 2 Graxol, voice 1179
    "\x07" "You're no match for him,\nbut you'll do.",     // 3 Graxol, voice 1180
});
static_assert(Ev00B1Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 91, kFirstVoice = 1177;
constexpr int32_t kStanding = 0, kWalking = 4; // ___Q702_ACTIONS entries
constexpr Vec3 kGraxolMade = {-143.89f, 108.75f, 12.23f};
constexpr Vec3 kByTheDoor = {34.34f, 108.73f, -140.86f};
constexpr Vec3 kDoorShot = {16.14f, 122.15f, -129.85f};

void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(0, Ev00B1Lines.Line(static_cast<std::size_t>(line)));
}
// Only places the robot and starts its walking motion; the caller must also give it the move with
// `EV_MoveToPointEx`, or it walks on the spot.
void Q702WalksToTheDoor(Vec3 from) {
    Place(Q702(), from, 0x8307);
    Q702Plays(Q702LibraryAction(kWalking), kLoop, 0);
}

void SetUp() {
    StartQ702Scene();
    SetMusic(kMusic);
    Cut({5.23f, 125.07f, -122.56f}, 0x0300, 0x041D);
    Glide(30, {4.28f, 110.01f, -79.65f}, 0x0C00, 0xFF1D);
    Place(Q702(), {-12.82f, 108.77f, -123.55f}, 0x5236);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 1.0f, true);
    MakeGraxol(kGraxolMade, 0xA6FC);
    Place(Graxol(), kByTheDoor, 0xCF82, 0xFFE0);
    GraxolPlays(Record(GraxolEventAction2), kOnce, 8, 1.0f, true);
    EV_Wait(30);
}

void TheRange() {
    Speak(0);
    GraxolPlays(Record(GraxolEventAction7), kOnce, 0);
    EV_Wait(30);
    GraxolPlays(Record(GraxolEventAction2), kLoop, 8);
    EV_Wait(30);
    Cut({-20.04f, 149.33f, -63.24f}, 0xEC00, 0xF0F2);
    // This 90-frame glide is cut after 80, still moving, while the next one gets 100 frames and
    // rests for its last 10.
    Glide(90, {-53.08f, 144.04f, -140.09f}, 0xEC00, 0xB7F2);
    Speak(1);
    EV_Wait(80);
    Cut({59.01f, 129.04f, -134.3f}, 0xF200, 0x3C31);
    Glide(90, {43.91f, 129.04f, -162.32f}, 0xF200, 0x61FD);
    EV_Wait(100);
    EV_MsgClose();
}

void InYouGo() {
    GraxolPlays(Record(GraxolEventAction8), kOnce, 0);
    EV_Wait(20);
    Speak(2);
    Cut(kDoorShot, 0xF700, 0xD58D);
    Speak(3);
    EV_Wait(30);
    // The robot starts close to the door shot's subject for this cut only; ToTheDoor puts it back
    // on `kEv00B1WalkFrom` and walks it again.
    Q702WalksToTheDoor({0.99f, 108.78f, -115.14f});
    Cut({1.07f, 112.12f, -100.36f}, 0x0600, 0x008D);
    EV_Wait(5);
    EV_MoveToPointEx(Q702(), kEv00B1WalkTo.x, kEv00B1WalkTo.y, kEv00B1WalkTo.z, 0.5f, 0.06f);
    EV_Wait(50);
    Cut(kDoorShot, 0xF700, 0xD58D);
    GraxolPlays(Record(GraxolEventAction4), kOnce, 0);
    EV_WaitMotionQueueEmpty(Graxol());
}

void ToTheDoor() {
    // Kept in the work struct because the fade has to outlast this beat.
    Ev00B1.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    Q702WalksToTheDoor(kEv00B1WalkFrom);
    EV_MoveToPointEx(Q702(), kEv00B1WalkTo.x, kEv00B1WalkTo.y, kEv00B1WalkTo.z, 0.5f, 0.06f);
    EV_Wait(1);
    Place(Graxol(), {28.79f, 108.73f, -151.59f}, 0x5005);
    GraxolPlays(Record(GraxolEventAction3), kOnce, 0);
    EV_MoveToPointEx(Graxol(), 55.4f, 108.69f, -160.85f, 0.2f, 0.06f);
    Cut({-1.04f, 139.1f, -199.49f}, 0xE900, 0x808D);
    EV_MsgClose();
    EV_Wait(90);
}

// Skipped or played, the robot ends at the door facing along its walk.
void CleanUp() {
    FreeTaskRef(Ev00B1.fade);
    EV_StopPlayer(kGraxolSlot);
    EV_RemovePlayer(kGraxolSlot);
    EV_StopPlayer(0);
    PlaceQ702AtWalkEnd(kEv00B1WalkFrom, kEv00B1WalkTo);
    EV_CameraOff();
    EV_EnableControl();
}

// Just the empty end entry, so the scene lists no texture packs and needs no binder.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev00B1Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Clears the fade reference before any beat, so a skip before ToTheDoor leaves the
        // clean-up an empty one and not one from an earlier run.
        ClearEventWork(Ev00B1);
        SetUp();
        TheRange();
        InYouGo();
        ToTheDoor();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B1Header = {Ev00B1Main, Packs};
