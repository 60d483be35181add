// Graxol's flash strikes Torvy and Zibex down in Vellgrove and his beam
// takes the white gem.
#include "events/scripts/torvy/ev0035.h"

#include <array>

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a scripted scene as one long run of event calls with waits between them, and tidies up
// after it. In play mode Ev0035Main clears the shared work and runs six steps in order; each
// leaves players, camera, pod and sounds in the state the next one starts from. The gem, the beam
// and the white fade are kept in Ev0035 so that a separate call in clean-up mode can free them,
// wherever the play ended. BindEv0035 looks up the texture lists the play uses, so it has to run
// first.
Ev0035Work Ev0035;

namespace {

// Each literal is split after \x07 because a hex escape takes in every hex digit that follows it:
// joined to "Aaaaargh!" it would swallow the A and the run of a's.
constexpr std::array<const char*, 6> kLines = {
    "\x07" "Huh? What's that shining over there?",  // 0 Zibex, voice 668
    "\x07" "It's a Murko Emerald!",                 // 1 Torvy, voice 670
    "\x07" "Look out! Get away from it!",           // 2 Zibex, voice 669
    "\x07" "Aaaaargh!",                             // 3 Torvy, voice 671
    "\x07" "Sweet dreams, you two! Ha ha ha!",      // 4 Graxol, voice 672
    "\x07" "Gra... xol...",                         // 5 Torvy, voice 673
};
// Indexed by line, and the numbers do not simply count up: Voice(1) asks for 670 and Voice(2) for
// 669, so adding the line to 668 would swap those two voices.
constexpr int32_t kVoices[6] = {668, 670, 669, 671, 672, 673};

constexpr uint8_t kLeap = 0x04;
// The array starts zeroed, so just the held stretch is written: k runs from 4 to 25, which is 22
// steps, and 72 - 26 = 46 empty ones remain behind it.
constexpr std::array<PadInputRecord, 72> TorvyLeaps() {
    std::array<PadInputRecord, 72> r{};
    for (std::size_t k = 4; k < 26; ++k) r[k] = PadStep(kLeap, 0, 0);
    return r;
}
constexpr auto kLeaps = TorvyLeaps();

} // namespace

constexpr EventMessageTable<6> Ev0035Lines = EnglishInEverySlot<6>(kLines);
static_assert(Ev0035Lines.AllCentred());
// Holds a pointer into kLeaps and a count, so the records must outlive the scene; kLeaps is a
// constant at file scope for that reason.
const PadInputList Ev0035TorvyJumps = {kLeaps.data(), static_cast<uint32_t>(kLeaps.size())};

namespace {

constexpr int32_t kSoundSet = 77, kSoundSlots = 5, kMusic = 33, kHeld = 1800;
constexpr int32_t kPodHum = 1333, kLand = 1334, kFlash = 1335, kBeamHum = 1336, kSwoop = 1337;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Torvy's records: standing, stepping up to the gem, struck down, lying.
constexpr int32_t kTorvyStands = 10, kTorvySteps = 32, kTorvyStruck = 33, kTorvyFalls = 34, kTorvyLies = 15;
constexpr int32_t kZibexStruck = 26;
// Entries of the libraries' action tables.
constexpr int32_t kTorvyIdle = 79, kTorvyRuns = 47, kTorvyStops = 67;
constexpr int32_t kZibexIdle = 1, kZibexRuns = 4, kZibexStops = 20, kZibexWaits = 123;
// Shared by the beam, the pod and the gem: all three use this x and z, so the gem rises straight
// up the beam to the pod. Change it here and not in one of the steps.
constexpr Vec3 kGemDown = {-584.0f, -2.5f, 958.0f};

// Four packs and a null entry that ends the list; another pack needs a larger array.
TexPackTableEntry Packs[5];
TexList* GemTexlist = nullptr;

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0035ZibexSlot); }
Task* Gem() { return Ev0035.gem; }

