// Q-702 arrives in the past.
#include "events/scripts/q702/ev00B9.h"

#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Runs Q-702's arrival as four stretches in a fixed order: the white fade thinning out, camera
// shots with two lines, the scan, and two closing lines. They share one screen fade: OutOfTheWhite
// makes it, and TheScan turns it into the green tint and then frees it, so nothing after the scan
// may count on it. Show ties a line number to both its text and its voice, and Move drives the
// camera's position and angles together.
Ev00B9Work Ev00B9;

// The escape and the text are separate literals because a hex escape takes in every hex digit that
// follows: joined, the A of Accessing would become part of \x07.
constexpr EventMessageTable<4> Ev00B9Lines = EnglishInEverySlot<4>({
    "\x07" "Location unknown.\nMust determine position.", // 0 Q-702, voice 1209
    "\x07" "Accessing data...",                           // 1 Q-702, voice 1210
    "\x07" "No data on this place.\nPosition unknown.",   // 2 Q-702, voice 1211
    "\x07" "This is a problem.",                          // 3 Q-702, voice 1212
});
static_assert(Ev00B9Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 106, kSlots = 3, kFirstVoice = 1209;
constexpr int32_t kChime = 760, kAccess = 13, kWhirr = 21, kScan = 14, kScanDone = 22;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;
constexpr Vec3 kAside = {-8.25f, -45.8f, 1383.4f};
constexpr Vec3 kAsideUp = {-8.46f, -34.7f, 1383.4f};

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Fade() { return Ev00B9.fade; }
void Show(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00B9Lines.Line(static_cast<std::size_t>(line)));
}
void Sound(int32_t sound, int32_t volume) { PlayEventSoundOneShot(sound, volume, 0, 0); }
void FadeStep(float step) {
    if (Fade()) EV_SetScreenFadeStep(Fade(), step);
}
void ShotB(int32_t frames, int32_t bx, int32_t by, int32_t bz, uint8_t curve = Lin) {
    EV_CameraMoveB(curve, frames, bx, by, bz);
}
// Position and angles over `frames`, both channels.
void Move(int32_t frames, Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve = Lin) {
    GlideA(frames, a, curve);
    ShotB(frames, bx, by, bz, curve);
}
void Lens(int32_t frames, int32_t angle, int32_t wait) {
    // The zoom's length and the wait are separate: frames 30 with wait 40 holds the final angle
    // for 10 frames.
    EV_CameraPerspective(Lin, frames, angle);
    EV_Wait(wait);
}

