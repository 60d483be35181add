// The bird falls to Ryn and the robot gives chase.
#include "events/scripts/ryn/ev0061.h"

#include <array>

#include "bosses/robots/companion/companion.h"
#include "characters/frame/character_frame.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs a cutscene in six timed steps: something falls from the sky onto the heroine, a robot lands
// near her, and she carries the fallen bird out of its way. Once she has picked it up, she and the
// bird remain two tasks that must look like one figure, so Hold, PlaceBoth, MoveBoth and WalkBoth
// give them matching motions, places and movement. The bird is kept in the shared Ev0061 work and
// the robot in a player slot; CleanUp removes both and puts her at the end position, even if the
// steps were cut short. BindEv0061 has to fill the texture lists before the scene plays.
Ev0061Work Ev0061;

constexpr EventMessageTable<13> Ev0061Lines = EnglishInEverySlot<13>({
    "\x07" "Is that Graxol up there?",                    // 0 voice 845
    "\x07" "Huh? What's that?",                           // 1 voice 846
    "\x07" "Look out!",                                   // 2 voice 847
    "\x07" "Hey! Watch where you're flying!",             // 3 voice 848
    "\x07" "Oh... are you hurt?",                         // 4 voice 849
    "\x07" "What on earth is this?",                      // 5 voice 850
    "\x07" "I don't like the look of this...",            // 6 voice 851
    "\x07" "Hey! You nearly flattened me!",               // 7 voice 852
    "\x07" "Get away from us!",                           // 8 voice 852 still
    "\x07" "That was one of Graxol's robots.",            // 9 voice 853
    "\x07" "He must have caught you,\nand you got away!", // 10 voice 854
    "\x07" "Don't worry. I'll protect you.",              // 11 voice 855
    "\x07" "I'll keep us both safe.\nI'm staying with you!", // 12 voice 856
});
static_assert(Ev0061Lines.AllCentred());

namespace {

using namespace ryn_scene;

// Ryn's event actions R1 to R13 (records 12 to 24), and the bird's B1-B9
// that go with them while she holds it.
constexpr int32_t kFirstRynRecord = 12;
// Counts from 0 for the first action with the bird in her arms, so one value gives both halves in
// Hold: kR8 is 2, which makes her action R8 and the bird's index 3, B4.
enum Held : int { kR6, kR7, kR8, kR9, kR10, kR11, kR12, kR13 }; // with B2-B9
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kSoundSet = 94, kSlots = 5, kHum = 1333, kFall = 1334, kImpact = 1339, kStomp = 1337;
constexpr int32_t kLoopParameter = 1800;
constexpr int32_t kFirstMusic = 37, kChaseMusic = 35;
constexpr int32_t kNarrowAngle = 0x11C7, kWideAngle = 0x271C, kLateAngle = 0x3111;
constexpr Vec3 kRynFirst = {134.0f, 0.0f, 675.0f};
// Ryn and the bird are both put here behind the flash, so they already share one spot when she
// takes it up.
constexpr Vec3 kRynHit = {128.0f, 0.0f, 693.1f};
// The robot's starting point for two separate moves, in TheRobotLands and SheDodges.
constexpr Vec3 kRobotLands = {127.475f, 12.0f, 850.0f};

// The view of something falling from the sky onto her face: 105 points from
// high over her, looking steeply down, to her eyes.
constexpr std::array<CameraPathPoint, 105> FallPoints() {
    std::array<CameraPathPoint, 105> points{};
    const float from[3] = {134.02f, 73.94f, 631.76f}, to[3] = {133.93f, 8.52f, 671.32f};
    const int32_t yaw0 = 0x90EA, yaw1 = 0x82BD, pitch0 = 0xCB0C, pitch1 = 0xF31A;
    for (int i = 0; i < 105; ++i) {
        const float t = static_cast<float>(i) / 104.0f;
        // The blend is done in 32 bits and only the result is cut to 16, where angles from 0x8000
        // up turn negative but keep their bits. Halfway, at i = 52, the yaw is 37098 - 1814.5, cut
        // to 35283 or 0x89D3, and is stored as -30253.
        const auto lerp = [t](int32_t a, int32_t b) {
            return static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(a) + static_cast<float>(b - a) * t));
        };
        // Dividing by 104 makes the last of the 105 points land exactly on the end. Halfway down
        // the height is (73.94 + 8.52) / 2 = 41.23.
        points[static_cast<size_t>(i)] = {lerp(yaw0, yaw1), lerp(pitch0, pitch1), 0, 0,
                                          from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
                                          from[2] + (to[2] - from[2]) * t};
    }
    return points;
}
constexpr auto kFallPoints = FallPoints();
// The 105 repeats the number of points and has to change along with the array.
constexpr CameraPath kFallPath = {0, 105.0f, kFallPoints.data()};

