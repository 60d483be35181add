// Brakklod goes for Zibex over the green gem.
#include "events/scripts/brakklod/ev008A.h"

#include <array>

#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a timed dialogue scene as a fixed chain of steps that queue motions, camera moves, voices
// and text, then wait set numbers of frames. BindEv008A has to run first, because it fills the
// texture lists the steps use and the pack table the header points at. Ev008AMain then takes one
// of two paths: Play clears the shared work and runs the steps in order, and CleanUp undoes what
// they left behind. Players are looked up by slot at each use, while the gem is held in Ev008A,
// where both paths can reach it.
Ev008AWork Ev008A;

// Voice 1064 carries lines 1 and 2.
constexpr EventMessageTable<9> Ev008ALines = EnglishInEverySlot<9>({
    "\x07" "There he is, just as Graxol said.",       // 0 Brakklod, voice 1063
    "\x07" "What's that in his hand...?",             // 1 Brakklod, voice 1064
    "\x07" "A piece of the great gem!",               // 2
    "\x07" "That stone is not yours to hold!",        // 3 Brakklod, voice 1065
    "\x07" "Hey, Brakklod! Long time!",               // 4 Zibex, voice 1066
    "\x07" "Whoa! What was that for?!",               // 5 Zibex, voice 1067
    "\x07" "Fight me, Zibex!",                        // 6 Brakklod, voice 1068
    "\x07" "Or hand over that gem right now!",        // 7 Brakklod, voice 1069
    "\x07" "No way. Not like this.",                  // 8 Zibex, voice 1070
});
// The \x07 stands in a literal of its own because a hex escape takes in every hex digit that
// follows it: joined to "A piece" it would read as \x07A. Keep the split when editing a line.
static_assert(Ev008ALines.AllCentred());

namespace {

constexpr uint8_t kAttack = 2;

// Held on frames 1-8, 13-19 and 27-49: three presses, the stick centred.
constexpr std::array<PadInputRecord, 49> ThreePresses() {
    // Value-initialised, then filled by frame number less one, so frame 1 lands in r[0] and frame
    // 49 in r[48]. Frames 9-12 and 20-26 fall outside the held ranges and separate the presses;
    // without those gaps the button would be one long hold.
    std::array<PadInputRecord, 49> r{};
    for (int frame = 1; frame <= 49; ++frame) {
        const bool held = frame <= 8 || (frame >= 13 && frame <= 19) || frame >= 27;
        r[static_cast<size_t>(frame - 1)] = {held ? kAttack : uint8_t{0}, 0, 0};
    }
    return r;
}
constexpr auto kPresses = ThreePresses();

} // namespace

// Holds only a pointer and a count, so the array must outlive it; kPresses has static storage and
// does. The count comes from the array and stays 49 unless the array's size changes.
const PadInputList Ev008APunches = {kPresses.data(), static_cast<uint32_t>(kPresses.size())};

