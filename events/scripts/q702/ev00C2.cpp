// The farewell on the deck.
#include "events/scripts/q702/ev00C2.h"

#include <initializer_list>
#include <string>

#include "characters/ryn/ryn.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_trace.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "events/scripts/ryn/carry_link.h"
#include "events/scripts/ryn/ev006A.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

Ev00C2Work Ev00C2;

// The index is what Say and Line take, so a line put in the middle shifts the numbers used by the
// beats below. The control byte stands in its own literal because a hex escape takes in all hex
// digits that follow: "\x07Are" would be read as the single value 0x7A and then "re".
constexpr EventMessageTable<20> Ev00C2Lines = EnglishInEverySlot<20>({
    "\x07" "Stop! Please stop!",                              // 0 Ryn, voice 1281
    "\x07" "Ryn?",                                            // 1 voice 1282
    "\x07" "It isn't bad!\nI know it isn't!",                 // 2 Ryn, voice 1283
    "\x07" "Wait! Don't you\nremember me?",                   // 3 Ryn, voice 1284
    "\x07" "Ryn...",                                          // 4 Zibex, voice 1285
    "\x07" "I don't get it.\nWhat's going on?",               // 5 Zibex, voice 1286
    "\x07" "Zibex! The Skarnhold\nis losing height!",         // 6 Torvy, voice 1287
    "\x07" "We have to get off!\nTorvy, take Ryn and go!",    // 7 Zibex, voice 1288
    "\x07" "What about you?",                                 // 8 Ryn, voice 1289
    "\x07" "I'm going after Graxol.",                         // 9 Zibex, voice 1290
    "\x07" "He has to be stopped,\nwhatever it takes!",       // 10 Zibex, voice 1290
    "\x07" "Thank you, Zibex.\nYou saved me again.",          // 11 Ryn, voice 1291
    "\x07" "Are you all right?\nIt's dangerous here.",        // 12 Ryn, voices 1292 and 1293
    "\x07" "Leave Graxol.\nCome with us!",                    // 13 Ryn, voice 1294
    "\x07" "Why do you help me?",                             // 14 Q-702, voice 1300
    "\x07" "I said we'd be friends\nwhen we met again.",      // 15 Ryn, voice 1295
    "\x07" "Even the little bird\nwants the best for you.",   // 16 Ryn, voice 1296
    "\x07" "You have to leave\nthat awful man!",              // 17 Ryn, voice 1297
    "\x07" "Ryn! Come on!",                                   // 18 Torvy, voice 1298
    "\x07" "We'll meet again!",                               // 19 Ryn, voice 1299
});
// Checked while compiling, so a line added without its centring stops the build instead of showing
// up wrong on screen.
static_assert(Ev00C2Lines.AllCentred());

