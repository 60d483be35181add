// Ryn shields Q-702 from Torvy on the fortress's deck, and the fortress
// starts to sink.
#include "events/scripts/torvy/ev004C.h"

#include <array>
#include <cstddef>

#include "characters/frame/character_frame.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/ryn_rides.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev0012.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a cutscene from Ev004CMain: Play mode clears the work, saves Torvy's collision bytes and
// runs five beats after the setting, while CleanUp mode undoes the scene from whatever point it
// had reached. The beats time themselves by fixed waits, by voice ends and by moves waited on with
// a limit. The three flight paths are laid out in BindEv004C, which therefore has to run before
// the last beat plays them. Ev004C keeps what CleanUp needs: the saved bytes, the lift that
// carries Ryn and the screen fade.
Ev004CWork Ev004C;

// The voice is found by adding the entry's index to 780, so the order here is fixed by the
// recordings: entry 8 plays voice 788. A line put in between would shift the voice of each one
// after it.
constexpr EventMessageTable<12> Ev004CLines = EnglishInEverySlot<12>({
    "\x07" "Torvy, stop! Please!",                     // 0 Ryn, voice 780
    "\x07" "Move aside, Ryn!",                         // 1 Torvy, voice 781
    "\x07" "No, I won't!",                             // 2 Ryn, voice 782
    "\x07" "He's my friend.\nHe helped me!",           // 3 Ryn, voice 783
    "\x07" "Please don't hurt him!",                   // 4 Ryn, voice 784
    "\x07" "Well...",                                  // 5 Torvy, voice 785
    "\x07" "All right,\nif you say so.",               // 6 Torvy, voice 786
    "\x07" "You must have\nyour reasons.",             // 7 Torvy, voice 787
    "\x07" "Hey! The ship is\nlosing height!",         // 8 Torvy, voice 788
    "\x07" "Torvy, hurry! Take Ryn\nand get out of here!", // 9 Zibex, voice 789
    "\x07" "What about you, Zibex?",                   // 10 Ryn, voice 790
    "\x07" "I'll find Graxol\nand stop him!",          // 11 Zibex, voice 791
});
static_assert(Ev004CLines.AllCentred());

namespace {

// Zeroed until BindEv004C fills them. The const paths below point at these arrays, so they see the
// filled points without being changed themselves.
std::array<ActorPathPoint, kEv004CClimbPoints> ClimbPoints{};
std::array<ActorPathPoint, kEv004CDeparturePoints> DeparturePoints{};
std::array<ActorPathPoint, kEv004CAscentPoints> AscentPoints{};

// A way from the walker's own place to `to`, its turn byte about y going
// from `yawFrom` to `yawTo` along it.
template <std::size_t N>
void LayFromHere(std::array<ActorPathPoint, N>& points, Vec3 to, int yawFrom, int yawTo) {
    for (std::size_t i = 0; i < N; ++i) {
        // Runs from 0 at the first point to exactly 1 at the last, so the path ends on `to`. A
        // single point gets 1, which avoids dividing by zero and puts it at the end.
        const float t = N > 1 ? static_cast<float>(i) / static_cast<float>(N - 1) : 1.0f;
        // The turn is spread evenly and cut toward zero: from 73 to 3, halfway along, it is 73 +
        // (-70 * 0.5) = 38. Both ends have to fit a signed byte, -128 to 127.
        const auto yaw = static_cast<int8_t>(yawFrom + static_cast<int>(static_cast<float>(yawTo - yawFrom) * t));
        points[i] = {0, yaw, 0, 0, to.x * t, to.y * t, to.z * t};
    }
}

} // namespace

const ActorPath Ev004CClimb = {kEv004CClimbPoints, ClimbPoints.data()};
const ActorPath Ev004CDeparture = {kEv004CDeparturePoints, DeparturePoints.data()};
const ActorPath Ev004CAscent = {kEv004CAscentPoints, AscentPoints.data()};

