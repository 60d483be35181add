// Ossra recites a saying to Torvy in the past.
#include "events/scripts/torvy/ev0045.h"

#include <cstddef>

#include "characters/scene/scene.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/torvy/white_light.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

// Plays the meeting with Ossra as a timed script: Setting, then three acts in which waits space
// out the camera, voices, mouths and her motions. Setting has to make Ossra first, since
// BindOssraRecords takes the body for her four motions from her player work. Mouths differ by
// SpeechLanguage, 0 taking the Japanese strings and 1 the English, and some clears in the acts are
// for one language alone. The last act ends in full white, and the clean-up removes Ossra before
// handing over to EndWhiteLightScene.
constexpr EventMessageTable<15> Ev0045Lines = EnglishInEverySlot<15>({
    "\t" "Seven Murko serve...",                         // 0 a voice, 732
    "\x07" "Oh, hello there!",                           // 1 Ossra, 733
    "\x07" "What was that\nyou were saying?",             // 2 Torvy, 734
    "\x07" "Just now?",                                  // 3 Torvy, 735
    "\x07" "Something my\ngrandmother taught me.",        // 4 Ossra, 736
    "\x07" "I must never forget\nit. It goes like this:", // 5 Ossra, 737
    "\t" "The seven Murko serve,",                       // 6 Ossra, 738
    "\t" "their power fed\nby the heart,",                // 7 Ossra, 739
    "\t" "and the one unites them.",                     // 8 Ossra, 740
    "\x07" "I'm still not sure\nwhat it means.",          // 9 Ossra, 741
    "\x07" "But seven...",                               // 10 Ossra, 742
    "\x07" "is how many\nemeralds there are.",            // 11 Ossra, 743
    "\x07" "Emeralds?",                                  // 12 Torvy, 744
    "\x07" "I don't think we've met.",                   // 13 Ossra, 745
    "\x07" "I'm Ossra. And you are?",                    // 14 Ossra, 746
});

namespace {

// These four lines open with a tab instead of kCentredBlock, which is why the table has a check of
// its own here and not AllCentred.
constexpr bool Recited(std::size_t k) { return k == 0 || (k >= 6 && k <= 8); }
constexpr bool LinesOpenAsTheyShould() {
    for (const auto& slot : Ev0045Lines.slots) {
        for (std::size_t k = 0; k < slot.size(); ++k) {
            if (!slot[k] || slot[k][0] != (Recited(k) ? kEv0045RecitedLine : kCentredBlock)) return false;
        }
    }
    return true;
}
static_assert(LinesOpenAsTheyShould());

constexpr int32_t kSoundSet = 78, kSoundSlots = 1, kMusic = 95, kFirstVoice = 732;
constexpr int32_t kHum = 760, kSoundFrames = 1800;
constexpr int32_t kTorvyWalks = 47; // his library's walk
constexpr int32_t kOssraFacing = 0x8872;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Cut = EventCurve::Linear;

TexPackTableEntry Packs[2];
// Ossra's motions A-D, on her body once she is made.
SceneMotionRecord OssraRecords[4];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Ossra() { return EV_GetPlayer(kEv0045OssraSlot); }

void BindOssraRecords() {
    const PlayerWork* pw = PlayerWorks[kEv0045OssraSlot];
    // Each pointer on the way to her body is checked, and the body is null if one is missing; the
    // records are then bound to null.
    ObjectNode* body =
        pw && pw->motion.table && pw->motion.table[0].action ? pw->motion.table[0].action->object : nullptr;
    // Lengths of A to D in frames. The speeds used below stretch them: A, 31 frames at 0.5, lasts
    // about 62, and B, 12 frames at 0.1, about 120.
    constexpr uint32_t kFrames[4] = {31, 12, 100, 30};
    for (std::size_t k = 0; k < 4; ++k) OssraRecords[k].Bind(body, kFrames[k]);
}
// Ossra's motion `letter` once, behind what she plays or in its place.
void OssraPlays(char letter, float speed, uint8_t blend, bool clear) {
    // Without the clear the motion takes its turn in the queue. It plays once and does not loop,
    // so EV_WaitMotionQueueEnd has an end to wait for.
    if (clear) EV_ClearMotionQueue(Ossra());
    EV_QueueAction(Ossra(), RecordOf(OssraRecords, letter), Packs[0].list, speed, kOnce, blend);
}
// Her mouth cleared, then the string for the voices playing.
void OssraFace(const char* japanese, const char* english) {
    EV_ClearFaceAnim(Ossra());
    SetFaceFor(Ossra(), japanese, english);
}
void Say(int line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(0, Ev0045Lines.Line(static_cast<std::size_t>(line)));
}

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    SetMusic(kMusic);
    EV_CreatePlayer(kEv0045OssraSlot, OssraMain, kEv0045OssraAt.x, kEv0045OssraAt.y, kEv0045OssraAt.z, 0,
                    kOssraFacing, 0);
    EV_Wait(1);
    EV_StopPlayer(kEv0045OssraSlot);
    // Has to follow the create and the wait, which give her a pass to set up her work; the body is
    // read from there.
    BindOssraRecords();
    EV_SetPosition(Ossra(), kEv0045OssraAt.x, kEv0045OssraAt.y - 0.1f, kEv0045OssraAt.z);
    EV_SetAngle(Ossra(), 0, kOssraFacing, 0);
    EV_Wait(1);
    EV_SetPosition(Torvy(), kEv0045TorvyAt.x, kEv0045TorvyAt.y, kEv0045TorvyAt.z);
    EV_SetAngle(Torvy(), 0, 0x263D, 0);
    EV_Wait(1);
}