// The landing's shake: the pitches channel B is sent to, every 2 frames.
constexpr int32_t kShake[] = {0xF500, 0x0000, 0xF500, 0xFE00, 0xF400, 0xFF00,
                              0xF500, 0xF100, 0xF500, 0xF000, 0xF400, 0xF100};

TexPackTableEntry Packs[4];
TexList* BirdTexlists[3] = {};

Task* Ryn() { return EV_GetPlayer(0); }
Task* Robot() { return EV_GetPlayer(kEv0061RobotSlot); }
Task* Bird() { return Ev0061.bird; }
// Turns the number in an action's name into its record: R(1) is record 12 and R(13) is 12 + 13 - 1
// = 24.
const Action* R(int n) { return RynEvMotion(kFirstRynRecord + n - 1); }

void Face(const char* letters) { ryn_scene::Face(Ryn(), letters); }
void Say(int line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0061Lines.Line(static_cast<std::size_t>(line)));
}
void SayTimed(int line, int32_t voice, int32_t frames) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(frames, Ev0061Lines.Line(static_cast<std::size_t>(line)));
}
// Shares its name with the function above that returns the task; the arguments decide which one is
// meant. The model number chooses the texture list, which must suit the action.
void Bird(const Action* action, int model, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Bird(), action, BirdTexlists[model], speed, mode, blend);
}
// Ryn holding the bird: her action and the bird's of the same length.
void Hold(Held h, float speed, uint8_t mode, uint8_t blend = 0, bool fresh = false) {
    // Clears both queues or neither, since clearing just one would put the two motions out of
    // step.
    if (fresh) {
        EV_ClearMotionQueue(Ryn());
        EV_ClearMotionQueue(Bird());
    }
    // Speed, mode and blend go to both unchanged, which keeps her arms and the bird together from
    // frame to frame.
    EV_QueueAction(Ryn(), R(6 + h), RynTexlist(), speed, mode, blend);
    const int b = 1 + h; // B2 onward
    // The last bird action, the one paired with R13, is drawn with the third texture list, the
    // others here with the second.
    Bird(RynSceneFigureSlots.fallenBird[b], b == kFallenBirdActions - 1 ? 2 : 1, speed, mode, blend);
}
// Ryn and the bird in her arms at one place and heading.
void PlaceBoth(Vec3 at, int32_t heading) {
    Place(Ryn(), at, heading);
    Place(Bird(), at, heading);
}
void MoveBoth(Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(Ryn(), from.x, from.y, from.z, to.x, to.y, to.z, frames);
    // The bird follows at no offset for as many frames as she moves, so the two stop together.
    EV_SetMoveObjFollow(Bird(), 0.0f, 0.0f, 0.0f, frames, Ryn());
}
void WalkBoth(Vec3 to, float a, float b, int32_t birdFrames) {
    // Her walk ends on arrival and has no frame count, while the bird's follow does. birdFrames
    // therefore has to be long enough for the walk, and must be looked at again when the target or
    // speed changes.
    EV_MoveToPointEx(Ryn(), to.x, to.y, to.z, a, b);
    EV_SetMoveObjFollow(Bird(), 0.0f, 0.0f, 0.0f, birdFrames, Ryn());
}