// Takes the raw rotation about y, not a heading. Torvy's yaw is turned into a heading and then
// reversed, so that Q-702 stands facing against him.
int32_t Ev004CQ702Heading(int32_t torvyYaw) { return Heading::FromPlayerYaw(PlayerYaw(torvyYaw)).Reversed().Units(); }

namespace {

constexpr int32_t kSoundSet = 81, kSoundSlots = 5, kMusic = 31, kLurchMusic = 37, kFirstVoice = 780;
constexpr int32_t kHum = 1334, kStomp = 1335, kRumbling = 1333, kSoundFrames = 1800;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Passed with each path here. The points start at zero and hold distances, so without it they
// would be taken as places near the world's origin.
constexpr uint8_t kRelative = 2;
// Library entries: Torvy's run, dash, stop and stance; Ryn's stance;
// Q-702's stance and flight; Zibex's run.
constexpr int32_t kTorvyRuns = 47, kTorvyDashes = 48, kTorvyStops = 67, kTorvyIdle = 79;
constexpr int32_t kRynStands = 69, kQ702Stands = 0, kQ702Flies = 24, kZibexRuns = 5;
// Event records.
constexpr int32_t kTorvyStands = 10, kTorvyLifts = 2;
constexpr int32_t kRynPleads = 15, kRynShaken = 16, kRynTalks = 17, kRynRides = 89;
constexpr int32_t kQ702Glows = 15, kQ702Steps = 16, kQ702Waits = 17, kQ702Shaken = 18;
constexpr int32_t kZibexStands = 15, kZibexTalks = 17, kZibexTurns = 46;
constexpr int32_t kLensShaken = 0x271C, kLensWide = 0x382E;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr Vec3 kZibexAt = {-91.2f, 1533.6f, 3342.4f};

TexPackTableEntry Packs[4];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Ryn() { return EV_GetPlayer(kEv004CRynSlot); }
Task* Zibex() { return EV_GetPlayer(kEv004CZibexSlot); }
Task* Q702() { return EV_GetPlayer(kEv004CQ702Slot); }
// Without a task or its work this gives Torvy's starting place, and YawOf gives 0, so the places
// worked out from them still fall on the deck. Asked for Q-702, it falls back to Torvy's place as
// well.
Vec3 At(Task* t) { return t && t->work ? t->work->position : kEv004CTorvyAt; }
int32_t YawOf(Task* t) { return t && t->work ? t->work->rotation.y : 0; }

const Action* Q702Action(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___Q702_ACTIONS", entry) : nullptr;
}
// Reads the texture list from the character table at each call, so nothing has to be bound for it
// beforehand.
void Rob(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Q702(), a, CharacterMainTable[Character::Q702].texlist, speed, mode, blend);
}
void RynPlays(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), a, ryn_scene::RynTexlist(), speed, mode, blend);
}
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) { ZibexPlays(Zibex(), a, speed, mode, blend); }
void Place(Task* t, Vec3 at, int32_t heading) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, heading, 0);
}
void Say(int line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev004CLines.Line(static_cast<std::size_t>(line)));
}
// A line said to its voice's end, the speaker's mouth cleared after.
void SayWith(Task* speaker, const char* face, int line) {
    // The face is set before the line starts and cleared when the voice ends, but the message
    // stays up. The caller closes it or goes straight on to the next line, as Ryn does with 3 and
    // 4.
    NewFace(speaker, face);
    Say(line);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(speaker);
}
// Q-702 turned toward Torvy.
void Q702FacesTorvy() {
    // Uses just x and z, so a difference in height doesn't matter. It has to be called again if
    // either of them moves, as the angle is set once and doesn't follow.
    const Vec3 t = At(Torvy());
    const Vec3 q = At(Q702());
    EV_SetAngle(Q702(), 0, Heading::FromDirection(t.x - q.x, t.z - q.z).Units(), 0);
}
// Moves of the camera's pitch at a yaw, each over `frames` and followed by
// a 3-frame wait.
void Pitches(std::initializer_list<int32_t> pitches, int32_t yaw, int32_t az = 0) {
    // Each move is given 5 frames but the next is ordered after 3, so the camera is sent back
    // before it gets all the way. That makes the shake; a wait of 5 or more would let it rest at
    // each pitch. The yaw is the same throughout, so the shake is up and down.
    for (int32_t pitch : pitches) {
        EV_CameraMoveB(Lin, 5, pitch, yaw, az);
        EV_Wait(3);
    }
}

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    Place(Torvy(), kEv004CTorvyAt, 0);
    EV_StopPlayer(0);
    EV_ClearMotionQueue(Torvy());
    EV_SetGroundFlags(Torvy(), 1);
    // Saved before TheyLiftOff sets bits on his entries; CleanUp writes these bytes back.
    SaveCollisionBytes(Torvy(), Ev004C.torvyCollision);
    EV_Wait(1);
    EV_SetAngle(Torvy(), 0, 0, 0);
    const Vec3 t = At(Torvy());
    const int32_t q702Heading = Ev004CQ702Heading(YawOf(Torvy()));
    EV_CreatePlayer(kEv004CQ702Slot, Q702Main, t.x, t.y, t.z + kEv004CQ702Ahead, 0, q702Heading, 0);
    EV_CreatePlayer(kEv004CZibexSlot, ZibexMain, kZibexAt.x, kZibexAt.y, kZibexAt.z, 0, 0x1CDE, 0);
    EV_Wait(1);
    EV_SetAngle(Torvy(), 0, 0, 0);
    // Worked out again after the frame's wait, from the yaw Torvy has now, in case the frame
    // changed either of them.
    EV_SetAngle(Q702(), 0, Ev004CQ702Heading(YawOf(Torvy())), 0);
    TorvyPlays(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    Rob(Q702Action(kQ702Stands), 1.0f, kLoop, 16);
    Zib(ZibexEvMotion(kZibexStands), 1.0f, kLoop, 0);
    // She is made turned against Q-702: his yaw negated, as a heading.
    const Vec3 q = At(Q702());
    // -0x4000 is a quarter turn, with 0x10000 as the full one. She is made 120 units to Q-702's
    // side, away from the two, and runs in later.
    const int32_t rynHeading = Heading::FromPlayerYaw(PlayerYaw(YawOf(Q702()))).Turned(-0x4000).Units();
    EV_CreatePlayer(kEv004CRynSlot, RynMain, q.x - 120.0f, q.y, q.z + 10.0f, 0, rynHeading, 0);
    EV_CreateGlints(q.x, q.y, q.z, 4);
}

