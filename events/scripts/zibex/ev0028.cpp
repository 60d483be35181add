// Brakklod blocks the way in Orlumbra.
#include "events/scripts/zibex/ev0028.h"

#include <array>
#include <cmath>

#include "characters/brakklod/brakklod.h"
#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a staged meeting in which Brakklod throws Zibex back and demands his gems. In play mode
// four routines run in a fixed order, each spending its time in EV_Wait and leaving actors, camera
// and collision bits as the next one expects them. The actors are shared through their player
// slots and looked up again at each use. The clean-up mode is a separate call that removes the two
// guests, sets Zibex at his end spot and gives the controls back. BindEv0028 has to run before
// play, since it fills the texture list and waiting action used for Brakklod.
constexpr EventMessageTable<5> Ev0028Lines = EnglishInEverySlot<5>({
    "\x07" "Hey, Brakklod!\nLong time no see.",     // 0 Zibex, voice 604
    "\x07" "Whoa! What's eating you?",              // 1 Zibex, voice 605
    "\x07" "I've got no time for games.",           // 2 Brakklod, voice 606
    "\x07" "Hand over your gems. Now!",             // 3 Brakklod, voice 607
    "\x07" "If you want them,\ncome and get them!",  // 4 Zibex, voice 608
});
static_assert(Ev0028Lines.AllCentred());

namespace {

constexpr uint8_t kAttack = 2;

// Builds three presses with the stick fields at zero: steps 1-7, 16-22 and 34-49, with 8 and then
// 11 released steps between them. Steps count from 1, so step 16 is stored at index 15.
constexpr std::array<PadInputRecord, 49> BrakklodBlows() {
    std::array<PadInputRecord, 49> r{};
    for (int step = 1; step <= 49; ++step) {
        const bool held = step <= 7 || (step >= 16 && step <= 22) || step >= 34;
        r[static_cast<size_t>(step - 1)] = {held ? kAttack : uint8_t{0}, 0, 0};
    }
    return r;
}
constexpr auto kBlows = BrakklodBlows();

} // namespace

// Points into kBlows, which has static storage, so the list stays valid for as long as the
// playback reads it.
const PadInputList Ev0028BrakklodBlows = {kBlows.data(), static_cast<uint32_t>(kBlows.size())};