namespace {

using namespace q702_scene;
using ryn_scene::RynLibraryAction;

constexpr int32_t kSoundSet = 81, kSlots = 5, kQuake = 1333, kLongSound = 1800;
constexpr int32_t kMusicIn = 91, kMusicPlea = 36, kMusicQuake = 31;
// ___Q702_ACTIONS, ___RYN_ACTIONS, ___ZIBEX_ACTIONS and ___FENNO_ACTIONS entries.
constexpr int32_t kQ702Stands = 0, kQ702Bows = 1, kQ702Idle = 2, kQ702Rises = 24;
constexpr int32_t kRynRuns = 44, kRynStands = 69, kZibexStands = 1, kZibexRuns = 5, kTorvyRuns = 48;
constexpr uint8_t kPathFromHere = 2;
constexpr int32_t kMostWait = 300;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

// Filled by BindEv00C2 and handed out through Ev00C2Header. The four accessors below pick entries
// by number, so their indices and the order in the bind must change together.
TexPackTableEntry Packs[6];
TexList* BirdList() { return Packs[0].list; }
TexList* RynList() { return Packs[1].list; }
TexList* FennoList() { return Packs[2].list; }
TexList* ZibexList() { return Packs[3].list; }

// The cast is looked up by slot at the moment of use, so no beat holds a player pointer across a
// wait.
Task* Ryn() { return EV_GetPlayer(kEv00C2RynSlot); }
Task* Torvy() { return EV_GetPlayer(kEv00C2TorvySlot); }
Task* Zibex() { return EV_GetPlayer(kEv00C2ZibexSlot); }
Task* Bird() { return Ev00C2.bird.get(); }
Task* RynActor() { return Ev00C2.rynActor.get(); }
// A missing task or work gives the origin, not an error; a caller that adds offsets then gets a
// place near 0, 0, 0 instead of one on the deck.
Vec3 PositionOf(Task* t) { return t && t->work ? t->work->position : Vec3{}; }

// Without `replace` the action goes in behind what is already queued, which is how a one-shot is
// followed by its loop. With it the queue is emptied first and the new action takes over.
void Plays(Task* t, const Action* a, TexList* list, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    if (replace) EV_ClearMotionQueue(t);
    EV_QueueAction(t, a, list, speed, mode, blend);
}
void RynPlays(const Action* a, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    Plays(Ryn(), a, RynList(), speed, mode, blend, replace);
}
void ZibexPlays(const Action* a, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    Plays(Zibex(), a, ZibexList(), speed, mode, blend, replace);
}
// Has no `replace`, so a caller that wants Torvy's earlier motions gone must clear the queue
// itself, as MakeTheCast does.
void TorvyQueues(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    Plays(Torvy(), a, FennoList(), speed, mode, blend);
}
// Takes its arguments in the same order as the other helpers and reorders them, since Q702Plays
// wants mode and blend ahead of speed.
void Q702Meets(SceneAction a, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    Q702Plays(Record(a), mode, blend, speed, replace);
}


void At(Task* t, Vec3 p, int32_t heading) { Place(t, p, heading); }
// The task turned as the player `from` stands (its tilts), its heading
// `term` past `from`'s, taken at the call.
void TurnAs(Task* t, Task* from, int32_t term) {
    // Both the source and its work are needed because its rotation is read; if either is missing
    // the task keeps the angle it had.
    if (!t || !from || !from->work) return;
    const auto& rot = from->work->rotation;
    // The tilts are copied as they are and the heading alone is turned. The mask keeps it within
    // one turn of 0x10000: 0xA000 turned by 0x9000 makes 0x13000, which becomes 0x3000.
    EV_SetAngle(t, rot.x, Heading::FromPlayerYaw(PlayerYaw(rot.y)).Turned(term).Units() & 0xFFFF, rot.z);
}
// The look in force is dropped before the new one is set. The offsets move the aim point away from
// the target's own position, so a larger `dy` aims higher up the body.
void Looks(Task* who, Task* at, float dy, float dz = 0.0f) {
    EV_LookOff(who);
    EV_LookAtTaskPoint(who, at, 0.0f, dy, dz);
}
void Face(Task* t, const char* letters) { ryn_scene::Face(t, letters); }
// Puts up a line together with its voice. With `frames` left at -1 the text has no time of its
// own, and the caller must wait and then close it or show the next one. `line` indexes
// Ev00C2Lines, so it must be 0 to 19.
void Say(int line, int32_t voice, int32_t frames = -1) {
    EV_PlayVoiceAfter(voice);
    const char* text = Ev00C2Lines.Line(static_cast<std::size_t>(line));
    if (frames >= 0) EV_MsgShowTimed(frames, text);
    else EV_MsgShow(text);
}
// Offers FaceFor a single language's letters and null for the other, so a non-null answer tells
// which voices are in use. The letters are just a marker here and are not played.
bool EnglishVoices() { return FaceFor(nullptr, "E") != nullptr; }
bool JapaneseVoices() { return FaceFor("J", nullptr) != nullptr; }
// Takes the lookup function and not a Task, so the task is fetched from its slot by the helper.
// kMostWait goes along as the limit on the wait.
void WaitArrival(Task* (*who)()) { ryn_scene::MoveEnds(who, kMostWait); }

// The bird at `who`'s place plus `offset`, turned as Ryn with 0x9000 added
// to her heading.
void BirdBeside(Task* who, Vec3 offset) {
    const Vec3 p = PositionOf(who);
    EV_SetPosition(Bird(), p.x + offset.x, p.y + offset.y, p.z + offset.z);
    // The heading comes from Ryn even when `who` is someone else; `who` settles the place alone.
    TurnAs(Bird(), Ryn(), 0x9000);
}
// The bird's one mover: a new follow replaces the one before.
void BirdFollows(Task* who, Vec3 offset, int32_t frames) {
    if (!Bird()) return;
    EV_ClearMoveObj(Bird());
    EV_SetMoveObjFollow(Bird(), offset.x, offset.y, offset.z, frames, who);
}

}  // namespace

// Reads Zibex's rotation once, so he must be placed first, and a later turn of his does not move
// the robot. With Zibex at heading 0 the robot gets 0x8000 and faces -z, back towards him.
void Ev00C2TurnRobotToZibex() { TurnAs(Q702(), Zibex(), 0x8000); }

