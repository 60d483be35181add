// Brakklod takes the gems.
#include "events/scripts/final/ev00F3.h"

#include <cstddef>

#include "characters/brakklod/brakklod.h"
#include "characters/frame/character_frame.h"
#include "characters/scene/scene.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/flow/game_state.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/final/murko_driver.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/player_slots.h"

// Runs one cutscene as a straight script of timed event calls. In Play mode Ev00F3Main empties the
// scene's work and calls five beat functions in order, which pace themselves with waits.
// BindEv00F3 has to run first, as it supplies the texture packs and the library run; the scene's
// own motions are bound later, in TheShrine, once Brakklod's player exists. What must be released
// is kept in Ev00F3 or under fixed slot numbers, so the CleanUp mode can undo the scene without
// knowing how far it got.
Ev00F3Work Ev00F3;

constexpr EventMessageTable<10> Ev00F3Lines = EnglishInEverySlot<10>({
    "\x07" "The great gem is back where it belongs...",     // 0 Brakklod, voice 1396
    "\x07" "So why is the island still falling?",           // 1 Brakklod, voice 1397
    "\x07" "It makes no sense!",                            // 2 Brakklod, voice 1398
    "\x07" "Unless...",                                     // 3 Brakklod, voice 1399
    "\x07" "These gems I brought back...",                  // 4 Brakklod, voice 1400
    "\x07" "they must have something to do with it.",      // 5 Brakklod, voice 1401
    "\x07" "I'll take them to Zibex. He'll know.",         // 6 Brakklod, voice 1402
    "\x07" "Graxol!",                                       // 7 Brakklod, voice 1403
    "\x07" "That thing is...",                              // 8 Brakklod, voice 1404
    "\x07" "What in the world is it?",                      // 9 Brakklod, voice 1405
});
static_assert(Ev00F3Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 113, kSoundSlots = 5, kMusic = 92;
constexpr int32_t kSwell = 1335, kSoundFrames = 1800;
constexpr int32_t kFirstVoice = 1396;
constexpr int32_t kBrakklodRuns = 83;
// Camera openings in units of 65536 to a full turn, with the degrees in the names: 0x1C72 is 7282,
// and 7282 * 360 / 65536 is 40.0.
constexpr int32_t kNarrow40 = 0x1C72, kWide69 = 0x3111, kNarrow3 = 0x0222, kWide70 = 0x31C7, kEnd41 = 0x1D28;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
constexpr auto Shot = GubShot;

// The packs: Brakklod's, Graxol's, the pod's, the six gems', the creature's.
TexPackTableEntry Packs[12];
TexList* GraxolTexlist = nullptr;
const Action* BrakklodRuns = nullptr;

// The six gems on the shrine, by model slot: the pack of each, its place
// and its angles.
struct GemOnTheShrine {
    // Index into Packs, so it depends on the order of the names in BindEv00F3, where entries 3 to
    // 8 are the gems'.
    int pack;
    Vec3 at;
    int32_t ax, ay, az;
};
constexpr GemOnTheShrine kGems[kEv00F3GemSlots] = {
    {3, {-5.7f, -152.58f, 2169.71f}, 0x1900, 0x3000, 0x1000},  {4, {-11.3f, -152.58f, 2168.5f}, 0x0700, 0x7000, 0x0E00},
    {5, {-15.2f, -152.58f, 2166.4f}, 0x1200, 0x5000, 0x0D00},  {6, {0.8f, -152.58f, 2169.73f}, 0x1000, 0xB000, 0x1000},
    {7, {6.0f, -152.58f, 2168.63f}, 0x1200, 0x9000, 0x0300},   {8, {10.8f, -152.58f, 2165.63f}, 0xEF00, 0xB000, 0x0600},
};

// Brakklod's own motions of the scene, by where they first play: a short
// start, then 30-frame holds; bound on his body once he is made.
enum BrakklodRecord { kStart, kHold, kTurn, kThink, kTalk, kNod, kAfterNod, kWonder, kRecordCount };
SceneMotionRecord BrakklodRecords[kRecordCount];

Task* Brakklod() { return EV_GetPlayer(kEv00F3BrakklodSlot); }
Task* Graxol() { return EV_GetPlayer(kEv00F3GraxolSlot); }
TexList* BrakklodTexlist() { return Packs[0].list; }

// Adds to his motion queue: a kOnce motion followed by a kLoop one plays through and then settles
// into the loop. Callers clear the queue themselves where the old motion must not carry on.
void Brak(BrakklodRecord r, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(Brakklod(), BrakklodRecords[r].get(), BrakklodTexlist(), speed, mode, blend);
}
void Line(int32_t line) { EV_MsgShow(Ev00F3Lines.Line(static_cast<std::size_t>(line))); }
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
// The line first, then its voice, and the wait for the voice.
void Say(int32_t line) {
    // The text is still up when the voice ends, so each caller follows with EV_MsgFadeOut or
    // EV_MsgClose.
    Line(line);
    Voice(line);
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

// Finds the body through the first action of Brakklod's motion table, so it has to run after
// EV_CreatePlayer has filled his slot. If the work, the table or that action is missing, the
// records are bound to a null body.
void BindBrakklodRecords() {
    const PlayerWork* pw = PlayerWorks[kEv00F3BrakklodSlot];
    ObjectNode* body =
        pw && pw->motion.table && pw->motion.table[0].action ? pw->motion.table[0].action->object : nullptr;
    BrakklodRecords[kStart].Bind(body, 10);
    // Relies on kStart being the first enumerator: it alone has 10 frames, and the rest get 30.
    for (int r = kHold; r < kRecordCount; ++r) BrakklodRecords[r].Bind(body, 30);
}

// Graxol's first motion row, when he has his table.
const Action* GraxolAction() {
    const PlayerWork* pw = PlayerWorks[kEv00F3GraxolSlot];
    return pw && pw->motion.table ? pw->motion.table[0].action : nullptr;
}

// Beats 1 to 4: the gems on the shrine, Brakklod before them, Graxol and
// his pod down by the water.
void TheShrine() {
    OpenWithSoundSet(kSoundSet, kSoundSlots);
    Shot(Lin, 0, -28.67f, 14.19f, 2386.76f, 1792, 64512, 0);
    // Turns the camera for 120 frames after the zero-frame cut above. The waits of this function
    // add up to 121 (2 + 1 + 118), so the turn is over before the next beat moves the camera.
    EV_CameraMoveB(Lin, 120, 58880, 64512, 0);
    for (int k = 0; k < kEv00F3GemSlots; ++k) {
        const GemOnTheShrine& g = kGems[k];
        EV_CreateModelSlotB(g.at.x, g.at.y, g.at.z, g.ax, g.ay, g.az, 1.0f, 1.0f, 1.0f, GubSceneModels.yellowGem,
                            Packs[g.pack].list, k);
    }
    EV_SetPosition(EV_GetPlayer(0), 151.09f, -179.73f, 2154.86f);
    EV_CreatePlayer(kEv00F3BrakklodSlot, BrakklodMain, -2.96f, -157.08f, 2208.78f, 0, 0, 0);
    EV_CreatePlayer(kEv00F3GraxolSlot, GraxolMain, -38.05f, -262.58f, 2623.56f, 0x0884, 0x8000, 0x0044);
    EV_SetGroundFlags(Graxol(), 0);
    EV_CreateHoverPod(-22.02f, -258.52f, 2651.15f, 0x0884, 0xA000, 0x6000);
    BindBrakklodRecords();
    EV_Wait(2);
    // Written early in the scene and not at its end, so a skip from here on finds it already set.
    EventFlags[kEv00F3Flag] = kEv00F3FlagValue;
    EV_QueueAction(Graxol(), GraxolAction(), GraxolTexlist, 1.0f, kLoop, 0);
    EV_Wait(1);
    SetMusic(kMusic);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(118);
}

// Beats 5 to 7: the gem is back, and yet the island falls.
void ItMakesNoSense() {
    EV_CameraMoveA(Lin, 180, -17.73f, -68.6f, 2275.62f);
    NewFace(Brakklod(), "FAFB");
    Say(0);
    EV_MsgFadeOut();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(30);
    Brak(kStart, 0.3f, kOnce);
    Brak(kHold, 1.0f, kLoop);
    Shot(Lin, 0, -8.0f, -150.0f, 2196.0f, 0xF400, 0x0000, 0);
    EV_CameraPerspective(Lin, 1, kNarrow40);
    EV_Wait(1);
    NewFace(Brakklod(), "CAFAFB");
    // Line and Voice are called directly instead of through Say, so that a new camera move can
    // start 60 frames into the line, ahead of the wait for the voice.
    Line(1);
    Voice(1);
    EV_Wait(60);
    Shot(Lin, 100, -14.0f, -148.0f, 2192.0f, 0xF200, 0xF000, 0);
    EV_CameraPerspective(Ease, 100, kWide69);
    EV_WaitVoiceEnd();
    EV_MsgFadeOut();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(30);
    NewFace(Brakklod(), "CDEB");
    Voice(2);
    Line(2);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgFadeOut();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(30);
    Brak(kTurn, 1.0f, kOnce);
    Brak(kThink, 1.0f, kLoop);
    EV_Wait(10);
    NewFace(Brakklod(), "AAED");
    Say(3);
    EV_ClearFaceAnim(Brakklod());
    EV_MsgFadeOut();
    EV_Wait(30);
}

// Beats 8 to 10: to the gems, his resolve, and off the shrine.
void HeResolves() {
    Shot(Lin, 0, -20.0f, -146.0f, 2200.0f, 0xF000, 0xE000, 0);
    EV_CameraMoveA(Lin, 120, -14.0f, -148.0f, 2190.0f);
    EV_ClearMotionQueue(Brakklod());
    EV_MoveToPointEx(Brakklod(), -1.52f, -157.08f, 2180.37f, 0.3f, 0.0f);
    EV_Wait(10);
    Say(4);
    EV_MsgFadeOut();
    // Waits for the walk to end, but for 300 frames at most, so a walk that never arrives can't
    // hold up the scene.
    WaitMoveEndWithin(Brakklod(), 300);
    EV_Wait(10);
    Brak(kTalk, 1.0f, kLoop);
    Shot(Lin, 120, -6.0f, -150.0f, 2198.0f, 0xF400, 0x0800, 0);
    NewFace(Brakklod(), "ED");
    Say(5);
    EV_ClearFaceAnim(Brakklod());
    EV_MsgFadeOut();
    EV_Wait(30);
    NewFace(Brakklod(), "EADC");
    Line(6);
    Voice(6);
    EV_Wait(60);
    EV_MsgFadeOut();
    EV_Wait(50);
    EV_ClearFaceAnim(Brakklod());
    Brak(kNod, 1.0f, kOnce, 16);
    Brak(kAfterNod, 1.0f, kLoop);
    EV_Wait(60);
    Shot(Lin, 0, -4.0f, -120.0f, 2320.0f, 0xF000, 0x8000, 0);
    EV_CameraPerspective(Ease, 60, kNarrow3);
    EV_Wait(60);
    EV_SetPosition(Brakklod(), -4.35f, -157.08f, 2246.73f);
    EV_SetAngle(Brakklod(), 0, 0, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Brakklod());
    Brak(kTalk, 1.0f, kLoop);
    EV_Wait(40);
}

// Beats 11 to 13: he calls Graxol and runs down to the pod.
void DownToThePod() {
    Shot(Lin, 0, -4.0f, -150.0f, 2262.0f, 0xF800, 0x8000, 0);
    EV_CameraPerspective(Lin, 1, kWide70);
    EV_Wait(1);
    Brak(kTalk, 1.0f, kLoop);
    NewFace(Brakklod(), "H");
    Say(7);
    EV_MsgClose();
    EV_ClearMotionQueue(Brakklod());
    // The point lies about 173 units off, and EV_MoveOff ends the run after 20 frames. At 3 units
    // a frame that is some 60 units, so the point gives him a direction more than a goal.
    EV_MoveToPointEx(Brakklod(), -1.06f, -239.57f, 2398.72f, 3.0f, 3.0f);
    EV_Wait(20);
    EV_MoveOff(Brakklod());
    EV_Wait(40);
    EV_CameraPerspective(Lin, 1, kWide69);
    Shot(Lin, 0, -16.915f, -256.77f, 2638.15f, 65024, 8704, 0);
    EV_SetPosition(Brakklod(), -19.96f, -257.14f, 2606.0f);
    EV_SetAngle(Brakklod(), 0, 0xD000, 0);
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodRuns, BrakklodTexlist(), 0.8f, kLoop, 0);
    // The driver's reference is kept in Ev00F3, where CleanUp finds it after a full play or a
    // skip.
    CreateMurkoDriver(Ev00F3.driver, kEv00F3CreatureX, kEv00F3CreatureY, kEv00F3CreatureZ, 0);
    EV_Wait(1);
}

// Beats 14 to 16: the creature before him; the picture goes black.
void TheCreatureTakesShape() {
    EV_MoveToPointEx(Brakklod(), -29.0f, -260.6f, 2614.18f, 0.03f, 1.0f);
    WaitMoveEndWithin(Brakklod(), 300);
    EV_ClearMotionQueue(Brakklod());
    Brak(kTalk, 1.0f, kLoop, 8);
    EV_Wait(60);
    Say(8);
    EV_MsgFadeOut();
    EV_Wait(10);
    Brak(kWonder, 1.0f, kLoop, 16);
    NewFace(Brakklod(), "F");
    Say(9);
    EV_MsgFadeOut();
    StartEventSound(0, kSwell, kSoundFrames);
    Shot(Lin, 90, 26.59f, -261.28f, 2653.96f, 256, 10496, 0);
    // The shot and the opening both take 90 of the 110 frames waited, which leaves the final
    // picture still for 20.
    EV_CameraPerspective(Lin, 90, kEnd41);
    EV_Wait(110);
    EV_MsgClose();
    StopEventSound(0);
    // The fade stays in Ev00F3.fade when this function returns, and the black is lifted by CleanUp
    // freeing it.
    CreatureBlackout(Ev00F3.fade);
}

// Can be entered from any beat, so it goes through everything the scene may have made and keeps no
// record of what was.
void CleanUp() {
    FreeEventSoundSlots();
    EV_FreeHoverPod();
    FreeTaskRef(Ev00F3.fade);
    DestroyMurkoDriver(Ev00F3.driver);
    for (int k = 0; k < kEv00F3GemSlots; ++k) EV_DeleteModelSlot(k);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00F3BrakklodSlot);
    EV_RemovePlayer(kEv00F3GraxolSlot);
    // A skip before the scene wrote its flag would leave it unwritten.
    EventFlags[kEv00F3Flag] = kEv00F3FlagValue;
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00F3Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the references first, so that a skip in the first frames doesn't leave CleanUp
        // with those of an earlier run.
        ClearEventWork(Ev00F3);
        TheShrine();
        ItMakesNoSense();
        HeResolves();
        DownToThePod();
        TheCreatureTakesShape();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00F3Header = {Ev00F3Main, Packs};

// The order of the names sets the indices used above: 0 for Brakklod, 3 to 8 for the gems. Eleven
// names and the closing null entry fill the 12 places of Packs, so a new name needs a larger
// array.
void BindEv00F3() {
    int i = 0;
    for (const char* name : {"BRAKKLOD", "GRAXOL", "EV_GRAXMOBLE0", "M_EM_BLUE", "GEM_GREEN", "GEM_PURPLE", "GEM_SKY",
                             "M_EM_WHITE", "GEM_YELLOW", "EV_MURKO0_MANJU", "MURKO_SURFACE"}) {
        Packs[i++] = {name, FinalStoryPackList(name)};
    }
    Packs[i] = {nullptr, nullptr};
    GraxolTexlist = ProgramPackTexlist("GRAXOL");
    // Null when the data modules are not loaded at binding time; DownToThePod queues whatever is
    // stored here.
    BrakklodRuns =
        AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kBrakklodRuns) : nullptr;
}
