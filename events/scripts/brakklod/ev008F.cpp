// Ossra begs Brakklod at the altar by the water.
#include "events/scripts/brakklod/ev008F.h"

#include <array>

#include "characters/scene/scene.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/past_person.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/water_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays Ossra's scene with Brakklod as a straight script whose waits pace camera, voices, mouths
// and motions. BindEv008F runs beforehand and copies the bound pack list into Packs, from which
// the motions take their texture lists by position. Opening makes Ossra and only then binds her
// motion records; the later beats queue those records on her. HerPeople makes the past's people
// and keeps them in Ev008F.people, which SheWalksOff turns and CleanUp frees. The end is a white
// screen that CleanUp takes off.
Ev008FWork Ev008F;

// All Ossra's.
constexpr EventMessageTable<10> Ev008FLines = EnglishInEverySlot<10>({
    "\x07" "Please, stranger, hear me.",                     // 0 voice 1099
    "\x07" "My father will be here soon.",                   // 1 voice 1100
    "\x07" "I fear what he will bring\nwith him.",           // 2 voice 1101
    "\x07" "Lead everyone away from here!",                  // 3 voice 1102
    "\x07" "Please... I beg of you.",                        // 4 voice 1103
    "\x07" "You cannot leave this place?",                   // 5 voice 1104
    "\x07" "Then I will speak with my\nfather once more.",   // 6 voice 1105
    "\x07" "There must be another way.",                     // 7 voice 1106
    "\x07" "Do not worry, my friends.\nAll will be well.",   // 8 voice 1107
    "\x07" "I must go at once.",                             // 9 voice 1108
});
static_assert(Ev008FLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 97, kMusic = 95, kFirstVoice = 1099;
constexpr int32_t kHum = 760, kHumParameter = 1800, kRipple = 1335, kStepA = 1333, kStepB = 1334;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;
constexpr uint32_t kPersonFace = 9;
constexpr float kPersonShadow = 0.4f;
// Different speeds keep the people, who share one motion record, from moving in step. Should
// kEv008FPeople grow, the missing entries would be 0.
constexpr float kPersonSpeeds[kEv008FPeople] = {0.7f, 1.0f, 0.8f, 0.9f, 0.9f};
constexpr int32_t kPersonHeading = 0xEF39, kPeopleTurnTo = 0x012B;

// Packs as the scene's list names them: the past's people's list, Ossra's,
// the water's rings.
TexPackTableEntry Packs[4];
// Her O9-O13 on her body once she is made; the people's E1.
enum OssraAction : int { kO9, kO10, kO11, kO12, kO13 };
// In the order of OssraAction, whose values index both arrays: kO9 is 0 and takes 30 frames, kO13
// is 4 and takes 32.
constexpr std::array<uint32_t, 5> kOssraFrames = {30, 40, 100, 90, 32};
std::array<SceneMotionRecord, 5> OssraRecords;
SceneMotionRecord PersonRecord;

Task* Brakklod() { return BrakklodPlayer(); }
Task* Ossra() { return EV_GetPlayer(kEv008FOssraSlot); }
TexList* PeopleTexlist() { return Packs[0].list; }
TexList* OssraTexlist() { return Packs[1].list; }

// Adds to the queue, so the motion follows what is already there; OssraPlaysAfresh empties it
// first and breaks off what she is doing.
void OssraPlays(OssraAction o, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ossra(), OssraRecords[static_cast<std::size_t>(o)].get(), OssraTexlist(), speed, mode, blend);
}
void OssraPlaysAfresh(OssraAction o, float speed, uint8_t mode, uint8_t blend) {
    EV_ClearMotionQueue(Ossra());
    OssraPlays(o, speed, mode, blend);
}
// Her mouth for the voices playing; with neither language's, none.
void OssraFace(const char* japanese, const char* english) {
    EV_ClearFaceAnim(Ossra());
    SetFaceFor(Ossra(), japanese, english);
}
void OssraFace(const char* letters) { OssraFace(letters, letters); }
void Cut(Vec3 at, int32_t ax, int32_t ay) { CameraShot(Ease, 0, at, ax, ay, 0); }
void Glide(int32_t frames, Vec3 at, int32_t ax, int32_t ay) { CameraShot(Ease, frames, at, ax, ay, 0); }
// Each line shown for the frame of the call, the script's waits its own.
void Line(int32_t line, int32_t frames = 1) {
    EV_MsgShowTimed(frames, Ev008FLines.Line(static_cast<std::size_t>(line)));
}
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
void Says(int32_t line) {
    Voice(line);
    Line(line);
}
void Rings(int32_t slot, Vec3 at, float speed, int32_t frames) {
    EV_CreateWaveEmitter(at.x, at.y, at.z, speed, 1.0f, 6, frames, slot);
}
void Hum() {
    StartEventSound(0, kHum, kHumParameter);
    SetEventSoundParamA(0, -120, 120);
}

