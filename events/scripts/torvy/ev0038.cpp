// Brakklod demands Torvy's and Zibex's gems in Orlumbra.
#include "events/scripts/torvy/ev0038.h"

#include <array>

#include "characters/brakklod/brakklod.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a scripted confrontation in four steps and then restores the field. The three characters
// are placed, two of them run up, the third strikes twice and the talk follows. The punches come
// from recorded pad input, while the knocks that answer them are scripted moves timed by waits, so
// the two must be kept in step by hand. Torvy's collision bytes are saved in Ev0038 during the
// run-up and put back by the clean-up call. BindEv0038 supplies the texture list and the standing
// motion beforehand.
Ev0038Work Ev0038;

constexpr EventMessageTable<5> Ev0038Lines = EnglishInEverySlot<5>({
    "\x07" "Hey there, Brakklod!",                    // 0 Torvy, voice 679
    "\x07" "Whoa! What are you doing?",               // 1 Torvy, voice 680
    "\x07" "Don't mess with me.",                     // 2 Brakklod, voice 681
    "\x07" "Hand over the gems you're carrying.",     // 3 Brakklod, voice 682
    "\x07" "No way! They're staying with us!",        // 4 Torvy, voice 683
});
static_assert(Ev0038Lines.AllCentred());

namespace {

constexpr uint8_t kPunch = 0x02;
// Held for k = 0 to 6, 15 to 21 and 33 to 48, empty between: 7 + 8 + 7 + 11 + 16 = 49 steps.
// ThePunches times its knocks by the hold that starts at 33.
constexpr std::array<PadInputRecord, 49> BrakklodPunches() {
    std::array<PadInputRecord, 49> r{};
    for (std::size_t k = 0; k < r.size(); ++k) {
        const bool held = k < 7 || (k >= 15 && k < 22) || k >= 33;
        // The zero is written as uint8_t so that both branches have the type of kPunch; with a
        // plain 0 the result would be an int.
        r[k] = PadStep(held ? kPunch : uint8_t{0}, 0, 0);
    }
    return r;
}
constexpr auto kPunches = BrakklodPunches();

} // namespace

// Points into kPunches without copying it, and ThePunches hands the same list out twice, so it
// must stay constant.
const PadInputList Ev0038BrakklodPunches = {kPunches.data(), static_cast<uint32_t>(kPunches.size())};

namespace {

constexpr int32_t kMusic = 92, kFirstVoice = 679;
// The zoom is about a fifth of the usual angle, 1820 against 9102, which brings the punch up close
// for a moment.
constexpr int32_t kUsual = 0x238E, kPunchZoom = 0x071C;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr int32_t kTorvyStands = 10, kTorvyKnockedBack = 62;
constexpr int32_t kBrakklodGestures = 29, kBrakklodWarns = 30, kBrakklodDemands = 31;
// Entries of the libraries' action tables.
constexpr int32_t kTorvyIdle = 79, kTorvyRuns = 47, kZibexIdle = 1, kZibexRuns = 4, kZibexWaits = 123;
constexpr int32_t kBrakklodStands = 82;
constexpr Vec3 kBrakklodAt = {87.9f, 72.7f, 252.8f};
constexpr Vec3 kTorvyStart = {34.9f, 60.9f, 427.1f};
// Angles about x, y and z in that order, as Turn hands them on; the middle one is the facing.
constexpr int32_t kTorvyTurn[3] = {0x0ED9, 0x79CE, 0xFBF7}, kBrakklodTurn[3] = {0xFF96, 0xDEF7, 0x0012};
constexpr int32_t kTorvyFacesHim[3] = {0xFF6E, 0x62D6, 0xFFA2};

TexPackTableEntry Packs[3];
TexList* BrakklodTexlist = nullptr;
// Stays null when the data modules are not loaded at binding time.
const Action* BrakklodStands = nullptr;

Task* Torvy() { return EV_GetPlayer(0); }
Task* Brakklod() { return EV_GetPlayer(kEv0038BrakklodSlot); }
Task* Zibex() { return EV_GetPlayer(kEv0038ZibexSlot); }

void Turn(Task* t, const int32_t (&angles)[3]) { EV_SetAngle(t, angles[0], angles[1], angles[2]); }
void Place(Task* t, Vec3 at, const int32_t (&angles)[3]) {
    EV_SetPosition(t, at.x, at.y, at.z);
    Turn(t, angles);
}
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) { ZibexPlays(Zibex(), a, speed, mode, blend); }
void Brak(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), a, BrakklodTexlist, speed, mode, blend);
}
void Fresh(Task* t) { EV_ClearMotionQueue(t); }
// The line's voice and the line for its frames, the window closed after.
void Speak(int line, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(frames, Ev0038Lines.Line(static_cast<std::size_t>(line)));
}
// The camera is aimed at the task and not at a fixed point, 6 above its position, so the aim has
// to be dropped with EV_CameraLookOff before a shot with angles of its own.
void LookAtBrakklod(float x, float y, float z, int32_t roll) {
    EV_CameraMoveA(EventCurve::Linear, 0, x, y, z);
    EV_CameraLookAtTask(EventCurve::Linear, 0, Brakklod(), 0.0f, 6.0f, 0.0f, roll);
}

