// Serapholm is falling again.
#include "events/scripts/final/ev00F4.h"

#include <cstddef>

#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene in three beat functions that Ev00F4Main calls in order and that share a few
// helpers for tasks, motions and voices. BindEv00F4 has to run beforehand: it fills the texture
// pack table and ties the motion records to the two characters' bodies. Zibex is taken from the
// scene as it stands and is just placed, while Torvy is created in a slot. CleanUp therefore
// removes Torvy, frees the collision kept in Ev00F4 and hands control back.
Ev00F4Work Ev00F4;

constexpr EventMessageTable<10> Ev00F4Lines = EnglishInEverySlot<10>({
    "\x07" "Haaaah... what a lazy day.",                  // 0 Zibex, voice 1406
    "\x07" "I guess Graxol finally learned his lesson.",  // 1 Zibex, voice 1407
    "\x07" "Maybe I'll go on another trip.",              // 2 Zibex, voice 1407
    "\x07" "Zibex!",                                      // 3 Torvy, voice 1408
    "\x07" "Hey, Torvy! How's the Vortalk 2 doing?",      // 4 Zibex, voice 1409
    "\x07" "Never mind that! Get up and follow me!",      // 5 Torvy, voice 1410
    "\x07" "Serapholm is falling again!",                 // 6 Torvy, voice 1411
    "\x07" "No way! That can't be!",                      // 7 Zibex, voice 1412
    "\x07" "Who's behind it this time?",                  // 8 Zibex, voice 1413
    "\x07" "I don't know, but we've got to hurry!",      // 9 Torvy, voice 1414
});
static_assert(Ev00F4Lines.AllCentred());

namespace {

constexpr int32_t kMusic = 67, kFirstVoice = 1406;
constexpr int32_t kTorvyWaves = 47;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear;
constexpr auto Shot = GubShot;

TexPackTableEntry Packs[2];
// Zibex's motions of the scene: four 30-frame ones, a 20-frame and a
// 15-frame one; Torvy's 32-frame and 30-frame ones.
enum ZibexRecord { kLounge, kStretch, kSitUp, kRise, kShrug, kStand, kZibexRecords };
// Filled by BindEv00F4, which pairs the enumerators with frame counts by their order.
SceneMotionRecord ZibexRecords[kZibexRecords];
SceneMotionRecord TorvyRuns, TorvyUrges;

Task* Zibex() { return ZibexInScene(); }
Task* Torvy() { return EV_GetPlayer(kEv00F4TorvySlot); }
TexList* FennoTexlist() { return Packs[0].list; }
void Zib(ZibexRecord r, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexRecords[r].get(), ZibexSceneTexlist(), speed, mode, blend);
}
void Tor(const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Torvy(), action, FennoTexlist(), speed, mode, blend);
}
// Voice, then line.
void Speak(int32_t voice, int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + voice);
    EV_MsgShow(Ev00F4Lines.Line(static_cast<std::size_t>(line)));
}
void WaitVoice() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

// Beats 1 to 3: Zibex lounging, yawning, musing.
void ALazyDay() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kMusic);
    EV_SetPosition(Zibex(), kEv00F4AtX, kEv00F4AtY, kEv00F4AtZ);
    EV_SetAngle(Zibex(), 0x098C, 0x44CF, 0xF9A5);
    EV_ClearMotionQueue(Zibex());
    Zib(kLounge, 1.0f, kLoop, 0);
    // Laid at the height he was just placed at, both taken from kEv00F4AtY, so that he and his
    // floor move together. The reference is kept for CleanUp to free.
    Ev00F4.floor = EV_AttachDynamicCollision(Zibex(), kEv00F4AtY);
    Shot(Lin, 0, -100.0f, 212.555f, 500.78f, 0, 36864, 0);
    EV_CreatePlayer(kEv00F4TorvySlot, TorvyMain, -51.24f, 73.7676f, 431.1f, 0x0893, 0x0EEC, 0xFE1E);
    // Only the height changes, from 212.555 to 57.555: 155 units in 200 frames, and the wait below
    // covers the whole descent.
    EV_CameraMoveA(Lin, 200, -100.0f, 57.555f, 500.78f);
    EV_Wait(200);
    NewFace(Zibex(), "WWWWWWWWWWW");
    Tor(TorvyLibraryAction(kTorvyWaves), 1.5f, kLoop, 0);
    EV_CameraMoveA(Lin, 90, -90.0f, 50.0f, 520.0f);
    EV_Wait(70);
    // A cut that comes after 70 frames, so the 90-frame move above never reaches its end.
    Shot(Lin, 0, -70.0f, 42.0f, 556.0f, 0x0400, 0x4000, 0);
    EV_Wait(10);
    EV_CameraMoveA(Lin, 200, -66.0f, 41.0f, 552.0f);
    Zib(kStretch, 1.0f, kLoop, 8);
    Speak(0, 0);
    NewFace(Zibex(), "VXWWWWWWWWWWWWW");
    EV_Wait(50);
    Zib(kLounge, 1.0f, kLoop, 8);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), FaceFor("CEAAAEWDCW", "DEEBEBDCW"));
    Speak(1, 1);
    EV_Wait(50);
    EV_Wait(33);
    // Comes 83 frames (50 + 33) into voice 1407, which speaks this line too, so no new voice is
    // started.
    EV_MsgShow(Ev00F4Lines.Line(2));
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
}

