// Before the fight with the water creature's sixth form.
#include "events/scripts/brakklod/ev0099.h"

#include "characters/zibex/zibex.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/hover_pod.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays the talk before a boss fight, with Brakklod, a Zibex made for the scene, a hover pod and a
// posed creature. TheArena creates and poses them, and the three parts after it run in order,
// moving them and sending them off as their shots end. No work fields are used: the actors are
// found again through their slot or getter. Packs must be bound beforehand, and CleanUp clears
// away whatever a skip has left and puts Brakklod at the fight's start.
Ev0099Work Ev0099;

constexpr EventMessageTable<11> Ev0099Lines = EnglishInEverySlot<11>({
    "\x07" "Beaten again! Curse you!",                   // 0 Graxol, voice 1146
    "\x07" "Zibex!",                                     // 1 Brakklod, voice 1147
    "\x07" "There you are at last.\nAbout time!",        // 2 Zibex, voice 1148
    "\x07" "I'll be back, you hear me?",                 // 3 Graxol, voice 1149
    "\x07" "Hey, wait!",                                 // 4 Brakklod, voice 1150
    "\x07" "I'd better leave him to Zibex\nfrom here.",  // 5 Brakklod, voice 1151
    "\x07" "He'll manage.",                              // 6 Brakklod, 1151 goes on
    "\x07" "Now, back to Serapholm and\nthe great gem.", // 7 Brakklod, voice 1152
    "\x07" "What?!",                                     // 8 Brakklod, voice 1153
    "\x07" "Haven't you had enough yet?",                // 9 Brakklod, voice 1154
    "\x07" "Nothing will stop me making\nthe gem whole!", // 10 Brakklod, voice 1155
});
static_assert(Ev0099Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 77, kFirstMusic = 31, kFightMusic = 37;
constexpr int32_t kPodHum = 1337, kPodJet = 1341;
// A number of the scene's own that stands in for an owner when the hum is started.
constexpr uintptr_t kPodHumKey = 0xCB80001;
constexpr int32_t kRuns = 56, kStands = 82;             // his library's actions
constexpr int32_t kZibexStands = 123, kZibexWatches = 1, kZibexRuns = 4; // Zibex's
constexpr int kPodHovers = 5;                           // the pod's motion that bobs in place
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr Vec3 kPodAt = {0.0f, 780.00f, -386.04f};
constexpr Vec3 kUpAtThePod = {0.0f, 803.00f, -387.04f};

// Index 0 is the pod's pack and index 1 Zibex's; PodHovers and ZibexDoes count on that order.
TexPackTableEntry Packs[3];

Task* Brakklod() { return BrakklodPlayer(); }
Task* Zibex() { return EV_GetPlayer(kEv0099ZibexSlot); }
bool JapaneseVoice() { return SpeechLanguage == 0; }
bool EnglishVoice() { return SpeechLanguage == 1; }
// Turns the number into the pointer type the sound call takes. It serves as a key, and nothing
// here reads through it.
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number

void Does(int32_t entry, float speed) {
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(entry), BrakklodSceneTexlist(), speed, kLoop, 0);
}
void ZibexDoes(int32_t entry, float speed, uint8_t blend) {
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), Packs[1].list, speed, kLoop, blend);
}
// Motion numbers count from 1 and the table from 0, so motion 5 is entry 4. With no table a null
// action is queued instead of reading through the null pointer.
void PodHovers() {
    const EventMotionEntry* pod = EventActorModelSlots.hoverPodMotions;
    EV_QueueAction(EV_GetHoverPod(), pod ? pod[kPodHovers - 1].action : nullptr, Packs[0].list, 1.0f, kLoop, 0);
}
void Lens(int32_t angle) { EV_CameraPerspective(Lin, 1, angle); }
void Line(int32_t line) { EV_MsgShow(Ev0099Lines.Line(static_cast<std::size_t>(line))); }
int32_t VoiceOf(int32_t line) { return 1146 + line - (line >= 7 ? 1 : 0); }
// The line, then its voice (the order of this scene's later lines).
void LineThenVoice(int32_t line) {
    Line(line);
    EV_PlayVoiceAfter(VoiceOf(line));
}
void Face(const char* letters) { EV_SetFaceAnim(Brakklod(), letters); }
// The two voices run for different lengths, so the scene calls this at two moments, each with the
// test for one language, and the face stops with the voice being heard.
void FaceOff(bool now) {
    if (now) EV_ClearFaceAnim(Brakklod());
}