namespace {

// Beats 1 and 2: the cast made frame by frame.
void MakeTheCast() {
    StartQ702Scene();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_StopPlayer(0);
    // The fade is made at the start and kept in the work for the whole scene; TheTakeOff sets it
    // going by giving it a real step.
    Ev00C2.fade = EV_CreateScreenFade(1.0e-32f, 0.0f, 0.0f, 0.0f, 0.0f);
    Lens(0x31C7, Lin, 1);
    EV_Wait(1);
    // Zibex comes first because the others hang on him: the robot takes its heading from his, Ryn
    // is placed from the robot, and Torvy is placed from him. A frame is let pass after each
    // creation before the new task is posed.
    EV_CreatePlayer(kEv00C2ZibexSlot, ZibexMain, -3.1f, 1525.7f, 3314.34f, 0, 0, 0);
    EV_Wait(1);
    At(Zibex(), {-3.1f, 1525.7f, 3314.34f}, 0);
    ZibexPlays(ZibexEventMotionF.get(), 0.5f, kLoop, 0, true);
    EV_SetPosition(Q702(), -3.1f, 1525.7f, 3354.34f);
    Ev00C2TurnRobotToZibex();
    EV_Wait(1);
    // The bow replaces whatever the robot was doing; the idle is queued without `replace`, so it
    // follows the bow instead of cutting it off.
    Q702Plays(Q702LibraryAction(kQ702Bows), kOnce, 16, 1.0f, true);
    Q702Plays(Q702LibraryAction(kQ702Idle), kLoop, 16);
    // Ryn's start is measured from the robot: from x -3.1 and z 3354.34 she lands at about -43.1
    // and 3288.34, off to the side and behind Zibex.
    const Vec3 q = PositionOf(Q702());
    EV_CreatePlayer(kEv00C2RynSlot, RynMain, q.x - 40.0f, q.y, q.z - 66.0f, 0, 0, 0);
    // With the robot at 0x8000, adding 0x9700 gives 0x11700, which wraps to a heading of 0x1700.
    TurnAs(Ryn(), Q702(), 0x9700);
    EV_Wait(1);
    RynPlays(Record(RynMeetActionA), 0.8f, kLoop, 16, true);
    Ev00C2.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Bird(), SceneMade::Named, nullptr, "bird");
    BindBirdRecords();
    // Parked 500 units under the deck, 1025.7 against 1525.7, until SheStepsUp brings it to Ryn's
    // side.
    At(Bird(), {-13.1f, 1025.7f, 3314.34f}, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Bird(), 0);
    const Vec3 z = PositionOf(Zibex());
    EV_CreatePlayer(kEv00C2TorvySlot, TorvyMain, z.x - 15.0f, z.y, z.z - 17.0f, 0, 0, 0);
    TurnAs(Torvy(), Zibex(), 0x1000);
    EV_Wait(1);
    EV_ClearMotionQueue(Torvy());
    TorvyQueues(TorvyEventMotionA.get(), 1.0f, kLoop, 0);
    EV_LookAtTaskPoint(Torvy(), Q702(), 0.0f, 6.0f, 0.0f);
}

// Beats 3 to 5: the deck; the robot facing Zibex; Ryn runs in.
void SheRunsIn() {
    SetMusic(kMusicIn);
    CameraB(Lin, 0, 0x0E00, 0x1100, 0);
    CameraA(Lin, 0, {-17.8f, 1527.6f, 3384.8f});
    // The zero-frame calls above set where the shot starts and this one moves it. The turn begins
    // 80 frames in and runs for 100, so the shot lasts 180 frames, with the position at rest for
    // the last 30.
    CameraA(Ease, 150, {16.5f, 1527.6f, 3368.9f});
    EV_Wait(80);
    CameraB(Ease, 100, 0x0E00, 0x1700, 0);
    EV_Wait(100);
    CameraCut({5.8f, 1536.8f, 3343.2f}, 0x086D, 0x5D54, 0xFE00);
    CameraA(Lin, 130, {31.7f, 1531.4f, 3346.0f});
    CameraB(Lin, 130, 0x0A6D, 0x3850, 0xFE00);
    EV_Wait(60);
    Q702Meets(Q702MeetActionA, 0.9f, kLoop, 30);
    EV_Wait(140);
    EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 10.0f, 30.0f);
    At(Ryn(), {-39.7f, 1525.9f, 3313.8f}, 0x0400);
    CameraCut({-41.7f, 1531.13f, 3322.2f}, 0x0958, 0x11FF, 0);
    RynPlays(Record(RynMeetActionA), 0.8f, kLoop, 16, true);
    CameraA(Lin, 15, {-37.26f, 1531.1f, 3320.0f});
    Face(Ryn(), "FFF");
    Say(0, 1281, 60);
    EV_ClearFaceAnim(Ryn());
    StopMusic();
}

// Beats 6 to 9: she places herself between them and pleads.
void SheStepsBetween() {
    // Robot and Zibex go back to marks 40 units apart on z. Ryn's target at z 3339.02 lies between
    // them, about 25 from Zibex and 15 from the robot.
    EV_SetPosition(Q702(), -3.1f, 1525.7f, 3354.34f);
    At(Zibex(), {-3.1f, 1525.7f, 3314.34f}, 0);
    Looks(Ryn(), Q702(), 16.0f);
    RynPlays(RynLibraryAction(kRynRuns), 1.8f, kLoop, 0, true);
    EV_MoveToPoint(Ryn(), -3.55f, 1525.7f, 3339.02f);
    CameraCut({-21.4f, 1535.01f, 3301.8f}, 0x0400, 0x7700, 0x0700, Ease);
    CameraA(Ease, 80, {6.5f, 1533.3f, 3310.4f});
    CameraB(Ease, 80, 0x0100, 0x7500, 0x0700);
    ZibexPlays(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 0, true);
    StopMusic();
    // Her run is a loop, so the standing pose has to wait for the arrival; set earlier, she would
    // slide to her mark while standing.
    WaitArrival(Ryn);
    RynPlays(RynLibraryAction(kRynStands), 1.0f, kLoop, 0, true);
    // A term of 0 gives her Zibex's own heading, which turns her back on him and her face to the
    // robot.
    TurnAs(Ryn(), Zibex(), 0);
    Say(1, 1282);
    CameraA(Ease, 130, {2.5f, 1532.71f, 3324.17f});
    CameraB(Ease, 130, 0x0700, 0x7700, 0x0700);
    EV_Wait(100);
    EV_MsgClose();
    SetMusic(kMusicPlea);
    // With the 100 frames before it this makes 135, enough for the 130-frame camera move to finish
    // before the cut.
    EV_Wait(35);
    CameraCut({15.86f, 1532.9f, 3342.16f}, 0x0600, 0x4E00, 0, Ease);
    CameraA(Ease, 120, {20.51f, 1532.1f, 3340.5f});
    RynPlays(Record(RynMeetActionB), 1.0f, kLoop, 16, true);
    Face(Ryn(), "ECDCDEDECD0");
    Say(2, 1283);
    EV_Wait(20);
    RynPlays(RynLibraryAction(kRynStands), 1.0f, kLoop, 48);
    // The fixed wait sets the least time the shot holds; the wait on the voice then stretches it
    // if the recording runs longer.
    EV_Wait(80);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    CameraCut({-3.4f, 1535.54f, 3343.65f}, 0xE200, 0x0100, 0, Ease);
    CameraA(Ease, 90, {-3.4f, 1535.04f, 3343.0f});
    SetFaceFor(Ryn(), "CDC0", "CD0");
    Say(3, 1284);
    // Her mouth stops at a different time for each language: after 36 frames with English voices,
    // after 36 + 44 = 80 with Japanese. The shot itself keeps one length for both.
    EV_Wait(36);
    if (EnglishVoices()) EV_ClearFaceAnim(Ryn());
    EV_Wait(44);
    if (JapaneseVoices()) EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(20);
}