// Beats 1-5: Q-702 glows and Ryn runs in between.
void RynRunsIn() {
    SetMusic(kMusic);
    EV_CameraLookOff();
    EventShot(Lin, 0, -2.5f, 1555.8f, 3243.2f, 0xE000, 0x7F00, 0);
    EV_Wait(1);
    Q702FacesTorvy();
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    EV_Wait(9);
    EventShot(Ease, 85, -2.3f, 1533.9f, 3233.2f, 0x0890, 0x7F00, 0);
    EV_ClearMotionQueue(Q702());
    Rob(Q702EvMotion(kQ702Glows), 1.1f, kLoop, 0);
    // Loops under the glow in slot 1 until Ryn has arrived; slot 0 is kept for the rumbling later.
    StartEventSound(1, kHum, kSoundFrames);
    EV_Wait(50);
    Rob(Q702EvMotion(kQ702Steps), 1.1f, kOnce, 16);
    EV_Wait(40);
    EventShot(Lin, 0, 10.7f, 1543.9f, 3403.8f, 0xF100, 0x0B00, 0);
    Rob(Q702EvMotion(kQ702Waits), 1.0f, kLoop, 0);
    PlayEventSoundOneShot(kStomp, 0, 0, 0);
    EV_Wait(5);
    EV_MoveToPointEx(Ryn(), -1.7f, 1526.0f, 3373.7f, 1.0f, 0.0f);
    EV_Wait(80);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyLibraryAction(kTorvyRuns), 2.5f, kLoop, 0);
    EV_MoveToPointEx(Torvy(), -1.3f, 1526.0f, 3340.0f, 1.5f, 0.0f);
    EventShot(Ease, 70, -1.6f, 1533.0f, 3379.4f, 0xFCA8, 0, 0);
    // Her arrival sets the time here, but the wait gives up after 300 frames, so a blocked walk
    // can't hold up the scene.
    WaitMoveEndWithin(Ryn(), 300);
    EV_TurnTo(Ryn(), 0, 0x8200, 0);
    EV_LookAtTaskPoint(Ryn(), Torvy(), 0.0f, 4.0f, 0.0f);
    EV_Wait(1);
    RynPlays(RynEvMotion(kRynPleads), 0.8f, kOnce, 0);
    StopEventSound(1);
    EV_FreeGlints();
    // The voice isn't waited for: it carries on over the cut into the next beat.
    Say(0);
    StopMusic();
    EV_Wait(15);
}