// Steps 1 and 2: she looks up at the dark sky.
void LookingUp() {
    EV_SetRunning();
    EV_Wait(1);
    EV_CameraOn();
    EV_DisableControl();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    // Off while the scene plays; CleanUp sets it to 1 again.
    EventFlags[kEv0061StreetSoundFlag] = 0;
    Place(Ryn(), kRynFirst, 0x8000);
    EV_StopPlayer(0);
    EV_QueueAction(Ryn(), R(1), RynTexlist(), 1.0f, kLoop, 16);
    EV_LookOff(Ryn());
    Face("A");
    StartEventSound(0, kHum, kLoopParameter);
    Ev0061.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0061.bird, SceneMade::Named, nullptr, "bird");
    // Parked well away from the street until TheFall puts it where it lands.
    Place(Bird(), {-100.0f, 5.5f, -5.5f}, 0);
    EV_SetGroundFlags(Bird(), 0);
    // Made far down the street in advance, so that TheFall only needs to move it to its landing
    // place.
    CreateEventGraxrob(kEv0061RobotSlot, 384.7f, 5.0f, 412.0f, 0x8000);
    EV_StopPlayer(kEv0061RobotSlot);
    SetMusic(kFirstMusic);
    EV_Wait(1);
    Place(Ryn(), kRynFirst, 0x8000);
    EV_CameraLookOff();
    Cut({134.0f, 34.8f, 654.78f}, 0xD800, 0x8000, 0, EventCurve::Cosine);
    Face("FEF");
    Say(0, 845);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    PlayEventSoundOneShot(kFall, 100, 0, 0);
    EV_Wait(15);
    EV_LookAlong(Ryn(), 132.8f, 5.5f, 662.0f);
    EV_QueueAction(Ryn(), R(1), RynTexlist(), 0.3f, kLoop, 1);
    EV_Wait(10);
    Face("AEBB");
    EV_Wait(3);
    Say(1, 846);
    EV_Wait(17);
    EV_MsgClose();
}

// Steps 3 and 4: the fall onto her face, the flash, the bird.
void TheFall() {
    StopEventSound(0);
    EV_LookAlong(Ryn(), 134.0f, 5.5f, 631.75f);
    // Loops in slot 1 until the impact, while the hum had slot 0; each is stopped by its own slot
    // number.
    StartEventSound(1, kFall, kLoopParameter);
    EV_CameraFollowPath(&kFallPath, 0.9f);
    EV_CameraPerspective(EventCurve::Cosine, 100, kNarrowAngle);
    EV_Wait(24);
    EV_LookOff(Ryn());
    EV_ClearFaceAnim(Ryn());
    EV_Wait(50);
    Face("JJJ");
    EV_Wait(30);
    EV_ClearMotionQueue(Ryn());
    EV_LookAlong(Ryn(), 134.0f, 8.85f, 670.64f);
    // Takes the camera over near the end of the fall path, whose last point is 133.93, 8.52,
    // 671.32.
    Glide(3, {134.0f, 8.85f, 670.64f}, 0xF1DB, 0x8000, 0);
    EV_Wait(11);
    EV_StartWhiteFlashHold(2, 65, 45);
    StopEventSound(1);
    PlayEventSoundOneShot(kImpact, 100, 0, 0);
    Face("VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV");
    Say(2, 847);
    EV_Wait(21);
    // From here to the cut, the flash covers the change: she jumps to the place of the hit, the
    // bird appears there and the lens goes from narrow to wide in one frame.
    EV_SetPosition(Ryn(), kRynHit.x, kRynHit.y, kRynHit.z);
    EV_MsgClose();
    Place(Bird(), kRynHit, 0x8000);
    EV_ClearMotionQueue(Bird());
    EV_CameraPerspective(EventCurve::Linear, 1, kWideAngle);
    EV_Wait(1);
    EV_Wait(5);
    EV_QueueAction(Ryn(), R(2), RynTexlist(), 0.7f, kOnce, 8);
    Bird(RynSceneFigureSlots.fallenBird[0], 1, 1.0f, kLoop, 0);
    Cut({130.0f, 2.74f, 673.13f}, 0xFF00, 0x7F00, 0);
    Face("X");
    EV_Wait(30);
    EV_QueueAction(Ryn(), R(3), RynTexlist(), 0.8f, kOnce, 0);
    Face("FF");
    EV_Wait(7);
    Say(3, 848);
    EV_QueueAction(Ryn(), R(4), RynTexlist(), 0.8f, kLoop, 0);
    EV_Wait(6);
    Glide(70, {142.5f, 7.68f, 679.24f}, 0xF400, 0x6200, 0x0500);
    EV_Wait(80);
    Face(FaceFor("BDC", "BDCD"));
    EV_Wait(1);
    Say(4, 849);
    EV_Wait(59);
    // Set down while the camera is still on her; the shake at the start of TheRobotLands is what
    // announces it.
    Place(Robot(), kRobotLands, 0x7D00);
    EV_Wait(20);
    EV_MsgClose();
}