namespace {

// The meeting: Zibex walks about 140 to stop 50 before Brakklod (the way
// his turn in beat 6 faces), Torvy 31 behind him; thrown back, Zibex lands
// 25 back in x and z, and Brakklod steps up to 40 before him.
constexpr Vec3 kMeet = {kEv0028EndX, kEv0028EndY, kEv0028EndZ};
constexpr Vec3 kBrakklodAt = {63.4f, 80.0f, 184.6f};
constexpr Vec3 kZibexStart = {6.9f, 80.0f, 358.3f};
constexpr Vec3 kTorvyStop = {2.2f, 80.0f, 250.6f};
constexpr Vec3 kBrakklodSecond = {12.6f, 80.0f, 283.8f};
// Taken from x and added to z, so the throw covers about 35.4 in a straight line.
constexpr float kThrownBack = 25.0f;

// Each triple is in the order EV_SetAngle takes: x, heading, z.
constexpr int32_t kZibexRotation[3] = {0x0ED9, 0x79CE, 0xFBF7};
constexpr int32_t kBrakklodRotation[3] = {0xFF6E, 0xDEF7, 0xFFA2};
// Given to Zibex and Torvy; Brakklod keeps kBrakklodRotation. The headings 0x600C and 0xDEF7 lie
// 32491 units apart, about 178.5 degrees, so the two sides stand nearly opposed.
constexpr int32_t kFacingEachOther[3] = {0xFF6E, 0x600C, 0xFFA2};
// TheBlow turns Torvy to this as well, so he and Brakklod share one heading during the words.
constexpr int32_t kBrakklodSecondRotation[3] = {0xFF6E, 0x89C2, 0xFFA2};
constexpr int32_t kZibexTurnsBack[3] = {0xFF6E, 0x0CF2, 0xFFA2};

// The two bodies' event motions: Zibex's C (15 frames), J (40), K (15),
// L (60), N (8) and P (15); Brakklod's Q, R and S (30 each); Torvy's T (30).
enum ZibexMotion : int32_t { kZC = 15, kZJ = 40, kZK = 41, kZL = 42, kZN = 43, kZP = 44 };
enum BrakklodMotion : int32_t { kBQ = 10, kBR = 11, kBS = 12 };
constexpr int32_t kTorvyT = 40;
// Entries of the characters' action tables.
constexpr int32_t kZibexStands = 1, kZibexWalks = 4, kBrakklodWaits = 82, kTorvyWalks = 47, kTorvyStands = 79;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kSoundSet = 49, kVoiceSetFirst = 69, kVoiceSetOther = 70, kMusic = 92, kFirstVoice = 604;
// A full turn is 65536 units: 50 * 65536 / 360 = 9102.2 and 60 * 65536 / 360 = 10922.7, both
// rounded.
constexpr int32_t kFiftyDegrees = 9102, kSixtyDegrees = 10923;

TexPackTableEntry Packs[3];
TexList* BrakklodTexlist = nullptr;
Action* BrakklodWaits = nullptr;

Task* Zibex() { return EV_GetPlayer(0); }
Task* Brakklod() { return EV_GetPlayer(kEv0028BrakklodSlot); }
Task* Torvy() { return EV_GetPlayer(kEv0028TorvySlot); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
// Returns a copy of the position at this moment, which does not follow the actor afterwards. The
// fallback covers an empty slot or a task without work.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }

void Place(Task* t, Vec3 at, const int32_t (&rotation)[3]) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, rotation[0], rotation[1], rotation[2]);
}
void Turn(Task* t, const int32_t (&rotation)[3]) { EV_SetAngle(t, rotation[0], rotation[1], rotation[2]); }
// A fresh action: the queue cleared first.
void Fresh(Task* t, const Action* action, TexList* list, float speed, uint8_t mode) {
    EV_ClearMotionQueue(t);
    EV_QueueAction(t, action, list, speed, mode, 0);
}
// Queues without clearing, unlike Fresh, so successive calls form a chain, such as J once and then
// K looping in TheBlow.
void Zib(int32_t motion, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Zibex(), ZibexEvMotion(motion), ZibexList(), speed, mode, blend);
}
void Brak(int32_t motion, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(motion), BrakklodTexlist, speed, mode, blend);
}
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
void Line(int32_t line) { EV_MsgShow(Ev0028Lines.Line(static_cast<std::size_t>(line))); }
// The line's voice, after the one playing, and the line.
void Speak(int32_t line) {
    Voice(line);
    Line(line);
}
// Clears the running face first so that the letters start afresh, even when they are the same
// ones.
void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    EV_SetFaceAnim(t, letters);
}
constexpr auto Shot = EventShotAt;

// Beats 1 to 3: the three placed.
void TheThreePlaced() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(8);
    LoadSoundBank(kSoundSet);
    LoadSoundBank(SpeechLanguage == 0 ? kVoiceSetFirst : kVoiceSetOther);
    EV_StopPlayer(0);
    Place(Zibex(), kZibexStart, kZibexRotation);
    EV_CreatePlayer(kEv0028BrakklodSlot, BrakklodMain, kBrakklodAt.x, kBrakklodAt.y, kBrakklodAt.z,
                    kBrakklodRotation[0], kBrakklodRotation[1], kBrakklodRotation[2]);
    EV_Wait(1);
    // Torvy behind Zibex as he stands now, facing as he does: his stored
    // yaw turned back into the heading the calls take.
    const Vec3 z = At(Zibex(), kZibexStart);
    const TaskWork* zw = Zibex() ? Zibex()->work : nullptr;
    // The fallback is already a heading, so it skips the conversion from stored yaw.
    const int32_t heading = zw ? Heading::FromPlayerYaw(PlayerYaw(zw->rotation.y)).Units() : kZibexRotation[1];
    // The offset runs along the world's z axis, not along Zibex's heading; a new start heading for
    // him would need a new offset here.
    EV_CreatePlayer(kEv0028TorvySlot, TorvyMain, z.x, z.y, z.z + kEv0028TorvyBehindZ, zw ? zw->rotation.x : 0,
                    heading, zw ? zw->rotation.z : 0);
    // Sets both back on their exact marks after the one-frame wait, before their actions start.
    Place(Zibex(), kZibexStart, kZibexRotation);
    Place(Brakklod(), kBrakklodAt, kBrakklodRotation);
    Fresh(Zibex(), ZibexLibraryAction(kZibexWalks), ZibexList(), 2.5f, kLoop);
    Fresh(Brakklod(), BrakklodWaits, BrakklodTexlist, 1.0f, kLoop);
    EV_Wait(1);
}