void OutOfTheWhite() {
    EV_SetRunning();
    // Starts at full white and thins by just 0.0012 a step, so the 32 frames of setup below cost
    // it about 0.04 and stay hidden; the step of -0.016 then clears the rest in about 60 frames.
    Ev00B9.fade = EV_CreateScreenFade(-0.0012f, 1.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(1);
    EV_DisableControl();
    Place(Q702(), {6.7f, -40.5f, 607.9f}, kEv00B9Heading);
    EV_Wait(1);
    EV_CameraOn();
    Place(Q702(), kEv00B9At, kEv00B9Heading);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    StartEventSound(1, kChime, 90);
    EV_Wait(30);
    FadeStep(-0.016f);
    Place(Q702(), kEv00B9At, kEv00B9Heading);
    // Zero frames makes a cut; the next Move glides on from there.
    Move(0, {21.8f, -44.0f, 1375.7f}, 0x0F00, 0x6300, 0x0300);
    Move(140, {3.4f, -42.2f, 1358.97f}, 0x0F00, 0x7E00, 0xFD00, Ease);
    EV_Wait(140);
}

void LookingAbout() {
    Move(0, kAside, 0x1300, 0x9A82, 0xFF00);
    Move(130, kAsideUp, 0x0900, 0x9D82, 0xFF00, Ease);
    EV_Wait(130);
    Move(0, {-23.78f, -31.11f, 1400.89f}, 0x0100, 0xC382, 0xFF00);
    Move(35, {-23.399f, -34.16f, 1402.81f}, 0x0100, 0xCD82, 0xFF00);
    EV_Wait(35);
    Move(130, {-19.12f, -34.82f, 1424.0f}, 0x0100, 0xF482, 0xFF00);
    Show(0);
    EV_Wait(120);
    Move(120, {-5.32f, -30.36f, 1433.4f}, 0x0100, 0xFA82, 0xFF00);
    EV_Wait(150);
    EV_MsgClose();
    Move(0, {5.14f, -27.0f, 1386.5f}, 0xF900, 0x6A80, 0xFF00);
    EV_Wait(20);
    GlideA(3, {4.15f, -27.33f, 1388.23f});
    Show(1);
    Sound(kAccess, 90);
    EV_Wait(8);
    Sound(kWhirr, 120);
    EV_Wait(20);
    EV_MsgClose();
}

// The scan: the fade held still as a green tint under scan lines while
// the view whips round and zooms.
void TheScan() {
    if (Fade()) {
        // Added to a float of 0.3, a step this small is lost to rounding, so the tint holds still
        // through the 193 frames of waits before the next FadeStep.
        EV_SetScreenFadeStep(Fade(), 1.0e-12f);
        EV_SetScreenFadeAlpha(Fade(), kEv00B9TintAlpha);
        EV_SetScreenFadeColor(Fade(), kEv00B9TintR, kEv00B9TintG, kEv00B9TintB);
    }
    Sound(kScan, 128);
    EV_CreateScanlineFx(192, 0, 80, 85, 5);
    Move(0, {35.3f, -47.86f, 1318.37f}, 0, 0xE680, 0x0700);
    Move(9, {39.993f, -47.864f, 1311.89f}, 0, 0xE680, 0xFF00);
    EV_Wait(30);
    Sound(kScan, 128);
    Move(0, {-36.9f, -5.3f, 1343.0f}, 0x0E00, 0x2080, 0);
    GlideA(8, {-141.9f, 47.3f, 1241.0f}, Ease);
    EV_Wait(34);
    Move(0, {0.0f, -27.3f, 1389.0f}, 0x0500, 0, 0);
    Sound(kScan, 128);
    Lens(7, 0x2FA5, 7);
    Lens(6, 0x3111, 7);
    Lens(13, 0x2B61, 15);
    Lens(60, 0x1C72, 60);
    Lens(30, 0x1B06, 40);
    Sound(kScanDone, 128);
    // From 0.3 at 0.008 a step the tint is gone after about 38 frames, inside the wait of 60 that
    // comes before the free.
    FadeStep(-0.008f);
    EV_FreeScanlineFx();
    EV_Wait(60);
    Lens(1, 0x31C7, 1);
    FreeTaskRef(Ev00B9.fade);
}

void NoData() {
    Move(0, kAside, 0x1300, 0x9A82, 0xFF00);
    Move(100, kAsideUp, 0x0900, 0x9D82, 0xFF00, Ease);
    EV_Wait(15);
    Show(2);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_Wait(20);
    Move(0, {28.7f, -32.6f, 1361.9f}, 0x0B00, 0x60F0, 0x0500);
    Move(160, {60.85f, -47.3f, 1330.8f}, 0x0B00, 0x5FF3, 0x0500, Ease);
    EV_Wait(18);
    Show(3);
    EV_Wait(170);
}

// The window is left to the runtime, which closes it after this.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    // After a full play TheScan has already freed the fade; this catches a scene cut short before
    // that.
    FreeTaskRef(Ev00B9.fade);
    EV_StopVoice();
    FreeEventSoundSlots();
}

} // namespace

void Ev00B9Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00B9);
        OutOfTheWhite();
        LookingAbout();
        TheScan();
        NoData();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B9Header = {Ev00B9Main, Packs};