constexpr auto Tor = TorvyPlays;
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) { ZibexPlays(Zibex(), a, speed, mode, blend); }
// Adds to the gem's queue and does not replace what is there, so a motion that must start at once
// needs EV_ClearMotionQueue before it.
void GemPlays(const Action* a, float speed, uint8_t mode) { EV_QueueAction(Gem(), a, GemTexlist, speed, mode, 0); }
void Place(Task* t, Vec3 at, int32_t facing) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, facing, 0);
}
const char* Text(int line) { return Ev0035Lines.Line(static_cast<std::size_t>(line)); }
void Voice(int line) { EV_PlayVoiceAfter(kVoices[line]); }
constexpr auto Face = NewFace;

// Sets up what the later steps take for granted: the sound slots, Zibex in his player slot, the
// hovering pod and the gem in Ev0035.gem.
void Setting() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    SetMusic(kMusic);
    Place(Torvy(), {-626.3f, 0.0f, 905.7f}, 0x1F9C);
    EV_StopPlayer(0);
    EV_ClearMotionQueue(Torvy());
    Tor(TorvyLibraryAction(kTorvyIdle), 1.0f, kLoop, 0);
    EV_CreatePlayer(kEv0035ZibexSlot, ZibexMain, -615.5f, 0.0f, 897.3f, 0, 0x2048, 0);
    EV_Wait(1);
    Zib(ZibexLibraryAction(kZibexIdle), 1.0f, kLoop, 0);
    EventShot(EventCurve::Linear, 0, -626.9f, 5.4f, 918.2f, 0x0102, 0xB500, 0);
    EV_CreateHoverPod(-409.0f, 285.0f, 1091.1f, 0xEB00, 0xFB00, 0x3500);
    EV_Wait(2);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    EV_Wait(1);
    EV_CreateEffect(Ev0035.gem.Into(), -550.3f, 1.5f, 973.9f, 0, 0, 0);
    EV_SetGroundFlags(Gem(), 0);
}

void TheyRunToTheGem() {
    Tor(TorvyLibraryAction(kTorvyRuns), 1.2f, kLoop, 0);
    EV_MoveToPointEx(Torvy(), -577.4f, -2.5f, 953.7f, 1.0f, 1.5f);
    Zib(ZibexLibraryAction(kZibexRuns), 1.3f, kLoop, 0);
    EV_MoveToPointEx(Zibex(), -560.1f, -2.5f, 952.8f, 0.9f, 0.9f);
    EV_Wait(5);
    EventShot(EventCurve::Cosine, 95, -593.5f, 1.6f, 936.7f, 0x0246, 0x9FF4, 0);
    EV_Wait(30);
    // The beam waits under the ground, its widths and steps set a frame apart.
    Ev0035.beam = EV_CreateCaptureBeam(kGemDown.x, -134.0f, kGemDown.z, 0, 0, 0);
    EV_Wait(1);
    // Four calls, one a frame: the first carries only the width 0.04, the second only the widening
    // step 0.005, the third only the narrowing step 0.005, and the last nothing but zeros. The
    // beam does not open here; TheBeamTakesIt switches its mode.
    for (const std::array<float, 3>& widthWidenNarrow :
         {std::array{0.04f, 0.0f, 0.0f}, std::array{0.0f, 0.005f, 0.0f}, std::array{0.0f, 0.0f, 0.005f},
          std::array{0.0f, 0.0f, 0.0f}}) {
        const auto [width, widen, narrow] = widthWidenNarrow;
        EV_SetCaptureBeamParams(Ev0035.beam, width, 0.0f, width, widen, narrow, 0);
        EV_Wait(1);
    }
    EV_Wait(20);
    EV_CameraPerspective(EventCurve::Cosine, 100, 0x1555);
    // The wait is for Torvy alone and is given a limit of 300, so a run that never arrives does
    // not hold up the scene.
    WaitMoveEndWithin(Torvy(), 300);
    Tor(TorvyLibraryAction(kTorvyStops), 1.5f, kOnce, 4);
    Zib(ZibexLibraryAction(kZibexStops), 1.0f, kOnce, 4);
    EV_Wait(25);
    Tor(TorvyEvMotion(kTorvyStands), 1.5f, kLoop, 8);
    Zib(ZibexLibraryAction(kZibexWaits), 1.5f, kLoop, 8);
    EV_Wait(25);
}

