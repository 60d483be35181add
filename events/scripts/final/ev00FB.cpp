// Zibex finds Ossra.
#include "events/scripts/final/ev00FB.h"

#include <cstddef>

#include "characters/scene/scene.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/player_slots.h"

// Plays a short scripted scene as four acts run in a row: Zibex finds Ossra, she wakes, the camera
// climbs to the altar, and she runs off. Each act mixes camera shots, motions, voices and text and
// paces them with waits, so the order of the calls is the timing. The actors are looked up on each
// use rather than stored, and the file's only changing data is its pack table. BindEv00FB fills
// that table, Ev00FBMain runs the acts in Play mode, and in CleanUp mode it returns control and
// removes Ossra.
constexpr EventMessageTable<6> Ev00FBLines = EnglishInEverySlot<6>({
    "\x07" "Hey! Are you all right?",        // 0 Zibex, voice 1464
    "\x07" "Mmm...",                         // 1 Ossra, voice 1465
    "\x07" "I... I think so.",               // 2 Ossra, voice 1466
    "\x07" "Oh!",                            // 3 Ossra, voice 1467
    "\x07" "No... no, no, no!",              // 4 Ossra, voice 1468
    "\x07" "Hey, wait!",                     // 5 Zibex, voice 1469
});
static_assert(Ev00FBLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 117, kSoundSlots = 5, kMusic = 95, kFirstVoice = 1464;
constexpr int32_t kCry = 1337;
constexpr int32_t kHeldAction = 2;
constexpr int32_t kZibexStands = 1;
// Angles count 65536 to a full turn, so 40 degrees is 40 / 360 * 65536 = 7282, or 0x1C72, and 70
// degrees is 12743, or 0x31C7.
constexpr int32_t kNarrow40 = 0x1C72, kWide70 = 0x31C7;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
constexpr auto Shot = GubShot;

TexPackTableEntry Packs[2];

Task* Zibex() { return ZibexInScene(); }
Task* Ossra() { return EV_GetPlayer(kEv00FBOssraSlot); }
void Oss(const SceneMotionRecord& r, float speed, uint8_t mode, uint8_t blend) { OssraPlays(Ossra(), r, speed, mode, blend); }
// The third angle is fixed at 0, so whoever is placed this way loses any roll they had.
void Place(Task* who, float x, float y, float z, int32_t ax, int32_t ay) {
    EV_SetPosition(who, x, y, z);
    EV_SetAngle(who, ax, ay, 0);
}
// HeFindsHer calls this on both sides of its opening wait, so the first shot finds him on this
// spot even if he shifted meanwhile.
void PlaceZibexFirst() { Place(Zibex(), -21.0f, -5.3f, 441.0f, 0x04F0, 0x8100); }
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
void Line(int32_t line) { EV_MsgShow(Ev00FBLines.Line(static_cast<std::size_t>(line))); }

// Beats 1 to 4: Ossra lying by the water; Zibex asks after her.
void HeFindsHer() {
    EV_DisableControl();
    EV_SetRunning();
    PlaceZibexFirst();
    // Held still already: the ordinary camera keeps him a second more.
    Task* held = GetPlayerTask(0);
    // The null tests come first so that mode is read only from a player that exists; with no
    // player the scene still waits the 60 frames.
    if (held == nullptr || held->work == nullptr || held->work->mode != kHeldAction) EV_Wait(60);
    EV_CameraOn();
    SetMusic(kMusic);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    PlaceZibexFirst();
    // She has to be in her slot before actions are bound to it, and both come before the first
    // motion queued on her.
    EV_CreatePlayer(kEv00FBOssraSlot, OssraMain, -15.8f, -4.2f, 434.39f, 0x04F0, 0x4C00, 0);
    BindOssraEventActions(kEv00FBOssraSlot);
    EV_Wait(1);
    EV_SetFaceAnim(Ossra(), "VVV");
    ZibexPlaysMotion(ZibexEventMotionG, 0.5f, kLoop, 16);
    Oss(OssraEventAction, 1.0f, kLoop, 0);
    Shot(Lin, 0, -15.84f, -1.77f, 429.65f, 0, 0x8000, 0);
    Shot(Lin, 100, -20.9f, -3.0f, 429.6f, 2560, 36352, 1536);
    Voice(0);
    NewFace(Zibex(), "EAAFE");
    Line(0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
}

// Beats 5 to 8: she comes to, and cries out.
void SheComesTo() {
    Shot(Lin, 120, -19.0f, -2.6f, 430.4f, 2560, 37376, 1536);
    Voice(1);
    NewFace(Ossra(), "VWWX");
    Line(1);
    EV_Wait(30);
    Oss(OssraEventActionE, 0.4f, kOnce, 4);
    EV_WaitVoiceEnd();
    EV_SetPosition(Zibex(), -21.94f, -4.86f, 443.6f);
    EV_ClearMotionQueue(Ossra());
    Oss(OssraEventActionF, 0.5f, kOnce, 4);
    Shot(Lin, 0, -12.0f, -1.0f, 438.0f, 1536, 52224, 0);
    EV_CameraMoveA(Lin, 90, -12.6f, -1.0f, 440.0f);
    Voice(2);
    NewFace(Ossra(), "EAE");
    Line(2);
    EV_Wait(1);
    // This wait relies on the motion before it being queued with kOnce, so that the queue can run
    // out.
    EV_WaitMotionQueueEmpty(Ossra());
    EV_CameraPerspective(Lin, 1, kNarrow40);
    ZibexPlaysMotion(ZibexEventMotionG, 0.3f, kLoop, 0);
    Shot(Lin, 0, -11.0f, -1.5f, 432.0f, 1024, 49152, 0);
    Shot(Lin, 120, -11.5f, -1.2f, 431.0f, 1280, 48128, 0);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ossra());
    Voice(3);
    NewFace(Ossra(), "DAEAAE");
    Line(3);
    EV_Wait(80);
    EV_MsgClose();
    EV_Wait(1);
    PlayEventSoundOneShot(kCry, 0, 0, 0);
    // The voice starts with the cry, but its text comes up 6 frames later, once Zibex's new motion
    // and the camera move are under way.
    Voice(4);
    EV_Wait(6);
    EV_ClearMotionQueue(Zibex());
    ZibexPlaysMotion(ZibexEventMotionH, 0.5f, kLoop, 12);
    Shot(Ease, 10, -12.5f, -1.6f, 432.5f, 1280, 47104, 0);
    Line(4);
    EV_ClearMotionQueue(Ossra());
    EV_Wait(15);
    EV_MsgClose();
}

// Beats 9 and 10: she looks up at the altar, the camera sweeps up to it.
void UpToTheAltar() {
    Oss(OssraEventActionG, 0.9f, kOnce, 0);
    EV_CameraPerspective(Lin, 1, kWide70);
    Shot(Lin, 0, -8.0f, 2.0f, 424.0f, 1536, 16384, 0);
    Shot(Lin, 50, -8.5f, 3.0f, 423.0f, 1792, 17408, 0);
    Place(Zibex(), -20.865f, -5.3f, 437.87f, 0x06A0, 0x6700);
    EV_WaitMotionQueueEmpty(Ossra());
    // He goes to his end place as soon as her motion is over; CleanUp uses the same constants, so
    // a skipped scene leaves him on the same spot.
    Place(Zibex(), kEv00FBEndX, kEv00FBEndY, kEv00FBEndZ, kEv00FBEndAngles[0], kEv00FBEndAngles[1]);
    Place(Ossra(), -14.0f, -4.2f, 429.4f, 0x04F0, 0x8600);
    EV_ClearMotionQueue(Ossra());
    Oss(OssraEventActionH, 1.0f, kLoop, 0);
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStands), ZibexSceneTexlist(), 1.0f, kLoop, 0);
    EV_LookAlong(Zibex(), -20.6f, 6.338f, 412.669f);
    Shot(Lin, 0, -14.88f, -2.0f, 456.0f, 3056, 64972, 1280);
    Shot(Lin, 40, -10.0f, 28.0f, 356.0f, 2800, 0, 768);
    EV_Wait(40);
    Shot(Lin, 0, -5.0f, 55.0f, 267.0f, 2544, 0, 512);
    Shot(Lin, 40, 0.0f, 85.0f, 167.0f, 2288, 0, 0);
    // The climb is two 40-frame moves joined by a cut. The first gets exactly 40 frames; the
    // second gets 50, so the last view is held for 10.
    EV_Wait(50);
}