// Beats 4 to 10: the walk up, the greeting.
void TheWalkUp() {
    Fresh(Torvy(), TorvyLibraryAction(kTorvyWalks), TorvyTexlist(), 2.5f, kLoop);
    SetMusic(kMusic);
    EV_CameraPerspective(EventCurve::Linear, 1, kFiftyDegrees);
    Shot(EventCurve::Linear, 0, At(Zibex(), kZibexStart), {40.0f, 14.0f, -150.0f});
    EV_MoveToPointEx(Zibex(), kMeet.x, kMeet.y, kMeet.z, 1.75f, 0.06f);
    EV_MoveToPointEx(Torvy(), kTorvyStop.x, kTorvyStop.y, kTorvyStop.z, 1.75f, 0.06f);
    EV_CameraMoveA(EventCurve::Linear, 110, kBrakklodAt.x + 25.0f, kBrakklodAt.y + 16.0f, kBrakklodAt.z - 10.0f);
    // The walk goes on under the camera moves: 110 + 13 = 123 frames pass before the standing
    // actions replace the walking ones.
    EV_Wait(110);
    EV_CameraMoveA(EventCurve::Linear, 120, kBrakklodAt.x + 30.0f, kBrakklodAt.y + 12.0f, kBrakklodAt.z + 5.0f);
    EV_Wait(13);
    Fresh(Zibex(), ZibexLibraryAction(kZibexStands), ZibexList(), 1.0f, kLoop);
    Fresh(Torvy(), TorvyLibraryAction(kTorvyStands), TorvyTexlist(), 1.0f, kLoop);
    Turn(Zibex(), kFacingEachOther);
    Turn(Torvy(), kFacingEachOther);
    EV_Wait(20);
    Shot(EventCurve::Linear, 20, At(Zibex(), kMeet), {-30.0f, 12.0f, 20.0f});
    EV_Wait(20);
    // These bits stay set through the blow. TheWords clears them, and CleanUp does so again in
    // case the scene ends before that.
    EV_SetCollisionEntryBits(Zibex());
    EV_SetCollisionEntryBits(Brakklod());
    EV_CameraMoveA(EventCurve::Linear, 120, kMeet.x - 40.0f, kMeet.y + 14.0f, kMeet.z + 10.0f);
    EV_Wait(20);
    const Vec3 between = {(kMeet.x + kBrakklodAt.x) * 0.5f, kMeet.y + 6.0f, (kMeet.z + kBrakklodAt.z) * 0.5f};
    Shot(EventCurve::Cosine, 0, between, {-40.0f, 6.0f, -40.0f});
    EV_CameraMoveA(EventCurve::Linear, 60, between.x - 40.0f, between.y + 10.0f, between.z - 40.0f);
    EV_Wait(60);
    EV_CameraPerspective(EventCurve::Linear, 45, kSixtyDegrees);
    Speak(0);
    EV_Wait(45);
}