void TheArena() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    SetMusic(kFirstMusic);
    PlaceTask(Brakklod(), {-79.19f, 743.22f, -549.67f}, 0, 0xA9F4, 0xFCCF);
    EV_CreatePlayer(kEv0099ZibexSlot, ZibexMain, -44.90f, 745.65f, -231.87f, 0x02CE, 0x725E, 0x0119);
    EV_CreateHoverPod(kPodAt.x, kPodAt.y, kPodAt.z, 0, 0x4000, 0);
    const Vec3 below = kEv0099CreatureBelow;
    // The creature is made now, at kEv0099CreatureBelow, and stays there until TheCreatureRises
    // moves it up.
    EV_CreateBossPoseB(below.x, below.y, below.z, 0, 0, 0, 910);
    // A frame for the new actors to come up before motions are queued on them.
    EV_Wait(1);
    Does(kStands, 1.0f);
    ZibexDoes(kZibexStands, 1.0f, 0);
    EV_ClearMotionQueue(EV_GetHoverPod());
    PodHovers();
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 0x0100);
    Lens(0x1C72);
    CameraShot(Lin, 0, {161.73f, 833.99f, -87.22f}, 0xF494, 0x1A0C, 0xFA00);
    EV_CameraMoveA(Lin, 90, 141.27f, 837.52f, -73.28f);
    EV_Wait(90);
    Lens(0x1555);
    CameraShot(Lin, 0, {-80.66f, 752.11f, -184.75f}, 0x01CA, 0xEB29, 0);
    EV_CameraMoveA(Lin, 60, -88.49f, 751.40f, -170.81f);
    PlaySoundAt(kPodHum, Owner(kPodHumKey), 1, 30, 180, kPodAt.x, kPodAt.y, kPodAt.z);
    EV_Wait(60);
}

// Shots 3 to 5: Graxol's cry, Brakklod runs up to Zibex, Zibex's tease.
void HeMeetsZibex() {
    Lens(0x1555);
    CameraShot(Ease, 0, {-21.03f, 780.50f, -342.65f}, 0x07CA, 0xE8AD, 0);
    CameraShot(Ease, 140, {-27.75f, 780.50f, -346.99f}, 0x07CA, 0xE5A5, 0);
    // He is moved to the start of his run while the shot is on Graxol. The running motion loops
    // from here, but he covers no ground until EV_MoveToPointEx, 100 + 10 + 45 = 155 frames later.
    PlaceTask(Brakklod(), {139.57f, 743.65f, -265.68f}, 0x01CB, 0xBFF7, 0xFD71);
    Does(kRuns, 2.5f);
    EV_PlayVoiceAfter(VoiceOf(0));
    Line(0);
    PodHovers();
    EV_Wait(100);
    EV_MsgClose();
    CameraShot(Ease, 0, {-45.56f, 747.81f, -254.17f}, 0x02CA, 0x8431, 0);
    EV_Wait(10);
    CameraShot(Ease, 45, {-67.74f, 748.20f, -238.33f}, 0x02CA, 0xB831, 0);
    EV_Wait(45);
    constexpr Vec3 kBesideZibex = {21.97f, 747.63f, -253.90f};
    EV_MoveToPointEx(Brakklod(), kBesideZibex.x, kBesideZibex.y, kBesideZibex.z, 1.75f, 0.06f);
    EV_Wait(15);
    EV_CameraMoveA(Ease, 30, -62.60f, 748.20f, -264.83f);
    EV_PlayVoiceAfter(VoiceOf(1));
    Line(1);
    EV_Wait(30);
    EV_MsgClose();
    // His run takes about 70 frames; where the arena's posts stand in his way
    // he is put beside Zibex after three seconds rather than the scene
    // waiting on him for ever.
    WaitBrakklodsWalk(kBesideZibex, 180);
    Does(kStands, 1.0f);
    // Turned by hand, since the run leaves him facing the way he came.
    EV_SetAngle(Brakklod(), 0x0317, 0x8772, 0);
    EV_LookAlong(Brakklod(), kUpAtThePod.x, kUpAtThePod.y, kUpAtThePod.z);
    ZibexDoes(kZibexWatches, 0.8f, 8);
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 10.0f, 0.0f);
    EV_Wait(15);
    CameraShot(Ease, 0, {2.16f, 750.65f, -257.31f}, 0x02CA, 0xB931, 0);
    EV_Wait(45);
    Lens(0x11C7);
    CameraShot(Ease, 0, {65.22f, 763.05f, -288.32f}, 0xF8CA, 0x5831, 0);
    EV_CameraMoveA(Ease, 120, 79.09f, 766.04f, -297.68f);
    EV_SetFaceAnim(Zibex(), "CFED");
    EV_Wait(10);
    EV_PlayVoiceAfter(VoiceOf(2));
    Line(2);
    EV_Wait(50);
    // The English voice loses its face after 50 frames, the Japanese after 70; the text stays up
    // for both.
    if (EnglishVoice()) EV_ClearFaceAnim(Zibex());
    EV_Wait(20);
    if (JapaneseVoice()) EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
}