// Beats 1-5: Torvy walks up to the voice, Ossra turns and greets him.
void TheVoice() {
    EV_MoveToPointEx(Torvy(), -27.9f, 0.0f, 536.8f, 0.2f, 0.06f);
    EventShot(Cut, 0, -19.4f, 2.7f, 541.3f, 0x0285, 0x2F11, 0);
    // The cut of 0 frames fixes where the camera starts, and this shot glides on from there over
    // 140.
    EventShot(Ease, 140, -20.0f, 2.0f, 549.9f, 0x0500, 0x1511, 0);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyLibraryAction(kTorvyWalks), 1.0f, kLoop, 0);
    Say(0);
    EV_Wait(100);
    EV_ClearMotionQueue(Torvy());
    EV_Wait(10);
    EventShot(Ease, 25, -30.9f, 4.2f, 552.6f, 0x0200, 0xE911, 0);
    EV_SetAngle(Torvy(), 0, 0x6AD7, 0);
    EV_Wait(70);
    EventShot(Cut, 0, 19.2f, 7.5f, 470.8f, 0xFE00, 0x6E11, 0);
    OssraPlays('A', 0.5f, 8, false);
    EV_Wait(1);
    EV_WaitMotionQueueEnd(Ossra());
    EV_ClearFaceAnim(Ossra());
    EventShot(Cut, 0, 12.2f, 6.4f, 493.6f, 0xFC00, 0xEE11, 0);
    EV_CameraMoveA(Ease, 80, 13.0f, 6.2f, 491.8f);
    // The English mouth starts here and the Japanese one below, after motion B is queued, so each
    // language has its own moment.
    SetFaceFor(Ossra(), nullptr, "GE");
    EV_SetAngle(Ossra(), 0, 0xEE12, 0);
    EV_Wait(1);
    OssraPlays('B', 0.1f, 8, true);
    SetFaceFor(Ossra(), "BAAGAG", nullptr);
    Say(1);
    EV_Wait(30);
    EV_WaitMotionQueueEnd(Ossra());
    EventShot(Cut, 0, -28.0f, 3.2f, 525.0f, 0x0300, 0x8511, 0);
    EV_WaitVoiceEnd();
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Torvy());
    EV_SetFaceAnim(Torvy(), "EBBD");
    Say(2);
    EV_Wait(20);
    Say(3);
    EV_Wait(20);
}

