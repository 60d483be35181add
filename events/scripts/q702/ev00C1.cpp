// Graxol's orders on the deck.
#include "events/scripts/q702/ev00C1.h"

#include "characters/ryn/ryn.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "events/event_api.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs a cutscene on the ship's deck: the camera rises out of black, Q-702 reports, Graxol gives
// his orders and the hover pod flies off. Play mode clears the work, then calls four functions in
// order that share the screen fade, three players in their slots and the pod. Text windows are
// sometimes left open from one line, or one function, to the next. The clean-up mode clears the
// deck and sets the story flags, and it is needed after a full play as well as after a skip. Packs
// has to be bound before the scene plays.
Ev00C1Work Ev00C1;

constexpr EventMessageTable<5> Ev00C1Lines = EnglishInEverySlot<5>({
    "\x07" "Q-702 reporting.\nHow may I serve you?",          // 0 Q-702, voice 1276
    "\x07" "Wipe out those\nintruders!",                      // 1 Graxol, voice 1277
    "\x07" "Hold nothing back!\nUse everything you have!",   // 2 Graxol, voice 1278
    "\x07" "Understood.\nI will obey.",                       // 3 Q-702, voice 1279
    "\x07" "I'm counting on you,\nQ-702!",                    // 4 Graxol, voice 1280
});
static_assert(Ev00C1Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 31, kFirstVoice = 1276;
constexpr int32_t kBowing = 1, kAttentive = 2; // ___Q702_ACTIONS entries
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[5];
TexList* RynList() { return Packs[0].list; }
// The list Torvy's motion is played with; there is no pack under his own name.
TexList* FennoList() { return Packs[1].list; }
TexList* ZibexList() { return Packs[2].list; }

Task* Torvy() { return EV_GetPlayer(kEv00C1TorvySlot); }
Task* Zibex() { return EV_GetPlayer(kEv00C1ZibexSlot); }
Task* Ryn() { return EV_GetPlayer(kEv00C1RynSlot); }

void Say(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00C1Lines.Line(static_cast<std::size_t>(line)));
}
void Turn(int32_t frames, int32_t bx, int32_t by, int32_t bz, uint8_t curve = Lin) {
    EV_CameraMoveB(curve, frames, bx, by, bz);
}
void RynPlaysD() { EV_QueueAction(Ryn(), Record(RynMeetActionD), RynList(), 1.0f, kLoop, 8); }

// The players are created, given one frame, and only then placed where the scene wants them: Ryn
// is created at x -20 and moved to -9. Looks come last because each needs its target to exist.
void MakeTheCast() {
    Place(Q702(), {-5.6f, 1528.6f, 3504.3f}, 0x9000);
    Q702Plays(Q702LibraryAction(kBowing), kOnce, 0, 1.0f, true);
    // Queued behind the bow, which plays once, so the robot ends up in this loop.
    Q702Plays(Q702LibraryAction(kAttentive), kLoop, 0);
    EV_CreatePlayer(static_cast<uint8_t>(kEv00C1TorvySlot), TorvyMain, 13.0f, 1525.0f, 3385.0f, 0, 0, 0);
    EV_CreatePlayer(static_cast<uint8_t>(kEv00C1ZibexSlot), ZibexMain, 0.0f, 1525.0f, 3380.0f, 0, 0x8000, 0);
    EV_CreatePlayer(static_cast<uint8_t>(kEv00C1RynSlot), RynMain, -20.0f, 1525.6f, 3292.66f, 0, 0x4B70, 0);
    EV_Wait(1);
    Place(Torvy(), {13.0f, 1525.0f, 3385.0f}, 0);
    Place(Zibex(), {0.0f, 1525.8f, 3370.0f}, 0);
    Place(Ryn(), {-9.0f, 1525.6f, 3290.66f}, 0);
    EV_QueueAction(Torvy(), TorvyEventMotionA.get(), FennoList(), 1.0f, kLoop, 0);
    EV_QueueAction(Zibex(), ZibexEventMotionF.get(), ZibexList(), 1.0f, kLoop, 0);
    RynPlaysD();
    EV_LookAtTaskPoint(Zibex(), Ryn(), 16.0f, 16.0f, 0.0f);
    EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 14.0f, 0.0f);
    EV_CreateHoverPod(18.8f, 1533.1f, 3288.6f, 0, 0x4000, 0);
    EV_Wait(1);
}

