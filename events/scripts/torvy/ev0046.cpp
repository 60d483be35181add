// Gub comes for the frog, and Torvy gets the red gem.
#include "events/scripts/torvy/ev0046.h"

#include <cstddef>

#include "characters/gub/gub.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/frog_leap.h"
#include "events/scripts/torvy/red_gem.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene as a timed script: Setting, then four acts in order, with tasks, moves and
// sounds left running from one act for the next to take up. The frog, gem and screen fade are held
// in Ev0046, so a later act or CleanUp can free what an earlier one made. Sound slots 0 and 1 are
// likewise started in one act and stopped in another. CleanUp does not rely on the acts having
// finished: it sets Torvy and the camera to the closing picture, then ends the sounds and moves
// and frees the tasks.
Ev0046Work Ev0046;

// The mark stands in a literal of its own because a hex escape takes in every hex digit after it:
// joined up, \x07F would be the single character 0x7F and the first line would lose its F.
constexpr EventMessageTable<6> Ev0046Lines = EnglishInEverySlot<6>({
    "\x07" "Froggyyyyyy!",                              // 0 Gub, voice 747
    "\x07" "Yikes!",                                    // 1 Torvy, voice 748
    "\x07" "Froggy! Wait for me!",                      // 2 Gub, voice 749
    "\x07" "That was weird...\nWhere was I just now?",   // 3 Torvy, voice 750
    "\x07" "Oh, right, the\nemerald! It's perfect!",     // 4 Torvy, voice 751
    "\x07" "Now the Vortalk 2\nwill be ready to fly!",   // 5 Torvy, voice 752
});
static_assert(Ev0046Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 88, kSoundSlots = 8, kMusic = 90, kFirstVoice = 747;
constexpr int32_t kHum = 760, kRunning = 1333, kGrab = 1334, kCroak = 1335, kSoundFrames = 1800;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;
constexpr Vec3 kTorvyAt = {29.1f, 72.0f, 177.3f};
// The leap is given kFrogLanded's height and the move away starts from that point, so the two join
// without a step in height.
constexpr Vec3 kFrogLanded = {12.5f, 74.5f, 243.9f}, kFrogAway = {40.4f, 73.3f, 541.2f};

// GubPlays uses entry 0 and FrogList entry 2, so the order set in BindEv0046 matters.
TexPackTableEntry Packs[4];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Gub() { return EV_GetPlayer(kEv0046GubSlot); }
Task* Frog() { return Ev0046.frog; }
Task* Gem() { return Ev0046.gem; }
TexList* FrogList() { return Packs[2].list; }

// Torvy's motions with the frog in his arms, as in Gub's telling: C holds
// it, D backs off with it, E stands as it leaps. Each in place of what he
// plays.
void TorvyHolds(char letter, uint8_t blend) {
    EV_ClearMotionQueue(Torvy());
    // The shared records are lettered from A, so C, D and E here become A, B and C: 'D' - 'C' +
    // 'A' is 'B'.
    TorvyPlays(RecordOf(GubFrogSceneRecords.torvy, static_cast<char>(letter - 'C' + 'A')), 1.0f, kLoop, blend);
}
void FrogPlays(char letter, float speed) {
    EV_ClearMotionQueue(Frog());
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.frog, letter), FrogList(), speed, kLoop, 0);
}
// Gub's motions: A his stand, B his long cry, C after it (his 30- and
// 100-frame frog-scene motions).
void GubPlays(char letter, uint8_t mode, uint8_t blend) {
    // The letter must be A, B or C, as it indexes this array. The motion is queued without
    // clearing, so a second call lines up behind the first.
    constexpr char kHis[3] = {'A', 'J', 'I'};
    EV_QueueAction(Gub(), RecordOf(GubFrogSceneRecords.gub, kHis[letter - 'A']), Packs[0].list, 1.0f, mode, blend);
}
void Say(int line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(0, Ev0046Lines.Line(static_cast<std::size_t>(line)));
}
void Mover(Task* task, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(task, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}

void Setting() {
    EV_StopPlayer(0);
    StartTorvyScene(kSoundSet, kSoundSlots);
    StartEventSound(3, kHum, 90);
    // Full white that stays put; GubCharges later gives it the step that clears it.
    Ev0046.fade = EV_CreateScreenFade(1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    // Made nearly 89 below Torvy's feet (y -16.7 against 72.0), well away from the action until
    // TorvyFindsTheGem needs it.
    EV_CreateEffect(Ev0046.gem.Into(), 64.1f, -16.7f, 36.2f, 0, 0, 0);
    EV_SetGroundFlags(Gem(), 0);
    EV_CreatePlayer(kEv0046GubSlot, GubMain, -11.6f, 71.6f, 395.1f, 0x0553, 0x775F, 0xF992);
    EV_SetPosition(Torvy(), kTorvyAt.x, kTorvyAt.y, kTorvyAt.z);
    EV_SetAngle(Torvy(), 0, 0x0400, 0);
    EV_Wait(1);
    TorvyHolds('C', 0);
    EV_ClearMotionQueue(Gub());
    GubPlays('A', kLoop, 16);
    EV_CreateEffect(Ev0046.frog.Into(), kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, 0, 0x3205, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Frog(), 0);
    FrogPlays('C', 1.0f);
}

// Beat 7: the ground shakes under Gub's charge, the camera kept on Gub's
// yaw: each move's frames, pitch and roll, and the wait after it.
void TheGroundShakes() {
    StartRumbleTimed(0, 12);
    struct Shake {
        int32_t frames, pitch, roll, wait;
    };
    // Each wait is shorter than its move (10 for 12, 5 for 6, 3 for 4), so the next move begins
    // before the last has settled and the camera does not rest in between. The moves get shorter
    // as Gub nears, and the waits sum to 125.
    constexpr Shake kShakes[] = {
        {12, 0xF900, 0, 10},      {12, 0xFD00, 0, 10},      {12, 0xFA00, 0, 10},      {10, 0xFD00, 0, 8},
        {10, 0xFA00, 0x0100, 8},  {6, 0xFE00, 0x0200, 5},   {6, 0xF900, 0x0100, 5},   {6, 0xFD00, 0, 5},
        {6, 0xFA00, 0x0100, 5},   {6, 0xFE00, 0x0200, 5},   {6, 0xF900, 0x0100, 5},   {6, 0xFD00, 0, 5},
        {6, 0xFA00, 0x0100, 5},   {6, 0xFE00, 0x0200, 5},   {6, 0xF900, 0x0100, 5},   {6, 0xFD00, 0, 5},
        {4, 0xFA00, 0x0100, 3},   {4, 0xFE00, 0x0200, 3},   {4, 0xF900, 0x0100, 3},   {4, 0xFD00, 0, 3},
        {4, 0xF900, 0x0100, 3},   {4, 0xFD00, 0, 3},        {4, 0xF900, 0x0100, 3},   {4, 0xFD00, 0, 3},
    };
    for (const Shake& s : kShakes) {
        EV_CameraMoveB(Ease, s.frames, s.pitch, 0x7700, s.roll);
        EV_Wait(s.wait);
    }
}

// Beats 1-9: out of the white, Torvy holds the frog; Gub charges up.
void GubCharges() {
    EventShot(Lin, 0, 33.8f, 80.6f, 197.5f, 0xF700, 0x0900, 0);
    EV_Wait(26);
    // 1.0 at 0.017 a step is used up in 59 steps, just inside the wait of 60 that follows.
    EV_SetScreenFadeStep(Ev0046.fade, -0.017f);
    EV_Wait(60);
    SetMusic(kMusic);
    EV_Wait(30);
    EV_LookAlong(Torvy(), 33.8f, 80.6f, 197.5f);
    EV_Wait(30);
    EventShot(Lin, 0, 32.5f, 80.3f, 156.8f, 0xFC00, 0x7700, 0x0200);
    EV_CameraMoveA(Ease, 400, 31.2f, 83.2f, 168.3f);
    EV_CameraMoveB(Ease, 200, 0xF800, 0x7700, 0);
    EV_LookOff(Torvy());
    EV_Wait(60);
    StartEventSound(0, kRunning, kSoundFrames);
    // The value jumps to -50 in one frame, then climbs to 0 over 160 as Gub approaches; the waits
    // from there to the drop to -128 sum to 155.
    SetEventSoundParamA(0, -50, 1);
    EV_Wait(1);
    SetEventSoundParamA(0, 0, 160);
    EV_ClearMotionQueue(Gub());
    EV_MoveToPointEx(Gub(), 23.6f, 72.9f, 202.4f, 0.9f, 1.0f);
    EV_Wait(30);
    TheGroundShakes();
    SetEventSoundParamA(0, -128, 1);
    EV_Wait(1);
    GubPlays('B', kOnce, 0);
    // Queued behind B, which plays once, so this loop takes over when the cry is done.
    GubPlays('C', kLoop, 0);
    Say(0);
    EV_Wait(20);
    EV_MsgClose();
}

// Beats 10-19: Torvy jumps with the frog and backs off; it leaps free over
// Gub and hops away.
void TheFrogLeapsFree() {
    PlayEventSoundOneShot(kGrab, 0, 0, 0);
    // Ties the frog to Torvy with no offset and no set end (-1), so it rises and backs off with
    // him until EV_ClearMoveObj lets it go.
    EV_SetMoveObjFollow(Frog(), 0.0f, 0.0f, 0.0f, -1, Torvy());
    Mover(Torvy(), kTorvyAt, {kTorvyAt.x, 78.0f, kTorvyAt.z}, 25);
    EV_CameraMoveB(Ease, 4, 0xFB00, 0x7700, 0x0200);
    // Say(1) spelt out, so that the mouth can be set between the voice and the text.
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_SetFaceAnim(Torvy(), "J");
    EV_MsgShowTimed(0, Ev0046Lines.Line(1));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_Wait(1);
    EV_ClearMotionQueue(Frog());
    EV_ClearMotionQueue(Torvy());
    EventShot(Lin, 0, -2.3f, 85.7f, 210.4f, 0xF500, 0xD000, 0);
    EV_CameraMoveB(Ease, 40, 0xF500, 0xD300, 0);
    TorvyHolds('D', 8);
    FrogPlays('D', 1.0f);
    // Starts from kTorvyAt again, which brings him down from the jump's 78.0 to 72.0, and takes
    // him back 9.6 in z. Its 60 frames match the waits of 33 and 27, so the frog is let go as he
    // stops.
    Mover(Torvy(), kTorvyAt, {kTorvyAt.x, kTorvyAt.y, 167.7f}, 60);
    EV_Wait(33);
    EV_MsgClose();
    EV_Wait(27);
    EV_ClearMoveObj(Frog());
    EV_ClearMotionQueue(Frog());
    EV_ClearMotionQueue(Torvy());
    TorvyHolds('C', 0);
    FrogPlays('C', 1.0f);
    EventShot(Lin, 0, 18.2f, 78.8f, 157.5f, 0, 0x9400, 0);
    EV_Wait(58);
    TorvyHolds('E', 16);
    EV_Wait(1);
    EV_SetAngle(Frog(), 0, 0x0200, 0);
    FrogLeapsOverGub(Frog(), FrogList(), Gub(), {32, kFrogLanded.y});
    FrogPlays('E', 2.8f);
    EV_Wait(2);
    StartEventSound(1, kCroak, kSoundFrames);
    SetEventSoundParamA(1, -30, 100);
    Mover(Frog(), kFrogLanded, kFrogAway, 320);
    EV_Wait(20);
}

// Beats 20-24: Gub runs after it; Torvy wonders, and finds the gem.
void TorvyFindsTheGem() {
    EV_ClearMotionQueue(Gub());
    EventShot(Lin, 0, 16.9f, 115.9f, 234.5f, 0xED3E, 0x81DE, 0);
    EventShot(Ease, 100, 17.4f, 123.9f, 202.8f, 0xE23E, 0x81DE, 0);
    EV_Wait(20);
    SetEventSoundParamA(0, 0, 1);
    EV_Wait(1);
    SetEventSoundParamA(0, -50, 100);
    EV_MoveToPointEx(Gub(), kFrogAway.x, kFrogAway.y, kFrogAway.z, 0.8f, 0.0f);
    HoldTheRedGem(Gem(), 1, 1.0f, kLoop, 0, true);
    EV_Wait(40);
    Say(2);
    EV_Wait(100);
    EV_MsgClose();
    FreeTaskRef(Ev0046.fade);
    // The frog's move of 320 frames can still be running, as the waits since it began sum to 181,
    // so it is cleared before the frog it drives is freed.
    EV_ClearMoveObj(Frog());
    FreeTaskRef(Ev0046.frog);
    EventShot(Lin, 0, 28.8f, 76.1f, 173.8f, 0x1233, 0xFE38, 0);
    EventShot(Ease, 90, 28.8f, 75.7f, 174.8f, 0x1333, 0xFE38, 0);
    StopEventSound(0);
    StopEventSound(1);
    SetFaceFor(Torvy(), "D", "DD");
    EV_PlayVoiceAfter(kFirstVoice + 3);
    EV_MsgShowTimed(0, Ev0046Lines.Line(3));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_Wait(60);
    EV_SetFaceAnim(Torvy(), "EADC");
    Say(4);
    // Brought up beside Torvy, who has stood at z 167.7 since he backed off.
    EV_SetPosition(Gem(), 26.0f, 72.3f, 168.5f);
    EV_Wait(80);
}

// Beats 25-29: he holds it up and walks off toward the workshop.
void ForTheVortalkTwo() {
    EV_ClearFaceAnim(Torvy());
    TorvyPlays(TorvyGemMotion(2), 1.0f, kOnce, 8);
    EV_Wait(1);
    // The gem runs the same motion numbers at the same speed and blend as Torvy, so that the two
    // match; change them in pairs.
    RedGemPlays(Gem(), 2, 1.0f, kOnce, 8);
    TorvyPlays(TorvyGemMotion(3), 1.0f, kLoop, 8);
    RedGemPlays(Gem(), 3, 1.0f, kLoop, 8);
    EV_WaitVoiceEnd();
    EV_Wait(60);
    EventShot(Lin, 60, 32.1f, 76.1f, 182.3f, 0x0400, 0x0900, 0);
    EV_Wait(40);
    HoldTheRedGem(Gem(), 4, 1.0f, kOnce, 0, false);
    HoldTheRedGem(Gem(), 5, 1.0f, kLoop, 0, false);
    EV_Wait(30);
    EV_CameraOrbitTask(Ease, 200, Torvy(), 10.0f, 0, 0, 0, 10.0f, 0, 0x8000, 0, 20.0f);
    EV_CameraLookAtTask(Ease, 0, Torvy(), 0.0f, 5.0f, 0.0f, 0);
    EV_SetFaceAnim(Torvy(), "CDAECD");
    EV_MsgShowTimed(0, Ev0046Lines.Line(5));
    EV_PlayVoiceAfter(kFirstVoice + 5);
    EV_Wait(70);
    EV_ClearFaceAnim(Torvy());
    EV_SetPosition(Torvy(), 163.4f, 40.0f, 439.7f);
    EV_SetAngle(Torvy(), 0, kEv0046TorvyFacing, 0);
    EV_ClearMotionQueue(Torvy());
    EV_Wait(1);
    EV_MoveToPointEx(Torvy(), kEv0046TorvyEnd.x, kEv0046TorvyEnd.y, kEv0046TorvyEnd.z, 0.7f, 0.0f);
    // Lets go of Torvy before the fixed shots, as the look and orbit set above are tied to him.
    EV_CameraLookOff();
    EV_CameraFollowOff();
    EventShot(Lin, 0, 174.2f, 41.2f, 435.9f, 0xFB00, 0xA700, 0);
    EventShot(Ease, 70, 166.5f, 39.2f, 448.6f, 0x0600, 0xB600, 0);
}

void CleanUp() {
    EV_SetPosition(Torvy(), kEv0046TorvyEnd.x, kEv0046TorvyEnd.y, kEv0046TorvyEnd.z);
    EV_SetAngle(Torvy(), 0, kEv0046TorvyFacing, 0);
    // The same picture as the last shot of ForTheVortalkTwo, so a skipped scene ends on it too.
    EventShot(Lin, 1, 166.5f, 39.2f, 448.6f, 0x0600, 0xB600, 0);
    EV_Wait(1);
    EV_CameraLookOff();
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0046GubSlot);
    FreeTaskRef(Ev0046.frog);
    FreeTaskRef(Ev0046.gem);
    // A request of no frames ends whatever shaking still runs.
    StartRumbleTimed(0, 0);
    FreeTaskRef(Ev0046.fade);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0046Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0046);
        Setting();
        GubCharges();
        TheFrogLeapsFree();
        TorvyFindsTheGem();
        ForTheVortalkTwo();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0046Header = {Ev0046Main, Packs};

void BindEv0046() {
    // The last act reads TorvyGemMotion, so those motions are bound here along with the packs.
    BindTorvyGemMotions();
    Packs[0] = {"GUB", ProgramTexlist("GUB")};
    Packs[1] = {"M_EM_RED", EventActorModelSlots.redGemTexlist};
    Packs[2] = {"FROG", ProgramTexlist("FROG")};
    Packs[3] = {nullptr, nullptr};
}