// Beats 6-14: Ryn pleads and Torvy gives in.
void RynPleads() {
    EventShot(Lin, 0, 7.4f, 1528.2f, 3329.6f, 0x05A8, 0x7100, 0);
    EV_CameraMoveA(Lin, 120, 5.0f, 1528.7f, 3332.9f);
    TorvyPlays(TorvyLibraryAction(kTorvyStops), 1.0f, kOnce, 0);
    // The stop has to play out before the looping stance is queued.
    EV_WaitMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyStands), 0.8f, kLoop, 8);
    EV_Wait(15);
    SayWith(Torvy(), "FE", 1);
    RynPlays(RynEvMotion(kRynPleads), 0.8f, kOnce, 16);
    Say(2);
    SetFaceFor(Ryn(), "F", "D");
    EV_WaitMotionQueue(Ryn());
    EV_ClearFaceAnim(Ryn());
    EV_ClearMotionQueue(Ryn());
    RynPlays(RynEvMotion(kRynTalks), 1.2f, kLoop, 16);
    SayWith(Ryn(), "ECDED", 3);
    SayWith(Ryn(), "EAD", 4);
    EV_MsgClose();
    EventShot(Lin, 0, -3.7f, 1526.3f, 3353.8f, 0x08A8, 0xF600, 0);
    NewFace(Torvy(), "E");
    Say(5);
    EV_Wait(10);
    // This look and the camera move below it both take 70 frames, which the waits of 55 and 15 add
    // up to. The message closes at frame 55, before the camera comes to rest.
    EV_CameraLookAtTask(Ease, 70, Torvy(), 0.0f, 7.0f, 0.0f, 0);
    EV_CameraMoveA(Ease, 70, 5.0f, 1529.8f, 3345.9f);
    // Brings Zibex nearer while the camera is turning to Torvy, ready for his part after the
    // lurch.
    EV_SetPosition(Zibex(), -44.0f, 1528.3f, 3344.3f);
    EV_Wait(55);
    EV_MsgClose();
    EV_Wait(15);
    TorvyPlays(TorvyLibraryAction(kTorvyIdle), 0.5f, kLoop, 24);
    EV_LookAtTaskPoint(Torvy(), Ryn(), 0.0f, -55.0f, 0.0f);
    EV_Wait(50);
    NewFace(Torvy(), "EPDCE");
    Say(6);
    EV_Wait(5);
    EV_LookOff(Torvy());
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    NewFace(Torvy(), "AEDCE");
    Say(7);
    // Ends the look at Torvy begun earlier in this beat, which would otherwise go on steering the
    // camera in the shots that follow.
    EV_CameraLookOff();
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
}

