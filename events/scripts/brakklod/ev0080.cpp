// Brakklod's opening at the shrine of the great gem.
#include "events/scripts/brakklod/ev0080.h"

#include <array>
#include <initializer_list>
#include <string>

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "fields/orlumbra/story_flags.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a cutscene as one straight script: Ev0080Main runs nine beat functions in order, and each
// paces itself with frame waits, voice ends and motion ends, while camera moves, sounds and object
// moves run on behind it. BindEv0080 must have filled the pack table, the texture list and the
// library actions before play. The work struct carries the light, the emitter and the fade from
// the beat that makes them to later beats and to the clean-up. The clean-up sets the final state
// itself, so a scene cut short ends like one played through.
Ev0080Work Ev0080;

// All Brakklod's. Lines 0-1, 2-3, 4-5 and 19-20 each share one voice.
constexpr EventMessageTable<21> Ev0080Lines = EnglishInEverySlot<21>({
    "\x07" "All my life I have lived on this island.",      // 0 voice 1000
    "\x07" "I have never known another shore.",             // 1
    "\x07" "And all that life I have kept watch...",        // 2 voice 1001
    "\x07" "...over the great gem.",                        // 3
    "\x07" "Why did this task fall to me?",                 // 4 voice 1002
    "\x07" "Why me, of all of us?",                         // 5
    "\x07" "I will never be free of it.",                   // 6 voice 1003
    "\x07" "Huh?!",                                         // 7 voice 1004
    "\x07" "What is that?!",                                // 8 voice 1005
    "\x07" "No... no!",                                     // 9 voice 1006
    "\x07" "The gem! It's cracked!",                        // 10 voice 1007
    "\x07" "You there! What are you?",                      // 11 voice 1008
    "\x07" "You did this! I'll make you pay!",              // 12 voice 1009
    "\x07" "Aargh!",                                        // 13 voice 1010
    "\x07" "That hurt, you brute!",                         // 14 voice 1011
    "\x07" "Wait! Stop right there!",                       // 15 voice 1012
    "\x07" "Come back! What are you turning into?",         // 16 voice 1013
    "\x07" "Whoa!",                                         // 17 voice 1014
    "\x07" "It's started...",                               // 18 voice 1015
    "\x07" "Without the gem this island will sink",         // 19 voice 1016
    "\x07" "into the sea!",                                 // 20
});
// A table that fails this check does not compile. The \x07 is a literal of its own because a hex
// escape swallows every hex digit after it: "\x07Aargh!" would be read as \x07Aa followed by
// "rgh!".
static_assert(Ev0080Lines.AllCentred());

namespace {

constexpr uint8_t kAttack = 2;

// Frames count from 1 and the array from 0, so frame 9 is r[8]. The released frames 1-2, 7-8 and
// 14-15 split the input into three separate presses; filling a gap would merge two of them into
// one long hold.
constexpr std::array<PadInputRecord, 20> ThreePunches() {
    std::array<PadInputRecord, 20> r{};
    for (int frame = 1; frame <= 20; ++frame) {
        const bool held = (frame >= 3 && frame <= 6) || (frame >= 9 && frame <= 13) || frame >= 16;
        r[static_cast<size_t>(frame - 1)] = {held ? kAttack : uint8_t{0}, 0, 0};
    }
    return r;
}
// Kept at namespace scope because the list below stores a pointer into it, not a copy.
constexpr auto kPunches = ThreePunches();

} // namespace

const PadInputList Ev0080Punches = {kPunches.data(), static_cast<uint32_t>(kPunches.size())};