// Beats 10 to 13: the robot wavers; Zibex does not understand.
void TheRobotWavers() {
    CameraA(Lin, 150, {7.55f, 1532.7f, 3329.78f});
    CameraB(Lin, 150, 0x0600, 0x6A00, 0);
    Q702Meets(Q702MeetActionA, 1.5f, kLoop, 0);
    EV_Wait(30);
    struct Sway {
        float speed;
        int32_t frames;
    };
    // The same action is restarted at falling speeds with no blend, 70 + 70 + 90 = 230 frames in
    // all, so the robot's movement dies down in steps before the next action is queued.
    for (const Sway s : {Sway{2.1f, 70}, Sway{1.5f, 70}, Sway{0.7f, 90}}) {
        Q702Meets(Q702MeetActionA, s.speed, kLoop, 0, true);
        EV_Wait(s.frames);
    }
    Q702Meets(Q702MeetActionB, 0.7f, kLoop, 20);
    EV_Wait(60);
    // Read before Zibex is moved below. Torvy is set from the old place, z 3314.34 - 10 = 3304.34;
    // read after the move, he would stand 6 units further forward.
    const Vec3 z = PositionOf(Zibex());
    EV_SetPosition(Torvy(), z.x - 40.0f, z.y, z.z - 10.0f);
    TurnAs(Torvy(), Zibex(), 0x3000);
    Looks(Torvy(), Zibex(), 6.0f);
    EV_SetPosition(Zibex(), -3.1f, 1525.7f, 3320.34f);
    CameraA(Ease, 140, {5.7f, 1529.5f, 3312.53f});
    CameraB(Ease, 140, 0x0600, 0x6F00, 0);
    ZibexPlays(Record(ZibexMeetActionB), 0.5f, kLoop, 4);
    EV_Wait(40);
    Face(Zibex(), "EA");
    Say(4, 1285, 50);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    ZibexPlays(Record(ZibexMeetActionC), 0.5f, kLoop, 16);
    Face(Zibex(), "DDEEDE");
    EV_Wait(1);
    Say(5, 1286, 60);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(60);
    EV_MsgClose();
    Lens(0x3111, Ease, 1);
    // Gives the one-frame lens change its frame; the second Lens call then eases away from that
    // value instead of overriding it at once.
    EV_Wait(1);
    const Vec3 q = PositionOf(Q702());
    // Zibex is moved up to z 3329.34, in the same frame as the cut, so the jump isn't seen. Ryn at
    // 3339.02 still stands between him and the robot.
    At(Zibex(), {q.x, q.y, q.z - 25.0f}, 0);
    ZibexPlays(Record(ZibexMeetActionC), 0.5f, kLoop, 4, true);
    Lens(0x2889, Ease, 60);
    CameraCut({26.4f, 1542.8f, 3328.8f}, 0xF000, 0x6241, 0x0100);
    EV_Wait(10);
    CameraA(Lin, 70, {19.89f, 1543.4f, 3318.63f});
    CameraB(Lin, 70, 0xF500, 0x6241, 0x0500);
    EV_Wait(3);
}

// A shake of the camera's pitch, heading and roll held: each move over
// `frames`, followed by a wait of 3 unless `lastWaits` is false for the
// last.
void Shake(std::initializer_list<int32_t> pitches, int32_t heading, int32_t roll, int32_t frames, bool lastWaits = true) {
    std::size_t k = 0;
    for (const int32_t pitch : pitches) {
        CameraB(Lin, frames, pitch, heading, roll);
        // The wait of 3 is shorter than the 4 or 5 frames the moves are given, so the next pitch
        // takes over before the last one is reached, which keeps the shake ragged. With
        // `lastWaits` false, ten pitches make nine waits and the caller goes on at once.
        if (++k < pitches.size() || lastWaits) EV_Wait(3);
    }
}