// Steps 6 to 8: the robot lands behind them; she takes the bird up.
void TheRobotLands() {
    StartRumbleTimed(0, 5);
    // The angles 0x6200 and 0x0500 are those the last Glide ended on, so only the pitch jolts. The
    // moves are given 4 frames but come every 2, so the next cuts in halfway; the twelve take 24
    // frames.
    for (std::size_t i = 0; i < std::size(kShake); ++i) {
        EV_CameraMoveB(EventCurve::Linear, 4, kShake[i], 0x6200, 0x0500);
        // The stomp, her startled look and the music's stop fall on the second jolt, 2 frames
        // after the shaking starts.
        if (i == 1) {
            EV_LookAlong(Ryn(), 127.0f, 13.0f, 680.1f);
            Face("HHHHHHHHH");
            PlayEventSoundOneShot(kStomp, 100, 0, 0);
            StopMusic();
        }
        EV_Wait(2);
    }
    EV_Wait(15);
    Cut({133.38f, 3.07f, 683.36f}, 0xFE00, 0x7600, 0);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(5);
    EV_LookOff(Ryn());
    EV_QueueAction(Ryn(), R(5), RynTexlist(), 1.0f, kOnce, 0);
    EV_WaitMotionQueueEmpty(Ryn());
    Cut({128.8f, 9.7f, 839.86f}, 0x1B00, 0x7800, 0);
    EV_CameraMoveA(EventCurve::Linear, 70, 131.1f, 0.38f, 825.35f);
    EV_Wait(70);
    SetMusic(kChaseMusic);
    EV_Wait(25);
    EV_SetMoveObj(Robot(), kRobotLands.x, kRobotLands.y, kRobotLands.z, 130.0f, 12.0f, 770.0f, 30);
    // Both are turned to one heading before Hold, because Hold sets motions only and leaves angles
    // alone.
    EV_SetAngle(Ryn(), 0, 0xEE00, 0);
    EV_SetAngle(Bird(), 0, 0xEE00, 0);
    Hold(kR6, 1.0f, kLoop, 8, true);
    EV_LookAtTaskPoint(Ryn(), Robot(), 0.0f, -2.0f, 0.0f);
    EV_Wait(15);
    Cut({126.8f, 5.5f, 701.5f}, 0x0600, 0xF100, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 125.0f, 5.5f, 700.8f);
    Face("ABBEB");
    EV_Wait(20);
    SayTimed(5, 850, 0);
    // The 30-frame advance begun above is over after the waits of 15 and 20, and the robot goes
    // back to its start because SheDodges sends it off from there again.
    Place(Robot(), kRobotLands, 0x7D00);
    EV_Wait(10);
    EV_MsgClose();
}

// Steps 9 to 11: the robot strides through her place; she dodges.
void SheDodges() {
    Cut({128.83f, 12.3f, 666.86f}, 0x0100, 0x7E00, 0);
    Glide(70, {128.83f, 2.16f, 668.0f}, 0x0B00, 0x7E00, 0);
    // 300 in 170 frames is about 1.76 a frame, so the robot reaches her z of 688 after some 92
    // frames. Her sidestep, begun 25 frames in and lasting 17, is long finished by then.
    EV_SetMoveObj(Robot(), kRobotLands.x, kRobotLands.y, kRobotLands.z, 134.0f, 12.0f, 550.0f, 170);
    EV_Wait(10);
    Hold(kR7, 1.9f, kOnce, 12);
    EV_Wait(15);
    MoveBoth(kRynHit, {128.0f, 0.0f, 688.0f}, 17);
    EV_Wait(5);
    Hold(kR6, 1.0f, kLoop);
    EV_Wait(5);
    // Set on both before the robot crosses her place and cleared on both after it has passed; keep
    // the two pairs together.
    EV_SetCollisionEntryBits(Ryn());
    EV_SetCollisionEntryBits(Robot());
    EV_Wait(25);
    Face("M");
    Hold(kR8, 0.7f, kOnce, 0, true);
    EV_Wait(10);
    Say(6, 851);
    Glide(10, {122.85f, 2.16f, 667.6f}, 0x0B00, 0x7700, 0, EventCurve::Cosine);
    EV_Wait(9);
    EV_CameraMoveA(EventCurve::Cosine, 20, 119.9f, 2.16f, 667.0f);
    EV_MsgClose();
    EV_WaitMotionQueueEmpty(Ryn());
    Cut({123.07f, 2.95f, 709.0f}, 0x0500, 0x0500, 0x0100);
    EV_LookOff(Ryn());
    // Moved during the cut, so the jump from x 128 to 120 is not seen as movement.
    PlaceBoth({120.0f, 0.0f, 693.1f}, 0x7600);
    Hold(kR6, 1.0f, kLoop);
    EV_Wait(40);
    EV_ClearCollisionEntryBit(Ryn());
    EV_ClearCollisionEntryBit(Robot());
    EV_MoveToPoint(Robot(), 121.0f, 12.0f, 584.0f);
    EV_Wait(40);
    Glide(125, {123.06f, 2.95f, 712.52f}, 0x0500, 0x0500, 0x0100);
    Hold(kR7, 1.1f, kLoop, 12);
    MoveBoth({120.0f, 0.0f, 693.1f}, {119.0f, 0.0f, 700.4f}, 95);
    // One frame more than the move of 95, so she has arrived when TheEscape starts.
    EV_Wait(96);
}

