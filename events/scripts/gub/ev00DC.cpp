// Gub and Ossra go up to the seven gems.
#include "events/scripts/gub/ev00DC.h"

#include "characters/scene/scene.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/music.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

// Runs a scene for two players, one of whom it creates itself and removes in the clean-up. Binding
// fills the texture table first; Play then runs three functions in order, and each picks up the
// positions, motion queues and camera the one before it left. Ossra's motion records need her
// player to exist, so they are bound inside the scene and not in the binding. Small helpers pair a
// line with its voice and a letter with one of her motions. Camera cuts cover the jumps from the
// water's level up to the gems.
Ev00DCWork Ev00DC;

constexpr EventMessageTable<11> Ev00DCLines = EnglishInEverySlot<11>({
    "\x07"
    "Wow...", // 0 Gub, voice 1352
    "\x07"
    "Is it okay for me\nto be here?", // 1 Gub, voice 1353
    "\x07"
    "You trust me?", // 2 Gub, voice 1354
    "\x07"
    "So these are\nthe seven gems...", // 3 Ossra, voice 1355
    "\x07"
    "Huh?!", // 4 Gub, voice 1356
    "\x07"
    "Could it be...?", // 5 Gub, voice 1357
    "\x07"
    "The seven are the servers...", // 6 Ossra, voice 1358
    "\x07"
    "...and the one that rules\nbinds them as one.", // 7 Ossra, voice 1359
    "\x07"
    "The seven are the servers...", // 8 Gub, voice 1360
    "\x07"
    "...and the one binds them.", // 9 Gub, voice 1361
    "\x07"
    "Is this the gem that\nrules the seven?", // 10 Gub, voice 1362
});
static_assert(Ev00DCLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 97, kSoundSlots = 1, kMusic = 95, kFirstVoice = 1352;
constexpr int32_t kSplash = 1335, kHum = 760, kLongSound = 1800, kGubStands = 23, kGubWalks = 16;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;
constexpr Vec3 kNearPool = {-46.8f, -3.0f, 245.6f}, kFarPool = {-56.4f, -3.0f, 225.7f};

// Filled by BindEv00DC; entry 0 must stay Ossra's, because OssraPlays takes her texture list from
// Packs[0].
TexPackTableEntry Packs[3];
// Ossra's motions A-E, on her body once she is made.
SceneMotionRecord OssraRecords[5];

Task* Gub() {
    return GubPlayer();
}
Task* Ossra() {
    return EV_GetPlayer(kEv00DCOssraSlot);
}

// Takes the object tree from the first action of Ossra's own motion table, so it must run after
// EV_CreatePlayer and the frame that follows. If her work, table or first action is missing, the
// records are bound to null instead of reading through it.
void BindOssraRecords() {
    const PlayerWork* pw = PlayerWorks[kEv00DCOssraSlot];
    ObjectNode* body =
        pw && pw->motion.table && pw->motion.table[0].action ? pw->motion.table[0].action->object : nullptr;
    constexpr uint32_t kFrames[5] = {62, 30, 32, 32, 16};
    for (int k = 0; k < 5; ++k)
        OssraRecords[k].Bind(body, kFrames[k]);
}
// With `clear` the queue is emptied and the motion starts afresh; without it the motion joins the
// queue behind what is there, which is how OssraThen chains one onto another.
void OssraPlays(char letter, float speed, uint8_t mode, uint8_t blend, bool clear = true) {
    if (clear) EV_ClearMotionQueue(Ossra());
    EV_QueueAction(Ossra(), RecordOf(OssraRecords, letter), Packs[0].list, speed, mode, blend);
}
void OssraThen(char letter, float speed, uint8_t mode, uint8_t blend) {
    OssraPlays(letter, speed, mode, blend, false);
}
void Say(int32_t line, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(frames, Ev00DCLines.Line(static_cast<std::size_t>(line)));
}
void OssraFace(const char* letters) {
    EV_ClearFaceAnim(Ossra());
    EV_SetFaceAnim(Ossra(), letters);
}
void Waves(int32_t slot, Vec3 at, float speed, int32_t every, int32_t frames) {
    EV_CreateWaveEmitter(at.x, at.y, at.z, speed, 1.0f, every, frames, slot);
}

// The setting and beats 1 to 5: Gub finds Ossra by the water.
void ByTheWater() {
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    StartGubScene(-1, 0);
    SetMusic(kMusic);
    EV_CreatePlayer(kEv00DCOssraSlot, OssraMain, -2.7f, 7.5f, 254.7f, 0, 0x71BE, 0);
    EV_Wait(1);
    EV_StopPlayer(kEv00DCOssraSlot);
    BindOssraRecords();
    OssraPlays('A', 0.1f, kOnce, 8);
    EV_SetPosition(Gub(), 2.9f, 0.0f, 329.1f);
    EV_SetAngle(Gub(), 0, 0x8058, 0);
    EV_Wait(1);
    GubShot(Ease, 0, 2.1f, 13.0f, 312.7f, 0x0263, 0x81DC, 0);
    EV_PlayVoiceAfter(kFirstVoice);
    EV_Wait(30);
    EV_MsgShowTimed(1, Ev00DCLines.Line(0));
    OssraFace("I");
    GubShot(Ease, 20, 0.3f, 14.9f, 242.5f, 0x0263, 0x7FDC, 0);
    EV_Wait(50);
    GubShot(Ease, 0, 5.4f, 9.3f, 285.1f, 0x0D63, 0x01DC, 0);
    EV_CameraMoveA(Ease, 200, 5.1f, 11.6f, 278.5f);
    Say(1, 1);
    EV_Wait(60);
    GubShot(Ease, 0, -69.2f, 22.0f, 202.5f, 0xE200, 0x97DC, 0);
    PlayEventSoundOneShot(kSplash, 128, -100, 0);
    Waves(1, kNearPool, 0.25f, 6, 18);
    EV_Wait(30);
    Waves(1, kNearPool, 0.2f, 7, 22);
    PlayEventSoundOneShot(kSplash, 110, -70, 0);
    Waves(3, kFarPool, 0.3f, 6, 19);
    EV_Wait(40);
    Waves(3, kFarPool, 0.3f, 6, 19);
    EV_MsgClose();
    // The emitters in slots 1 and 3 were asked for at most 22 frames at a time, so their runs are
    // long over when both are freed after this wait.
    EV_Wait(100);
    EV_FreeWaveEmitter(1);
    EV_FreeWaveEmitter(3);
    OssraPlays('B', 0.1f, kLoop, 32);
    GubShot(Ease, 0, 6.5f, 9.1f, 244.7f, 0x0F00, 0x5FDC, 0);
    EV_CameraMoveA(Ease, 200, 3.7f, 10.0f, 248.3f);
    OssraFace("EAAAALD");
    Say(2, 1);
    EV_Wait(100);
    GubShot(Ease, 0, -2.2f, 8.2f, 289.5f, 0x0F63, 0x1E24, 0);
    EV_CameraMoveB(Ease, 200, 0x0F63, 0xDC24, 0);
    Say(3, 1);
    EV_Wait(200);
    EV_MsgClose();
    EV_Wait(10);
}

// Beats 6 to 9: up the way to the gems.
void UpToTheGems() {
    GubShot(Ease, 0, 8.0f, 14.2f, 230.0f, 0x0263, 0x7ADC, 0);
    OssraPlays('C', 1.3f, kLoop, 8);
    EV_MoveToPointEx(Ossra(), 0.7f, 7.5f, 231.8f, 0.5f, 0.06f);
    EV_Wait(60);
    EV_QueueAction(Gub(), GubLibraryAction(kGubWalks), GubTexlist(), 0.6f, kLoop, 8);
    EV_Wait(10);
    EV_MoveToPointEx(Gub(), -3.2f, 0.0f, 295.2f, 0.4f, 0.06f);
    EV_Wait(90);
    GubShot(Ease, 0, 66.4f, 120.1f, 247.9f, 0xFC00, 0x0ADC, 0);
    EV_CameraMoveA(Ease, 100, 23.3f, 104.0f, 89.5f);
    // The camera has just cut away, so Ossra can be put straight at y 90, up from 7.5, without the
    // climb being shown. Gub follows in the same way further down.
    EV_SetPosition(Ossra(), 3.6f, 90.0f, 89.7f);
    EV_SetAngle(Ossra(), 0, 0x8058, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    OssraPlays('C', 1.6f, kLoop, 4);
    EV_Wait(1);
    EV_MoveToPointEx(Ossra(), -0.1f, 90.0f, 65.2f, 0.5f, 0.06f);
    EV_Wait(50);
    // Motion D is added behind the walk C and does not replace it; the wait after it holds the
    // next line back until her move to z 65.2 has ended.
    OssraThen('D', 0.3f, kLoop, 4);
    EV_WaitMoveEnd(Ossra());
    Say(4, 1);
    OssraThen('C', 1.4f, kLoop, 4);
    EV_Wait(70);
    EV_MsgClose();
    EV_MoveToPointEx(Ossra(), 0.1f, 90.0f, 43.1f, 0.3f, 0.06f);
    EV_Wait(40);
    EV_QueueAction(Gub(), GubLibraryAction(kGubStands), GubTexlist(), 1.0f, kLoop, 0);
    EV_SetPosition(Gub(), 10.5f, 90.0f, 91.1f);
    EV_SetAngle(Gub(), 0, 0x8A83, 0);
    EV_Wait(30);
    OssraThen('A', 0.1f, kLoop, 8);
    EV_Wait(20);
    Say(5, 1);
    EV_Wait(30);
    // The walk to z 43.1 was not waited for. It has had at least 40 + 30 + 20 + 30 = 120 frames,
    // and whatever is left of it ends here, so that she stands still for the next shots.
    EV_MoveOff(Ossra());
}

// Beats 10 to 16: Ossra's words of the seven and the one; the white light.
void TheSevenAndTheOne() {
    GubShot(Ease, 0, 1.1f, 99.3f, 32.5f, 0xF400, 0x6CDC, 0);
    EV_CameraMoveA(Ease, 40, 2.9f, 99.3f, 33.4f);
    EV_Wait(10);
    OssraFace("DALC");
    Say(6, 1);
    EV_Wait(30);
    EV_CameraMoveA(Ease, 300, 4.7f, 99.3f, 34.3f);
    EV_Wait(50);
    EV_ClearFaceAnim(Ossra());
    SetFaceFor(Ossra(), kEv00DCOssraFaceJapanese, kEv00DCOssraFaceEnglish);
    Say(7, 1);
    EV_Wait(150);
    GubShot(Ease, 0, -248.9f, 475.0f, 176.2f, 0xD800, 0xDCDC, 0);
    EV_CameraMoveA(Ease, 150, -231.9f, 475.0f, 196.0f);
    EV_PlayVoiceAfter(kFirstVoice + 8);
    OssraFace("C");
    EV_MsgShowTimed(1, Ev00DCLines.Line(8));
    OssraThen('A', 0.1f, kOnce, 8);
    EV_Wait(80);
    GubShot(Ease, 0, -105.8f, 149.0f, 27.8f, 0xED01, 0xC8DC, 0);
    EV_CameraMoveA(Ease, 100, -108.5f, 143.6f, 28.3f);
    EV_Wait(1);
    Say(9, 1);
    OssraThen('E', 0.1f, kOnce, 8);
    EV_Wait(70);
    GubShot(Ease, 0, 2.8f, 102.2f, 30.5f, 0xF000, 0x79DC, 0);
    EV_CameraMoveA(Ease, 10, 2.1f, 100.3f, 35.0f);
    OssraFace("AI");
    EV_Wait(10);
    EV_CameraMoveA(Ease, 200, 1.9f, 99.9f, 35.9f);
    EV_Wait(10);
    GubShot(Ease, 0, 10.1f, 95.0f, 69.3f, 0x0909, 0x04C0, 0);
    EV_CameraMoveA(Ease, 200, 8.5f, 98.0f, 55.7f);
    Say(10, 0);
    EV_Wait(120);
    EV_MsgClose();
    EV_Wait(10);
    OssraFace("ZZZKVV");
    EV_Wait(20);
    GubShot(Ease, 0, 2.9f, 97.0f, 30.0f, 0x0100, 0x7FDC, 0);
    EV_Wait(30);
    GubShot(Ease, 30, 5.8f, 104.0f, 77.3f, 0xFE00, 0x89DC, 0);
    StartEventSound(0, kHum, kLongSound);
    EV_Wait(40);
    SetEventSoundParamA(0, -120, 120);
    // The 90 frames waited after this equal the flash's 60 + 30, and the hum runs through them
    // before it is stopped.
    EV_StartWhiteFlashHold(60, 30, 0);
    EV_Wait(90);
    StopEventSound(0);
}

// Ossra's player is removed, since the scene made it, while the player in slot 0 is just stopped
// before control is given back.
void CleanUp() {
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00DCOssraSlot);
    EV_FreeWhiteFlash();
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00DCMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00DC);
        ByTheWater();
        UpToTheGems();
        TheSevenAndTheOne();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00DCHeader = {Ev00DCMain, Packs};

// Must run before the scene is played, since until then the table is empty and OssraPlays would
// queue her motions with a null list. The null pair closes the table.
void BindEv00DC() {
    Packs[0] = {"OSSRA", ProgramTexlist("OSSRA")};
    Packs[1] = {"WAVE7_WA", ProgramTexlist("WAVE7_WA")};
    Packs[2] = {nullptr, nullptr};
}
