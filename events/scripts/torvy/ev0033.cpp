// Graxol meets Torvy and Zibex in Orlumbra and dives at them in his jet pod.
#include "events/scripts/torvy/ev0033.h"

#include <array>

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the meeting with Graxol in seven stages run in order by Ev0033Main. Each stage leaves the
// pods, the held sounds, the camera and the look target where the next one picks them up, so a
// change of timing or place in one carries into those after it. The hover pod has the first part
// of the scene and the jet pod the last, and each is reached through event calls, not through the
// Ev0033 work. CleanUp lets go of all of them and stops the music. BindEv0033 must come first, as
// it supplies the packs and the hover pod's texture list.
Ev0033Work Ev0033;

namespace {

constexpr std::array<const char*, 13> kEnglish = {
    "\x07" "Well, well! The plane boy and his blue pal.", // 0 Graxol, voice 638
    "\x07" "Oh no, it's Old Whiskers!",                   // 1 Torvy, voice 639
    "\x07" "Quiet, you!",                                  // 2 Graxol, voice 640
    "\x07" "I am Professor Graxol Vantermane,",            // 3 Graxol, voice 641
    "\x07" "the finest scientific mind on Earth!",         // 4 Graxol, voice 641
    "\x07" "Whatever you say, Old Whiskers.",              // 5 Zibex, voice 642
    "\x07" "I have a plan, a masterful plan,",             // 6 Graxol, voice 643
    "\x07" "and today I set it in motion!",                // 7 Graxol, voice 643
    "\x07" "That always spells trouble.",                  // 8 Torvy, voice 644
    "\x07" "Don't you dare meddle with it.",               // 9 Graxol, voice 645
    "\x07" "Now, hand over that Murko emerald!",           // 10 Graxol, voice 646
    "\x07" "And if we don't?",                             // 11 Torvy, voice 647
    "\x07" "Then I'll take it the hard way!",              // 12 Graxol, voice 648
};

// Slot 0 runs lines 3-4 and 6-7 together.
constexpr std::array<const char*, 13> kSlotZero = {
    kEnglish[0], kEnglish[1], kEnglish[2],
    "\x07" "I am Professor Graxol Vantermane,\nthe finest scientific mind on Earth!", nullptr, kEnglish[5],
    "\x07" "I have a masterful plan,\nand today I set it in motion!", nullptr, kEnglish[8], kEnglish[9],
    kEnglish[10], kEnglish[11], kEnglish[12],
};

} // namespace

constexpr EventMessageTable<13> Ev0033Lines = {{kSlotZero, kEnglish, kEnglish, kEnglish, kEnglish}};
// Checks the English lines when the file is compiled; the joined lines that slot 0 has of its own
// are not part of this test.
static_assert(EnglishInEverySlot<13>(kEnglish).AllCentred());

namespace {

constexpr int32_t kSoundSet = 75, kSoundSlots = 4, kMusic = 33, kHeld = 1800;
constexpr int32_t kPodHum = 1333, kJetHum = 1334, kJetRoar = 1335, kDive = 1336;
constexpr int32_t kFirstVoice = 638;
constexpr int32_t kTorvyStands = 10, kZibexStands = 15; // 30 and 15 frames
constexpr int kPodMotion = 2;                           // the hover pod's 32-frame motion
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr Vec3 kTargetStart = {995.6f, 118.0f, 724.7f}, kTargetSwing = {970.2f, 125.0f, 777.7f};
constexpr Vec3 kJetHover = {1190.3f, 197.5f, 1100.0f};

TexPackTableEntry Packs[7];
TexList* PodTexlist = nullptr;

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0033ZibexSlot); }
Task* Target() { return Ev0033.lookTarget; }

