// Q-702 is switched on.
#include "events/scripts/q702/ev00B0.h"

#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene as a fixed run of beats, each queuing actions, camera moves, voices and text and
// then waiting out its frames, so the order of calls is the timeline. The beats share sound slot
// 0, the message window, the scan lines and Graxol's player slot, and one beat often ends what an
// earlier one began. Shots through the robot's eyes carry scan lines, which are freed before the
// camera cuts outside. The clean-up is a separate mode that releases the slots, screen effects and
// Graxol and gives back the camera and controls.
constexpr EventMessageTable<6> Ev00B0Lines = EnglishInEverySlot<6>({
    "\x07" "Yes... all systems running!",          // 0 Graxol, voice 1171
    "\x07" "I am your maker,\nProfessor Graxol Vantermane.", // 1 Graxol, voice 1172
    "\x07" "You are the second model\nof my Q-700 series.", // 2 Graxol, voice 1173
    "\x07" "Model Q-702. Your name\nshall be Lantern.",   // 3 Graxol, voice 1174
    "\x07" "...Lantern.",                             // 4 Q-702, voice 1175
    "\x07" "You obey me, and me alone!",           // 5 Graxol, voice 1176
});
static_assert(Ev00B0Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 104, kMusic = 91, kFirstVoice = 1171;
constexpr int32_t kStatic = 1333, kHum = 1334, kServo = 868, kSlotFrames = 1800;
constexpr int32_t kStanding = 0; // ___Q702_ACTIONS entry 0
constexpr auto Ease = EventCurve::Cosine;
constexpr Vec3 kInside = {-152.68f, 122.18f, -0.1f};
constexpr Vec3 kLooking = {-161.77f, 127.83f, 0.34f};
constexpr Vec3 kGraxolMade = {-143.89f, 108.75f, 12.23f};
constexpr Vec3 kGraxolFirst = {-146.42f, 108.76f, -0.07f};
constexpr Vec3 kGraxolRound = {-140.31f, 108.74f, -0.07f};
constexpr float kWalkSpeed = 0.3f, kWalkStep = 0.06f;

TexPackTableEntry Packs[2];

void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
// The time is passed as 0; Awakening, TheName and TheReply take the text down themselves with
// `EV_MsgClose`.
void Line(int32_t line) { EV_MsgShowTimed(0, Ev00B0Lines.Line(static_cast<std::size_t>(line))); }
void Speak(int32_t line) {
    Voice(line);
    Line(line);
}
void Scanlines() { EV_CreateScanlineFx(128, 0, 80, 85, 5); }
// Slot 0 is stopped first so that the servo sound starts afresh with each turn of the head.
void RestartServo() {
    StopEventSound(0);
    StartEventSound(0, kServo, kSlotFrames);
}
void GraxolWalksTo(Vec3 to) { EV_MoveToPointEx(Graxol(), to.x, to.y, to.z, kWalkSpeed, kWalkStep); }

void SetUp() {
    LoadSoundBank(kSoundSet);
    // One slot is enough because static, hum and servo take turns in slot 0; it must exist before
    // the first `StartEventSound` below.
    InitEventSoundSlots(1);
    StartQ702Scene();
    EV_CameraPerspective(Ease, 1, kEv00B0Projection);
    Cut(kInside, 0x0300, 0xBFF2);
    StartEventSound(0, kStatic, kSlotFrames);
    EV_CreateScreenNoise(10, 50, 60, 20);
    Scanlines();
    Place(Q702(), {kEv00B0AtX, kEv00B0AtY, kEv00B0AtZ}, kEv00B0Heading);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 1.0f, true);
    // Graxol has to be made before he can be stopped and placed; his starting point here is
    // replaced at once by `kGraxolFirst`.
    MakeGraxol(kGraxolMade, 0xA6FC);
    EV_StopPlayer(kGraxolSlot);
    Place(Graxol(), kGraxolFirst, 0xBED8);
}