namespace {

// Slot numbers must stay below kSoundSlots. The beats stop both slot sounds themselves instead of
// letting kLoopFrames run out: the first quake lasts 8x2 + 4x2 + 3 = 27 waited frames, the growth
// 80.
constexpr int32_t kSoundSet = 99, kSoundSlots = 5, kMusic = 37;
constexpr int32_t kQuakeSound = 1333, kCrackSound = 1334, kBlowSound = 1335, kGrowSound = 1337, kLoopFrames = 1800;
constexpr int32_t kQuakeSlot = 0, kGrowSlot = 2;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
// Entries of Brakklod's action table in the character library.
constexpr int32_t kStandsUp = 57, kShakesOff = 64, kWaits = 82;

// Room for seven packs and the empty entry that closes them. All zero until BindEv0080 runs, so it
// reads as an empty list before that.
TexPackTableEntry Packs[8];
TexList* BrakklodTexlist = nullptr;
// Indexed by BrakAction's `which`: 0 is kStandsUp, 1 kShakesOff, 2 kWaits. All null while the
// libraries are not loaded.
const Action* LibraryActions[3] = {};

// Looked up at each call, so no beat holds his task pointer across a wait.
Task* Brakklod() { return EV_GetPlayer(0); }
// Adds to his queue, so calls in a row play one after the other: a kOnce motion leads into the
// kLoop one queued behind it. Beats that need him to change at once clear the queue first.
void Brak(int32_t motion, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(motion), BrakklodTexlist, speed, mode, blend);
}
// `which` is a place in LibraryActions, 0 to 2, not the library's own entry number, and it is not
// range checked.
void BrakAction(int which, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), LibraryActions[which], BrakklodTexlist, speed, mode, blend);
}
void Line(int32_t line) { EV_MsgShow(Ev0080Lines.Line(static_cast<std::size_t>(line))); }
void Voice(int32_t voice) { EV_PlayVoiceAfter(voice); }
void VoiceEnd() { EV_WaitVoiceEnd(); }
// Clears the old string before starting the new one. Beats that call EV_SetFaceAnim directly skip
// that clearing.
void Face(const char* letters) {
    EV_ClearFaceAnim(Brakklod());
    EV_SetFaceAnim(Brakklod(), letters);
}
// Passes both strings on and leaves the choice to SetFaceFor; nothing is cleared here, unlike in
// Face.
void FaceByVoice(const char* japanese, const char* english) { SetFaceFor(Brakklod(), japanese, english); }
// Channel A takes the position and channel B the angles; both must be set, or the new shot keeps
// half of the old one.
void Cut(float x, float y, float z, int32_t ax, int32_t ay, int32_t az) {
    EV_CameraMoveA(EventCurve::Linear, 0, x, y, z);
    EV_CameraMoveB(EventCurve::Linear, 0, ax, ay, az);
}
// Only starts the move and returns, so the beat has to wait out the frames itself. A later camera
// call on the same channel takes over, finished or not.
void Glide(int32_t frames, float x, float y, float z, int32_t ax, int32_t ay, int32_t az) {
    EV_CameraMoveA(EventCurve::Linear, frames, x, y, z);
    EV_CameraMoveB(EventCurve::Linear, frames, ax, ay, az);
}
// Leaves channel B alone, so the angles of the last Cut, Glide or Shake stay in force.
void GlideA(int32_t frames, float x, float y, float z) { EV_CameraMoveA(EventCurve::Linear, frames, x, y, z); }
// A change over one frame, used beside a Cut, goes by the cosine curve; longer ones such as
// Lens(100, 0x3111) are linear.
void Lens(int32_t frames, int32_t angle) {
    EV_CameraPerspective(frames == 1 ? EventCurve::Cosine : EventCurve::Linear, frames, angle);
}
// The camera shaking: angle x through `steps`, a move of `move` frames
// and a wait of `pause` after each, y and z held.
void Shake(std::initializer_list<int32_t> steps, int32_t move, int32_t pause, int32_t ay, int32_t az) {
    // The wait runs alongside the move, so a call lasts steps times `pause`: eight steps with a
    // pause of 2 take 16 frames. With a move of 3 and a pause of 2 the next step cuts in a frame
    // early; the closing single steps use 3 and 3 so that the camera reaches its resting angle.
    for (int32_t ax : steps) {
        EV_CameraMoveB(EventCurve::Linear, move, ax, ay, az);
        EV_Wait(pause);
    }
}
void Place(float x, float y, float z, int32_t ax, int32_t heading, int32_t az) {
    EV_SetPosition(Brakklod(), x, y, z);
    EV_SetAngle(Brakklod(), ax, heading, az);
}
// Writes a story flag byte, which outlives the scene's work, so the clean-up has to set it back.
void SetGem(uint8_t look) { SetEventFlagByte(kMasterGemStoryFlag, look); }
// Does nothing without an emitter. ThrownDown makes the burst by setting 3, waiting ten frames and
// setting 0.
void SparkleEvery(int32_t frames) {
    if (Ev0080.emitter) SetSpinFxEmitterPeriod(Ev0080.emitter, frames);
}