void Place(Task* t, float x, float y, float z, int32_t facing) {
    EV_SetPosition(t, x, y, z);
    EV_SetAngle(t, 0, facing, 0);
}
// The target is an object: its rotation is kept as given.
void PutTarget(Vec3 at) {
    EV_SetPosition(Target(), at.x, at.y, at.z);
    if (Task* t = Target()) t->work->rotation = {0, 0, 0};
}
// The slide starts from the place passed in, not from where the target happens to be: ThePodSinks
// sends it from kTargetStart again after parking it at (1227.6, 7.0, 651.7).
void SlideTarget(Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(Target(), from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void Line(std::size_t k) { EV_MsgShow(Ev0033Lines.Line(k)); }
void LineFor(int32_t frames, std::size_t k) { EV_MsgShowTimed(frames, Ev0033Lines.Line(k)); }
// Lines 3-4 and 6-7 share a voice.
void Voice(std::size_t line) {
    EV_PlayVoiceAfter(kFirstVoice + static_cast<int32_t>(line) - (line > 4 ? 1 : 0) - (line > 7 ? 1 : 0));
}
// Slot 1 carries the hover pod's hum, slot 2 the jet pod's hum and slot 3 its roar; the dive sound
// is a one-shot and is not steered from here.
void Volume(int32_t slot, int32_t volume, int32_t frames) { SetEventSoundParamA(slot, volume, frames); }
void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    EV_SetFaceAnim(t, letters);
}

void TheHeroesWait() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    // An object for eyes and camera to aim at: both heroes look at it, so moving it turns their
    // gaze, and later the camera follows it in the jet pod's place.
    EV_CreateEffect(Ev0033.lookTarget.Into(), kTargetStart.x, kTargetStart.y, kTargetStart.z, 0, 0, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Target(), 0);
    PutTarget(kTargetStart);
    Place(Torvy(), 952.7f, 123.5f, 726.7f, 0x3E00);
    EV_LookAtTaskPoint(Torvy(), Target(), 7.0f, 8.0f, 8.0f);
    EV_CreatePlayer(kEv0033ZibexSlot, ZibexMain, 947.3f, 123.5f, 705.77f, 0, 0x2D00, 0);
    EV_Wait(1);
    EV_LookAtTaskPoint(Zibex(), Target(), 0.0f, 8.0f, 0.0f);
    Place(Zibex(), 946.3f, 123.5f, 698.77f, 0x1500);
    EV_CreateHoverPod(1000.3f, 186.5f, 810.0f, 0, 0xD600, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(EV_GetHoverPod());
    if (const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions)
        EV_QueueAction(EV_GetHoverPod(), motions[kPodMotion].action, PodTexlist, 1.0f, kLoop, 0);
    EV_CreateGraxolPod(1272.57f, 55.0f, 1191.11f, 0, 0x8800, 0);
    EV_Wait(1);
    EV_SetGraxolPodParam(0.8f);
}

void ThePodSinks() {
    EventShot(EventCurve::Cosine, 0, 973.5f, 133.8f, 740.6f, 0xF800, 0x1E00, 0);
    EventShot(EventCurve::Cosine, 60, 968.4f, 126.7f, 735.8f, 0x0400, 0x2500, 0);
    Voice(0);
    Line(0);
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexStands), ZibexTexlist(), 0.5f, kLoop, 8);
    EV_QueueAction(Torvy(), TorvyEvMotion(kTorvyStands), TorvyTexlist(), 1.0f, kLoop, 8);
    EV_Wait(20);
    SlideTarget(kTargetStart, kTargetSwing, 5);
    EV_Wait(33);
    PutTarget({1227.6f, 7.0f, 651.7f});
    EV_LookOff(Torvy());
    EV_LookOff(Zibex());
    EV_LookAlong(Torvy(), 1000.3f, 136.5f, 810.0f);
    SetMusic(kMusic);
    StartEventSound(1, kPodHum, kHeld);
    Volume(1, -60, 1);
    EV_Wait(1);
    Volume(1, -50, 80);
    EV_Wait(30);
    Place(Torvy(), 943.0f, 123.5f, 724.7f, 0x2000);
    Place(Zibex(), 953.6f, 123.5f, 709.2f, 0x1000);
    SlideTarget(kTargetStart, kTargetSwing, 5);
    // Sinks 40 units, from 186.5 to 146.5, over the same 100 as the camera glide below. Only 30
    // are waited here, so both run on into the next stage.
    EV_MoveHoverPod(1000.3f, 146.5f, 810.0f, 100);
    EventShot(EventCurve::Cosine, 0, 936.3f, 126.2f, 716.7f, 0x0700, 0xA400, 0xFE00);
    EventShot(EventCurve::Cosine, 100, 930.6f, 127.5f, 721.0f, 0x0400, 0xA900, 0xFE00);
    EV_Wait(30);
}

void GraxolNamesHimself() {
    Face(Torvy(), "EECECCDCC0");
    Voice(1);
    LineFor(60, 1);
    EV_ClearFaceAnim(Torvy());
    EventShot(EventCurve::Cosine, 0, 1039.4f, 128.3f, 837.2f, 0x0FA0, 0x298E, 0x0710);
    EV_CameraMoveA(EventCurve::Linear, 50, 1048.1f, 129.1f, 823.7f);
    Volume(1, -40, 40);
    Voice(2);
    LineFor(50, 2);
    // The descent is over by now: 30, 60 and 50 have passed since it began, 140 against its 100.
    EV_SetHoverPodMode(HoverPodMode::Still);
    EventShot(EventCurve::Cosine, 0, 992.4f, 158.0f, 810.3f, 0xEBA0, 0xB88E, 0x0110);
    EV_CameraMoveB(EventCurve::Linear, 15, 0x01A0, 0xB88E, 0x0110);
    Voice(3);
    Line(3);
    EV_Wait(20);
    Line(4);
    EV_Wait(25);
    EventShot(EventCurve::Linear, 75, 996.9f, 158.0f, 805.0f, 0x01A0, 0x988E, 0x0110);
    EV_Wait(75);
    EventShot(EventCurve::Linear, 40, 997.5f, 158.0f, 805.8f, 0x04A0, 0x988E, 0x0110);
    EV_Wait(45);
    EV_WaitVoiceEnd();
}