void TheThreePlaced() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    Place(Torvy(), kTorvyStart, kTorvyTurn);
    EV_CreatePlayer(kEv0038BrakklodSlot, BrakklodMain, kBrakklodAt.x, kBrakklodAt.y, kBrakklodAt.z, kBrakklodTurn[0],
                    kBrakklodTurn[1], kBrakklodTurn[2]);
    EV_CreatePlayer(kEv0038ZibexSlot, ZibexMain, 39.4f, 51.4f, 450.7f, 0x0ED9, 0x8521, 0xFBF7);
    EV_Wait(1);
    // Torvy and Brakklod get the same places and turns again one frame after the players are
    // created, so whatever that frame did to them is undone before the run starts.
    Place(Torvy(), kTorvyStart, kTorvyTurn);
    Place(Brakklod(), kBrakklodAt, kBrakklodTurn);
    TorvyPlays(TorvyLibraryAction(kTorvyRuns), 2.5f, kLoop, 0);
    Brak(BrakklodStands, 1.0f, kLoop, 0);
    Zib(ZibexLibraryAction(kZibexRuns), 2.5f, kLoop, 0);
    EV_Wait(1);
}

void TheRunUp() {
    SetMusic(kMusic);
    EV_CameraPerspective(EventCurve::Linear, 0, kUsual);
    EventShot(EventCurve::Linear, 0, 112.3f, 76.2f, 252.8f, 0x008C, 0x6E8A, 0);
    EV_MoveToPointEx(Torvy(), 57.2f, 73.1f, 286.5f, 1.75f, 0.06f);
    EV_MoveToPointEx(Zibex(), 56.7f, 73.1f, 315.3f, 1.75f, 0.06f);
    EV_CameraMoveA(EventCurve::Linear, 110, 88.7f, 76.2f, 242.3f);
    // The run is given a fixed time and its arrival is not checked: 110 frames here and 15 below,
    // then both queues are cleared and the runners stand.
    EV_Wait(110);
    EV_CameraMoveA(EventCurve::Linear, 120, 86.8f, 76.2f, 241.5f);
    EV_Wait(15);
    Fresh(Torvy());
    Fresh(Zibex());
    TorvyPlays(TorvyLibraryAction(kTorvyIdle), 1.0f, kLoop, 0);
    Zib(ZibexLibraryAction(kZibexIdle), 1.0f, kLoop, 0);
    Turn(Torvy(), kTorvyFacesHim);
    EV_SetAngle(Zibex(), 0xFF6E, 0x6600, 0xFFA2);
    EV_Wait(20);
    // The greeting; Brakklod's entries and Torvy's take the scene's bits.
    SaveCollisionBytes(Torvy(), Ev0038.torvyCollision);
    EV_SetCollisionEntryBits(Torvy());
    EV_SetCollisionEntryBits(Brakklod());
    EventShot(EventCurve::Linear, 0, 83.6f, 73.7f, 264.0f, 0x0276, 0xF930, 0);
    EV_CameraMoveA(EventCurve::Linear, 45, 83.6f, 78.7f, 264.0f);
    Speak(0, 45);
    EV_MsgClose();
    EV_CameraMoveA(EventCurve::Linear, 120, 83.5f, 79.7f, 264.4f);
    EV_Wait(20);
}