// Beat 0: the scene set up, Brakklod standing by the gem.
void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    // Needed before the first StartEventSound; freed again in CleanUp.
    InitEventSoundSlots(kSoundSlots);
    EV_LookOff(Brakklod());
    if (!Ev0080.emitter) Ev0080.emitter = EV_CreateSpinFxEmitter();
    // The exact point where his fall ends in ThrownDown, so the two must be changed together.
    EV_SetPosition(Ev0080.emitter, -1.78f, -238.49f, 2398.00f);
    EV_CreateCameraParticles(2.5f, 10);
    SetGem(kEv0080GemWhole);
    Place(-3.00f, -157.08f, 2251.00f, 0, 0, 0);
    // Stopped before his first motion is queued, so that the stop does not end that motion.
    EV_StopPlayer(0);
    Brak(6, 1.0f, kLoop, 0);
}

// Beats 1 to 3: the island from afar, closer, at the gem.
void HisLife() {
    Cut(-1231.86f, 262.36f, 3331.56f, 0xF500, 0xE200, 0);
    // Runs behind both of the first voices. The fixed waits up to the next Cut add up to 218
    // frames, and the lengths of the voices decide how much of the 290 is seen.
    Glide(290, -859.10f, 247.95f, 3485.73f, 0xF500, 0xE900, 0);
    EV_Wait(1);
    Voice(1000);
    Line(0);
    EV_Wait(45);
    Line(1);
    EV_Wait(75);
    EV_Wait(1);
    VoiceEnd();
    EV_Wait(15);
    Voice(1001);
    Line(2);
    EV_Wait(60);
    Line(3);
    EV_Wait(1);
    VoiceEnd();
    EV_Wait(20);
    Cut(158.28f, -74.89f, 2620.09f, 0xF100, 0x0500, 0);
    Glide(240, -25.40f, -78.26f, 2629.17f, 0xF100, 0xFE00, 0);
    Voice(1002);
    Line(4);
    EV_Wait(60);
    Line(5);
    EV_Wait(1);
    VoiceEnd();
    EV_Wait(30);
    // Static so that its characters stay valid after this function returns, while the mouth may
    // still be running through them.
    static const std::string kHeldMouth(68, 'V');
    EV_SetFaceAnim(Brakklod(), kHeldMouth.c_str());
    Voice(1003);
    Line(6);
    VoiceEnd();
    EV_MsgClose();
    Lens(1, 0x2E39);
    Cut(-6.27f, -139.60f, 2262.50f, 0x0300, 0xF9F7, 0xFF00);
    GlideA(50, -6.39f, -148.39f, 2261.82f);
    EV_Wait(50);
    // The wait is ten frames longer than this move, so the shot rests before the cut.
    GlideA(110, -6.47f, -154.37f, 2261.37f);
    EV_Wait(120);
}

