// Ryn and the bird catch up with Zibex.
#include "events/scripts/zibex/ev0012.h"

#include "characters/frame/character_frame.h"
#include "characters/ryn/ryn.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_trace.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays Ryn and the bird meeting Zibex in the street. Loading fetches the sound bank, playing
// clears the shared work and runs four beat functions in order, and clean-up removes Ryn and the
// bird and sets Zibex on his end place. The first beat creates both guests and the later ones
// steer them: Ryn as a player, the bird mostly by offsets from Ryn, so she has to exist first.
// BindEv0012 fills the texture lists and bird models that the beats use, and the accessors near
// the end hand out the same bird.
Ev0012Work Ev0012;

constexpr EventMessageTable<8> Ev0012Lines = EnglishInEverySlot<8>({
    "\x07" "Zibex! Hey, wait for me!",                 // 0 Ryn, voice 497
    "\x07" "It's been ages, hasn't it?",               // 1 Ryn, voice 498
    "\x07" "R-Ryn?!\nWhat are you doing here?",         // 2 Zibex, voice 499
    "\x07" "What's wrong with you?\nAren't you glad?",  // 3 Ryn, voice 500
    "\x07" "Listen, this little\nbird is in trouble.",  // 4 Ryn, voice 501
    "\x07" "So you'll be its\nbodyguard for a while!",  // 5 Ryn, voice 501
    "\x07" "No way. Not a chance.",                     // 6 Zibex, voice 502
    "\x07" "Then we'll just\ntag along anyway!",        // 7 Ryn, voice 503
});
static_assert(Ev0012Lines.AllCentred());

namespace {

// The street: Zibex walks off down it, Ryn comes running from up it.
constexpr Vec3 kZibexFirst = {-534.2f, 0.01f, 1190.0f};
constexpr Vec3 kZibexSecond = {-534.2f, 0.01f, 1200.0f};
constexpr Vec3 kZibexMeets = {-534.2f, 0.01f, 1203.0f};
constexpr Vec3 kRynFirst = {-534.2f, 0.0f, 1300.0f};
constexpr Vec3 kRynUpTheStreet = {-530.0f, 0.0f, 1290.0f};
constexpr Vec3 kRynRunsTo = {-533.0f, 0.0f, 1245.0f};
constexpr Vec3 kRynCloser = {-534.2f, 0.0f, 1232.0f};
constexpr Vec3 kRynBeside = {-534.2f, 0.0f, 1212.0f};
constexpr Vec3 kRynSteps = {-534.2f, 0.0f, 1209.0f};
// The bird's places, from here down, are offsets from Ryn's position and not points in the street.
constexpr Vec3 kBirdFirst = {4.8f, 2.5f, 0.4f};
constexpr Vec3 kBirdBeside = {2.3f, 2.5f, 2.4f};
constexpr Vec3 kBirdHeld = {4.5f, 8.0f, 0.2f};
constexpr Vec3 kBirdOnHand = {0.0f, 1.0f, -0.6f};
constexpr Vec3 kBirdLater = {0.2f, 1.0f, -0.6f};

// Zibex's event motions F (60 frames), G (15) and H (32); Ryn's R (30).
enum ZibexMotion : int32_t { kZF = 60, kZG = 61, kZH = 62 };
constexpr int32_t kRynR = 40;
// Entries of the action tables.
constexpr int32_t kZibexStands = 1, kZibexStartled = 122;
constexpr int32_t kRynRuns = 44, kRynWaves = 56, kRynTalks = 69, kRynTalksOn = 70;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
// Her run of 20 units at 0.9 takes well under this.
constexpr int32_t kRynRunFrames = 150;

constexpr int32_t kSoundSet = 79, kMusic = 6, kChirp = 1333, kStopped = 1325, kFirstVoice = 497;

TexPackTableEntry Packs[4];
TexList* RynTexlist = nullptr;
// Both bird arrays are filled by BindEv0012 and share one index, so a model goes with its own
// list.
TexList* BirdTexlists[2] = {};
Action* BirdActions[2] = {}; // the bird's first and second models

Task* Zibex() { return EV_GetPlayer(0); }
Task* Ryn() { return EV_GetPlayer(kEv0012RynSlot); }
Task* Bird() { return Ev0012.bird; }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
const Action* RynAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___RYN_ACTIONS", entry) : nullptr;
}