// Steps 12 to 14: she runs off down a side street; the robot walks away.
void TheEscape() {
    EV_LookOff(Ryn());
    Hold(kR9, 1.8f, kLoop, 4, true);
    EV_Wait(4);
    EV_CameraFollowTask(Ryn());
    EV_SetAngle(Ryn(), 0, 0, 0);
    EV_SetAngle(Bird(), 0, 0, 0);
    MoveBoth({119.59f, 0.0f, 696.4f}, {118.8f, 0.0f, 790.0f}, 92);
    EV_MoveToPointEx(Robot(), 121.0f, 0.0f, 710.0f, 0.7f, 0.7f);
    EV_Wait(5);
    Face("CI");
    Say(7, 852);
    EV_Wait(10);
    EV_LookAtTaskPoint(Ryn(), Robot(), 0.0f, 8.0f, 0.0f);
    EV_Wait(25);
    EV_LookOff(Ryn());
    EV_Wait(15);
    EV_MsgClose();
    EV_MsgShow(Ev0061Lines.Line(8));
    // After 55 of the 92 frames she is near z 752; the new shot starts her further back at 728.8
    // and runs her on at nearly the same pace, 0.98 a frame against 1.02.
    PlaceBoth({118.8f, 0.0f, 728.8f}, 0);
    MoveBoth({118.8f, 0.0f, 728.8f}, {118.8f, 0.0f, 768.0f}, 40);
    // The camera has to stop following her before the cut, or it would not hold the fixed view.
    EV_CameraFollowOff();
    Cut({181.73f, 16.7f, 769.475f}, 0xFF00, 0x4000, 0);
    EV_Wait(30);
    // The follow is given no angle, so the bird's heading is set by hand before each of these two
    // walks.
    EV_SetAngle(Bird(), 0, 0xCB00, 0);
    WalkBoth({72.15f, 0.0f, 770.6f}, 1.3f, 2.0f, 150);
    EV_Wait(5);
    EV_CameraFollowOff();
    Cut({181.73f, 16.7f, 769.475f}, 0xFF00, 0x4000, 0);
    EV_Wait(47);
    EV_MsgClose();
    EV_SetAngle(Bird(), 0, 0x8A00, 0);
    WalkBoth({73.0f, 0.0f, 752.7f}, 1.0f, 1.5f, 45);
    EV_Wait(75);
    Place(Robot(), {125.0f, 20.0f, 700.1f}, 0x8000);
    EV_Wait(5);
    EV_MoveToPoint(Robot(), 125.0f, 20.0f, 730.0f);
    PlaceBoth({80.0f, 1.0f, 763.0f}, 0xC000);
    Hold(kR10, 1.0f, kLoop);
    Cut({43.08f, 26.03f, 759.58f}, 0xF400, 0xCF00, 0);
    EV_CameraPerspective(EventCurve::Linear, 1, kLateAngle);
    Cut({70.02f, 12.24f, 737.3f}, 0x0500, 0xC000, 0);
    EV_Wait(30);
    EV_MoveToPoint(Robot(), 115.0f, 20.0f, 740.1f);
    EV_Wait(70);
    EV_MoveToPointEx(Robot(), 125.0f, 0.0f, 900.0f, 0.4f, 0.4f);
    EV_CameraMoveA(EventCurve::Linear, 50, 71.56f, 5.9f, 762.66f);
    EV_Wait(50);
    Glide(70, {70.3f, 8.26f, 758.23f}, 0xFF00, 0xA700, 0);
    EV_Wait(110);
    StopMusic();
    // Taken away once it has had 160 frames to walk off and the camera has turned to her. CleanUp
    // repeats the call for a scene that was skipped earlier.
    EV_RemovePlayer(kEv0061RobotSlot);
    EV_Wait(20);
}