void Awakening() {
    EV_Wait(120);
    // The static gives way to the first line, and five frames later the hum takes over the same
    // slot.
    StopEventSound(0);
    Speak(0);
    EV_Wait(5);
    StartEventSound(0, kHum, kSlotFrames);
    StartRumbleTimed(0, 0);
    GraxolPlays(Record(GraxolEventAction1), kOnce, 0);
    EV_Wait(20);
    SetMusic(kMusic);
    EV_Wait(20);
    GraxolPlays(Record(GraxolEventAction2), kLoop, 16);
    EV_Wait(35);
    Q702Plays(Record(Q702EventAction1), kLoop, 0);
    EV_Wait(80);
    EV_MsgClose();
}

// The view jolts: the camera's x angle steps about, each step as long as
// the wait after it.
void TheJolt() {
    struct Step {
        int32_t x, frames;
    };
    // The ten steps last 14 frames in all. The angle swings 0x0100, about 1.4 degrees, to either
    // side of 0x0300 and ends on 0x0300, the value SetUp cut to, so the view is left level with
    // where it began.
    constexpr Step kSteps[] = {{0x0400, 1}, {0x0200, 1}, {0x0300, 2}, {0x0400, 1}, {0x0200, 2},
                               {0x0300, 1}, {0x0200, 1}, {0x0400, 2}, {0x0200, 1}, {0x0300, 2}};
    StartRumbleTimed(0, 10);
    int k = 0;
    for (const Step& s : kSteps) {
        // The sounds hang on the step index, so adding or reordering steps moves them. A servo
        // shot comes after 1 frame, the hum stops after 2, a second shot comes at 5, and at 11 the
        // servo takes slot 0, where LookingAround restarts it.
        if (k == 4) PlayEventSoundOneShot(kServo, 0, 0, 0);
        if (k == 8) StartEventSound(0, kServo, kSlotFrames);
        GlideA(s.frames, kInside);
        GlideB(s.frames, s.x, 0xBFF2);
        EV_Wait(s.frames);
        if (k == 0) PlayEventSoundOneShot(kServo, 0, 0, 0);
        if (k == 1) StopEventSound(0);
        ++k;
    }
}

void LookingAround() {
    Glide(50, kLooking, 0x044D, 0xC0F2);
    EV_Wait(50);
    // The head turns about 54 degrees one way, then 107 degrees back across, then returns to
    // 0xC0F2. The middle turn gets 20 frames instead of 10, which keeps its pace the same, and the
    // waits outlast the turns so that each view is held for 20 or 30 frames.
    GlideB(10, 0x0752, 0xE74F);
    RestartServo();
    EV_Wait(40);
    GlideB(20, 0x0752, 0x9B4F);
    RestartServo();
    EV_Wait(50);
    GlideB(10, 0x044D, 0xC0F2);
    RestartServo();
    EV_Wait(30);
}

void TheCreator() {
    Speak(1);
    // Angles wrap at 16 bits, so 0xF04D is -0x0FB3: the view tips by 0x1400, about 28 degrees,
    // from the 0x044D it was left at.
    GlideB(30, 0xF04D, 0xC0F2);
    GlideA(30, kLooking);
    RestartServo();
    EV_Wait(100);
    StopEventSound(0);
    EV_FreeScanlineFx();
}

void FromOutside() {
    Cut({-154.26f, 114.4f, 4.75f}, 0xFD00, 0x32F2);
    // The glides here run 300 and 200 frames but are cut after 60 and 50, so the camera is still
    // moving at each cut.
    GlideA(300, {-154.81f, 122.37f, 4.56f});
    EV_Wait(50);
    GraxolPlays(Record(GraxolEventAction3), kLoop, 0, 1.0f, true);
    // Voice and text are split here so that the voice leads by 10 frames and the text arrives just
    // before the cut.
    Voice(2);
    EV_Wait(10);
    Line(2);
    Cut({-157.0f, 120.64f, -8.31f}, 0xFD00, 0x57F2);
    GlideA(200, {-157.43f, 127.62f, -8.03f});
    EV_Wait(50);
}