// The shot rising over the deck and stopping with a jolt.
void TheRise() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // Black until the rise: a step too small to show.
    Ev00C1.fade = EV_CreateScreenFade(-1.0e-32f, 1.0f, 0.0f, 0.0f, 0.0f);
    EV_StopPlayer(0);
    // Done while the screen is still black, so that nobody is seen appearing or jumping into
    // place.
    MakeTheCast();
    SetEventFlag(kEv00C1LiftFlag);
    SetEventFlagByte(kEv00C1DeckFlag, kEv00C1DeckAfter);
    SetMusic(kMusic);
    EV_Wait(20);
    // From full black at 1.0, steps of 0.016 take 63 to reach zero, fewer than the 85 frames of
    // the rise, so the picture is clear before the jolt.
    if (Ev00C1.fade.get()) EV_SetScreenFadeStep(Ev00C1.fade, -0.016f);
    GlideA(0, {0.9f, 1530.81f, 3441.0f});
    Turn(0, 0xFED0, 0xFAE1, 0);
    GlideA(85, {0.9f, 1541.81f, 3441.0f});
    EV_Wait(85);
    // One key of the jolt: the camera's height and its first angle, each reached in 3 frames.
    struct Jolt {
        float y;
        int32_t bx;
    };
    // Overshoots the stop at 1541.81 by 1, falls back, rises again by 0.2 and settles, 12 frames
    // in all. The last key repeats the height the rise ended on.
    for (const Jolt j : {Jolt{1542.81f, 0}, Jolt{1541.81f, 0xFED0}, Jolt{1542.01f, 0xFF00}, Jolt{1541.81f, 0xFED0}}) {
        GlideA(3, {0.9f, j.y, 3441.0f});
        Turn(3, j.bx, 0xFAE1, 0);
        EV_Wait(3);
    }
    Turn(25, 0xFBD0, 0xFAE1, 0, Ease);
    EV_Wait(40);
}

void TheRobotAsks() {
    // TheRise set this byte to its after-scene value; it stays at 1 from here until CleanUp puts
    // that value back.
    SetEventFlagByte(kEv00C1DeckFlag, 1);
    Place(Q702(), {0.0f, 1544.4f, 3457.8f}, 0x8000);
    GlideA(0, {0.1f, 1547.7f, 3432.9f});
    Turn(0, 0xE5CD, 0x7E01, 0);
    EV_Wait(6);
    GlideA(40, {0.7f, 1539.4f, 3422.23f}, Ease);
    Turn(40, 0x0B5D, 0x7E01, 0, Ease);
    EV_Wait(50);
    GlideA(90, {2.18f, 1531.8f, 3408.23f});
    Turn(90, 0x0B5D, 0x7E01, 0);
    EV_Wait(90);
    GlideA(0, {42.1f, 1527.6f, 3417.4f});
    Turn(0, 0x0491, 0x1AF2, 0x0200);
    // The robot's place is set for each shot: it reports from y 1546.6 here and stands at 1530.6
    // once TheOrders begins.
    Place(Q702(), {4.0f, 1546.6f, 3405.3f}, 0x8000);
    Say(0);
    GlideA(120, {20.15f, 1528.1f, 3422.8f});
    Turn(120, 0x0C91, 0x11F2, 0);
    EV_LookAtTaskPoint(Torvy(), Q702(), 0.0f, 11.0f, 0.0f);
    EV_LookAtTaskPoint(Zibex(), Q702(), 0.0f, 11.0f, 0.0f);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(40);
    // The fade has long since run out. CleanUp frees it too, for a skip that comes before this
    // point.
    FreeTaskRef(Ev00C1.fade);
}