// Beats 11 and 12: she runs off; he calls after her.
void SheRunsOff() {
    Shot(Lin, 0, -15.47f, -0.45f, 424.7f, 1520, 30668, 0);
    Shot(Lin, 90, -16.76f, 10.7f, 428.236f, 56208, 30668, 1536);
    Oss(OssraEventActionI, 1.0f, kLoop, 4);
    EV_Wait(10);
    EV_MoveToPointEx(Ossra(), -28.6f, -1.75f, 417.0f, 0.5f, 0.4f);
    EV_LookAtTaskPoint(Zibex(), Ossra(), 0.0f, 5.0f, 0.0f);
    ZibexPlaysMotion(ZibexEventMotionI, 0.5f, kLoop, 5);
    EV_Wait(16);
    Voice(5);
    EV_SetFaceAnim(Zibex(), "E");
    EV_Wait(1);
    EV_ClearFaceAnim(Zibex());
    // The mouth stops at a different point for each voice language: at the end of the voice in
    // English, 5 frames later otherwise. The waits are shared, so the rest of the act keeps its
    // timing.
    const bool english = SpeechLanguage == 1;
    SetFaceFor(Zibex(), "F", "D");
    Line(5);
    EV_WaitVoiceEnd();
    if (english) EV_ClearFaceAnim(Zibex());
    EV_Wait(5);
    if (!english) EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_Wait(10);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    Place(Zibex(), kEv00FBEndX, kEv00FBEndY, kEv00FBEndZ, kEv00FBEndAngles[0], kEv00FBEndAngles[1]);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00FBOssraSlot);
    FreeEventSoundSlots();
}

} // namespace

// One call does one job: Play runs the acts in order, CleanUp undoes the scene, and a call with
// another mode does nothing.
void Ev00FBMain(int32_t mode) {
    if (mode == EventMode::Play) {
        HeFindsHer();
        SheComesTo();
        UpToTheAltar();
        SheRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00FBHeader = {Ev00FBMain, Packs};

// Must run before the header's pack list is used, since the entries are empty until then.
void BindEv00FB() {
    Packs[0] = {"OSSRA", ProgramTexlist("OSSRA")};
    Packs[1] = {nullptr, nullptr};
}