namespace {

constexpr int32_t kMusic = 92, kFirstVoice = 1063;
// His library's run and standing breath; Zibex's standing; Torvy's waiting.
constexpr int32_t kRuns = 56, kStands = 82, kZibexStands = 1, kTorvyWaits = 79;
// Lens angles. By value they run kClose, kHigh, kNarrow, kWide, so kHigh is tighter than kNarrow.
constexpr int32_t kNarrow = 0x238E, kWide = 0x2AAB, kClose = 0x071C, kHigh = 0x1C72;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Place = PlaceTask;
constexpr auto Shot = CameraShot;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr Vec3 kZibexAt = {55.93f, 73.16f, 289.96f};
// Added to Zibex's position along the world axes, without his rotation, so it fits only the way he
// faces in Opening.
constexpr Vec3 kGemOnHisHand = {-1.20f, 3.60f, 2.00f};
// Stand-in motions never end in a fixture without the character's code.
constexpr int32_t kWalkWithin = 300;

// Three packs and a null entry that ends the list; a further pack needs a larger array.
TexPackTableEntry Packs[4];
TexList* ZibexTexlist = nullptr;
TexList* TorvyTexlist = nullptr;
TexList* GemTexlist = nullptr;

Task* Brakklod() { return BrakklodPlayer(); }
Task* Zibex() { return EV_GetPlayer(kEv008AZibexSlot); }
Task* Torvy() { return EV_GetPlayer(kEv008ATorvySlot); }
// Reads the position at the moment of the call. The second argument stands in when the task or its
// work is missing, so the scene still gets usable coordinates.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }

// Without the data modules there is no table to look in, so the result is null and goes to
// EV_QueueAction as it is.
const Action* ZibexOwn(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", entry) : nullptr;
}
const Action* TorvyOwn(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___FENNO_ACTIONS", entry) : nullptr;
}
// Adds to the end of Brakklod's queue and leaves what is there, which lets a motion played once be
// followed by a loop. BrakOnly empties the queue first.
void Brak(int32_t b, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(b), BrakklodSceneTexlist(), speed, mode, blend);
}
void BrakOnly(int32_t entry, float speed) {
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(entry), BrakklodSceneTexlist(), speed, kLoop, 0);
}
void Zib(int32_t z, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexEvMotion(z), ZibexTexlist, speed, mode, blend);
}
void Glide(int32_t frames, Vec3 at) { EV_CameraMoveA(Lin, frames, at.x, at.y, at.z); }
// A cut of channel A with channel B kept on Brakklod's head.
void OnBrakklod(Vec3 at, int32_t roll) {
    EV_CameraMoveA(Lin, 0, at.x, at.y, at.z);
    EV_CameraLookAtTask(Lin, 0, Brakklod(), 0.0f, 6.0f, 0.0f, roll);
}
void Line(int32_t line) { EV_MsgShow(Ev008ALines.Line(static_cast<std::size_t>(line))); }
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line - (line > 1 ? 1 : 0)); }
void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    EV_SetFaceAnim(t, letters);
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    Place(Brakklod(), kEv008AStartAt, 0x1190, 0x7F2D, 0xFBE0);
    EV_CreatePlayer(kEv008AZibexSlot, ZibexMain, kZibexAt.x, kZibexAt.y, kZibexAt.z, 0x00A0, 0xEEE9, 0xFFE4);
    EV_CreatePlayer(kEv008ATorvySlot, TorvyMain, 50.76f, 73.23f, 305.75f, 0xFF6E, 0x600C, 0xFFA2);
    EV_CreateActor(Ev008A.gem.Into(), 0.0f, 0.0f, 0.0f, 0, 0, 0);
    // The new tasks get a frame before motions are queued on them and Zibex's position is read for
    // the gem.
    EV_Wait(1);
    BrakOnly(kRuns, 2.0f);
    EV_ClearMotionQueue(Zibex());
    Zib(1, 1.0f, kLoop, 16);
    EV_ClearMotionQueue(Torvy());
    EV_QueueAction(Torvy(), TorvyOwn(kTorvyWaits), TorvyTexlist, 1.0f, kLoop, 0);
    EV_SetGroundFlags(Ev008A.gem, 0);
    // The gem is put beside the hand once and does not follow it: from kZibexAt it lands at 54.73,
    // 76.76, 291.96. It has to be gone before Zibex moves, and HeStandsBeforeThem frees it in
    // time.
    const Vec3 z = At(Zibex(), kZibexAt);
    Place(Ev008A.gem, {z.x + kGemOnHisHand.x, z.y + kGemOnHisHand.y, z.z + kGemOnHisHand.z}, 0, 0, 0);
    EV_Wait(1);
    EV_QueueAction(Ev008A.gem, EventActorModelSlots.greenGemHeld, GemTexlist, 1.0f, kLoop, 0);
    SetMusic(kMusic);
}