// Torvy thrown 30 back along -x and +z, a little off the ground, then
// standing again turned as `after`.
void KnockedBack(int32_t afterY) {
    Fresh(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyKnockedBack), 2.0f, kOnce, 4);
    EV_Wait(5);
    // The guard is needed because the position is read straight from the task's work.
    if (Task* t = Torvy()) {
        const Vec3 p = t->work->position;
        // Start and end are both 0.8 above where he stands, so he slides level: from (57.1, 73.1,
        // 287) he goes to (27.1, 73.9, 317) in 15 frames, the length of the wait below.
        EV_SetMoveObj(t, p.x, p.y + 0.8f, p.z, p.x - 30.0f, p.y + 0.8f, p.z + 30.0f, 15);
    }
    EV_Wait(15);
    EV_SetAngle(Torvy(), kTorvyFacesHim[0], afterY, kTorvyFacesHim[2]);
    TorvyPlays(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    EV_Wait(15);
}

void ThePunches() {
    EV_CameraLookOff();
    LookAtBrakklod(57.4f, 77.6f, 284.1f, 0);
    EV_CameraPerspective(EventCurve::Linear, 0, kUsual);
    EV_SetAngle(Zibex(), 0x0091, 0x99BA, 0xFF68);
    Fresh(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 0);
    // With his queued stand cleared, the pad input alone drives Brakklod; otherwise the looping
    // motion would still be in the queue.
    Fresh(Brakklod());
    EV_StartThread(kEv0038BrakklodSlot, &Ev0038BrakklodPunches);
    EV_Wait(20);
    EV_CameraPerspective(EventCurve::Linear, 0, kPunchZoom);
    EV_Wait(15);
    EV_CameraPerspective(EventCurve::Linear, 0, kUsual);
    LookAtBrakklod(48.7f, 76.1f, 269.7f, 0xF800);
    // 20 + 15 = 35 frames have passed since the punches began. Counting a step to a frame, that is
    // just after step 33, where the third and longest hold starts, so Torvy flies back as that
    // blow comes. The second round waits the same 35.
    KnockedBack(kTorvyFacesHim[1]);
    EV_Wait(15);
    // Both are put back for the second round, since the first knock moved Torvy 30 along x and z;
    // without this he would start it from out there.
    EV_SetPosition(Torvy(), 57.1f, 73.1f, 287.0f);
    EV_SetPosition(Brakklod(), kBrakklodAt.x, kBrakklodAt.y, kBrakklodAt.z);
    Fresh(Torvy());
    Fresh(Brakklod());
    TorvyPlays(TorvyLibraryAction(kTorvyIdle), 1.0f, kLoop, 0);
    Brak(BrakklodStands, 1.0f, kLoop, 0);
    EV_Wait(1);
    // Again, seen from behind Torvy.
    Place(Zibex(), {86.5f, 72.1f, 369.0f}, {0x0091, 0x89DC, 0xFF68});
    EV_CameraMoveA(EventCurve::Linear, 0, 43.5f, 76.1f, 310.4f);
    // The aim at Brakklod is dropped before the camera is tied to Torvy.
    EV_CameraLookOff();
    EV_CameraLookAtTask(EventCurve::Linear, 0, Torvy(), 0.0f, 6.0f, 0.0f, 0xFB00);
    EV_CameraMoveA(EventCurve::Linear, 60, 49.6f, 76.8f, 300.1f);
    Fresh(Brakklod());
    EV_StartThread(kEv0038BrakklodSlot, &Ev0038BrakklodPunches);
    EV_Wait(35);
    KnockedBack(0x5A00);
}