// Beats 14 to 17: the quake; Torvy's warning.
void TheQuake() {
    // The heading and roll that the last camera turn of TheRobotWavers was heading for; holding
    // them leaves the pitch alone to shake while that shot's position move runs on.
    constexpr int32_t kH = 0x6241, kR = 0x0500;
    StartEventSound(0, kQuake, kLongSound);
    StopMusic();
    ZibexPlays(Record(ZibexMeetActionD), 0.5f, kLoop, 4);
    RynPlays(Record(RynMeetActionC), 1.0f, kLoop, 8);
    SetMusic(kMusicQuake);
    StartRumbleTimed(0, 3);
    // Pitches are 16-bit angles, so these values lie just below zero. The swing against `b`
    // shrinks from 0x0800 with `a` to 0x0500 with `c` and 0x0100 with `d`, and the quake dies down
    // in that order.
    constexpr int32_t a = 0xFD00, b = 0xF500, c = 0xFA00, d = 0xF600;
    Shake({a, b, a, b, a, b, a, b, a, b, a, b, a, b}, kH, kR, 5);
    ZibexPlays(Record(ZibexMeetActionD), 0.25f, kLoop, 0);
    RynPlays(Record(RynMeetActionC), 0.5f, kLoop, 0);
    Shake({c, b, c, b, c, b}, kH, kR, 5);
    Shake({d, b, d, b, d, b, d, b, d}, kH, kR, 5);
    // Falls 87 frames into the shaking: 14, 6 and 9 pitches at 3 frames each.
    SetEventSoundParamA(0, -70, 21);
    Shake({b, d, b, d, b, d, b, d}, kH, kR, 5);
    // One hard jolt to the other side of zero after the small swings, then the next call drops the
    // pitch back to `d`.
    Shake({0x0580}, kH, kR, 4);
    Shake({d}, kH, kR, 5);

    CameraCut({-31.56f, 1531.1f, 3317.0f}, 0xFE80, 0x1F00, 0);
    Q702Meets(Q702MeetActionB, 1.0f, kLoop, 30);
    Lens(0x2889, Ease, 60);
    EV_Wait(1);
    CameraA(Lin, 15, {-32.7f, 1531.0f, 3315.4f});
    constexpr int32_t lo = 0xFD80, hi = 0xFE80;
    Shake({lo, hi, lo, hi, lo, hi, lo, hi, lo, hi}, 0x1F00, 0, 4, false);
    // Two letters and a run of 112 more, built once. Being static, it outlives this beat, so the
    // pointer from c_str() stays valid while the face animation goes on in later frames.
    static const std::string kTorvyLong = "DD" + std::string(112, 'A');
    SetFaceFor(Torvy(), kTorvyLong.c_str(), "DDCA");
    Say(6, 1287);
    EV_Wait(20);
    // The doubled `hi` in the middle holds the pitch for one extra step, a short catch in the
    // shaking.
    Shake({hi, lo, hi, lo, hi, hi, lo, hi, lo, hi}, 0x1F00, 0, 4);
    EV_WaitVoiceEnd();
    ZibexPlays(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 0);
    EV_MsgClose();
    EV_Wait(5);
}

// Beats 18 to 21: Zibex sends them off and runs after Graxol.
void ZibexRunsOff() {
    At(Ryn(), {-3.55f, 1525.7f, 3339.02f}, 0xA000);
    Looks(Ryn(), Zibex(), 4.0f);
    RynPlays(RynLibraryAction(kRynStands), 1.0f, kLoop, 8, true);
    CameraCut({-45.9f, 1528.76f, 3287.0f}, 0x0380, 0x9900, 0x0300);
    CameraA(Lin, 70, {-48.39f, 1529.0f, 3288.78f});
    ZibexPlays(ZibexEventMotionL.get(), 0.2f, kOnce, 4);
    EV_Wait(20);
    Face(Zibex(), "FCEC");
    Say(7, 1288, 70);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    Face(Ryn(), "DC");
    Looks(Ryn(), Zibex(), 4.0f);
    Say(8, 1289, 40);
    EV_ClearFaceAnim(Ryn());
    Looks(Zibex(), Ryn(), 4.0f);
    Looks(Ryn(), Zibex(), 6.0f);
    CameraCut({11.4f, 1546.36f, 3359.0f}, 0xEE80, 0x2200, 0x0300);
    CameraA(Lin, 60, {13.5f, 1542.7f, 3360.65f});
    ZibexPlays(ZibexEventMotionE.get(), 0.4f, kOnce, 8);
    ZibexPlays(ZibexEventMotionF.get(), 0.4f, kLoop, 0);
    SetFaceFor(Zibex(), "DCDCCDCC", "DCD");
    Say(9, 1290, 60);
    EV_MsgShowTimed(60, Ev00C2Lines.Line(10));
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    EV_LookOff(Zibex());
    ZibexPlays(ZibexLibraryAction(kZibexRuns), 2.5f, kLoop, 10, true);
    // The run is aimed from where he stands now: from x -3.1 and z 3329.34 it leads to -83.1 and
    // 3089.34, away down the deck. Nothing here waits for him to arrive; SheStepsUp ends the run.
    const Vec3 z = PositionOf(Zibex());
    EV_MoveToPoint(Zibex(), z.x - 80.0f, z.y, z.z - 240.0f);
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 6.0f, 0.0f);
    CameraB(Ease, 70, 0xF780, 0x1C00, 0);
    EV_Wait(85);
}