void Opening() {
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(1);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    SetMusic(kMusic);
    EV_CreatePlayer(kEv008FOssraSlot, OssraMain, kEv008FOssraAt.x, kEv008FOssraAt.y, kEv008FOssraAt.z, 0, 0x71BE,
                    0);
    EV_Wait(1);
    EV_StopPlayer(kEv008FOssraSlot);
    // Her records are taken from the player in her slot, so this has to follow EV_CreatePlayer and
    // the frame waited after it.
    BindSlotSceneRecords(OssraRecords, kEv008FOssraSlot, kOssraFrames);
    PlaceBrakklod(kEv008FBrakklodAt, kEv008FBrakklodHeading);
    EV_Wait(1);
    PlaceBrakklod(kEv008FBrakklodAt, kEv008FBrakklodHeading);
    Cut({11.34f, 96.00f, 79.64f}, 0, 0x75DC);
    EV_Wait(10);
}

// Lines 0 to 4: her plea.
void HerPlea() {
    Says(0);
    OssraFace("CLAE");
    // At speed 0.07 the short motion is stretched out under the plea, and nothing else is queued
    // on her until TheRings is over.
    OssraPlaysAfresh(kO9, 0.07f, kOnce, 8);
    EV_Wait(20);
    Glide(20, {14.07f, 94.54f, 32.38f}, 0xFC00, 0x6FDC);
    EV_Wait(50);
    Says(1);
    OssraFace("DEAD");
    Cut({-0.48f, 96.85f, 39.83f}, 0, 0x85DC);
    EV_Wait(60);
    Says(2);
    OssraFace("D");
    EV_Wait(60);
    Cut({-200.11f, 131.67f, 41.61f}, 0xFD00, 0xC7DC);
    // About 60 of these 100 frames pass before the next cut ends the glide.
    Glide(100, {-184.45f, 130.50f, 38.55f}, 0xFD00, 0xC7DC);
    Says(3);
    OssraFace("ZAAEC");
    EV_Wait(60);
    Cut({11.21f, 104.26f, 39.92f}, 0xE700, 0x59DC);
    Glide(20, {-3.21f, 96.85f, 42.29f}, 0, 0x97DC);
    EV_Wait(10);
    OssraFace("LE");
    Line(4);
    Voice(4);
    EV_Wait(20);
    EV_MsgClose();
    EV_Wait(1);
}

// Rings spread on the water below the altar; the view pans round her.
void TheRings() {
    constexpr Vec3 kNear = {-40.70f, 80.00f, 52.68f}, kFar = {-52.01f, 80.00f, 56.42f};
    Cut({-75.26f, 96.92f, 63.11f}, 0xF300, 0xD2DC);
    EV_Wait(10);
    PlayEventSoundOneShot(kRipple, 20, 0, 0);
    Rings(1, kNear, 0.22f, 18);
    EV_Wait(30);
    PlayEventSoundOneShot(kRipple, 20, 0, 0);
    // The near emitter is set going again in slot 1, 30 frames after the first; the far one has
    // slot 2. Both are freed by slot below.
    Rings(1, kNear, 0.22f, 18);
    PlayEventSoundOneShot(kRipple, 20, 0, 0);
    Rings(2, kFar, 0.3f, 19);
    EV_Wait(130);
    EV_FreeWaveEmitter(1);
    EV_FreeWaveEmitter(2);
    Cut({-1.24f, 100.15f, 44.73f}, 0, 0x2ADC);
    EV_MsgClose();
    // Same point as the cut before it, so the camera only turns, from heading 0x2ADC to 0xCBDC.
    // The next cut comes after 190 of the 200 frames.
    Glide(200, {-1.24f, 100.15f, 44.73f}, 0, 0xCBDC);
    EV_Wait(190);
}

// Lines 5 to 7: they cannot leave; she will try her father once more.
void SheWillTryHerFather() {
    Cut({-39.03f, 95.39f, 24.88f}, 0x0200, 0xB4DC);
    OssraPlaysAfresh(kO10, 0.19f, kOnce, 0);
    EV_Wait(15);
    OssraFace("EKE");
    Says(5);
    EV_Wait(60);
    Says(6);
    OssraFace("ELDBD", "EDD");
    OssraPlays(kO11, 0.8f, kOnce, 0);
    EV_Wait(1);
    Cut({6.30f, 93.14f, 41.19f}, 0x0C00, 0x62DC);
    Glide(300, {4.51f, 93.97f, 43.25f}, 0x0C00, 0x62DC);
    EV_Wait(130);
    OssraFace("ED", "EDE");
    Says(7);
    OssraPlays(kO12, 1.0f, kOnce, 8);
    EV_Wait(1);
    // Waits on her motions and not on a count, so a change to the speed of kO11 or kO12 also moves
    // the start of HerPeople.
    EV_WaitMotionQueueEmpty(Ossra());
}