void Place(Task* t, Vec3 at, int32_t rotationY) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, rotationY, 0);
}
void Zib(const Action* action, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Zibex(), action, ZibexList(), speed, mode, blend);
}
void FreshZib(const Action* action, float speed, uint8_t mode, int32_t blend) {
    EV_ClearMotionQueue(Zibex());
    Zib(action, speed, mode, blend);
}
void FreshRyn(const Action* action, float speed, uint8_t mode, int32_t blend) {
    EV_ClearMotionQueue(Ryn());
    EV_QueueAction(Ryn(), action, RynTexlist, speed, mode, blend);
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line - (line > 4 ? 1 : 0));
    EV_MsgShow(Ev0012Lines.Line(static_cast<std::size_t>(line)));
}
void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    if (letters) EV_SetFaceAnim(t, letters);
}

// The bird beside Ryn at `offset`, facing as she does (her heading from her
// stored yaw), its z rotation `roll` more than hers.
void BirdBesideRyn(Vec3 offset, int32_t roll) {
    Task* ryn = Ryn();
    if (!ryn || !Bird()) return;
    const TaskWork* r = ryn->work;
    // The offset is added along the world's axes, not turned with her heading, so it does not
    // swing round when she turns; only the bird's own angle follows hers.
    EV_SetPosition(Bird(), r->position.x + offset.x, r->position.y + offset.y, r->position.z + offset.z);
    EV_SetAngle(Bird(), r->rotation.x, Heading::FromPlayerYaw(PlayerYaw(r->rotation.y)).Units(), r->rotation.z + roll);
}

void BirdPlays(int model, float speed) {
    // Action and texture list are picked by the same index, since each model's boxes take their
    // pictures from its own pack.
    EV_ClearMotionQueue(Bird());
    EV_QueueAction(Bird(), BirdActions[model], BirdTexlists[model], speed, kLoop, 0);
}

// Beats 1 to 6: Ryn calls after him and runs up with the bird.
void SheCalls() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    // Ryn comes before the bird, because BirdBesideRyn reads her work and does nothing while
    // either of them is missing.
    EV_CreatePlayer(kEv0012RynSlot, RynMain, kRynFirst.x, kRynFirst.y, kRynFirst.z, 0, 0, 0);
    EV_Wait(1);
    Place(Zibex(), kZibexFirst, 0x8000);
    Place(Ryn(), kRynFirst, 0);
    Ev0012.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0012.bird, SceneMade::Named, nullptr, "bird");
    BirdBesideRyn(kBirdFirst, 0x200);
    EV_Wait(1);
    EV_SetGroundFlags(Bird(), 0);
    BirdPlays(1, 0.8f);
    BirdBesideRyn(kBirdBeside, 0);
    EV_ClearMotionQueue(Zibex());
    EV_SetPosition(Zibex(), kZibexSecond.x, kZibexSecond.y, kZibexSecond.z);
    EventShotAt(EventCurve::Cosine, 0, {kZibexSecond.x, 8.0f, kZibexSecond.z}, {20.0f, 6.0f, -30.0f});
    EventShotAt(EventCurve::Cosine, 50, {kZibexSecond.x, 7.0f, kZibexSecond.z}, {22.0f, 4.0f, -28.0f});
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 8);
    EV_Wait(20);
    Speak(0);
    Place(Ryn(), kRynUpTheStreet, 0x01C3);
    FreshRyn(RynAction(kRynRuns), 1.3f, kLoop, 1);
    // About 45 units at 0.65 need some 69 frames, but only 10 + 45 = 55 are waited, so she is
    // still running when SheRunsUp moves her closer.
    EV_MoveToPointEx(Ryn(), kRynRunsTo.x, kRynRunsTo.y, kRynRunsTo.z, 0.65f, 0.06f);
    FreshZib(ZibexEvMotion(kZF), 0.25f, kOnce, 8);
    const Vec3 b = At(Bird(), kRynUpTheStreet);
    // The bird flies on an order of its own, to 4 beside and 8 above Ryn's goal. Its 117 frames
    // outlast this function and run on into the next beat.
    EV_SetMoveObj(Bird(), b.x, b.y, b.z, kRynRunsTo.x + 4.0f, kRynRunsTo.y + 8.0f, kRynRunsTo.z, 117);
    EV_Wait(10);
    SetMusic(kMusic);
    EventShotAt(EventCurve::Cosine, 40, {kZibexSecond.x, 7.0f, kZibexSecond.z + 20.0f}, {30.0f, 6.0f, -40.0f});
    EV_Wait(45);
}