// Beat 4: the creature rises out of the gem and the ground quakes.
void TheCreatureRises() {
    Cut(5.48f, -150.70f, 2260.14f, 0xF200, 0x22F7, 0x0A00);
    Glide(100, 5.48f, -151.40f, 2260.14f, 0xF200, 0x22F7, 0x0A00);
    Lens(100, 0x3111);
    EV_CreateMurko0(-3.00f, -156.80f, 2190.00f, 0, 0x4000, 0, 90);
    EV_SetMurko0MorphSpeed(0.3f);
    // Set together with the creature's making, so the gem breaks as it appears.
    SetGem(kEv0080GemBroken);
    EV_Wait(100);
    StartRumbleTimed(0, 6);
    StartEventSound(kQuakeSlot, kQuakeSound, kLoopFrames);
    Shake({0xFC00, 0xE800, 0xFB00, 0xEB00, 0xFB00, 0xEA00, 0xFC00, 0xE900}, 3, 2, 0x22F7, 0x0A00);
    // No beat has cleared the 68 letter string from HisLife until here.
    EV_ClearFaceAnim(Brakklod());
    EV_SetFaceAnim(Brakklod(), "X");
    EV_LookAlong(Brakklod(), -2.50f, -147.00f, 2262.80f);
    PlaySound(kCrackSound, nullptr, 0, 0);
    Shake({0xF800, 0xEE00, 0xFA00, 0xEB00}, 3, 2, 0x22F7, 0x0A00);
    Shake({0xF200}, 3, 3, 0x22F7, 0x0A00);
    StopEventSound(kQuakeSlot);
    Glide(60, 5.82f, -148.44f, 2260.34f, 0xF200, 0x22F7, 0x0A00);
    Brak(10, 1.5f, kOnce, 10);
    // Motion 10 plays once, so its length, not a frame count, decides when the next shot begins.
    EV_WaitMotionQueueEmpty(Brakklod());
    Glide(70, 5.42f, -155.57f, 2249.22f, 0x0C00, 0x41F7, 0x0800);
    Brak(21, 1.3f, kOnce, 8);
    EV_LookOff(Brakklod());
    Voice(1004);
    Face("E");
    Line(7);
    Brak(23, 1.0f, kLoop, 0);
    EV_Wait(55);
    SetMusic(kMusic);
    GlideA(30, 4.46f, -155.28f, 2249.27f);
    EV_Wait(5);
    EV_MsgClose();
}

// Beat 5: the white light drifts up out of the gem.
void TheLight() {
    Cut(-3.27f, -155.15f, 2260.26f, 0x0B00, 0x0BF7, 0xFF00);
    Brak(23, 0.8f, kLoop, 0);
    GlideA(130, 0.55f, -155.24f, 2259.08f);
    EV_Wait(40);
    // Held in the work because TheChallenge and TheIslandsFate move it again.
    Ev0080.light = EV_CreatePointTask(-2.56f, -135.62f, 2153.42f);
    EV_Wait(40);
    EV_SetMoveObj(Ev0080.light, -2.56f, -135.62f, 2153.42f, -19.20f, -116.76f, 2157.90f, 50);
    EV_Wait(50);
    // Starts where the first move ended, after a wait equal to that move's 50 frames. Its own 80
    // frames run on across the next shot.
    EV_SetMoveObj(Ev0080.light, -19.20f, -116.76f, 2157.90f, 61.17f, -38.14f, 2157.82f, 80);
    Lens(1, 0x2B61);
    Cut(6.82f, -156.53f, 2198.57f, 0x0200, 0x24F7, 0xFF00);
    GlideA(70, 7.20f, -149.54f, 2198.65f);
    // One frame short of the 70 frame move, so the cut comes while the camera is still moving.
    EV_Wait(69);
    Cut(-13.29f, -152.33f, 2182.07f, 0x0400, 0xA3F7, 0xFF00);
    GlideA(70, -13.92f, -145.36f, 2181.77f);
    EV_Wait(69);
    Cut(-8.08f, -147.17f, 2199.93f, 0x1500, 0xE3F7, 0xFB00);
    EV_Wait(5);
    Glide(80, -14.36f, -156.20f, 2202.75f, 0x1500, 0xE3F7, 0xFB00);
    EV_Wait(90);
}