void ThePodComesDown() {
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    EV_LookOff(Torvy());
    EV_LookOff(Zibex());
    EV_MsgClose();
    EV_CameraPerspective(EventCurve::Linear, 0, 0x3111);
    StartEventSound(0, kPodHum, kHeld);
    EventShot(EventCurve::Linear, 0, -404.8f, 321.0f, 1083.5f, 0xCB51, 0x380E, 0);
    // The descent takes 80 frames and the waits of 50 and 32 below come to 82, so the pod is down
    // before the swoop begins.
    EV_MoveHoverPod(-406.1f, 17.5f, 1078.7f, 80);
    EventShot(EventCurve::Cosine, 80, -394.0f, 52.0f, 1072.0f, 0xC975, 0x2C0B, 0);
    EV_Wait(50);
    SetEventSoundParamA(0, -40, 0);
    EventShot(EventCurve::Linear, 0, -590.8f, 0.0f, 939.7f, 0x0200, 0xA100, 0);
    EventShot(EventCurve::Cosine, 70, -593.6f, 0.0f, 942.6f, 0x0200, 0xA800, 0);
    EV_Wait(32);
    // The swoop.
    StopEventSound(0);
    StartEventSound(1, kSwoop, kHeld);
    // The swoop's sound starts at -50 and a frame later is sent to 0 with a time of 30, so it
    // comes in gradually.
    SetEventSoundParamA(1, -50, 0);
    EV_TurnHoverPod(0x1500, 0xEB00, 0xD000, 5, 0);
    EV_Wait(1);
    SetEventSoundParamA(1, 0, 30);
    EV_Wait(6);
    // This move lasts 33 frames but the step returns after 5; the swoop goes on while TheGemFalls
    // is already running.
    EV_MoveTurnHoverPod(-619.5f, 15.5f, 936.4f, 0, 0xFB00, 0xFB00, 33, 0);
    EV_Wait(5);
}

void TheGemFalls() {
    EV_ClearMotionQueue(Torvy());
    // Torvy's leap is not a queued action: recorded pad input drives player 0, and his queue is
    // cleared first so that no scripted motion competes with it.
    EV_StartThread(0, &Ev0035TorvyJumps);
    Zib(ZibexLibraryAction(kZibexRuns), 2.0f, kLoop, 0);
    EV_MoveToPointEx(Zibex(), -541.9f, 3.5f, 945.2f, 1.7f, 1.0f);
    EV_CameraMoveB(EventCurve::Cosine, 25, 0x27D4, 0xA800, 0);
    Voice(0);
    EV_MsgShow(Text(0));
    EV_SetPosition(Gem(), -575.4f, 15.0f, 951.7f);
    EV_Wait(1);
    GemPlays(EventActorModelSlots.whiteGemLanding, 1.0f, kOnce);
    // First leg of the fall, 16 frames long; the waits of 14 and 2 below add up to it.
    EV_SetMoveObj(Gem(), -575.4f, 15.0f, 951.7f, -560.4f, 5.0f, 951.7f, 16);
    EV_Wait(14);
    EV_CameraLookOff();
    EV_Wait(2);
    StopEventSound(0);
    EV_MsgClose();
    EV_ClearMotionQueue(Gem());
    EventShot(EventCurve::Linear, 0, -565.4f, 13.1f, 962.3f, 0xCD00, 0x8600, 0);
    EV_SetAngle(Gem(), 0, 0xB700, 0);
    GemPlays(EventActorModelSlots.whiteGemLanding, 1.5f, kOnce);
    GemPlays(EventActorModelSlots.whiteGemResting, 1.0f, kLoop);
    // The second leg does not go on from where the first ended: it starts at (-550, 3, 986), not
    // (-560.4, 5, 951.7). The shot is cut at the same moment, so the jump falls between two views.
    EV_SetMoveObj(Gem(), -550.0f, 3.0f, 986.0f, -564.4f, -2.5f, 966.7f, 9);
    EV_Wait(5);
    PlayEventSoundOneShot(kLand, 0, 0, 0);
    Place(Torvy(), {-531.4f, -2.5f, 982.3f}, 0xAF00);
    EV_ClearMotionQueue(Torvy());
    Tor(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    Place(Zibex(), {-520.7f, 0.5f, 947.2f}, 0xCF00);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 1.5f, kLoop, 0);
    EV_Wait(20);
    EventShot(EventCurve::Cosine, 75, -580.7f, 7.9f, 964.3f, 0xF221, 0xB8E5, 0);
    EV_Wait(60);
}