void TheDemand() {
    EV_SetAngle(Brakklod(), 0, 0xD500, 0);
    Brak(BrakklodEvMotion(kBrakklodGestures), 1.0f, kLoop, 16);
    EV_CameraLookOff();
    EventShot(EventCurve::Cosine, 45, 60.8f, 75.9f, 286.2f, 0x0618, 0x65AA, 0xFEB3);
    SetFaceFor(Torvy(), kEv0038AskFaceJapanese, kEv0038AskFaceEnglish);
    Speak(1, 45);
    EV_MsgClose();
    EV_ClearFaceAnim(Torvy());
    EventShot(EventCurve::Linear, 0, 24.1f, 80.6f, 345.9f, 0xFF18, 0xF135, 0xFEB3);
    // The drift lasts 200 frames, longer than the two lines and the pause under it (60 + 90 + 30 =
    // 180), so the camera does not stop before the next cut.
    EventShot(EventCurve::Linear, 200, 17.7f, 80.8f, 343.1f, 0xFF18, 0xEB35, 0xFEB3);
    // He is moved up to Torvy at the moment of a cut, so no walk is needed.
    EV_SetPosition(Brakklod(), 54.5f, 73.5f, 297.0f);
    Brak(BrakklodEvMotion(kBrakklodWarns), 1.0f, kOnce, 2);
    Brak(BrakklodEvMotion(kBrakklodDemands), 1.0f, kLoop, 0);
    NewFace(Brakklod(), "FCDE");
    Speak(2, 60);
    EV_ClearFaceAnim(Brakklod());
    EV_ClearCollisionEntryBit(Torvy());
    EV_ClearCollisionEntryBit(Brakklod());
    NewFace(Brakklod(), "EFCD");
    Speak(3, 90);
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
    EV_Wait(30);
    // Torvy refuses.
    EventShot(EventCurve::Linear, 0, 47.9f, 79.7f, 266.7f, 0x0118, 0x7A32, 0xFEB3);
    EV_CameraMoveA(EventCurve::Linear, 180, 48.9f, 79.5f, 259.8f);
    // Written out and not left to Speak, because the face has to be set between the voice and the
    // timed text.
    EV_PlayVoiceAfter(kFirstVoice + 4);
    NewFace(Torvy(), "FFF");
    EV_MsgShowTimed(50, Ev0038Lines.Line(4));
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    EV_Wait(40);
    StopAllSounds();
}

// The scene gives Torvy's entries two bits and takes back one: his entries
// get back the bytes they had, so none is left centred on the world.
void CleanUp() {
    StopAllSounds();
    EV_ClearMoveObjAll();
    EV_ClearCollisionEntryBit(Torvy());
    EV_ClearCollisionEntryBit(Brakklod());
    // Comes after the bit has been cleared, so the saved bytes have the last word. Brakklod needs
    // no such restoring, as he is removed below.
    RestoreCollisionBytes(Torvy(), Ev0038.torvyCollision);
    EV_SetPosition(Torvy(), kEv0038EndX, kEv0038EndY, kEv0038EndZ);
    EV_SetAngle(Torvy(), 0, kEv0038EndFacing, 0);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0038BrakklodSlot);
    EV_RemovePlayer(kEv0038ZibexSlot);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// The work is cleared for play only: clean-up still needs the collision bytes saved in it.
void Ev0038Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0038);
        TheThreePlaced();
        TheRunUp();
        ThePunches();
        TheDemand();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0038Header = {Ev0038Main, Packs};

void BindEv0038() {
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    Packs[0] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    Packs[1] = {"BRAKKLOD", BrakklodTexlist};
    Packs[2] = {nullptr, nullptr};
    // The table is looked up only once the data modules are loaded; entry 82 is the stand that
    // Brak queues between the punches.
    BrakklodStands = AreDataModulesLoaded()
                         ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kBrakklodStands)
                         : nullptr;
}