// Beats 4 to 6: Torvy comes down with the news.
void TorvyComesDown() {
    NewFace(Zibex(), "WW");
    Speak(2, 3);
    Zib(kSitUp, 1.0f, kLoop, 8);
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 0.0f, 0.0f);
    EV_Wait(60);
    EV_MoveToPointEx(Torvy(), -55.95f, 43.125f, 522.8f, 0.4f, 0.6f);
    Shot(Lin, 0, -80.0f, 60.0f, 500.0f, 0x0800, 0x6000, 0);
    // Travels from the place that the zero-frame shot above has just set.
    Shot(Lin, 140, -78.0f, 50.0f, 520.0f, 0x0600, 0x5800, 0);
    EV_Wait(70);
    EV_PlayVoiceAfter(kFirstVoice + 3);
    NewFace(Zibex(), "CDE");
    EV_MsgShow(Ev00F4Lines.Line(4));
    EV_Wait(30);
    // Starts 100 frames (70 + 30) into the 140-frame move and takes the camera over from wherever
    // it is by then.
    Shot(Lin, 250, -70.0f, 48.0f, 528.0f, 0x0600, 0x5000, 0);
    EV_Wait(16);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    // Drops the looping motion that Torvy has had since ALazyDay, so that it doesn't carry on
    // under his next one.
    EV_ClearMotionQueue(Torvy());
    Tor(TorvyRuns.get(), 2.0f, kLoop, 4);
    EV_MsgClose();
    EV_PlayVoiceAfter(kFirstVoice + 4);
    NewFace(Torvy(), "FD");
    EV_MsgShow(Ev00F4Lines.Line(5));
    WaitVoice();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    Shot(Lin, 0, -44.0f, 47.0f, 532.0f, 0x0400, 0xC000, 0);
    Shot(Lin, 100, -46.0f, 47.0f, 534.0f, 0x0400, 0xC400, 0);
    Tor(TorvyUrges.get(), 1.0f, kLoop, 16);
    EV_Wait(5);
    EV_PlayVoiceAfter(kFirstVoice + 5);
    NewFace(Torvy(), "DCE");
    EV_MsgShow(Ev00F4Lines.Line(6));
    WaitVoice();
    EV_ClearFaceAnim(Torvy());
}

// Beats 7 and 8: Zibex on his feet; they must hurry.
void TheyMustHurry() {
    // All three are queued together: the two kOnce motions play out in turn and the kLoop one then
    // holds him, while the voices below run on without waiting for them.
    Zib(kRise, 1.0f, kOnce, 8);
    Zib(kShrug, 0.8f, kOnce, 4);
    Zib(kStand, 0.5f, kLoop, 8);
    EV_PlayVoiceAfter(kFirstVoice + 6);
    NewFace(Zibex(), "HE");
    EV_MsgShow(Ev00F4Lines.Line(7));
    WaitVoice();
    EV_ClearFaceAnim(Zibex());
    EV_PlayVoiceAfter(kFirstVoice + 7);
    NewFace(Zibex(), "FEDC");
    EV_MsgShow(Ev00F4Lines.Line(8));
    WaitVoice();
    EV_ClearFaceAnim(Zibex());
    Shot(Lin, 0, -60.0f, 46.0f, 510.0f, 0x0600, 0x1000, 0);
    EV_CameraMoveA(Lin, 100, -62.0f, 46.0f, 506.0f);
    EV_PlayVoiceAfter(kFirstVoice + 8);
    NewFace(Torvy(), "DCE");
    EV_MsgShow(Ev00F4Lines.Line(9));
    EV_Wait(60);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_Wait(30);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00F4TorvySlot);
    FreeTaskRef(Ev00F4.floor);
}

} // namespace

void Ev00F4Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Must come before ALazyDay stores the floor, or the reference would be wiped and CleanUp
        // could not free it.
        ClearEventWork(Ev00F4);
        ALazyDay();
        TorvyComesDown();
        TheyMustHurry();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00F4Header = {Ev00F4Main, Packs};

void BindEv00F4() {
    Packs[0] = {"FENNO", ProgramTexlist("FENNO")};
    Packs[1] = {nullptr, nullptr};
    // Without the data modules both bodies are null, and the records are still bound, to null.
    const bool bound = AreDataModulesLoaded();
    ObjectNode* zibex = bound ? CharacterBody("___ZIBEX_OBJECTS") : nullptr;
    // In the order of ZibexRecord. A new enumerator without a number here would still compile and
    // get 0 frames, since missing initialisers are zero.
    constexpr uint32_t kFrames[kZibexRecords] = {30, 30, 30, 30, 20, 15};
    for (int r = 0; r < kZibexRecords; ++r) ZibexRecords[r].Bind(zibex, kFrames[r]);
    ObjectNode* torvy = bound ? CharacterBody("___FENNO_OBJECTS") : nullptr;
    TorvyRuns.Bind(torvy, 32);
    TorvyUrges.Bind(torvy, 30);
}