void TheFlash() {
    Face(Torvy(), "CE");
    Voice(1);
    EV_MsgShow(Text(1));
    EV_TurnHoverPod(0, 0x8C00, 0, 1, 1);
    EV_Wait(10);
    EV_ClearMotionQueue(Torvy());
    Tor(TorvyEvMotion(kTorvySteps), 1.0f, kLoop, 8);
    EV_MoveToPointEx(Torvy(), -558.8f, -2.5f, 969.6f, 0.6f, 1.1f);
    Zib(ZibexLibraryAction(kZibexRuns), 1.3f, kLoop, 1);
    EV_Wait(8);
    EV_MoveToPointEx(Zibex(), -549.3f, -2.5f, 957.4f, 0.7f, 0.0f);
    EV_MoveHoverPod(kGemDown.x, 13.0f, kGemDown.z, 30);
    EV_MsgClose();
    EV_Wait(2);
    // The gem came to rest at a slightly different spot; it is put on kGemDown here so that it
    // lies under the pod and the beam.
    EV_SetPosition(Gem(), kGemDown.x, kGemDown.y, kGemDown.z);
    EventShot(EventCurve::Linear, 0, -549.5f, -1.1f, 982.4f, 0x0D00, 0x2000, 0xFE00);
    EventShot(EventCurve::Cosine, 80, -550.8f, -1.0f, 983.9f, 0x0D00, 0x1C00, 0xFE00);
    EV_ClearMotionQueue(Zibex());
    PlayEventSoundOneShot(kFlash, 0, 0, 0);
    EV_SetHoverPodJet(HoverPodJet::Sparks);
    Voice(2);
    EV_Wait(11);
    EV_Wait(5);
    EV_ClearMotionQueue(Torvy());
    Tor(TorvyEvMotion(kTorvyStruck), 1.0f, kOnce, 8);
    EV_MsgShow(Text(2));
    // Queued behind the strike, which plays once, so the looping fall takes over when that ends.
    Tor(TorvyEvMotion(kTorvyFalls), 1.0f, kLoop, 0);
    Voice(3);
    EV_LookOff(Torvy());
    EV_MsgShow(Text(3));
    EV_Wait(5);
}

void TheBeamTakesIt() {
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexEvMotion(kZibexStruck), 0.5f, kLoop, 8);
    StartEventSound(2, kBeamHum, kHeld);
    EV_SetCaptureBeamMode(Ev0035.beam, CaptureBeamMode::Widen);
    EV_Wait(20);
    EV_MsgClose();
    Tor(TorvyEvMotion(kTorvyLies), 0.8f, kLoop, 8);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    EventShot(EventCurve::Linear, 0, -575.6f, 11.8f, 965.9f, 0xDF00, 0x1E97, 0);
    EV_Wait(15);
    // The lift would take 40 frames, but the gem is removed after 30, before it reaches the height
    // of 16.
    EV_SetMoveObj(Gem(), kGemDown.x, kGemDown.y, kGemDown.z, kGemDown.x, 16.0f, kGemDown.z, 40);
    EV_Wait(30);
    // The pod has the gem.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev0035.gem);
    EV_SetCaptureBeamMode(Ev0035.beam, CaptureBeamMode::Narrow);
    EV_Wait(19);
    StopEventSound(2);
}