// Beats 6-11: her grandmother's saying.
void TheSaying() {
    EventShot(Cut, 0, -25.2f, 5.2f, 560.3f, 0xFB00, 0xF911, 0);
    EventShot(Ease, 330, -45.1f, 4.2f, 543.3f, 0xFB00, 0xD311, 0);
    Say(4);
    EV_Wait(100);
    EV_MsgClose();
    EV_Wait(20);
    Say(5);
    EV_Wait(60);
    OssraFace("EAAADLDADAC", nullptr);
    EventShot(Cut, 0, 16.3f, 0.8f, 493.4f, 0x1000, 0x0011, 0);
    EV_CameraMoveA(Ease, 250, 16.3f, 2.8f, 488.8f);
    // 100 frames at 0.1 would take about 1000, so C is still under way when D clears it, after
    // waits that sum to 290.
    OssraPlays('C', 0.1f, 8, true);
    EV_Wait(50);
    Say(6);
    SetFaceFor(Ossra(), nullptr, "EDELDC");
    EV_Wait(70);
    // Ends the English mouth set 70 earlier; the Japanese one, set before motion C, is left until
    // its own clear further down.
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Ossra());
    EV_Wait(20);
    Say(7);
    EventShot(Cut, 0, -28.4f, 6.0f, 529.1f, 0x0100, 0x8011, 0);
    EV_CameraMoveA(Ease, 150, -28.4f, 5.9f, 527.1f);
    EV_Wait(150);
    EventShot(Cut, 0, 6.7f, 5.9f, 486.4f, 0x0200, 0xCF11, 0);
    EV_CameraMoveA(Ease, 200, 7.6f, 5.9f, 486.0f);
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Ossra());
    SetFaceFor(Ossra(), "ECCCDL", "ECCL");
    OssraPlays('D', 0.1f, 8, true);
    Say(8);
    EV_Wait(140);
}

// Beats 12-18: what it may mean, the two introduce themselves, the white.
void TheirNames() {
    EventShot(Cut, 0, -118.9f, 72.9f, 494.9f, 0xEA00, 0xBC11, 0);
    EV_CameraMoveA(Ease, 200, -120.5f, 72.9f, 511.8f);
    Say(9);
    OssraFace("DCD", "DCDCD");
    EV_Wait(150);
    EventShot(Cut, 0, 22.1f, 4.2f, 470.1f, 0x0200, 0x7011, 0);
    EV_CameraMoveA(Ease, 100, 20.3f, 4.2f, 469.4f);
    Say(10);
    NewFace(Ossra(), "DC");
    EV_Wait(100);
    EventShot(Cut, 0, 16.8f, 6.8f, 488.6f, 0xFF00, 0x014A, 0);
    OssraFace("C", "CC");
    Say(11);
    EV_Wait(80);
    EventShot(Cut, 0, -28.3f, 5.9f, 528.7f, 0x0300, 0x8411, 0);
    EV_CameraMoveA(Ease, 40, -28.2f, 6.0f, 529.7f);
    NewFace(Torvy(), "D");
    Say(12);
    EV_Wait(40);
    EventShot(Cut, 0, -27.5f, 6.0f, 553.2f, 0x0200, 0xF611, 0);
    EventShot(Ease, 150, -21.6f, 6.0f, 554.2f, 0x0200, 0xFE11, 0);
    Say(13);
    EV_Wait(40);
    Say(14);
    EV_Wait(30);
    EventShot(Cut, 0, 13.9f, 5.6f, 487.6f, 0x0400, 0xEE11, 0);
    OssraFace("Gbbb", "E");
    OssraPlays('B', 0.07f, 32, true);
    EV_Wait(35);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Ossra());
    EV_Wait(25);
    EV_MsgClose();
    // Up over 60 and held for 30: the wait of 90 below covers both, so Play ends while the screen
    // is white.
    EV_StartWhiteFlashHold(60, 30, 0);
    StartEventSound(0, kHum, kSoundFrames);
    SetEventSoundParamA(0, -120, 120);
    EV_Wait(90);
}

} // namespace

void Ev0045Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Setting();
        TheVoice();
        TheSaying();
        TheirNames();
    } else if (mode == EventMode::CleanUp) {
        EV_RemovePlayer(kEv0045OssraSlot);
        EndWhiteLightScene();
    }
}

const EventHeader Ev0045Header = {Ev0045Main, Packs};

void BindEv0045() {
    // OssraPlays draws with entry 0, so her pack has to stay first.
    Packs[0] = {"OSSRA", ProgramTexlist("OSSRA")};
    Packs[1] = {nullptr, nullptr};
}