// Beats 7 to 13: she runs up and greets him; he steps back startled.
void SheRunsUp() {
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 5.0f, 0.0f);
    FreshZib(ZibexEvMotion(kZG), 0.5f, kLoop, 16);
    Place(Zibex(), kZibexMeets, 0xFE90);
    EV_SetPosition(Ryn(), kRynCloser.x, kRynCloser.y, kRynCloser.z);
    // Half-way between the two, at z (1203 + 1232) / 2 = 1217.5, so the side view is centred on
    // the meeting.
    const Vec3 side = {kZibexMeets.x, 7.0f, (kZibexMeets.z + kRynCloser.z) * 0.5f};
    EV_CameraMoveA(EventCurve::Cosine, 0, side.x - 45.0f, side.y, side.z);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0, 0xC000, 0x200);
    EV_MoveToPointEx(Ryn(), kRynBeside.x, kRynBeside.y, kRynBeside.z, 0.9f, 0.1f);
    EV_MsgClose();
    EV_CameraMoveA(EventCurve::Cosine, 120, side.x - 38.0f, side.y, side.z - 4.0f);
    EV_CameraMoveB(EventCurve::Cosine, 120, 0, 0xC000, 0x300);
    WaitMoveEndWithin(Ryn(), kRynRunFrames);
    Zib(ZibexEvMotion(kZG), 0.5f, kLoop, 8);
    FreshRyn(RynAction(kRynWaves), 0.7f, kOnce, 1);
    EV_Wait(1);
    Face(Ryn(), "EEC0");
    Speak(1);
    EV_ClearFaceAnim(Ryn());
    EV_WaitVoiceEnd();
    // This plays once, 32 frames at 0.4 or about 80, and the loop queued behind it takes over
    // without the script having to wait for the change.
    Zib(ZibexEvMotion(kZH), 0.4f, kOnce, 4);
    Zib(ZibexEvMotion(kZG), 1.0f, kLoop, 4);
    Face(Zibex(), "DBBAA0");
    Speak(2);
    EV_SetMoveObjFollow(Bird(), kBirdHeld.x, kBirdHeld.y, kBirdHeld.z, 100, Ryn());
    EV_Wait(2);
    for (int k = 0; k <= 20; ++k) {
        // Worked out from k and not added up, so rounding does not build up: 20 steps of 0.2 end
        // him 4 back, at z 1199. The last place is not waited on, which makes 21 places in 20
        // frames.
        EV_SetPosition(Zibex(), kZibexMeets.x, kZibexMeets.y, kZibexMeets.z - 0.2f * static_cast<float>(k));
        if (k < 20) EV_Wait(1);
    }
    // The wave was queued to play once, so her queue can run out; the looping talk is queued only
    // afterwards.
    EV_WaitMotionQueueEnd(Ryn());
    EV_SetAngle(Ryn(), 0, 0x8A00, 0);
    FreshRyn(RynAction(kRynTalks), 1.0f, kLoop, 1);
    EV_ClearFaceAnim(Zibex());
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 4.0f, 0.0f);
    EV_MsgClose();
    EV_Wait(10);
    EV_QueueAction(Ryn(), RynAction(kRynTalksOn), RynTexlist, 0.75f, kLoop, 1);
    EV_Wait(20);
}

