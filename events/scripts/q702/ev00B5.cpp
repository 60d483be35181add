// Graxol's verdict after the match with Q-701.
#include "events/scripts/q702/ev00B5.h"

#include <initializer_list>

#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays Graxol's verdict while Q-701 hovers about the set. The hovering is built from short movers
// with one-shot hums laid between the waits, so changing a wait shifts the sound as well as the
// picture. Q-701 and the closing fade are held in Ev00B5, which Play empties first and CleanUp
// releases. The steps run in order and hand over actors still in motion; CleanUp settles the
// outcome by itself, so a scene stopped at any step ends the same way.
Ev00B5Work Ev00B5;

constexpr EventMessageTable<7> Ev00B5Lines = EnglishInEverySlot<7>({
    "\x07" "Ha ha ha! You surprised me, Lantern!",          // 0 Graxol, voice 1193
    "\x07" "I sensed hidden talents in you.",               // 1 Graxol, voice 1194
    "\x07" "Welcome to the crew\nof the Skarnhold!",        // 2 Graxol, voice 1195
    "\x07" "Hm? You want to join too, Anvil?",              // 3 Graxol, voice 1196
    "\x07" "Oh, very well.",                                // 4 Graxol, voice 1197
    "\x07" "Spare parts always come in handy.",             // 5 Graxol, voice 1198
    "\x07" "Just this once, I'll make\nan exception.",      // 6 Graxol, voice 1199
});
static_assert(Ev00B5Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 91, kFirstVoice = 1193, kHover = 827;
constexpr int32_t kStanding = 0, kNodding = 1, kTurning = 2, kWalking = 4; // ___Q702_ACTIONS entries
constexpr Vec3 kGraxolAt = {6.74f, 0.96f, 5.2f};
constexpr Vec3 kBeforeHim = {1.06f, 14.5f, -1.1f};

TexPackTableEntry Packs[3];

void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(0, Ev00B5Lines.Line(static_cast<std::size_t>(line)));
}
Task* Robot() { return Ev00B5.robot; }
void Q701Plays(SceneAction a, uint8_t mode, uint8_t blend, float speed = 1.0f, bool replace = false) {
    if (replace) EV_ClearMotionQueue(Robot());
    EV_QueueAction(Robot(), Record(a), Q701Texlist(), speed, mode, blend);
}
// Q-701 put at `from`, turned to `heading`, and moved on to `to`.
void Q701Drifts(Vec3 from, int32_t heading, Vec3 to, int32_t frames) {
    // The mover is given positions alone, so the heading has to be set here first and is the one
    // Q-701 is given for the drift.
    Place(Robot(), from, heading);
    EV_SetMoveObj(Robot(), from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void Hum() { PlayEventSoundOneShot(kHover, 0, 0, 0); }
// The hover hum after each wait.
void HumsAfter(std::initializer_list<int32_t> waits) {
    // Each entry is a wait followed by one hum: {30, 30, 30} takes 90 frames and hums three times,
    // at 30, 60 and 90.
    for (int32_t w : waits) {
        EV_Wait(w);
        Hum();
    }
}

void SetUp() {
    InitEventSoundSlots(1);
    StartQ702Scene();
    SetMusic(kMusic);
    Place(Q702(), {-15.54f, 0.45f, -10.36f}, 0x25C6);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 1.0f, true);
    MakeGraxol({-162.8f, 0.21f, 22.26f}, 0x5982);
    Place(Graxol(), kGraxolAt, 0xA795);
    EV_StopPlayer(kGraxolSlot);
    GraxolPlays(Record(GraxolEventAction6), kOnce, 0, 1.0f, true);
    MakeQ701(Ev00B5.robot, {-30.0f, -46.7f, -30.0f}, 0xC000);
    // This drift of 200 frames runs on behind TheSurprise, whose waits add up to 90 + 10 + 20 + 20
    // + 25 + 80 = 245, so it is over before TheBrotherAsks orders the next one.
    Q701Drifts({48.36f, 14.5f, 3.06f}, 0x42EF, {16.52f, 14.5f, -4.69f}, 200);
    Q701Plays(Q701EventAction4, kLoop, 0, 0.5f, true);
}

void TheSurprise() {
    Cut({-67.44f, 19.95f, 7.77f}, 0xF6A5, 0xC350);
    Glide(100, {-6.5f, 16.03f, 2.72f}, 0xF8A5, 0xBB50);
    Hum();
    Speak(0);
    Hum();
    HumsAfter({30, 30, 30});
    EV_Wait(10);
    Cut({8.66f, 13.14f, 32.55f}, 0xFBA5, 0x0D50);
    // Longer than the waits left in this step, 20 + 20 + 25 + 80 = 145, so the camera is still
    // gliding when the step ends and moves on until the next cut.
    Glide(300, {-34.72f, 19.17f, -3.82f}, 0xF8A5, 0xC350);
    HumsAfter({20});
    Speak(1);
    HumsAfter({20});
    Q701Plays(Q701EventAction5, kLoop, 8);
    HumsAfter({25});
    Speak(2);
    EV_Wait(80);
}

void TheBrotherAsks() {
    GraxolPlays(Record(GraxolEventAction8), kOnce, 8);
    EV_WaitMotionQueueEmpty(Graxol());
    // The new drift does not start where the last one ended: z jumps from -4.69 to -0.48. The cut
    // below follows with no wait between, so the jump falls on the change of shot.
    Q701Drifts({16.42f, 14.5f, -0.48f}, 0x2188, {9.89f, 14.5f, -6.77f}, 20);
    Hum();
    Cut({-1.48f, 14.91f, 11.59f}, 0x05A5, 0xE350);
    HumsAfter({2});
    GraxolPlays(Record(GraxolEventAction12), kOnce, 0);
    Speak(3);
    EV_Wait(150);
    Cut({11.8f, 16.32f, 6.85f}, 0x02A5, 0x2550);
    Q701Drifts({7.63f, 14.5f, -19.11f}, 0xD9EB, kBeforeHim, 20);
    Hum();
    HumsAfter({10, 10});
    EV_Wait(40);
}

void HeGivesIn() {
    Speak(4);
    Cut({1.13f, 16.38f, 6.18f}, 0xF2A5, 0xC650);
    Speak(5);
    Speak(6);
    EV_Wait(20);
    // A small bob: Q-701 drops at once to 14.5 - 2 = 12.5 and rises back to its hovering height in
    // 5 frames.
    EV_SetMoveObj(Robot(), kBeforeHim.x, kBeforeHim.y - 2.0f, kBeforeHim.z, kBeforeHim.x, kBeforeHim.y, kBeforeHim.z, 5);
    Cut({18.13f, 15.8f, 11.71f}, 0x02A5, 0x2550);
    EV_Wait(30);
    GraxolPlays(GraxolRowAction(GraxolCharAction16), kOnce, 0);
    EV_Wait(1);
    EV_WaitMotionQueueEmpty(Graxol());
    Place(Q702(), kEv00B5WalkFrom, 0x332F);
    Q702Plays(Q702LibraryAction(kWalking), kLoop, 0, 1.0f, true);
    EV_MoveToPointEx(Q702(), kEv00B5WalkTo.x, kEv00B5WalkTo.y, kEv00B5WalkTo.z, 0.5f, 0.06f);
    Cut({51.43f, 6.08f, 29.13f}, 0xFFA5, 0x2550);
    EV_MoveToPointEx(Graxol(), 55.17f, 0.54f, 11.45f, 0.3f, 0.06f);
    Place(Graxol(), kGraxolAt, 0x3CAD);
    GraxolPlays(GraxolRowAction(GraxolCharAction4), kLoop, 0);
    EV_MsgClose();
    EV_Wait(20);
}

// The brothers in step, and the screen going black.
void InStep() {
    // Each pair of calls goes out with no wait between and with the same mode and blend, so the
    // robots change action together. The waits of 8 match the blend of 8; altering one robot's
    // numbers alone would put them out of step.
    Q702Plays(Q702LibraryAction(kStanding), kOnce, 8);
    Q701Plays(Q701EventAction5, kOnce, 8);
    EV_Wait(8);
    Q702Plays(Q702LibraryAction(kNodding), kOnce, 8);
    Q701Plays(Q701EventAction2, kOnce, 8);
    EV_Wait(8);
    Q702Plays(Q702LibraryAction(kTurning), kLoop, 8);
    Q701Plays(Q701EventAction3, kLoop, 8);
    EV_Wait(10);
    Ev00B5.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
    EV_ClearMoveObj(Robot());
}

// Skipped or played, the robot ends where its walk to its brother does.
void CleanUp() {
    FreeEventSoundSlots();
    // A scene skipped early may have no Q-701 yet. When there is one, its mover is cleared before
    // the task is released further down.
    if (Robot()) EV_ClearMoveObj(Robot());
    EV_StopPlayer(0);
    // HeGivesIn starts this walk without waiting for its end, and a skipped scene may not have
    // started it, so the end point is set outright.
    PlaceQ702AtWalkEnd(kEv00B5WalkFrom, kEv00B5WalkTo);
    FreeTaskRef(Ev00B5.robot);
    EV_RemovePlayer(kGraxolSlot);
    FreeTaskRef(Ev00B5.fade);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00B5Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00B5);
        SetUp();
        TheSurprise();
        TheBrotherAsks();
        HeGivesIn();
        InStep();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B5Header = {Ev00B5Main, Packs};

void BindEv00B5() { BindQ701PackList(Packs); }