// Beats 11 to 15: the blow, Zibex thrown back, Brakklod stepping up.
void TheBlow() {
    EV_MsgClose();
    EV_CameraLookAtTask(EventCurve::Linear, 45, Brakklod(), 0.0f, 6.0f, 0.0f, 0);
    EV_CameraMoveA(EventCurve::Cosine, 45, kMeet.x - 20.0f, kMeet.y + 12.0f, kMeet.z + 25.0f);
    Fresh(Torvy(), TorvyEvMotion(kTorvyT), TorvyTexlist(), 1.0f, kLoop);
    EV_LookAtTaskPoint(Torvy(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_CameraPerspective(EventCurve::Linear, 1, kSixtyDegrees);
    // Puts both on their exact marks, so the throw starts from kMeet wherever the walk really
    // ended.
    Place(Zibex(), kMeet, kFacingEachOther);
    Place(Brakklod(), kBrakklodAt, kBrakklodRotation);
    Fresh(Zibex(), ZibexLibraryAction(kZibexStands), ZibexList(), 2.5f, kLoop);
    Fresh(Brakklod(), BrakklodWaits, BrakklodTexlist, 1.0f, kLoop);
    EV_Wait(1);
    EV_CameraLookOff();
    EV_CameraMoveA(EventCurve::Linear, 0, kMeet.x - 18.0f, kMeet.y + 18.0f, kMeet.z + 22.0f);
    EV_CameraLookAtTask(EventCurve::Linear, 0, Brakklod(), 0.0f, 6.0f, 0.0f, 0);
    // The looping wait is dropped first, so that the recorded presses drive him and not a queued
    // action.
    EV_ClearMotionQueue(Brakklod());
    EV_StartInputPlayback(kEv0028BrakklodSlot, &Ev0028BrakklodBlows);
    EV_Wait(20);
    Zib(kZJ, 1.0f, kOnce, 0);
    Zib(kZK, 1.0f, kLoop, 0);
    const Vec3 z = At(Zibex(), kMeet);
    // The throw takes 40 frames and the waits below add up to 60, so Zibex has landed before his
    // position is read for the next shot.
    EV_SetMoveObj(Zibex(), z.x, z.y, z.z, z.x - kThrownBack, z.y, z.z + kThrownBack, 40);
    EV_Wait(10);
    EV_CameraLookOff();
    EV_CameraLookAtTask(EventCurve::Linear, 30, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(50);
    EV_CameraLookOff();
    const Vec3 thrown = At(Zibex(), {kMeet.x - kThrownBack, kMeet.y, kMeet.z + kThrownBack});
    Shot(EventCurve::Linear, 0, thrown, {-45.0f, 10.0f, 15.0f});
    Place(Brakklod(), kBrakklodSecond, kBrakklodSecondRotation);
    Turn(Torvy(), kBrakklodSecondRotation);
    Brak(kBQ, 1.0f, kLoop, 0);
    EV_Wait(15);
}

// Beats 16 to 27: the words.
void TheWords() {
    Face(Zibex(), "F");
    Voice(1);
    EV_Wait(15);
    Line(1);
    Shot(EventCurve::Linear, 60, At(Zibex(), kMeet), {-40.0f, 12.0f, 30.0f});
    Zib(kZL, 1.0f, kOnce, 0);
    // Waits on the motion itself and not on a frame count, so the turn below comes only once L has
    // played out.
    EV_WaitMotionQueueEnd(Zibex());
    Turn(Zibex(), kZibexTurnsBack);
    Zib(kZN, 1.0f, kOnce, 0);
    Zib(kZP, 0.5f, kLoop, 4);
    Face(Brakklod(), "F");
    Speak(2);
    EV_Wait(25);
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    EV_Wait(5);
    ClearBothSceneCollisionBits(Zibex());
    ClearBothSceneCollisionBits(Brakklod());
    Brak(kBR, 1.0f, kOnce, 2);
    Brak(kBS, 1.0f, kLoop, 0);
    Zib(kZC, 0.5f, kLoop, 16);
    EV_SetFaceAnim(Brakklod(), "CDE");
    Speak(3);
    EV_Wait(70);
    EV_MsgClose();
    EV_ClearFaceAnim(Brakklod());
    const Vec3 b = At(Brakklod(), kBrakklodSecond);
    Shot(EventCurve::Linear, 0, b, {-20.0f, 8.0f, -25.0f});
    // The drift lasts 160 frames and the waits from here to the end add up to 162, so it fills the
    // rest of the scene.
    Shot(EventCurve::Linear, 160, b, {-35.0f, 12.0f, -45.0f});
    Line(4);
    Face(Zibex(), "F");
    EV_Wait(10);
    Voice(4);
    EV_Wait(30);
    EV_SetFaceAnim(Zibex(), "F");
    EV_Wait(20);
    if (SpeechLanguage == 1) Face(Zibex(), "F");
    EV_Wait(12);
    EV_MsgClose();
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_Wait(17);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Zibex());
    StopAllSounds();
    EV_Wait(73);
}

void CleanUp() {
    StopAllSounds();
    EV_Wait(8);
    // Has to come before Zibex is placed: a throw still running would carry him off the end spot.
    EV_ClearMoveObjAll();
    ClearBothSceneCollisionBits(Zibex());
    ClearBothSceneCollisionBits(Brakklod());
    EV_SetPosition(Zibex(), kEv0028EndX, kEv0028EndY, kEv0028EndZ);
    EV_SetAngle(Zibex(), 0, kEv0028EndRotationY, 0);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0028BrakklodSlot);
    EV_RemovePlayer(kEv0028TorvySlot);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// Modes other than these two do nothing. Play leaves the controls off and both guests in their
// slots, so the clean-up call has to follow it.
void Ev0028Main(int32_t mode) {
    if (mode == EventMode::Play) {
        TheThreePlaced();
        TheWalkUp();
        TheBlow();
        TheWords();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0028Header = {Ev0028Main, Packs};

// Ev0028Header holds the address of Packs, so filling the array here is enough for the header to
// see it. The null entry marks the end of the list.
void BindEv0028() {
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    Packs[0] = {"FENNO", ProgramTexlist("FENNO")};
    Packs[1] = {"BRAKKLOD", BrakklodTexlist};
    Packs[2] = {nullptr, nullptr};
    // The waiting action is looked up only when the data modules are loaded, and is null
    // otherwise; binding again after they load fills it in.
    BrakklodWaits = AreDataModulesLoaded()
                        ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kBrakklodWaits)
                        : nullptr;
}