// Shots 6 and 7: Graxol swears to return and flies off; Zibex after him.
void GraxolFliesOff() {
    Lens(0x238E);
    CameraShot(Lin, 0, {18.65f, 778.13f, -373.26f}, 0x0F94, 0x2E0C, 0xFD00);
    EV_SetHoverPodMode(5);
    EV_Wait(5);
    Lens(0x238E);
    CameraShot(Lin, 0, {18.65f, 778.13f, -373.26f}, 0x0F94, 0x2E0C, 0xFD00);
    CameraShot(Lin, 70, {69.36f, 771.59f, -342.66f}, 0x0D94, 0x2C0C, 0xFD00);
    // Both looks were set in HeMeetsZibex and would hold on through the new shots.
    EV_LookOff(Brakklod());
    EV_LookOff(Zibex());
    EV_PlayVoiceAfter(VoiceOf(3));
    // A slow rise of 5 units with a turn, over 50 frames; the flight away is ordered 40 frames
    // later.
    EV_MoveTurnHoverPod(0.0f, 785.00f, -386.04f, 0, -0x4000, 0, 50, 0);
    Line(3);
    EV_Wait(25);
    // Zibex sets off 30 frames ahead of the cut at which his running motion starts, so he is
    // already under way in that shot.
    EV_MoveToPointEx(Zibex(), -217.33f, 748.34f, -350.01f, 1.75f, 0.06f);
    EV_Wait(15);
    EV_LookAlong(Brakklod(), -50.33f, 748.34f, -350.01f);
    CameraShot(Lin, 35, {73.58f, 769.95f, -340.54f}, 0x0D94, 0x2D0C, 0xFD00);
    EV_SetHoverPodJet(1);
    EV_MoveTurnHoverPod(-300.00f, 755.00f, -400.00f, 0, 0, 0, 90, 1);
    PlaySoundAtPos(kPodJet, nullptr, 0, 120, kPodAt.x, kPodAt.y, kPodAt.z);
    EV_Wait(15);
    Lens(0x3111);
    CameraShot(Lin, 0, {6.53f, 754.66f, -268.14f}, 0x0194, 0x390C, 0xFD00);
    EV_CameraMoveA(Ease, 45, 44.75f, 753.63f, -254.47f);
    ZibexDoes(kZibexRuns, 2.75f, 0);
    EV_PlayVoiceAfter(VoiceOf(4));
    EV_MsgShowTimed(20, Ev0099Lines.Line(4));
    EV_MsgClose();
    EV_Wait(10);
    // He has gone for good, and Zibex() must not be used after this.
    EV_RemovePlayer(kEv0099ZibexSlot);
}