// Beats 22 to 25: her thanks; she steps up to the robot with the bird.
void SheStepsUp() {
    At(Ryn(), {-3.55f, 1525.7f, 3339.02f}, 0xA000);
    EV_LookOff(Ryn());
    Plays(Bird(), Record(BirdMeetAction), BirdList(), 0.7f, kLoop, 0);
    BirdBeside(Ryn(), {1.0f, 1.0f, -0.6f});
    SetFaceFor(Ryn(), "CCCCDDA", "CCA");
    Say(11, 1291);
    CameraCut({0.4f, 1528.6f, 3327.4f}, 0x0800, 0x764D, 0x0300);
    RynPlays(Record(RynMeetActionD), 1.0f, kLoop, 16, true);
    // Comes after BirdBeside, so the bird keeps the heading it took from her earlier 0xA000.
    EV_SetAngle(Ryn(), 0, 0x9000, 0);
    CameraA(Lin, 100, {3.4f, 1531.6f, 3328.3f});
    CameraB(Lin, 100, 0x0800, 0x734D, 0x0300);
    EV_Wait(100);
    EV_ClearFaceAnim(Ryn());
    CameraA(Lin, 60, {3.55f, 1532.0f, 3328.0f});
    EV_Wait(60);
    EV_MsgClose();

    CameraCut({13.9f, 1528.7f, 3335.23f}, 0x0C00, 0x5800, 0, Ease);
    At(Ryn(), {-3.55f, 1525.9f, 3330.34f}, 0);
    // Read after she is put on her new mark, so the bird starts from there, and then follows at a
    // closer offset as she walks the 9 units from z 3330.34 to 3339.34.
    const Vec3 r = PositionOf(Ryn());
    EV_SetPosition(Bird(), r.x + 3.0f, r.y + 1.0f, r.z + 4.3f);
    EV_SetAngle(Bird(), 0xF650, 0, 0);
    BirdFollows(Ryn(), {0.0f, 0.9f, 1.5f}, 200);
    RynPlays(Record(RynMeetActionE), 1.3f, kLoop, 0, true);
    EV_MoveToPointEx(Ryn(), -3.55f, 1525.9f, 3339.34f, 1.0f, 0.06f);
    WaitArrival(Ryn);
    RynPlays(Record(RynMeetActionD), 1.32f, kLoop, 0);
    CameraA(Ease, 130, {21.9f, 1525.9f, 3329.9f});
    CameraB(Ease, 170, 0x0C00, 0x5B00, 0);

    // The run from ZibexRunsOff may still be under way, so it is stopped before he is moved;
    // otherwise it would pull him from the new place towards its old target. He waits at z 3011,
    // far down the deck, for his run in TheHandOver.
    EV_MoveOff(Zibex());
    EV_ClearMotionQueue(Zibex());
    At(Zibex(), {1.58f, 1532.8f, 3011.0f}, 0);
    EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 16.0f, 0.0f);
    EV_SetAngle(Ryn(), 0, 0, 0);
    EV_Wait(1);
    Face(Ryn(), "CCAAA");
    // One text stays up over two recordings, 1292 and then 1293, so text and voices are started
    // separately here instead of through Say.
    EV_MsgShow(Ev00C2Lines.Line(12));
    EV_PlayVoiceAfter(1292);
    EV_WaitVoiceEnd();
    EV_Wait(1);
    EV_PlayVoiceAfter(1293);
    EV_WaitVoiceEnd();
    EV_Wait(70);
    Face(Ryn(), "CCDCA");
    Say(13, 1294, 100);
    EV_ClearFaceAnim(Ryn());

    CameraA(Ease, 120, {19.6f, 1526.77f, 3331.66f});
    CameraB(Ease, 120, 0x0C00, 0x5B00, 0);
    Say(14, 1300, 75);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(20);
}