// Her people come up to her; line 8.
void HerPeople() {
    for (int p = 0; p < kEv008FPeople; ++p) {
        EventTaskRef& person = Ev008F.people[p];
        const Vec3 at = kEv008FPeopleAt[p];
        // Into() lets the call write the new task into the work's ref, where CleanUp finds it
        // whether the scene is played or skipped.
        EV_CreateObjectFunc(person.Into(), EV_CreatePastPerson, at.x, at.y, at.z, 0, kPersonHeading, 0);
        EV_SetPastPersonTexture(person, kPersonFace);
        EV_SetGroundFlags(person, 0);
        EV_SetShadowScale(person, kPersonShadow);
        EV_QueueAction(person, PersonRecord.get(), PeopleTexlist(), kPersonSpeeds[p], kLoop, 4);
    }
    Cut({11.13f, 99.74f, 57.59f}, 0xEF00, 0x1DDC);
    EV_ClearMotionQueue(Ossra());
    EV_SetAngle(Ossra(), 0, 0x084E, 0);
    EV_LookAtPoint(Ossra(), kEv008FPeopleMiddle.x, kEv008FPeopleMiddle.y, kEv008FPeopleMiddle.z);
    EV_Wait(50);
    // Their steps as they come up, each with the wait after it.
    constexpr std::array<std::array<int32_t, 2>, 4> kSteps = {{{kStepA, 10}, {kStepB, 20}, {kStepA, 10}, {kStepB, 10}}};
    // The four steps take 50 frames in all: 10, 20, 10 and 10.
    for (const auto& [sound, after] : kSteps) {
        PlayEventSoundOneShot(sound, 0, 0, 0);
        EV_Wait(after);
    }
    Cut({26.90f, 90.70f, 53.75f}, 0x0D00, 0x38DC);
    Says(8);
    OssraFace("EBC");
    EV_Wait(150);
}

// She walks off resolved; line 9, and white.
void SheWalksOff() {
    Cut({-13.39f, 93.19f, 58.37f}, 0x0D00, 0xCEDC);
    EV_LookOff(Ossra());
    // Looped, since her walk goes on until EV_MoveOff.
    OssraPlaysAfresh(kO13, 0.8f, kLoop, 0);
    EV_MoveToPointEx(Ossra(), kEv008FOssraWalksTo.x, kEv008FOssraWalksTo.y, kEv008FOssraWalksTo.z, 0.2f, 0.06f);
    EV_Wait(30);
    Cut({2.14f, 95.70f, 71.95f}, 0x0700, 0x05DC);
    Glide(200, {4.28f, 92.93f, 87.05f}, 0x0D00, 0x05DC);
    for (EventTaskRef& person : Ev008F.people) EV_SetAngle(person, 0, kPeopleTurnTo, 0);
    Voice(9);
    OssraFace("EBBLBD", "DEF");
    Line(9, 0);
    EV_Wait(90);
    EV_MsgClose();
    Glide(20, {6.05f, 96.27f, 84.31f}, 0x0200, 0x9BDC);
    Hum();
    // Sixty frames to full white and 30 held. She is stopped after 80, when the screen already
    // hides her, and the last 10 bring the wait to the same 90.
    EV_StartWhiteFlashHold(60, 30, 0);
    EV_Wait(80);
    EV_MoveOff(Ossra());
    EV_Wait(10);
}

// He keeps the spot the scene gave him; the white goes with the scene.
void CleanUp() {
    FreeEventSoundSlots();
    // The refs are still empty if the skip came before HerPeople, as ClearEventWork emptied them
    // at the start.
    for (EventTaskRef& person : Ev008F.people) FreeTaskRef(person);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv008FOssraSlot);
    EV_FreeWhiteFlash();
    HandBackControl();
}

} // namespace

void Ev008FMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev008F);
        Opening();
        HerPlea();
        TheRings();
        SheWillTryHerFather();
        HerPeople();
        SheWalksOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev008FHeader = {Ev008FMain, Packs};

void BindEv008F() {
    BindBrakklodSceneKit();
    int n = 0;
    if (const TexPackTableEntry* bound = FindBoundEventTexPacks(0x08F)) {
        // An entry ends the source list only when both name and list are null. Stopping at 3
        // leaves room for the empty entry written below; with no list found Packs is just that
        // entry and both texture lists are null.
        for (; (bound[n].packName != nullptr || bound[n].list != nullptr) && n < 3; ++n) Packs[n] = bound[n];
    }
    Packs[n] = {nullptr, nullptr};
    constexpr uint32_t kPersonFrames = 29;
    // One record serves all the people; HerPeople queues it on each.
    PersonRecord.Bind(EffectModelSlots.pastPerson, kPersonFrames);
}