void TheOrders() {
    Place(Q702(), {4.0f, 1530.6f, 3405.3f}, 0x8000);
    RynPlaysD(); // behind the copy she plays
    GlideA(0, {28.2f, 1551.31f, 3289.3f});
    Turn(0, 0xEC91, 0x38E1, 0);
    Say(1);
    GlideA(40, {26.44f, 1550.3f, 3289.1f});
    Turn(0, 0xEB91, 0x38E1, 0);
    EV_WaitVoiceEnd();
    // The old look, aimed 11 above the robot, is released before the new one at 15 is set.
    for (Task* t : {Torvy(), Zibex()}) {
        EV_LookOff(t);
        EV_LookAtTaskPoint(t, Q702(), 0.0f, 15.0f, 0.0f);
    }
    Say(2); // in the open window
    GlideA(0, {29.87f, 1528.4f, 3367.9f});
    Turn(0, 0x0591, 0x63E1, 0);
    GlideA(90, {6.5f, 1528.4f, 3355.1f}, Ease);
    Turn(90, 0x0591, 0x7BE1, 0, Ease);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    GlideA(0, {3.62f, 1530.7f, 3370.1f});
    Turn(0, 0x0C7B, 0x806D, 0);
    GlideA(55, {3.8f, 1534.7f, 3382.5f});
    Say(3);
    EV_WaitVoiceEnd();
}

void ThePodLeaves() {
    GlideA(0, {19.7f, 1526.8f, 3417.0f});
    Turn(0, 0x0B22, 0x1214, 0);
    Say(4);
    // Lifts the pod 19 units straight up in 43 frames, while the camera and the voice go on.
    EV_MoveHoverPod(18.8f, 1552.1f, 3288.6f, 43);
    EV_Wait(1);
    GlideA(160, {20.76f, 1535.4f, 3419.2f});
    Turn(160, 0x0A22, 0x1214, 0);
    EV_Wait(50);
    EV_MsgClose(); // whether or not the voice has ended
    // -16384 is a quarter turn the other way, made in 50 frames. The wait of 54 leaves 4 to spare
    // before the next move, and the 85-frame move after it gets the same margin.
    EV_TurnHoverPod(0, -16384, 0, 50, 0);
    EV_Wait(54);
    EV_MoveTurnHoverPod(-74.3f, 1570.5f, 3240.9f, 0, -16384, 0, 85, 0);
    EV_Wait(89);
    EV_SetHoverPodJet(1);
    EV_Wait(1);
    // The fast leg: about 790 units in z over 130 frames, roughly 6 a frame, with the jet switched
    // on a frame before.
    EV_MoveHoverPod(-186.8f, 1605.9f, 2450.4f, 130);
    EV_Wait(130);
    EV_MsgClose();
    EV_Wait(30);
}

// Skipped or played, the robot stands on the deck, the others and the pod
// gone, the deck's flag at 2 and the orders taken.
void CleanUp() {
    PlaceQ702ToStay(kEv00C1LeftAt, kEv00C1LeftHeading);
    EV_StopPlayer(0);
    for (int32_t slot : {kEv00C1RynSlot, kEv00C1TorvySlot, kEv00C1ZibexSlot}) EV_RemovePlayer(slot);
    EV_FreeHoverPod();
    FreeTaskRef(Ev00C1.fade);
    // Needed after a full play too, since TheRobotAsks left this byte at 1.
    SetEventFlagByte(kEv00C1DeckFlag, kEv00C1DeckAfter);
    SetEventFlagByte(kEv00C1OrdersFlag, 1);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00C1Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the work first, so that a reference from an earlier run can't be taken for this
        // run's fade. Clean-up skips this step because it still needs the reference to free the
        // fade.
        ClearEventWork(Ev00C1);
        TheRise();
        TheRobotAsks();
        TheOrders();
        ThePodLeaves();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00C1Header = {Ev00C1Main, Packs};

void BindEv00C1() {
    int k = 0;
    // The order has to match RynList, FennoList and ZibexList, which read entries 0 to 2. After
    // four names k is 4, the last of the five entries, and the null end goes there.
    for (const char* name : {"RYN", "FENNO", "ZIBEX", "EV_GRAXMOBLE0"}) Packs[k++] = {name, ProgramTexlist(name)};
    Packs[k] = {nullptr, nullptr};
}