void TheyAnswerBack() {
    EventShot(EventCurve::Cosine, 0, 941.5f, 128.3f, 704.8f, 0x032C, 0xAB5B, 0);
    EventShot(EventCurve::Linear, 190, 927.3f, 126.3f, 720.2f, 0x0267, 0xA600, 0x0100);
    Face(Zibex(), "CDDDDDC0");
    Voice(5);
    LineFor(30, 5);
    EV_Wait(30);
    EV_ClearFaceAnim(Zibex());
    Voice(6);
    LineFor(110, 6);
    LineFor(100, 7);
    EV_MsgClose();
    EventShot(EventCurve::Linear, 0, 938.6f, 128.7f, 735.0f, 0xFF67, 0xFCB0, 0x0100);
    EV_CameraMoveA(EventCurve::Linear, 100, 942.8f, 128.2f, 735.3f);
    EV_Wait(10);
    // The same mouth string with either voices; the English line is the shorter.
    Face(Torvy(), "CDDAECDCC0");
    Voice(8);
    Line(8);
    EV_Wait(75);
    // With speech language 1 the mouth stops after 75, otherwise after 75 + 15 = 90; both ways
    // wait 90 in all, so the shots that follow keep the same time.
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Torvy());
    EV_Wait(15);
    if (SpeechLanguage != 1) EV_ClearFaceAnim(Torvy());
    EventShot(EventCurve::Cosine, 0, 927.6f, 131.7f, 688.4f, 0x088C, 0xA000, 0xFA00);
    EventShot(EventCurve::Cosine, 160, 912.3f, 127.3f, 715.2f, 0x088C, 0xAA2C, 0xFA00);
    Volume(1, -20, 60);
    EV_MoveHoverPod(1034.9f, 198.5f, 869.7f, 150);
    Voice(9);
    LineFor(60, 9);
    Volume(1, -30, 120);
    Voice(10);
    LineFor(120, 10);
    EV_WaitVoiceEnd();
    EventShot(EventCurve::Cosine, 0, 944.3f, 131.9f, 737.7f, 0xF900, 0, 0);
    EV_CameraPerspective(EventCurve::Cosine, 60, 0x2AAB);
    EV_Wait(1);
    Face(Torvy(), "CDECDCC0");
    Voice(11);
    Line(11);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
}

void ThePodFliesOff() {
    // Replaces the 0x2AAB that TheyAnswerBack moved the perspective to, which would otherwise
    // carry over into the shots after it.
    EV_CameraPerspective(EventCurve::Cosine, 1, 0x3111);
    EV_Wait(1);
    EventShot(EventCurve::Cosine, 0, 912.3f, 127.3f, 715.2f, 0x088C, 0xAA2C, 0xFA00);
    EV_CameraMoveB(EventCurve::Cosine, 160, 0x068C, 0xAA2C, 0xFA00);
    EV_Wait(5);
    Voice(12);
    Line(12);
    Volume(1, 0, 20);
    EV_TurnHoverPod(0, 0x8000, 0, 20, 0);
    EV_Wait(20);
    Volume(1, -20, 30);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    EV_MoveTurnHoverPod(1213.6f, 160.0f, 1146.3f, 0, 0, 0, 60, 0);
    EV_Wait(63);
    Volume(1, -90, 100);
    EV_SetHoverPodJet(HoverPodJet::None);
    EV_MoveTurnHoverPod(1216.0f, 105.3f, 1172.9f, 0, 0x5E00, 0, 60, 0);
    EV_Wait(30);
    EventShot(EventCurve::Cosine, 140, 939.4f, 126.0f, 699.8f, 0x058D, 0x9226, 0xF800);
    EV_Wait(25);
    // The pod goes after 30 + 25 = 55 of its 60-long drop from y 160 to 105.3, and the hum it
    // leaves behind is stopped 4 later.
    EV_FreeHoverPod();
    EV_Wait(4);
    StopEventSound(1);
    EV_MsgClose();
}