// Beats 15-17: the fortress lurches and starts to sink.
void TheLurch() {
    // Both yaws are named because each shake has to repeat the yaw of its shot; a different one
    // would swing the camera sideways too.
    constexpr int32_t kSideYaw = 0x22DE, kBackYaw = 0x8FDE;
    StartEventSound(0, kRumbling, kSoundFrames);
    EV_CameraMoveB(Lin, 5, 0x0DB7, kSideYaw, 0);
    EV_Wait(3);
    StartRumbleTimed(0, 10);
    SetMusic(kLurchMusic);
    EV_MsgClose();
    // The two pitches are 0x1000 apart, a sixteenth of a turn or 22.5 degrees, the widest swing of
    // the shake. The list is split so that Torvy's motion changes after 6 frames of it.
    Pitches({0x01B7, 0x11B7}, kSideYaw);
    TorvyPlays(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    Pitches({0x01B7, 0x11B7, 0x01B7}, kSideYaw);
    Rob(Q702EvMotion(kQ702Shaken), 1.0f, kLoop, 4);
    RynPlays(RynEvMotion(kRynShaken), 1.0f, kLoop, 8);
    EventShot(Lin, 0, -13.5f, 1536.9f, 3325.7f, 0xF6B7, kBackYaw, 0);
    // The swing dies down from here: 0x0D00 at first, then 0x0900, 0x0400 in the next list and
    // 0x0200 in the last. Twelve pitches take 36 frames.
    Pitches({0xF0B7, 0xFDB7, 0xF0B7, 0xFDB7, 0xF0B7, 0xFDB7, 0xF0B7, 0xFBB7, 0xF2B7, 0xFBB7, 0xF2B7, 0xFBB7}, kBackYaw);
    SetEventSoundParamA(0, -30, 1);
    Pitches({0xF4B7, 0xF8B7, 0xF4B7, 0xF8B7, 0xF4B7, 0xF8B7, 0xF4B7}, kBackYaw);
    EV_CameraMoveB(Lin, 5, 0xF8B7, kBackYaw, 0);
    // Longer than the 5-frame move, so this once the camera reaches its pitch and rests before the
    // last tremor.
    EV_Wait(8);
    // The 21 frames match the seven pitches of 3 frames each below, so the change of sound ends
    // with the shaking.
    SetEventSoundParamA(0, -70, 21);
    Pitches({0xF5B7, 0xF3B7, 0xF5B7, 0xF3B7, 0xF5B7, 0xF3B7, 0xF5B7}, kBackYaw);
    EventShot(Lin, 0, -8.3f, 1527.9f, 3351.6f, 0x0AB7, 0xE6DE, 0);
    EV_CameraPerspective(Lin, 15, kLensShaken);
    SayWith(Torvy(), "FED", 8);
    EV_MsgClose();
}

// Beats 18-26: Zibex sends them off and runs after Graxol.
void ZibexRunsOff() {
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 3.0f, 0.0f);
    EventShot(Lin, 0, 7.9f, 1527.8f, 3348.8f, 0x07B7, 0x2EDE, 0x0200);
    EV_Wait(1);
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    EV_SetGroundFlags(Ryn(), 0);
    Place(Ryn(), {-6.2f, 1531.0f, 3371.6f}, 0x9800);
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    Rob(Q702EvMotion(kQ702Waits), 1.0f, kLoop, 0);
    Zib(ZibexEvMotion(kZibexTalks), 1.2f, kLoop, 8);
    EV_Wait(20);
    SetFaceFor(Zibex(), "FAEFD", "FEF");
    Say(9);
    // A fixed wait, not the voice's end: Zibex sets off 70 frames into his line, whether or not he
    // has finished.
    EV_Wait(70);
    EV_ClearMotionQueue(Zibex());
    EV_MoveToPointEx(Zibex(), -37.3f, 1525.7f, 3349.2f, 0.8f, 4.0f);
    EventShot(Ease, 30, 11.3f, 1531.1f, 3331.3f, 0xFFB7, 0x5DDE, 0x0200);
    WaitMoveEndWithin(Zibex(), 300);
    SetFaceFor(Ryn(), "E", "EE");
    Say(10);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    // The turn plays once and the looping stance is queued behind it, so he stands still for his
    // line.
    Zib(ZibexEvMotion(kZibexTurns), 0.9f, kOnce, 8);
    Zib(ZibexEvMotion(kZibexStands), 1.0f, kLoop, 16);
    SayWith(Zibex(), "FEDFE", 11);
    EV_MsgClose();
    EV_LookAtTaskPoint(Torvy(), Ryn(), 0.0f, 4.0f, 0.0f);
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 4.0f, 0.0f);
    EV_SetAngle(Ryn(), 0, 0x79DE, 0);
    EV_Wait(50);
    EventShot(Lin, 0, 7.9f, 1527.8f, 3348.8f, 0x07B7, 0x2EDE, 0x0200);
    EV_LookOff(Torvy());
    EV_LookOff(Zibex());
    Zib(ZibexLibraryAction(kZibexRuns), 1.7f, kLoop, 8);
    TorvyPlays(TorvyLibraryAction(kTorvyDashes), 1.3f, kLoop, 8);
    EV_LookOff(Ryn());
    EV_Wait(8);
    EV_MoveToPointEx(Zibex(), -44.6f, 1530.5f, 3026.0f, 1.6f, 0.0f);
    EV_MoveToPointEx(Torvy(), -2.1f, 1530.5f, 3358.7f, 1.3f, 0.0f);
    EV_LookOff(Torvy());
    // Waits for Torvy alone. Nothing waits for Zibex, who may still be running when the next beat
    // starts.
    WaitMoveEndWithin(Torvy(), 300);
    // Puts Torvy and Ryn on their marks for the lift-off whatever came of the walks. The climb is
    // relative, so this spot decides where the whole flight goes.
    EV_SetPosition(Torvy(), -3.8f, 1525.7f, 3319.0f);
    Place(Ryn(), {-2.0f, 1531.0f, 3368.0f}, 0x8000);
    EV_Wait(1);
}