void GraxolWalks() {
    Place(Graxol(), kGraxolRound, 0x4053);
    GraxolWalksTo({-64.2f, 108.77f, 1.95f});
    Scanlines();
    Cut({-159.19f, 128.89f, 0.52f}, 0xEF51, 0xC0F2);
    Glide(100, {-160.11f, 129.29f, 0.54f}, 0xF500, 0xC0F2);
    EV_Wait(120);
    EV_FreeScanlineFx();
    Cut({-157.21f, 130.93f, -5.9f}, 0xFD00, 0x5256);
    Glide(80, {-158.91f, 130.71f, 6.73f}, 0xFD00, 0x2956);
    EV_Wait(70);
}

void TheName() {
    Speak(3);
    // The walk begun in GraxolWalks was never waited for, so it is ended here before he gestures.
    EV_MoveOff(Graxol());
    GraxolPlays(Record(GraxolEventAction4), kOnce, 8);
    EV_Wait(10);
    Cut({-160.11f, 129.29f, 0.54f}, 0xFAD4, 0xBDF2);
    Scanlines();
    // This part lasts as long as the gesture does, which is why that action is queued to play once
    // and not to loop.
    EV_WaitMotionQueueEmpty(Graxol());
    EV_FreeScanlineFx();
    Cut({-154.3f, 117.31f, 0.72f}, 0xF700, 0x3EF2);
    Glide(100, {-153.27f, 131.27f, 0.75f}, 0x0300, 0x3EF2);
    Q702Plays(Record(Q702EventAction1), kLoop, 0);
    EV_Wait(30);
    EV_MsgClose();
    EV_Wait(20);
    GraxolPlays(Record(GraxolEventAction5), kLoop, 0);
    EV_Wait(20);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0);
    EV_Wait(50);
}

void TheReply() {
    Speak(4);
    EV_Wait(30);
    Glide(30, {-114.82f, 126.23f, 0.23f}, 0, 0x40F2);
    EV_Wait(1);
    Place(Graxol(), {-102.29f, 108.77f, 6.09f}, 0xC000);
    // This walk goes on into TheOrder without a wait; TheExit puts him on `kGraxolRound` itself,
    // so it does not matter how far he got.
    GraxolWalksTo(kGraxolRound);
    GraxolPlays(GraxolRowAction(GraxolCharAction4), kLoop, 8);
    EV_Wait(30);
    EV_MsgClose();
}

// The last line shows before its voice starts.
void TheOrder() {
    Cut({-96.4f, 109.65f, -39.82f}, 0x0B00, 0x56F2);
    EV_Wait(28);
    Line(5);
    Voice(5);
    EV_Wait(20);
    GraxolPlays(Record(GraxolEventAction6), kOnce, 0);
    EV_Wait(130);
    Cut({-111.66f, 108.76f, 24.41f}, 0x0F00, 0x26F2);
    GraxolPlays(GraxolRowAction(GraxolCharAction16), kOnce, 0);
    EV_Wait(30);
}

void TheExit() {
    Cut({-112.72f, 165.43f, -40.93f}, 0xE600, 0x62EF);
    GraxolPlays(GraxolRowAction(GraxolCharAction4), kLoop, 0, 1.0f, true);
    Place(Graxol(), kGraxolRound, 0x6D6B);
    GraxolWalksTo({-104.46f, 108.76f, -43.14f});
    EV_Wait(100);
    EV_ClearMotionQueue(Graxol());
    EV_ClearMotionQueue(Q702());
}

// The projection goes back a frame before the camera is handed back, so
// the first frame of play is not drawn through the scene's narrow lens.
void CleanUp() {
    FreeEventSoundSlots();
    EV_RemovePlayer(kGraxolSlot);
    EV_StopPlayer(0);
    // No beat frees the screen noise SetUp started, so it lasts until here.
    EV_FreeScreenNoise();
    EV_FreeScanlineFx();
    EV_CameraPerspective(Ease, 1, kEv00B0ProjectionAfter);
    EV_Wait(1);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00B0Main(int32_t mode) {
    if (mode == EventMode::Play) {
        SetUp();
        Awakening();
        TheJolt();
        LookingAround();
        TheCreator();
        FromOutside();
        GraxolWalks();
        TheName();
        TheReply();
        TheOrder();
        TheExit();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B0Header = {Ev00B0Main, Packs};

void BindEv00B0() { q702_scene::BindGraxolPackList(Packs); }