// Beats 14 to 18: what is wrong with him; the bird in trouble.
void TheBird() {
    EventShotAt(EventCurve::Cosine, 90, {kZibexMeets.x, 7.0f, kZibexMeets.z + 5.0f}, {-40.0f, 5.0f, 10.0f});
    Face(Ryn(), FaceFor("FFFFGF0", "FF"));
    EV_MoveToPointEx(Ryn(), kRynSteps.x, kRynSteps.y, kRynSteps.z, 0.5f, 0.06f);
    Speak(3);
    EV_Wait(15);
    EV_QueueAction(Ryn(), RynAction(kRynTalks), RynTexlist, 0.75f, kLoop, 8);
    EV_Wait(40);
    // How long the face stays depends on the speech language: it is cleared 55 frames into the
    // line for 1 and 65 for 0. The whole wait is 75 for both.
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Ryn());
    EV_Wait(10);
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Ryn());
    EV_Wait(10);
    EV_StopVoice();
    BirdPlays(0, 0.7f);
    BirdBesideRyn(kBirdOnHand, 0);
    FreshRyn(RynEvMotion(kRynR), 0.75f, kLoop, 0);
    EV_Wait(1);
    const Vec3 head = {kEv0012EndX, kEv0012EndY + 7.0f, kEv0012EndZ};
    EV_CameraMoveA(EventCurve::Cosine, 0, head.x, head.y, head.z - 2.0f);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0, 0, 0);
    // CleanUp sets the same angle, so a skip and a full play leave him facing alike.
    EV_SetAngle(Zibex(), 0, kEv0012EndRotationY, 0);
    FreshZib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 12);
    Face(Ryn(), "AGCCGAAAAACEGCCGGDE0");
    Speak(4);
    EV_CameraMoveA(EventCurve::Cosine, 75, head.x - 3.0f, head.y, head.z - 4.0f);
    EV_CameraMoveB(EventCurve::Linear, 40, 0xFC00, 0, 0);
    EV_Wait(40);
    EV_CameraMoveB(EventCurve::Linear, 85, 0xF800, 0, 0);
    EV_MsgShow(Ev0012Lines.Line(5));
    EV_Wait(40);
}

// Beats 19 to 24: he refuses; they will tag along.
void HeRefuses() {
    EV_WaitVoiceEnd();
    EventShotAt(EventCurve::Linear, 0, {kEv0012EndX, 7.0f, kEv0012EndZ}, {-20.0f, 4.0f, -25.0f});
    EV_ClearFaceAnim(Zibex());
    FreshZib(ZibexLibraryAction(kZibexStartled), 2.0f, kOnce, 5);
    Zib(ZibexEvMotion(kZG), 0.8f, kLoop, 4);
    EventShotAt(EventCurve::Linear, 30, {kEv0012EndX, 7.0f, kEv0012EndZ}, {-14.0f, 4.0f, -18.0f});
    EV_SetFaceAnim(Zibex(), "F");
    const Vec3 z = At(Zibex(), {kEv0012EndX, kEv0012EndY, kEv0012EndZ});
    PlaySoundAtPos(kChirp, nullptr, 0, 127, z.x, z.y, z.z);
    // Written out instead of Speak(6), which gives the same 502, because Ryn's face is cleared
    // between voice and text.
    EV_PlayVoiceAfter(kFirstVoice + 5);
    EV_ClearFaceAnim(Ryn());
    EV_MsgShow(Ev0012Lines.Line(6));
    // Shifts the bird by only 0.2 over 300 frames. The waits below give 245 plus the length of the
    // voice, so the move may still be under way when EV_ClearMoveObjAll ends it.
    EV_SetMoveObjFollow(Bird(), kBirdLater.x, kBirdLater.y, kBirdLater.z, 300, Ryn());
    EV_WaitVoiceEnd();
    EV_Wait(15);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
    const Vec3 mid = {kEv0012EndX, 7.0f, (kEv0012EndZ + kRynSteps.z) * 0.5f};
    EV_CameraMoveA(EventCurve::Cosine, 0, mid.x - 35.0f, mid.y + 4.0f, mid.z - 10.0f);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0xF800, 0xC400, 0xFE00);
    // The move above sets the view at once; this one turns it by 0x800, about 11 degrees, in 90
    // frames.
    EV_CameraMoveB(EventCurve::Cosine, 90, 0xF800, 0xBC00, 0xFE00);
    Face(Ryn(), "EEDDEEDDEEED0");
    Speak(7);
    EV_Wait(20);
    // Here language 0 comes first: its face is cleared after 20 frames, that of language 1 after
    // 70.
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Ryn());
    EV_Wait(50);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Ryn());
    EV_Wait(10);
    Zib(ZibexEvMotion(kZG), 0.5f, kLoop, 4);
    EV_Wait(120);
    StopSoundById(kStopped);
    EV_ClearMoveObjAll();
}