void TheJetPodRises() {
    EV_MoveGraxolPod(1188.95f, 198.0f, 1099.02f);
    StartEventSound(2, kJetHum, kHeld);
    Volume(2, 45, 1);
    EV_Wait(1);
    Volume(2, 60, 94);
    EV_Wait(90);
    EV_Wait(4);
    // The move up takes no length, so after 1 + 90 + 4 = 95 the pod is put at its goal outright,
    // whether or not it has arrived; the close shots that follow are framed on that place.
    EV_SetGraxolPodPose(1188.96f, 198.0f, 1099.02f, 0, 0x9E00, 0);
    Volume(2, 80, 1);
    EventShot(EventCurve::Cosine, 0, 1193.3f, 202.0f, 1075.6f, 0x090D, 0x7278, 0);
    EventShot(EventCurve::Linear, 80, 1200.0f, 204.0f, 1079.0f, 0x0B0D, 0x7A78, 0);
    EV_Wait(80);
    EventShot(EventCurve::Linear, 80, 1204.0f, 200.6f, 1076.4f, 0x050D, 0x8378, 0x0200);
    EV_Wait(81);
    // Sets the target beside the jet pod for the camera to aim at: kJetHover lies within 2 units
    // of the pose given to the pod above.
    PutTarget(kJetHover);
    EV_CameraMoveA(EventCurve::Cosine, 0, 1088.4f, 127.7f, 1033.3f);
    EV_CameraMoveA(EventCurve::Cosine, 75, 1076.4f, 135.7f, 1032.3f);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Target(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(80);
    EV_CameraLookOff();
}

void TheJetPodDives() {
    StartEventSound(3, kJetRoar, kHeld);
    Volume(2, 90, 1);
    EventShot(EventCurve::Cosine, 0, 1220.5f, 178.0f, 1155.5f, 0x0210, 0x0C70, 0);
    EV_CameraMoveA(EventCurve::Linear, 40, 1225.4f, 195.0f, 1154.5f);
    StopEventSound(1);
    EV_Wait(1);
    Volume(2, 100, 10);
    EV_GraxolPodJet0();
    EV_Wait(10);
    Volume(2, 80, 1);
    EV_GraxolPodJet2();
    Volume(2, 90, 10);
    EV_Wait(10);
    Volume(2, 70, 110);
    EV_GraxolPodJet0();
    EV_Wait(10);
    Volume(2, 110, 160);
    EV_SetGraxolPodParam(6.0f);
    EV_GraxolPodJet3();
    EV_Wait(20);
    EV_CameraMoveA(EventCurve::Cosine, 0, 1088.4f, 127.7f, 1033.3f);
    EV_CameraMoveA(EventCurve::Cosine, 60, 1076.4f, 135.7f, 1032.3f);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Target(), 0.0f, 0.0f, 0.0f, 0);
    // Target and pod set off for the same point together. The camera aims at the target, whose
    // slide of 60 fits in the 20 + 45 waited before the next cut.
    SlideTarget(kJetHover, {kEv0033DiveX, kEv0033DiveY, kEv0033DiveZ}, 60);
    EV_MoveGraxolPod(kEv0033DiveX, kEv0033DiveY, kEv0033DiveZ);
    EV_Wait(20);
    EV_GraxolPodJet2();
    EV_Wait(45);
    EV_SetAngle(Torvy(), 0, 0, 0);
    Place(Zibex(), 951.4f, 123.5f, 708.07f, 0xFB00);
    EV_GraxolPodJet1();
    Volume(2, 10, 30);
    PlayEventSoundOneShot(kDive, 120, 0, 0);
    EventShot(EventCurve::Cosine, 0, 943.9f, 125.2f, 708.3f, 0x0EA8, 0x9364, 0xFE00);
    EventShot(EventCurve::Cosine, 140, 925.7f, 124.8f, 719.5f, 0x0BAB, 0xA36C, 0);
    EV_Wait(180);
    EV_ClearMoveObjAll();
    StopEventSound(2);
}

// The moves are cleared before the target they slide is freed. The hover pod and the jet hum are
// let go here even though a full play has already done so, since a play can end before those
// stages.
void CleanUp() {
    StopEventSound(2);
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0033ZibexSlot);
    FreeTaskRef(Ev0033.lookTarget);
    EV_FreeHoverPod();
    EV_FreeGraxolPod();
    StopMusic();
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0033Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0033);
        TheHeroesWait();
        ThePodSinks();
        GraxolNamesHimself();
        TheyAnswerBack();
        ThePodFliesOff();
        TheJetPodRises();
        TheJetPodDives();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0033Header = {Ev0033Main, Packs};

void BindEv0033() {
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    int n = 0;
    for (const char* name : {"EV_GRAXMOBLE0", "EV_GRAXMOBLE1", "gxm1jet", "gxm1jetb", "EV_GRAXOL_BODY", "ZIBEX"})
        Packs[n++] = {name, ProgramTexlist(name)};
    // After six names n is 6, the last place in Packs, which takes the null pair that ends the
    // table; a further name needs a larger array.
    Packs[n] = {nullptr, nullptr};
}