// Beats 6 to 8: he sees the damage and challenges the creature.
void TheChallenge() {
    // Set about 30 units below his feet and kept, since TheIslandsFate needs it again.
    EV_SetPosition(Ev0080.light, 15.95f, -187.42f, 2147.44f);
    Cut(-5.59f, -152.80f, 2241.40f, 0x1100, 0x82F7, 0xF900);
    Voice(1005);
    Face("E");
    Line(8);
    VoiceEnd();
    EV_Wait(5);
    EV_LookAlong(Brakklod(), -0.53f, -147.50f, 2292.17f);
    EV_SetFaceAnim(Brakklod(), "H");
    Line(9);
    Voice(1006);
    EV_Wait(1);
    VoiceEnd();
    Cut(-16.94f, -150.87f, 2211.18f, 0x0500, 0xF5F7, 0);
    EV_SetMurko0MorphSpeed(0.5f);
    EV_CameraMoveA(EventCurve::Cosine, 30, -10.65f, -147.69f, 2186.16f);
    Voice(1007);
    Line(10);
    Place(-3.50f, -157.08f, 2226.00f, 0, 0x8000, 15);
    EV_ClearMotionQueue(Brakklod());
    Brak(10, 1.0f, kLoop, 0);
    EV_LookOff(Brakklod());
    EV_Wait(35);
    VoiceEnd();
    Cut(-11.54f, -147.89f, 2184.38f, 0x0400, 0xA0F0, 0);
    EV_CameraMoveB(EventCurve::Linear, 40, 0x0400, 0x93F0, 0);
    EV_Wait(30);
    EV_CameraMoveB(EventCurve::Linear, 90, 0x0400, 0x8EF0, 0);
    Brak(9, 1.2f, kOnce, 8);
    Voice(1008);
    FaceByVoice("FE", "F");
    Line(11);
    Brak(8, 1.0f, kLoop, 8);
    VoiceEnd();
    FaceByVoice("AF", "FAAF");
    Voice(1009);
    Line(12);
    EV_Wait(50);
    // His queue is emptied first, so that the punches from the pad records are not held up by the
    // looping motion 8. The 20 records run out within the 25 frame wait that ends this beat.
    EV_ClearMotionQueue(Brakklod());
    EV_StartThread(0, &Ev0080Punches);
    EV_SetMurko0MorphSpeed(1.0f);
    Glide(70, -9.23f, -149.26f, 2168.94f, 0x0400, 0x89F0, 0);
    EV_MsgClose();
    EV_Wait(25);
}

// Beats 9 and 10: the creature strikes him down the slope.
void ThrownDown() {
    EV_MoveMurko0Wave(-3.00f, -162.00f, 2160.00f, 40.0f, 25);
    EV_Wait(25);
    // The strike is timed against this 115 frame move: the blow sounds after 4 + 3 + 10 + 49 + 43
    // = 109 frames and he is thrown at 112. Changing any of those waits breaks the contact.
    EV_MoveMurko0WaveB(-3.00f, -157.50f, 2222.00f, 70.0f, 115);
    EV_Wait(4);
    EV_ClearMotionQueue(Brakklod());
    EV_Wait(3);
    Brak(7, 1.0f, kLoop, 0);
    EV_SetPosition(Brakklod(), -3.20f, -157.08f, 2224.10f);
    EV_LookAlong(Brakklod(), -3.00f, -100.00f, 2160.00f);
    Lens(1, 0x4000);
    Cut(-3.32f, -130.50f, 2209.39f, 0x2300, 0x09F0, 0xFC00);
    EV_Wait(10);
    GlideA(50, 0.55f, -153.70f, 2229.00f);
    EV_Wait(49);
    GlideA(55, 1.06f, -156.73f, 2231.60f);
    EV_Wait(43);
    PlaySound(kBlowSound, nullptr, 0, 0);
    Brak(22, 0.8f, kOnce, 0);
    EV_Wait(3);
    EV_SetMoveObj(Brakklod(), -3.20f, -157.08f, 2224.10f, -1.71f, -238.49f, 2388.59f, 100);
    Shake({0x2800, 0x1F00, 0x2700}, 3, 2, 0x09F0, 0xFC00);
    Shake({0x2000}, 3, 3, 0x09F0, 0xFC00);
    EV_Wait(10);
    Voice(1010);
    Line(13);
    Cut(-4.00f, -166.00f, 2286.08f, 0x1800, 0xF580, 0xFB00);
    Glide(70, -6.96f, -238.77f, 2398.62f, 0x1000, 0xEF80, 0xFB00);
    EV_Wait(70);
    GlideA(20, -9.22f, -239.24f, 2404.50f);
    // Gives its start explicitly, as the end point of the throw, and slides him the last stretch
    // to the emitter.
    EV_SetMoveObj(Brakklod(), -1.71f, -238.49f, 2388.59f, -1.78f, -238.49f, 2398.00f, 16);
    Brak(20, 0.8f, kLoop, 0);
    Face("F");
    Voice(1011);
    Line(14);
    SparkleEvery(3);
    EV_Wait(10);
    SparkleEvery(0);
    EV_Wait(10);
    EV_MsgClose();
}