// Beats 26 to 28: friends; Torvy calls and she runs to him.
void SheRunsToTorvy() {
    CameraCut({-3.2f, 1537.2f, 3344.86f}, 0xE300, 0x0200, 0x0200, Ease);
    CameraA(Ease, 80, {-3.29f, 1536.6f, 3344.11f});
    Lens(0x3111, Ease, 1);
    EV_Wait(1);
    Face(Ryn(), "CCCA");
    Say(15, 1295);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    CameraA(Ease, 80, {-3.23f, 1533.8f, 3345.49f});
    CameraB(Ease, 80, 0xF000, 0x0200, 0x0200);
    SetFaceFor(Ryn(), "CCA", "CCCA");
    Say(16, 1296, 65);
    EV_WaitVoiceEnd();
    Say(17, 1297);
    EV_Wait(65);
    EV_ClearFaceAnim(Ryn());

    CameraB(Ease, 25, 0xF500, 0x1600, 0);
    Looks(Ryn(), Torvy(), 4.0f);
    Looks(Torvy(), Ryn(), 4.0f);
    Face(Torvy(), "DCA");
    Say(18, 1298);
    EV_Wait(60);
    EV_ClearFaceAnim(Torvy());
    CameraCut({-19.35f, 1528.7f, 3314.89f}, 0x0A00, 0x9200, 0, Ease);
    EV_Wait(30);

    Looks(Ryn(), Q702(), 16.0f);
    CameraA(Ease, 100, {-24.33f, 1525.9f, 3304.3f});
    RynPlays(Record(RynMeetActionF), 2.5f, kLoop, 0, true);
    Looks(Ryn(), Torvy(), 16.0f);
    // Her goal is about 10 units in x and 8 in z short of where TheRobotWavers left Torvy, so she
    // stops beside him and not inside him.
    EV_MoveToPoint(Ryn(), -33.4f, 1530.9f, 3312.5f);
    EV_Wait(1);
    BirdBeside(Ryn(), {1.0f, 1.0f, 0.0f});
    BirdFollows(Ryn(), {1.0f, 1.0f, 0.6f}, 300);
    WaitArrival(Ryn);
    EV_MsgClose();
}