void GraxolFliesOff() {
    EV_MoveHoverPodNoBob(-564.4f, 11.5f, 966.7f, 2);
    EV_Wait(2);
    EventShot(EventCurve::Linear, 0, -469.0f, 116.1f, 993.0f, 0xDB00, 0x2F00, 0xFE00);
    EV_CameraMoveA(EventCurve::Cosine, 100, -495.3f, 83.0f, 981.3f);
    EV_Wait(3);
    EV_TurnHoverPod(0, 0, 0x0200, 10, 1);
    EV_Wait(12);
    // The flight is 200 frames long, while the waits from here to the end of the scene come to
    // 102: the pod is still on its way when the picture is white.
    EV_MoveTurnHoverPod(-255.7f, 279.0f, 1051.0f, 0, 0x1000, 0x4000, 200, 1);
    StartEventSound(0, kPodHum, kHeld);
    SetEventSoundParamA(0, -40, 0);
    SetEventSoundParamA(0, 0, 25);
    Voice(4);
    EV_MsgShow(Text(4));
    EV_Wait(25);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    EventShot(EventCurve::Linear, 0, -562.5f, 1.3f, 969.6f, 0x1700, 0xC92D, 0);
    EV_CameraMoveA(EventCurve::Linear, 70, -561.8f, 1.3f, 972.5f);
    SetEventSoundParamA(0, -40, 0);
    for (Task* hero : {Torvy(), Zibex()}) {
        EV_LookOff(hero);
        EV_LookAlong(hero, -300.0f, 253.4f, 986.0f);
    }
    EV_Wait(1);
    SetEventSoundParamA(0, -120, 70);
    EV_ClearFaceAnim(Torvy());
    Voice(5);
    EV_SetFaceAnim(Torvy(), "AADEVVVVVVVVVVVVVVVVVVVV");
    EV_MsgShow(Text(5));
    EV_Wait(15);
    // A step of 1/60 a frame fills the screen in 60 frames, which is the wait that follows the
    // closing of the window.
    Ev0035.white = EV_CreateScreenFade(1.0f / 60.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    EV_MsgClose();
    EV_Wait(60);
    // These are the three slots started with a long hold; the one-shot sounds take no slot here.
    for (int32_t slot : {0, 1, 2}) StopEventSound(slot);
    EV_Wait(1);
}

// Torvy is left where he lies: the field starts anew after the scene.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0035ZibexSlot);
    // After a full play the gem is already freed by TheBeamTakesIt, so this relies on FreeTaskRef
    // accepting an emptied reference.
    FreeTaskRef(Ev0035.gem);
    EV_FreeHoverPod();
    FreeTaskRef(Ev0035.beam);
    FreeTaskRef(Ev0035.white);
    FreeEventSoundSlots();
}

} // namespace

// The work is cleared only when play starts. Clean-up must find the references as the play left
// them, so do not clear them for both modes.
void Ev0035Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0035);
        Setting();
        TheyRunToTheGem();
        ThePodComesDown();
        TheGemFalls();
        TheFlash();
        TheBeamTakesIt();
        GraxolFliesOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0035Header = {Ev0035Main, Packs};

void BindEv0035() {
    GemTexlist = ProgramTexlist("M_EM_WHITE");
    int n = 0;
    for (const char* name : {"EV_GRAXMOBLE0", "M_EM_WHITE", "ZIBEX", "CAPTUREBEAM"})
        Packs[n++] = {name, ProgramTexlist(name)};
    // n is 4 here, the last of the five entries.
    Packs[n] = {nullptr, nullptr};
}