// Shots 8 and 9: home to the gem, but the creature rises; his vow.
void TheCreatureRises() {
    CameraShot(Lin, 0, {15.56f, 749.26f, -262.51f}, 0x0894, 0xA80C, 0);
    EV_CameraMoveA(Lin, 360, 12.79f, 749.26f, -258.35f);
    LineThenVoice(5);
    Face("CEDCD");
    EV_Wait(50);
    FaceOff(JapaneseVoice());
    // Only the text changes; voice 1151 is still speaking, so LineThenVoice would be wrong here.
    Line(6);
    EV_Wait(10);
    FaceOff(EnglishVoice());
    // FaceFor can give null, and then the face is left as it is.
    if (const char* face = FaceFor("CEDCD", "D")) Face(face);
    EV_Wait(50);
    FaceOff(JapaneseVoice());
    EV_Wait(25);
    EV_FreeHoverPod();
    LineThenVoice(7);
    Face("ECED");
    EV_Wait(30);
    // Brought up while the camera is still on Brakklod. At z -400 it is close to the point he is
    // about to look up at, z -387.
    EV_SetBossPoseBPos(5.40f, 750.00f, -400.00f);
    EV_SetBossPoseBAng(0, 0x4000, 0);
    EV_Wait(10);
    Face("CEDCD");
    EV_Wait(90);
    FaceOff(JapaneseVoice());
    EV_Wait(15);
    // The music stops 30 frames before the fight's begins, which leaves his look up in silence.
    StopMusic();
    EV_LookOff(Brakklod());
    EV_LookAlong(Brakklod(), kUpAtThePod.x, kUpAtThePod.y, kUpAtThePod.z);
    EV_Wait(9);
    FaceOff(EnglishVoice());
    EV_Wait(21);

    CameraShot(Lin, 0, {8.67f, 751.87f, -235.23f}, 0x0994, 0xF80C, 0);
    EV_CameraMoveA(Lin, 200, 6.90f, 748.38f, -220.75f);
    SetMusic(kFightMusic);
    // Both lines keep the same beat: 80 frames with a moving face, then 30 with it still, the text
    // staying up.
    for (const auto& [line, face] : {std::pair{8, "FEFF"}, std::pair{9, "EDFF"}}) {
        LineThenVoice(line);
        Face(face);
        EV_Wait(80);
        FaceOff(true);
        EV_Wait(30);
    }
    // Motion 9 plays once and leads into motion 8, which loops to the end of the scene.
    EV_QueueAction(Brakklod(), BrakklodEvMotion(9), BrakklodSceneTexlist(), 1.0f, kOnce, 2);
    EV_QueueAction(Brakklod(), BrakklodEvMotion(8), BrakklodSceneTexlist(), 1.0f, kLoop, 0);
    LineThenVoice(10);
    Face("FFFF");
    EV_Wait(70);
    FaceOff(true);
    EV_Wait(10);
    // A second stretch of face for the same line, after a pause of 10 frames.
    Face("FFE");
    EV_Wait(40);
    FaceOff(true);
    EV_MsgClose();
    EV_Wait(60);
}

// Played or skipped the creature has its own pose back for the fight and
// he stands at the fight's start.
void CleanUp() {
    HandBackControl();
    EV_StopPlayer(0);
    // Zibex and the pod are already gone when the scene has played through; these two calls matter
    // for a skip before that.
    EV_RemovePlayer(kEv0099ZibexSlot);
    EV_FreeHoverPod();
    EV_FreeBossPoseB();
    PlaceBrakklod(kEv0099FightStart, 0);
    EV_Wait(1);
}

} // namespace

void Ev0099Main(int32_t mode) {
    if (mode == EventMode::Play) {
        TheArena();
        HeMeetsZibex();
        GraxolFliesOff();
        TheCreatureRises();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0099Header = {Ev0099Main, Packs};

void BindEv0099() {
    // The order of the names sets the indexes in Packs, so the pod's has to come first and Zibex's
    // second.
    BindBrakklodScenePacks(Packs, {"EV_GRAXMOBLE0", "ZIBEX"});
}