// Beats 29 and 30: the hand-over; Torvy runs in and lifts off.
void TheHandOver() {
    // Set as soon as the hand-over starts; CleanUp writes the same value again for a scene skipped
    // before this point.
    SetEventFlagByte(kEv00C2DeckFlag, kEv00C2DeckAfter);
    // From here a plain actor plays Ryn, since it can be carried. The player in her slot is sent
    // high above the deck a few lines down and stays there until CleanUp removes it.
    EV_CreateActorRef(Ev00C2.rynActor.Into(), -1.95f, 1528.7f, 3370.0f, 0, 0x8000, 0);
    EV_Wait(1);
    EV_SetPosition(Q702(), kEv00C2LeftAt.x, kEv00C2LeftAt.y, kEv00C2LeftAt.z);
    Plays(RynActor(), RynLibraryAction(kRynStands), RynList(), 1.0f, kLoop, 0, true);
    EV_SetGroundFlags(RynActor(), 0);
    EV_SetCollisionSize(RynActor(), 0.0f);
    At(RynActor(), {-6.235f, 1531.0f, 3371.6f}, 0x9800);
    EV_SetPosition(Ryn(), 0.0f, 1634.7f, 3175.0f);
    RynPlays(RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    BirdFollows(RynActor(), {-0.3f, 1.0f, 0.6f}, 200);
    CameraCut({7.92f, 1527.78f, 3348.76f}, 0x07B7, 0x2EDE, 0x0200);
    EV_LookOff(Torvy());
    EV_LookOff(Zibex());
    ZibexPlays(ZibexLibraryAction(kZibexRuns), 1.6f, kLoop, 8);
    TorvyQueues(TorvyLibraryAction(kTorvyRuns), 1.3f, kLoop, 8);
    EV_Wait(8);

    EV_MoveToPointEx(Zibex(), -44.6f, 1530.46f, 3026.0f, 1.6f, 0.0f);
    EV_MoveToPointEx(Torvy(), -2.0754f, 1530.46f, 3358.68f, 1.3f, 0.0f);
    EV_LookOff(Torvy());
    WaitArrival(Torvy);
    EV_SetPosition(Torvy(), -3.82f, 1525.7f, 3319.0f);
    At(RynActor(), {-1.95f, 1531.0f, 3368.0f}, 0x8000);
    EV_Wait(1);
    CameraCut({-6.0f, 1552.56f, 3298.0f}, 0xFBB7, 0x80DE, 0, Ease);
    EV_CameraLookAtTask(Ease, 1, Torvy(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(1);
    CameraA(Ease, 70, {-1.227f, 1533.0f, 3350.3f});
    // Torvy and the robot both leave the deck on paths, so their ground flags are cleared before
    // the first path starts. CleanUp sets the robot's back.
    EV_SetGroundFlags(Torvy(), 0);
    EV_SetGroundFlags(Q702(), 0);
    const Vec3 q = PositionOf(Q702());
    EV_CreateSpinFxSource(q.x, q.y, q.z);
    // The two paths are queued in order, out and then away. They belong to ev006A, so a change to
    // them there changes this flight too.
    EV_MoveAlongPath(Torvy(), &Ev006AFlightOut, 0.6f, kPathFromHere);
    EV_MoveAlongPath(Torvy(), &Ev006AFlightAway, 1.0f, kPathFromHere);
    EV_Wait(40);
}

// Beat 31: Torvy flies off carrying her; the robot rises in sparks; black.
void TheTakeOff() {
    TorvyQueues(Record(FennoMeetActionB), 1.0f, kLoop, 0);
    Plays(RynActor(), Record(RynMeetActionG), RynList(), 1.0f, kLoop, 0);
    EV_Wait(3);
    EV_CameraLookOff();
    EV_Wait(7);
    StartRynCarry();
    EV_CameraLookOff();
    EV_Wait(11);
    EV_CameraLookAtTask(Ease, 1, Torvy(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(20);
    CameraA(Ease, 0, {53.86f, 1526.25f, 3352.35f});
    EV_CameraLookAtTask(Lin, 0, Torvy(), 0.0f, 4.0f, 0.0f, 0);
    // Timed to the waits that follow: 20 + 50 + 30 + 11 = 111 frames. The 41-frame turn further
    // down likewise fills the last 30 + 11, so both moves end together as Ryn calls her farewell.
    CameraA(Ease, 111, {45.86f, 1527.25f, 3328.17f});
    EV_Wait(20);
    EV_CameraLookOff();
    EV_Wait(50);
    EV_CameraLookOff();
    CameraB(Ease, 41, 0x107E, 0x590D, 0x0500);
    EV_Wait(30);
    Q702Plays(Q702LibraryAction(kQ702Stands), kLoop, 16);
    EV_Wait(11);
    EV_CameraLookOff();
    Say(19, 1299);
    EV_Wait(50);
    Q702Plays(Q702LibraryAction(kQ702Rises), kLoop, 16, 1.4f);
    EV_Wait(11);
    EV_SetSpinFxSourceMode(1);
    EV_Wait(45);
    EV_MsgClose();
    Lens(0x382E, Lin, 1);
    EV_Wait(1);
    CameraA(Ease, 0, {53.86f, 1526.25f, 3352.35f});
    EV_CameraLookAtTask(Lin, 0, Q702(), 0.0f, 10.0f, 0.0f, 0);
    CameraA(Ease, 70, {51.86f, 1527.25f, 3341.58f});
    EV_MoveAlongPath(Q702(), &Ev006AQ702Rises, 0.7f, kPathFromHere);
    EV_Wait(40);
    EV_SetSpinFxSourceMode(0);
    // The robot has been rising for 40 frames when the black begins, and the 100 frames after it
    // give the fade time to run.
    if (Task* f = Ev00C2.fade) EV_SetScreenFadeStep(f, 0.016f);
    EV_Wait(100);
    StopEventSound(0);
    FreeTaskRef(Ev00C2.carry);
    EV_Wait(1);
}

// Played or skipped: the carry dies before its actor, the three are gone,
// the robot stands back on the deck where it let them go, and the deck's
// byte is 2.
void CleanUp() {
    // Ends the bird's follow first, before the bird and the actor it follows are freed. A skip can
    // come at any wait, so the steps here can't count on a later beat having run.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev00C2.carry);
    EV_SetGroundFlags(Q702(), 1);
    FreeTaskRef(Ev00C2.rynActor);
    EV_ClearPathQueue(Torvy());
    // The robot may still be on its rising path; with the queue left in place, that path could
    // move it off the spot set by PlaceQ702ToStay below.
    EV_ClearPathQueue(Q702());
    FreeTaskRef(Ev00C2.bird);
    for (int32_t slot : {kEv00C2RynSlot, kEv00C2TorvySlot, kEv00C2ZibexSlot}) EV_RemovePlayer(slot);
    EV_FreeSpinFxSource();
    FreeEventSoundSlots();
    EV_StopVoice();
    FreeTaskRef(Ev00C2.fade);
    PlaceQ702ToStay(kEv00C2LeftAt, kEv00C2LeftHeading);
    // Needed for a scene skipped before TheHandOver; after a full play it repeats the value
    // already there.
    SetEventFlagByte(kEv00C2DeckFlag, kEv00C2DeckAfter);
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
}

} // namespace

void RynCarryExec(Task* task) { CarryOnTorvy(task, Ev00C2.rynActor.get(), true, 0.0f); }

// The offset is height alone: with Torvy at y 1540 she settles at 1545. The link is kept in the
// work so that TheTakeOff or CleanUp can end it.
void StartRynCarry() { Ev00C2.carry = MakeCarryLink(RynCarryExec, {{0.0f, kEv00C2CarryHeight, 0.0f}, 0, 0}); }

// The work is cleared before the first beat, so no reference from an earlier showing is left in
// it. A mode other than Play or CleanUp does nothing.
void Ev00C2Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00C2);
        MakeTheCast();
        SheRunsIn();
        SheStepsBetween();
        TheRobotWavers();
        TheQuake();
        ZibexRunsOff();
        SheStepsUp();
        SheRunsToTorvy();
        TheHandOver();
        TheTakeOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Holds the table's address and not its contents, so it can be built before BindEv00C2 has filled
// in the entries.
const EventHeader Ev00C2Header = {Ev00C2Main, Packs};

// Entries 0 to 3 must keep this order for BirdList, RynList, FennoList and ZibexList. The two wing
// lists are static because the table keeps their addresses after the call returns; the other three
// come from the program's own data. The null pair closes the table, so a new pack goes before it
// and `Packs` must grow by one.
void BindEv00C2() {
    static TexList held, flying;
    Packs[0] = {"VER1_WING", &held};
    Packs[1] = {"RYN", ProgramTexlist("RYN")};
    Packs[2] = {"FENNO", ProgramTexlist("FENNO")};
    Packs[3] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    Packs[4] = {"VER2_WING", &flying};
    Packs[5] = {nullptr, nullptr};
}