// Steps 15 and 16: her promise, and off they go.
void ThePromise() {
    EV_LookAlong(Ryn(), 83.27f, 5.35f, 752.15f);
    Face("EC");
    SayTimed(9, 853, 60);
    EV_Wait(40);
    Hold(kR11, 1.0f, kOnce);
    EV_LookOff(Ryn());
    Glide(180, {70.67f, 4.21f, 755.93f}, 0x0200, 0xA300, 0);
    Face("DEC");
    Say(10, 854);
    Hold(kR12, 1.0f, kLoop);
    EV_Wait(120);
    Face("PDP");
    SayTimed(11, 855, 60);
    EV_MsgClose();
    Cut({132.5f, 3.53f, 751.8f}, 0x0B00, 0x6700, 0);
    PlaceBoth({88.0f, 0.5f, 768.0f}, 0x4000);
    // The switch to the last bird action, and so to the third texture list, falls on the cut and
    // the new placing just above.
    Hold(kR13, 0.9f, kLoop, 0, true);
    // Walks to the same end point that CleanUp places her on, so playing through and skipping
    // leave her in one spot.
    WalkBoth({kEv0061EndX, kEv0061EndY, kEv0061EndZ}, 0.23f, 1.5f, 185);
    EV_Wait(20);
    Glide(140, {136.66f, 4.5f, 765.5f}, 0x0B00, 0x5000, 0);
    EV_Wait(60);
    Face("CEGbbbbbbbbb");
    Say(12, 856);
    EV_Wait(80);
    EV_WaitVoiceEnd();
    Hold(kR13, 0.1f, kLoop);
    Cut({121.15f, 4.95f, 761.0f}, 0x0B00, 0xB100, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 120.1f, 4.95f, 768.0f);
    EV_Wait(40);
    Cut({166.15f, 15.95f, 743.8f}, 0xFB00, 0x5A00, 0);
    // Gives the last cut a frame before the scene returns.
    EV_Wait(1);
}

void CleanUp() {
    // Placed outright, since a skipped scene may have left her anywhere along the way.
    Place(Ryn(), {kEv0061EndX, kEv0061EndY, kEv0061EndZ}, kEv0061EndHeading);
    EV_CameraOff();
    EV_EnableControl();
    // Ends the bird's follow before the bird itself is freed.
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0061RobotSlot);
    FreeTaskRef(Ev0061.bird);
    EV_ClearCollisionEntryBit(Ryn());
    // Needed when the scene is skipped during the white flash of TheFall.
    EV_FreeWhiteFlash();
    EventFlags[kEv0061StreetSoundFlag] = 1;
    FreeEventSoundSlots();
}

} // namespace

void Ev0061Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the work before LookingUp stores a new bird in it, so nothing from an earlier
        // run is taken for the present one.
        ClearEventWork(Ev0061);
        LookingUp();
        TheFall();
        TheRobotLands();
        SheDodges();
        TheEscape();
        ThePromise();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0061Header = {Ev0061Main, Packs};

void BindEv0061() {
    // Static, since Packs and BirdTexlists keep pointing at these lists. Their order is the model
    // number passed to Bird, so it must not change on its own.
    static TexList first, second, third;
    BirdTexlists[0] = &first;
    BirdTexlists[1] = &second;
    BirdTexlists[2] = &third;
    Packs[0] = {"VER1_WING", BirdTexlists[0]};
    Packs[1] = {"VER2_WING", BirdTexlists[1]};
    Packs[2] = {"VER3_WING", BirdTexlists[2]};
    Packs[3] = {nullptr, nullptr};
}