// Beats 27-32: Torvy lifts off with Ryn and Q-702 flies off alone.
void TheyLiftOff() {
    EventShot(Lin, 0, -6.0f, 1552.6f, 3298.0f, 0xFBB7, 0x80DE, 0);
    EV_CameraLookAtTask(Ease, 1, Torvy(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(1);
    EV_CameraMoveA(Ease, 70, -1.2f, 1533.0f, 3350.3f);
    EV_SetGroundFlags(Torvy(), 0);
    EV_SetGroundFlags(Q702(), 0);
    const Vec3 q = At(Q702());
    EV_CreateSpinFxSource(q.x, q.y, q.z);
    // Changes the collision entries of both while they fly. CleanUp undoes it in two ways: Torvy
    // gets his saved bytes back and Ryn has the bits cleared.
    EV_SetCollisionEntryBits(Torvy());
    EV_SetCollisionEntryBits(Ryn());
    // Two paths in a row for Torvy: the slow climb, then the departure at more than three times
    // its speed. The second is relative too, so it goes on from where the climb ends.
    EV_MoveAlongPath(Torvy(), &Ev004CClimb, 0.6f, kRelative);
    EV_MoveAlongPath(Torvy(), &Ev004CDeparture, 2.0f, kRelative);
    EV_Wait(40);
    TorvyPlays(TorvyTree1EvMotion(kTorvyLifts), 1.0f, kLoop, 0);
    RynPlays(RynEvMotion(kRynRides), 1.0f, kLoop, 0);
    EV_Wait(6);
    // From here the lift keeps Ryn with Torvy. It comes 46 frames after the paths are ordered and
    // 6 after both have changed to their flying motions.
    StartRynLiftWithTorvy(Ev004C.lift);
    EV_CameraLookOff();
    EV_Wait(13);
    EV_CameraLookAtTask(Ease, 1, Torvy(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(17);
    EV_CameraLookAtTask(Ease, 1, Torvy(), 0.0f, 0.0f, 0.0f, 0);
    // A move of 0 frames is a cut: the camera jumps to the new place in the air.
    EV_CameraMoveA(Lin, 0, -52.5f, 1622.1f, 3364.6f);
    EV_Wait(20);
    EV_CameraLookOff();
    EV_CameraMoveA(Lin, 55, -93.0f, 1635.7f, 3375.8f);
    EV_CameraLookAtTask(Ease, 30, Torvy(), 0.0f, 4.0f, 0.0f, 0);
    EV_Wait(55);
    EV_CameraMoveA(Ease, 37, -142.2f, 1628.4f, 3386.7f);
    EV_Wait(25);
    Rob(Q702Action(kQ702Flies), 1.0f, kLoop, 16);
    EV_Wait(11);
    EV_SetSpinFxSourceMode(1);
    EV_CameraLookOff();
    EventShot(Lin, 45, -142.7f, 1623.6f, 3364.0f, 0xEDE6, 0xB53A, 0);
    EV_Wait(15);
    EV_MoveAlongPath(Q702(), &Ev004CAscent, 0.7f, kRelative);
    EV_Wait(35);
    EV_SetSpinFxSourceMode(0);
    EV_Wait(75);
    EV_CameraPerspective(Lin, 1, kLensWide);
    EV_Wait(1);
    EventShot(Lin, 0, -216.0f, 1616.5f, 3405.2f, 0xFCE6, 0x2B3A, 0x0100);
    // Removed in the same frame as the cut above, with no wait between, so he isn't seen to
    // vanish.
    EV_RemovePlayer(kEv004CQ702Slot);
    StopEventSound(0);
    EV_Wait(140);
    Ev004C.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    // The fade was made with a step of 1/60, so 60 frames take it all the way; change the two
    // together.
    EV_Wait(60);
    FreeTaskRef(Ev004C.lift);
    EV_Wait(1);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    // The lift goes first, so that it no longer moves Ryn or Torvy while they are put back or
    // removed.
    FreeTaskRef(Ev004C.lift);
    // The lift-off set two attribute bits on his entries; taking back only
    // the first left the second set after the scene. He gets back the bytes
    // he had.
    RestoreCollisionBytes(Torvy(), Ev004C.torvyCollision);
    ClearBothSceneCollisionBits(Ryn());
    // Emptied before Torvy is placed: a climb or departure left over from a skipped scene would
    // carry him off again.
    for (int32_t slot : {0, kEv004CRynSlot, kEv004CQ702Slot}) EV_ClearPathQueue(EV_GetPlayer(slot));
    Place(Torvy(), kEv004CTorvyAt, 0);
    EV_StopPlayer(0);
    // Slot 0 is left out on purpose of the loop, since Torvy plays on after the scene while the
    // other three belong to it.
    for (int32_t slot : {kEv004CRynSlot, kEv004CZibexSlot, kEv004CQ702Slot}) EV_RemovePlayer(slot);
    EV_FreeSpinFxSource();
    EV_FreeGlints();
    FreeTaskRef(Ev004C.fade);
    FreeEventSoundSlots();
}

} // namespace

void Ev004CMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev004C);
        Setting();
        RynRunsIn();
        RynPleads();
        TheLurch();
        ZibexRunsOff();
        TheyLiftOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev004CHeader = {Ev004CMain, Packs};

void BindEv004C() {
    FillBirdScenePacks(Packs, {"RYN", "Q702", "ZIBEX"});
    // The turn byte goes from 73 to 3 on the climb, so Torvy swings round as he rises. The other
    // two paths hold it at 0.
    LayFromHere(ClimbPoints, kEv004CClimbTo, 73, 3);
    LayFromHere(DeparturePoints, kEv004CDepartureTo, 0, 0);
    LayFromHere(AscentPoints, kEv004CAscentTo, 0, 0);
}