// Beats 11 and 12: he climbs back; the creature grows and sinks away.
void TheCreatureLeaves() {
    EV_LookOff(Brakklod());
    EV_ClearMotionQueue(Brakklod());
    BrakAction(0, 1.7f, kLoop, 8);
    EV_Wait(4);
    EV_MoveToPointEx(Brakklod(), -3.20f, -157.08f, 2239.10f, 0.9f, 0.9f);
    EV_Wait(30);
    Lens(1, 0x2AAB);
    Cut(-0.48f, -154.00f, 2188.16f, 0x0500, 0x8680, 0xFD00);
    Glide(100, -4.50f, -153.30f, 2188.73f, 0x0500, 0x8680, 0xFD00);
    EV_SetMurko0Pos(-3.00f, -157.50f, 2193.00f);
    EV_Wait(40);
    // Three entries queued together: shaking off and motion 9 once each, then motion 8 looping
    // until something replaces it.
    BrakAction(1, 1.0f, kOnce, 8);
    Brak(9, 1.5f, kOnce, 4);
    Brak(8, 1.0f, kLoop, 0);
    EV_Wait(80);
    EV_GrowMurko0();
    StartEventSound(kGrowSlot, kGrowSound, kLoopFrames);
    Glide(80, -6.00f, -154.50f, 2178.93f, 0x0500, 0x8680, 0xFD00);
    EV_Wait(80);
    // Stopped when the 80 frame glide ends, before the creature starts to sink.
    StopEventSound(kGrowSlot);
    EV_MoveMurko0Spin(-3.00f, -165.00f, 2193.00f, 65);
    FaceByVoice("F", "E");
    Voice(1012);
    Line(15);
    EV_Wait(20);
    EV_Wait(15);
    EV_MsgClose();
    BrakAction(2, 1.0f, kOnce, 16);
    Cut(-6.25f, -152.60f, 2232.82f, 0x1300, 0x9680, 0xFD00);
    Glide(100, -7.08f, -152.67f, 2233.38f, 0x1300, 0x9A80, 0xFD00);
    EV_LookAlong(Brakklod(), -3.20f, -154.16f, 2228.10f);
    EV_Wait(35);
    Voice(1013);
    FaceByVoice("C", "DAAE");
    Line(16);
    VoiceEnd();
    EV_Wait(30);
}

// Beat 13: the second quake.
void TheSecondQuake() {
    // The angle y that the last glide of TheCreatureLeaves ends on. It is held through every
    // shake, so that the camera only pitches and does not swing sideways.
    constexpr int32_t y = 0x9A80;
    StartRumbleTimed(0, 5);
    StartEventSound(kQuakeSlot, kQuakeSound, kLoopFrames);
    Shake({0x1E00, 0x0800, 0x1C00, 0x0600}, 4, 3, y, 0);
    // The sound covers the first 12 frames only; the shaking goes on for 52 more, its swing
    // narrowing from 0x1600 to 0x0200 round the resting angle 0x1300.
    StopEventSound(kQuakeSlot);
    EV_LookAlong(Brakklod(), -3.20f, -149.00f, 2228.10f);
    EV_SetFaceAnim(Brakklod(), "H");
    Shake({0x1D00, 0x0700, 0x1C00, 0x0600}, 4, 3, y, 0);
    Shake({0x1A00, 0x0A00, 0x1B00, 0x0F00, 0x1A00, 0x0F00, 0x1700, 0x1000, 0x1500}, 3, 2, y, 0);
    Shake({0x1300}, 3, 3, y, 0);
    Voice(1014);
    EV_SetFaceAnim(Brakklod(), "DDD");
    Line(17);
    Shake({0x1500, 0x1100}, 3, 2, y, 0);
    EV_LookAlong(Brakklod(), 0.53f, -149.00f, 2231.00f);
    Shake({0x1500, 0x1200, 0x1600, 0x1100}, 3, 2, y, 0);
    EV_LookAlong(Brakklod(), -6.55f, -149.00f, 2234.00f);
    Shake({0x1400, 0x1200}, 3, 2, y, 0);
    Shake({0x1300}, 3, 3, y, 0);
    VoiceEnd();
    EV_Wait(20);
}