void CleanUp() {
    // Moves go first, while the bird and the Ryn it may be following still exist.
    EV_ClearMoveObjAll();
    StopMusic();
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0012RynSlot);
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev0012.bird);
    // Where the played scene ends him, so a skip leaves him there too.
    EV_SetPosition(Zibex(), kEv0012EndX, kEv0012EndY, kEv0012EndZ);
    EV_SetAngle(Zibex(), 0, kEv0012EndRotationY, 0);
}

} // namespace

void Ev0012Main(int32_t mode) {
    if (mode == EventMode::Load) {
        // The bank has a step of its own here and no beat loads it, so playing depends on the load
        // step having come first.
        LoadSoundBank(kSoundSet);
    } else if (mode == EventMode::Play) {
        ClearEventWork(Ev0012);
        SheCalls();
        SheRunsUp();
        TheBird();
        HeRefuses();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0012Header = {Ev0012Main, Packs};

// Any number but 0 and 1 gives null instead of reading outside the two entries; before BindEv0012
// has run, those are null as well.
const Action* Ev0012BirdAction(int model) { return model == 0 || model == 1 ? BirdActions[model] : nullptr; }
TexList* Ev0012BirdTexlist(int model) { return model == 0 || model == 1 ? BirdTexlists[model] : nullptr; }

// The array needs room for one entry more than there are names, for the null pair at the end. A
// name whose list is missing is left out and the next one takes its place, so the list has no
// gaps.
void FillBirdScenePacks(TexPackTableEntry* packs, std::initializer_list<const char*> names) {
    std::size_t n = 0;
    for (const char* name : names) {
        // Only the first letter is looked at: a name beginning with V stands for the second bird
        // model's list, which is null until BindEv0012 has run.
        TexList* list = name[0] == 'V' ? Ev0012BirdTexlist(1) : ProgramTexlist(name);
        if (list != nullptr) packs[n++] = {name, list};
    }
    packs[n] = {nullptr, nullptr};
}

void BindEv0012() {
    // Static, because the pack table and BirdTexlists keep pointers to them after this function
    // returns.
    static TexList firstWing, secondWing;
    BirdTexlists[0] = &firstWing;
    BirdTexlists[1] = &secondWing;
    RynTexlist = ProgramTexlist("RYN");
    Packs[0] = {"VER1_WING", BirdTexlists[0]};
    Packs[1] = {"VER2_WING", BirdTexlists[1]};
    Packs[2] = {"RYN", RynTexlist};
    Packs[3] = {nullptr, nullptr};
    // The actions are built once; the lists and packs above are set afresh on each call.
    if (BirdActions[0] != nullptr) return;
    // The bird: a body with two wings, raised in its second model, held out
    // in its first; stand-ins of our own, each box a picture of its pack.
    const auto bird = [](float wingY, float wingSpan) {
        // Picture 0 is the body and picture 1 serves both wings. wingSpan is a wing's distance
        // from the middle as well as its size, so a wider wing also sits further out.
        return stand_in::Group({stand_in::TexturedBoxNode({{0, 0, 0}, {1.2f, 1.0f, 2.0f}}, 0),
                                stand_in::TexturedBoxNode({{-wingSpan, wingY, 0}, {wingSpan, 0.2f, 1.2f}}, 1),
                                stand_in::TexturedBoxNode({{wingSpan, wingY, 0}, {wingSpan, 0.2f, 1.2f}}, 1)});
    };
    BirdActions[0] = stand_in::Held(bird(0.0f, 1.6f), 32);
    BirdActions[1] = stand_in::Held(bird(0.6f, 1.4f), 30);
}