void HeComesUp() {
    EV_CameraPerspective(Lin, 1, kNarrow);
    EV_CameraMoveA(Lin, 0, 187.57f, 78.40f, 291.57f);
    EV_CameraLookAtTask(Lin, 0, Brakklod(), 0.0f, 6.0f, 0.0f, 0);
    Glide(90, {186.21f, 78.51f, 293.03f});
    EV_MoveToPointEx(Brakklod(), 178.87f, 72.65f, 302.99f, 1.75f, 0.06f);
    // The wait has an upper limit, so the scene goes on to the standing motion even if he has not
    // reached the point.
    WaitMoveEndWithin(Brakklod(), kWalkWithin);
    BrakOnly(kStands, 1.0f);
    EV_SetAngle(Brakklod(), 0x00A0, 0x80E5, 0xFFE4);
    // He looks down at them.
    EV_CameraLookOff();
    Shot(Lin, 120, {186.21f, 78.51f, 293.03f}, 0x023C, 0x6166, 0);
    EV_Wait(15);
    EV_LookAtTaskPoint(Brakklod(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_Wait(15);
    Shot(Lin, 30, {205.03f, 78.40f, 286.85f}, 0x023C, 0x4A66, 0);
    EV_Wait(30);
    Shot(Lin, 120, {210.83f, 78.07f, 285.34f}, 0x023C, 0x4A66, 0);
    EV_Wait(15);
}

void HeSeesTheGem() {
    Shot(Lin, 0, {90.87f, 76.46f, 293.20f}, 0x033C, 0x4466, 0);
    Voice(0);
    Line(0);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Face(Brakklod(), "CEFD");
    EV_Wait(10);
    Shot(Lin, 0, {182.35f, 73.19f, 288.24f}, 0x113C, 0x7366, 0);
    Glide(60, {180.68f, 75.65f, 293.46f});
    Voice(1);
    Line(1);
    EV_Wait(30);
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(15);
    Shot(Lin, 0, {72.79f, 78.37f, 302.76f}, 0xFE3C, 0x2966, 0);
    Glide(15, {65.15f, 77.99f, 298.02f});
    Line(2);
    EV_Wait(15);
    Glide(60, {63.45f, 77.90f, 296.97f});
    EV_Wait(40);
    EV_MsgClose();
    // Line 3.
    Shot(Lin, 0, {183.89f, 74.49f, 292.14f}, 0x093C, 0x6866, 0);
    // The camera takes 110 frames, and the waits of 105 and 5 below add up to the same, so the
    // text closes as the move ends.
    Shot(Ease, 110, {196.67f, 78.19f, 292.07f}, 0x013C, 0x4E66, 0);
    Voice(3);
    EV_ClearFaceAnim(Brakklod());
    SetFaceFor(Brakklod(), "FCEFD", "FD");
    Line(3);
    EV_Wait(105);
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(5);
    EV_MsgClose();
}

void HeStandsBeforeThem() {
    Shot(Lin, 0, {88.95f, 76.09f, 277.57f}, 0x033C, 0x5566, 0);
    Glide(100, {77.73f, 77.12f, 284.07f});
    Place(Brakklod(), {87.87f, 72.71f, 252.82f}, 0xFF6E, 0xDEF7, 0xFFA2);
    BrakOnly(kStands, 1.0f);
    EV_SetAngle(Torvy(), 0xFF96, 0x8000, 0x0012);
    // The shot has cut away and Zibex has not yet moved, so the fixed gem is never left hanging in
    // the air.
    FreeTaskRef(Ev008A.gem);
    EV_Wait(10);
    EV_LookAtTaskPoint(Torvy(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_Wait(15);
    EV_CameraPerspective(Lin, 60, kNarrow);
    Glide(45, {56.62f, 77.45f, 307.81f});
    EV_CameraLookAtTask(Lin, 35, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(15);
    Zib(2, 1.0f, kLoop, 16);
    EV_Wait(30);
    EV_CameraLookOff();
    EV_CameraMoveB(Lin, 10, 0x013C, 0xF566, 0);
    EV_Wait(10);
    // Set for the punches and cleared at the end of ZibexProtests. CleanUp clears them as well,
    // for a scene skipped in between.
    EV_SetCollisionEntryBits(Brakklod());
    EV_SetCollisionEntryBits(Zibex());
    Glide(100, {51.48f, 76.84f, 327.13f});
    EV_Wait(20);
    // Line 4.
    Shot(Ease, 0, {83.98f, 78.00f, 261.87f}, 0x058C, 0xF58A, 0);
    EV_CameraPerspective(Lin, 50, kWide);
    Voice(4);
    Line(4);
    EV_Wait(10);
    Place(Zibex(), kZibexAt, 0xFF6E, 0x600C, 0xFFA2);
    EV_Wait(10);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexOwn(kZibexStands), ZibexTexlist, 1.0f, kLoop, 0);
    EV_Wait(10);
    Place(Torvy(), {55.76f, 73.23f, 320.75f}, 0xFF6E, 0x600C, 0xFFA2);
    EV_Wait(10);
    EV_MsgClose();
}

void ThePunches() {
    EV_CameraLookOff();
    OnBrakklod({57.37f, 77.57f, 284.06f}, 0);
    EV_CameraPerspective(Lin, 1, kNarrow);
    // The looping stand is emptied out before the recorded presses start, so it is not left queued
    // under the punches.
    EV_ClearMotionQueue(Brakklod());
    EV_StartThread(0, &Ev008APunches);
    EV_Wait(20);
    EV_CameraPerspective(Lin, 1, kClose);
    EV_Wait(10);
    // He dodges back.
    Zib(3, 1.0f, kOnce, 0);
    const Vec3 z = At(Zibex(), kZibexAt);
    // Slides him 25 units back on x and z in 35 frames, from 55.93, 289.96 to 30.93, 264.96. The
    // waits that follow come to 57 frames, so the move is over before EV_SetPosition puts him on
    // that same x and z at height 70.00.
    EV_SetMoveObj(Zibex(), z.x, z.y, z.z, z.x - 25.0f, z.y, z.z - 25.0f, 35);
    EV_Wait(7);
    EV_CameraPerspective(Lin, 1, kNarrow);
    OnBrakklod({56.41f, 77.77f, 311.87f}, 0xF800);
    EV_Wait(40);
    EV_CameraLookOff();
    Shot(Lin, 60, {38.54f, 76.28f, 321.75f}, 0x0412, 0xF8F8, 0xF800);
    EV_Wait(10);
    EV_LookAtTaskPoint(Brakklod(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_LookAtTaskPoint(Torvy(), Brakklod(), 0.0f, 6.0f, 0.0f);
    Zib(4, 1.0f, kOnce, 0);
    EV_SetAngle(Zibex(), 0xFF6E, 0x0CF2, 0xFFA2);
    EV_SetPosition(Zibex(), 30.93f, 70.00f, 264.96f);
    const Vec3 t = At(Torvy(), {55.76f, 73.23f, 320.75f});
    EV_SetPosition(Torvy(), t.x - 20.0f, t.y, t.z + 20.0f);
    // Motions 3 and 4 were queued to play once; the loop of motion 5 is added only after the queue
    // has run out, so it cannot hold up this wait.
    EV_WaitMotionQueueEmpty(Zibex());
    Zib(5, 1.0f, kLoop, 4);
    EV_SetAngle(Zibex(), 0xFF6E, 0x0CF2, 0xFFA2);
    EV_Wait(30);
}

void ZibexProtests() {
    Shot(Lin, 0, {28.93f, 77.70f, 285.53f}, 0x0412, 0xF8F8, 0xF800);
    EV_CameraMoveA(Ease, 45, 30.12f, 78.40f, 278.67f);
    Place(Brakklod(), {42.96f, 73.43f, 301.29f}, 0xFF6E, 0x89C2, 0xFFA2);
    Brak(10, 1.0f, kLoop, 0);
    Face(Zibex(), "FF");
    Voice(5);
    Line(5);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_ClearCollisionEntryBit(Brakklod());
    EV_ClearCollisionEntryBit(Zibex());
}

// Lines 6 and 7: the face clears where each voice language's mouth stops.
void TheChallenge() {
    EV_CameraPerspective(Lin, 1, kHigh);
    Shot(Lin, 0, {-5.38f, 92.46f, 247.06f}, 0xF4F6, 0xA5EC, 0);
    Glide(130, {-14.98f, 95.67f, 240.62f});
    Zib(6, 0.5f, kLoop, 16);
    EV_ClearFaceAnim(Brakklod());
    SetFaceFor(Brakklod(), "FCD", "FBBBBF");
    EV_Wait(5);
    Voice(6);
    Line(6);
    EV_Wait(30);
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Brakklod());
    Voice(7);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Brakklod());
    Brak(9, 1.0f, kOnce, 2);
    Brak(8, 1.0f, kLoop, 0);
    Line(7);
    SetFaceFor(Brakklod(), "FCDFE", "FD");
    EV_Wait(90);
    EV_ClearFaceAnim(Brakklod());
}

void ZibexRefuses() {
    Shot(Lin, 0, {40.04f, 78.59f, 319.81f}, 0x00F6, 0xFCEC, 0);
    Glide(180, {34.05f, 78.59f, 319.51f});
    Voice(8);
    Line(8);
    Face(Zibex(), "FDFE");
    EV_Wait(36);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Zibex());
    // The face clears at frame 36 or 40 depending on the voice language, but both reach the close
    // after 40 frames, so later timing does not shift.
    EV_Wait(4);
    EV_MsgClose();
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_Wait(60);
    StopAllSounds();
}

// Played or skipped he stands where the fight with Zibex starts, and his
// collision entries are as the scene found them.
void CleanUp() {
    StopAllSounds();
    // Stops a dodge cut short by a skip before anyone is placed. The collision bits are cleared
    // next, while Zibex's slot still holds him; after EV_RemovePlayer there would be no one to
    // clear them on.
    EV_ClearMoveObjAll();
    ClearBothSceneCollisionBits(Brakklod());
    ClearBothSceneCollisionBits(Zibex());
    PlaceBrakklod(kEv008AEndAt, kEv008AEndHeading);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv008AZibexSlot);
    EV_RemovePlayer(kEv008ATorvySlot);
    FreeTaskRef(Ev008A.gem);
    HandBackControl();
}

} // namespace

void Ev008AMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the gem reference before Opening creates into it. CleanUp does not clear the
        // work, because it needs that reference to free the gem.
        ClearEventWork(Ev008A);
        Opening();
        HeComesUp();
        HeSeesTheGem();
        HeStandsBeforeThem();
        ThePunches();
        ZibexProtests();
        TheChallenge();
        ZibexRefuses();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev008AHeader = {Ev008AMain, Packs};

void BindEv008A() {
    BindBrakklodSceneKit();
    // The lists are kept for the steps as well as for the packs. Torvy's data goes by FENNO here,
    // as it does in TorvyOwn.
    ZibexTexlist = ProgramTexlist("ZIBEX");
    TorvyTexlist = ProgramTexlist("FENNO");
    GemTexlist = ProgramTexlist("GEM_GREEN");
    Packs[0] = {"ZIBEX", ZibexTexlist};
    Packs[1] = {"FENNO", TorvyTexlist};
    Packs[2] = {"GEM_GREEN", GemTexlist};
    Packs[3] = {nullptr, nullptr};
}