// Beat 14: without the gem the island will sink.
void TheIslandsFate() {
    Voice(1015);
    EV_SetFaceAnim(Brakklod(), "C");
    Line(18);
    Brak(21, 1.3f, kOnce, 8);
    EV_WaitMotionQueueEmpty(Brakklod());
    Cut(-3.10f, -148.36f, 2221.69f, 0xE200, 0x8000, 0);
    Lens(180, 0x38E4);
    GlideA(180, -3.10f, -65.19f, 2118.57f);
    EV_LookOff(Brakklod());
    EV_ClearMotionQueue(Brakklod());
    // The same place the clean-up uses, so he does not jump when the scene ends.
    Place(kEv0080EndX, kEv0080EndY, kEv0080EndZ, 0, kEv0080EndHeading, 0);
    EV_Wait(10);
    Voice(1016);
    EV_SetFaceAnim(Brakklod(), "CD");
    Line(19);
    EV_Wait(20);
    Brak(18, 1.0f, kOnce, 8);
    Brak(19, 1.0f, kLoop, 0);
    EV_Wait(30);
    Line(20);
    // The explicit start brings the light back from below the ground. Its 160 frames end within
    // the 170 waited here.
    EV_SetMoveObj(Ev0080.light, -50.10f, -76.05f, 2142.46f, 20.10f, -73.00f, 2131.70f, 160);
    EV_Wait(130);
    Ev0080.fade = EV_CreateScreenFade(0.0167f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(40);
    EV_MsgClose();
}

// May follow a skip at any beat, so the light and the fade may not have been made yet.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    // Before Place, or a move still running, such as his fall, would carry him off the final spot.
    EV_ClearMoveObjAll();
    Place(kEv0080EndX, kEv0080EndY, kEv0080EndZ, 0, kEv0080EndHeading, 0);
    FreeTaskRef(Ev0080.light);
    EV_StopPlayer(0);
    EV_FreeMurko0();
    FreeTaskRef(Ev0080.emitter);
    EV_FreeCameraParticles();
    FreeEventSoundSlots();
    // Held until the light, the creature and the emitter are gone, so that they vanish behind the
    // black.
    FreeTaskRef(Ev0080.fade);
    SetGem(kEv0080GemLeft);
}

} // namespace

void Ev0080Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Must come before Opening, which makes an emitter only if the work holds none.
        ClearEventWork(Ev0080);
        Opening();
        HisLife();
        TheCreatureRises();
        TheLight();
        TheChallenge();
        ThrownDown();
        TheCreatureLeaves();
        TheSecondQuake();
        TheIslandsFate();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Holds the address of Packs, so what BindEv0080 writes there later is seen through it.
const EventHeader Ev0080Header = {Ev0080Main, Packs};

void BindEv0080() {
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    // The creature's and the cloud's packs, bound with the libraries.
    int n = 0;
    if (const TexPackTableEntry* bound = FindBoundEventTexPacks(0x080)) {
        // Ends at an entry with neither name nor list, or after seven, leaving Packs[7] for the
        // closing entry. With three bound packs n ends at 3 and Packs[3] closes the list; with
        // none, Packs[0] does.
        for (; (bound[n].packName != nullptr || bound[n].list != nullptr) && n < 7; ++n) Packs[n] = bound[n];
    }
    Packs[n] = {nullptr, nullptr};
    const bool loaded = AreDataModulesLoaded();
    // The order fixes the indices that BrakAction takes, so an entry moved here changes which
    // action each call plays.
    const int32_t entries[3] = {kStandsUp, kShakesOff, kWaits};
    for (int i = 0; i < 3; ++i) {
        // Without the libraries each action is set to null, so a second bind leaves no old pointer
        // behind.
        LibraryActions[i] = loaded ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", entries[i]) : nullptr;
    }
}
