// Graxol's capture beam in Vellgrove.
#include "events/scripts/zibex/ev0009.h"

#include <array>
#include <cmath>

#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/seam_join.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs a cutscene as one straight line of timed calls: in Play mode Ev0009Main steps through seven
// beat functions, which pose the heroes, the pod, the gem and the camera and wait out frames in
// between. SetTheScene has to run first, because it fixes Origin, from which On() turns the beats'
// offsets into world positions. BindEv0009 must already have filled the action and texture
// pointers the beats queue. The gem, beam and fade tasks are kept in Ev0009, so that CleanUp, a
// separate mode, can free them wherever the play stopped.
Ev0009Work Ev0009;

constexpr EventMessageTable<6> Ev0009Lines = EnglishInEverySlot<6>({
    "\x07" "Look out, from above!",         // 0 a hero
    "\x07" "No! The gem!",                  // 1 Zibex
    "\x07" "Get away from that!",           // 2 a hero
    "\x07" "Oh, come on...",                // 3 Zibex
    "\x07" "Ha ha ha ha ha ha!",            // 4 Graxol
    "\x07" "Graxol! Come back here!",       // 5 a hero
});
static_assert(Ev0009Lines.AllCentred());

namespace {

constexpr uint8_t kDodgeButton = 2, kHoldButton = 4;

// Zibex's dodge: 35 steps hard toward 0x70-0x74 (the button held in steps
// 5-8 and 12-18, the stick let go to 0x96 in the last), then 72 at rest.
constexpr std::array<PadInputRecord, 107> ZibexDodgeSteps() {
    // Value-initialised to zero, and the loop writes only the first 35 records; the 72 left
    // untouched are the rest period.
    std::array<PadInputRecord, 107> r{};
    for (int i = 0; i < 35; ++i) {
        const bool held = (i >= 5 && i <= 8) || (i >= 12 && i <= 18);
        // The remainder by 5 makes direction and strength cycle together, 0x70 with 0xF6 up to
        // 0x74 with 0xFA. The typed zero keeps the conditional a uint8_t; a plain 0 would make it
        // an int, which brace initialisation refuses for a narrower field.
        r[static_cast<size_t>(i)] = {held ? kDodgeButton : uint8_t{0}, static_cast<int8_t>(0x70 + i % 5),
                                     static_cast<uint8_t>(i == 34 ? 0x96 : 0xF6 + i % 5)};
    }
    return r;
}

// Torvy's: 35 steps with the button held, the stick hard and turning from
// 0xB4 to 0xAC; 21 in which it swings down to 0x76 and back up to 0x91
// (0x84 in the last) as it is let go; then 34 at rest.
constexpr std::array<PadInputRecord, 90> TorvyDodgeSteps() {
    std::array<PadInputRecord, 90> r{};
    for (int i = 0; i < 35; ++i) {
        // Whole-number division spreads 8 units over the 35 steps: steps 0 to 4 stay at 0xB4, step
        // 5 gives 0xB3 and step 34 gives 0xAC. These are above 127, so the cast wraps them to
        // negative values with the same bits, 0xB4 becoming -76.
        r[static_cast<size_t>(i)] = {kHoldButton, static_cast<int8_t>(0xB4 - (i * 8) / 34), 0xF8};
    }
    for (int k = 0; k < 21; ++k) {
        int direction = 0;
        // Two ramps that meet at k = 10. The first gives 0xAB at k = 0 and 0x76 at k = 10; the
        // second gives 0x79 at k = 11 and 0x91 at k = 19. The last step is set by hand.
        if (k <= 10) direction = 0xAB - (k * (0xAB - 0x76)) / 10;
        else if (k < 20) direction = 0x76 + ((k - 10) * (0x91 - 0x76)) / 9;
        else direction = 0x84;
        // The strength falls evenly while the direction swings: 0xF3 at k = 0, 0x7B at k = 10,
        // 0x02 at k = 20. Records 35 to 55 are written here, and 56 to 89 keep their zeros.
        r[static_cast<size_t>(35 + k)] = {0, static_cast<int8_t>(direction),
                                          static_cast<uint8_t>(0xF3 - (k * (0xF3 - 0x02)) / 20)};
    }
    return r;
}

// Built at compile time with static storage, which matters because the input records below keep
// pointers into these arrays and not copies.
constexpr auto kZibexDodgeSteps = ZibexDodgeSteps();
constexpr auto kTorvyDodgeSteps = TorvyDodgeSteps();

} // namespace

const InputRecord Ev0009ZibexDodge = {kZibexDodgeSteps.data(), static_cast<uint32_t>(kZibexDodgeSteps.size())};
const InputRecord Ev0009TorvyDodge = {kTorvyDodgeSteps.data(), static_cast<uint32_t>(kTorvyDodgeSteps.size())};

namespace {

// The square about where Zibex stood when the scene began: the heroes run
// across it along +z toward the gem's spot, the pod comes in from the far
// side and hovers over the beam's spot.
constexpr Vec3 kZibexStart = {0.0f, 0.0f, -60.0f};
// Torvy starts 12 to the side of Zibex and 2 behind him. The end points of their run in
// TheHeroesRun keep the same spacing, so they cross the square side by side.
constexpr Vec3 kTorvyBeside = {-12.0f, 0.0f, -62.0f};
constexpr Vec3 kMiddle = {0.0f, 0.0f, 0.0f};
constexpr Vec3 kPodFar = {60.0f, 120.0f, 200.0f};
constexpr Vec3 kPodHigh = {0.0f, 45.0f, 40.0f};
constexpr Vec3 kPodSwoop = {0.0f, 20.0f, -10.0f};
constexpr Vec3 kPodLow = {0.0f, 10.0f, 10.0f};
constexpr Vec3 kPodDive = {-40.0f, 8.0f, -40.0f};
constexpr Vec3 kPodOff = {80.0f, 140.0f, 260.0f};
constexpr Vec3 kBeamSpot = {0.0f, 0.0f, 30.0f};
constexpr float kPodOverBeam = 30.0f;
constexpr Vec3 kZibexAlong = {15.0f, 0.0f, 5.0f};
constexpr Vec3 kTorvyAlong = {-20.0f, 0.0f, 10.0f};
constexpr Vec3 kGemDropped = {-2.0f, 0.0f, 15.0f};
constexpr Vec3 kZibexShort = {8.0f, 0.0f, 8.0f};
constexpr Vec3 kTorvyShort = {-10.0f, 0.0f, 6.0f};
constexpr Vec3 kZibexBehind = {12.0f, 0.0f, 0.0f};
constexpr Vec3 kTorvyAside = {-18.0f, 0.0f, 4.0f};

// Zibex's and Torvy's table entries; their event records.
constexpr int32_t kZibexRun = 4, kZibexStartled = 7, kZibexDodge = 122, kZibexRecover = 123;
constexpr int32_t kTorvyRun = 47, kTorvyStartled = 67, kTorvyReach = 79;
constexpr int kZibexBraced = 13, kZibexSlumped = 14; // his records: 45 and 30 frames
constexpr int kTorvyBraced = 13, kTorvyDejected = 14; // Torvy's: 30 and 60 frames
// The pod's 60-frame motion.
constexpr int kPodSwoopMotion = 15;

constexpr int32_t kSoundSet = 77, kSoundSlots = 5;
constexpr int32_t kPodRush = 1337, kBeamHum = 1336, kBeamHumStart = 1800;
constexpr int32_t kGemLands = 1334, kPodPuff = 1335;
constexpr int32_t kMusicStart = 76, kMusicChase = 33;
constexpr int32_t kWideView = 15474, kCloseView = 11833;

// Four packs and a null entry that ends the list; a further pack needs a larger array as well as a
// new line in BindEv0009.
TexPackTableEntry Packs[5];
Action* ZibexAction[4] = {};
Action* TorvyAction[3] = {};
TexList* PodTexlist = nullptr;
TexList* TorvyTexlist = nullptr;
TexList* GemTexlist = nullptr;

// World position of the square's middle, set once by SetTheScene. Anything that goes through On()
// before that lands near the world's zero point, or near the last run's square.
Vec3 Origin;

Task* Zibex() { return EV_GetPlayer(0); }
Task* Torvy() { return EV_GetPlayer(kEv0009TorvySlot); }
TexList* ZibexTexlist() { return CharacterMainTable[Character::Zibex].texlist; }
Vec3 On(Vec3 offset) { return {Origin.x + offset.x, Origin.y + offset.y, Origin.z + offset.z}; }

void Place(Task* task, Vec3 offset, int32_t rotationY) {
    const Vec3 at = On(offset);
    EV_SetPosition(task, at.x, at.y, at.z);
    EV_SetAngle(task, 0, rotationY, 0);
}
// Adds to the end of the task's queue, so calls in a row make a sequence, such as a startle played
// once and then a looping stance.
void Play(Task* task, const Action* action, TexList* texlist, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(task, action, texlist, speed, mode, blend);
}
// Empties the queue first, so the action starts now instead of after whatever was still waiting;
// used where a beat cuts to a new pose.
void Again(Task* task, const Action* action, TexList* texlist, float speed, uint8_t mode, uint8_t blend) {
    EV_ClearMotionQueue(task);
    Play(task, action, texlist, speed, mode, blend);
}
void Zib(int i, float speed, uint8_t mode, uint8_t blend) { Play(Zibex(), ZibexAction[i], ZibexTexlist(), speed, mode, blend); }
// The index goes into Torvy's own three-entry array, where 2 is his reach; for Zib() the same 2 is
// the dodge. Index 3 exists only for Zibex.
void Tor(int i, float speed, uint8_t mode, uint8_t blend) { Play(Torvy(), TorvyAction[i], TorvyTexlist, speed, mode, blend); }

// A camera `offset` from a spot on the square, turned to look at it.
void Shot(uint8_t curve, int32_t frames, Vec3 target, Vec3 offset) {
    const Vec3 at = On(target);
    EV_CameraMoveA(curve, frames, at.x + offset.x, at.y + offset.y, at.z + offset.z);
    // Distance on the ground plane alone, so that the pitch below is measured against the
    // horizontal however the offset is turned.
    const float flat = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    // The pitch is the negated height over the ground distance, the yaw comes from the offset
    // itself. With the offset {0, 40, -20} the flat distance is 20, so the camera tilts down at
    // twice as much drop as reach, and the yaw is half a turn: at yaw 0 it looks along -z.
    EV_CameraMoveB(curve, frames, AngleOfAtan2(-offset.y, flat), AngleOfAtan2(offset.x, offset.z), 0);
}
void MovePod(Vec3 offset, int32_t frames) {
    const Vec3 at = On(offset);
    EV_MoveHoverPod(at.x, at.y, at.z, frames);
}
void PlaceGem(Vec3 offset) {
    const Vec3 at = On(offset);
    EV_SetPosition(Ev0009.gem, at.x, at.y, at.z);
}
void Say(int32_t line) {
    EV_PlayVoiceAfter(kEv0009FirstLineVoice + line);
    EV_MsgShow(Ev0009Lines.Line(static_cast<std::size_t>(line)));
}

// Zibex's entries in that order; Torvy's run, start and reach.
enum : int { kRun = 0, kStartled = 1, kDodge = 2, kRecover = 3, kReach = 2 };

// The player is stopped before his position is read, since the whole layout hangs on where he
// stands at that moment.
void SetTheScene() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    SetMusic(kMusicStart);
    Task* zibex = Zibex();
    // Without a player task or its work the square is laid out about the world's zero point, so
    // the beats still have an Origin to use.
    Origin = zibex && zibex->work ? zibex->work->position : Vec3{0.0f, 0.0f, 0.0f};
    // Makes On(kZibexStart) come out where he already stands: at z 200, Origin.z becomes 260, and
    // 260 - 60 is 200 again. Only z is corrected, which is enough while the start offset's x and y
    // are zero.
    Origin.z -= kZibexStart.z; // he stands at the square's far end
    Place(zibex, kZibexStart, 0x1F9C);
    EV_StopPlayer(0);
    const Vec3 t = On(kTorvyBeside);
    EV_CreatePlayer(kEv0009TorvySlot, TorvyMain, t.x, t.y, t.z, 0, 0x2048, 0);
    const Vec3 pod = On(kPodFar);
    EV_CreateHoverPod(pod.x, pod.y, pod.z, 0xFC00, 0xE000, 0);
    const Vec3 gem = On(kMiddle);
    EV_CreateActorAt(Ev0009.gem.Into(), gem.x, gem.y, gem.z, 0, 0, 0);
    EV_SetGroundFlags(Ev0009.gem, 0);
    // beat 2: the square from high up
    Shot(EventCurve::Cosine, 0, kMiddle, {-80.0f, 90.0f, -140.0f});
    EV_Wait(9);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    // The 105-frame drift is done 5 frames before the wait of 110 ends, so the next beat starts
    // from a still camera.
    Shot(EventCurve::Linear, 105, kMiddle, {-60.0f, 60.0f, -110.0f});
    EV_Wait(110);
}

void TheHeroesRun() {
    // The run loops on the spot at first; the heroes get their destinations only after the
    // 90-frame wait further down.
    Zib(kRun, 1.7f, kControlMotionLoop, 0);
    Tor(kRun, 1.7f, kControlMotionLoop, 0);
    const Vec3 beam = On(kBeamSpot);
    Ev0009.beam = EV_CreateCaptureBeam(beam.x, beam.y, beam.z, 0, 0, 0);
    EV_Wait(1);
    EV_SetCaptureBeamParams(Ev0009.beam, 0.05f, 0.0f, 0.05f, 0.0f, 0.0f, 0);
    EV_Wait(1);
    EV_SetCaptureBeamParams(Ev0009.beam, 0.0f, 0.0f, 0.0f, 0.08f, 0.0f, 0);
    EV_Wait(1);
    EV_SetCaptureBeamParams(Ev0009.beam, 0.0f, 0.0f, 0.0f, 0.0f, 0.005f, 0);
    EV_Wait(2);
    EV_SetCaptureBeamParams(Ev0009.beam, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0);
    Shot(EventCurve::Linear, 110, kMiddle, {-40.0f, 30.0f, -90.0f});
    EV_Wait(90);
    // beat 4
    EV_CameraPerspective(EventCurve::Linear, 100, kWideView);
    const Vec3 mid = On(kMiddle), beside = On({-12.0f, 0.0f, -2.0f});
    EV_MoveToPointEx(Zibex(), mid.x, mid.y, mid.z, 1.0f, 0.9f);
    EV_MoveToPointEx(Torvy(), beside.x, beside.y, beside.z, 0.9f, 0.9f);
    EV_Wait(20);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    // The previous move was given 110 frames, and the waits since then add up to 90 + 20, so this
    // one takes over just as that one ends.
    Shot(EventCurve::Linear, 100, kMiddle, {-30.0f, 15.0f, -50.0f});
    EV_Wait(40);
    StopMusic();
    // The beat ends on Zibex's arrival and not on a frame count, so its length follows his
    // movement. Torvy's arrival is not waited for.
    EV_WaitMoveEnd(Zibex());
}

void ThePodSwoops() {
    // One below the first line's number, 460; it goes straight to the voice call because the table
    // has no line to show with it.
    EV_PlayVoiceAfter(kEv0009FirstLineVoice - 1);
    EV_ClearMotionQueue(Zibex());
    Zib(kStartled, 0.9f, 0, 0);
    Zib(kRecover, 1.0f, kControlMotionLoop, 8);
    EV_ClearMotionQueue(Torvy());
    Tor(kStartled, 0.9f, 0, 0);
    Play(Torvy(), TorvyEvMotion(kTorvyBraced), TorvyTexlist, 1.0f, kControlMotionLoop, 8);
    // beat 6
    MovePod(kPodSwoop, 30);
    StartEventSound(2, kPodRush, 0);
    EV_Wait(20);
    SetMusic(kMusicChase);
    EV_Wait(15);
    // The 30-frame swoop has had 20 + 15 frames, so it is over before the pod is lifted back up
    // for its second pass.
    MovePod(kPodHigh, 1);
    EV_Wait(2);
    // beat 7
    Shot(EventCurve::Cosine, 0, kMiddle, {20.0f, 6.0f, -30.0f});
    EV_Wait(1);
    MovePod(kPodLow, 22);
    EV_CameraPerspective(EventCurve::Cosine, 22, kCloseView);
    Shot(EventCurve::Cosine, 22, kMiddle, {20.0f, 10.0f, -35.0f});
    // beat 8
    Shot(EventCurve::Linear, 22, kMiddle, {10.0f, 8.0f, -25.0f});
    Again(Torvy(), TorvyEvMotion(kTorvyBraced), TorvyTexlist, 1.0f, kControlMotionLoop, 0);
    EV_ClearMotionQueue(Zibex());
    Zib(kDodge, 1.5f, 0, 0);
    Zib(kRecover, 1.0f, kControlMotionLoop, 0);
    // Matches the 22 frames given to the pod's descent and the zoom, so both are finished when the
    // dodge begins.
    EV_Wait(22);
}

void TheyDodge() {
    Shot(EventCurve::Cosine, 0, kMiddle, {0.0f, 40.0f, -20.0f});
    Shot(EventCurve::Linear, 60, kMiddle, {0.0f, 30.0f, -35.0f});
    MovePod(kPodDive, 38);
    EV_Wait(2);
    // Both queues are emptied before the recorded pads start, so no action of the scene is left
    // waiting while the input drives the heroes.
    EV_ClearMotionQueue(Zibex());
    EV_ClearMotionQueue(Torvy());
    EV_StartInputPlayback(0, &Ev0009ZibexDodge);
    EV_StartInputPlayback(kEv0009TorvySlot, &Ev0009TorvyDodge);
    Say(0);
    EV_Wait(kEv0009ShoutFrames);
    EV_StopVoice();
    EV_MsgClose();
    // Ends the rush that ThePodSwoops started in slot 2; the number has to be the same in both
    // places.
    StopEventSound(2);
    // beat 10: the gem lands between them
    Place(Zibex(), kZibexAlong, 0xB3F8);
    Again(Zibex(), ZibexAction[kRecover], ZibexTexlist(), 1.0f, kControlMotionLoop, 0);
    Place(Torvy(), kTorvyAlong, 0xF0F8);
    Again(Torvy(), TorvyEvMotion(kTorvyBraced), TorvyTexlist, 1.0f, kControlMotionLoop, 0);
    // The cut comes with no wait after the two Place calls, so the heroes' jump to their new spots
    // falls on the same frame as the change of view.
    Shot(EventCurve::Cosine, 0, kGemDropped, {-25.0f, 12.0f, -30.0f});
    Shot(EventCurve::Linear, 45, kGemDropped, {-20.0f, 10.0f, -25.0f});
    PlaceGem(kGemDropped);
    EV_Wait(1);
    Again(Ev0009.gem, EventActorModelSlots.whiteGemLanding, GemTexlist, 1.0f, 0, 0);
    PlayEventSoundOneShot(kGemLands, 0, 0, 0);
    // Queued behind the landing, which plays once, so the resting loop takes over when the gem has
    // come down.
    Play(Ev0009.gem, EventActorModelSlots.whiteGemResting, GemTexlist, 1.0f, kControlMotionLoop, 0);
    EV_Wait(38);
}

void GraxolHovers() {
    MovePod(kPodHigh, 1);
    EV_Wait(3);
    EV_TurnHoverPod(0, 0x7CF8, 0, 1, 0);
    EV_Wait(3);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    EV_StopVoice();
    // The 45-frame drift begun in TheyDodge ends here: 1 + 38 frames there and 3 + 3 here.
    Shot(EventCurve::Linear, 40, kGemDropped, {-15.0f, 25.0f, -40.0f});
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), "CE");
    Say(1);
    EV_Wait(20);
    // beat 12: they go for the gem
    const Vec3 gem = On(kGemDropped);
    Again(Zibex(), ZibexAction[kRun], ZibexTexlist(), 1.0f, kControlMotionLoop, 0);
    EV_MoveToPointEx(Zibex(), gem.x, gem.y, gem.z, 0.9f, 0.6f);
    Again(Torvy(), TorvyAction[kRun], TorvyTexlist, 1.1f, kControlMotionLoop, 8);
    EV_MoveToPointEx(Torvy(), gem.x, gem.y, gem.z, 0.75f, 0.0f);
    const Vec3 over = On({kBeamSpot.x, kPodOverBeam, kBeamSpot.z});
    EV_MoveTurnHoverPod(over.x, over.y, over.z, 0, 0x2000, 0, 1, 0);
    EV_MsgClose();
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_ClearFaceAnim(Zibex());
    // beat 13
    Shot(EventCurve::Linear, 0, {kBeamSpot.x, kPodOverBeam, kBeamSpot.z}, {0.0f, -20.0f, -40.0f});
    Shot(EventCurve::Linear, 15, {kBeamSpot.x, kPodOverBeam, kBeamSpot.z}, {0.0f, -15.0f, -45.0f});
    EV_MoveOff(Zibex());
    EV_MoveOff(Torvy());
    EV_Wait(1);
}

void TheBeamTakesTheGem() {
    Task* pod = EV_GetHoverPod();
    EV_ClearMotionQueue(pod);
    // With no motion table nothing is queued, and the pod's queue stays as empty as the line above
    // left it when the beat waits on it.
    if (const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions)
        Play(pod, motions[kPodSwoopMotion].action, PodTexlist, 1.3f, 0, 0);
    Place(Zibex(), kZibexShort, 0xC523);
    Place(Torvy(), kTorvyShort, 0xCEF8);
    PlaceGem(kGemDropped);
    Again(Zibex(), ZibexEvMotion(kZibexBraced), ZibexTexlist(), 0.5f, kControlMotionLoop, 0);
    Again(Torvy(), TorvyAction[kReach], TorvyTexlist, 1.0f, kControlMotionLoop, 0);
    Say(2);
    EV_WaitMotionQueueEnd(pod);
    // beat 15
    PlayEventSoundOneShot(kPodPuff, 0, 0, 0);
    EV_SetHoverPodJet(HoverPodJet::Sparks);
    Shot(EventCurve::Cosine, 0, kZibexShort, {-12.0f, 8.0f, -18.0f});
    Shot(EventCurve::Linear, 20, kZibexShort, {-10.0f, 7.0f, -16.0f});
    Say(3);
    EV_SetFaceAnim(Zibex(), "FD");
    EV_SetHoverPodMode(HoverPodMode::Still);
    Shot(EventCurve::Linear, 170, kBeamSpot, {-50.0f, 20.0f, -60.0f});
    EV_Wait(20);
    // beat 16
    EV_MsgClose();
    Shot(EventCurve::Cosine, 0, kBeamSpot, {-70.0f, 30.0f, -90.0f});
    const Vec3 over = On({kBeamSpot.x, kPodOverBeam + 4.0f, kBeamSpot.z});
    EV_MoveHoverPodNoBob(over.x, over.y, over.z, 1);
    // The gem is moved under the pod while the camera cuts to the beam's spot, ready to be taken
    // there.
    PlaceGem(kBeamSpot);
    EV_Wait(1);
    Place(Zibex(), kZibexBehind, 0xB3F8);
    Again(Zibex(), ZibexEvMotion(kZibexSlumped), ZibexTexlist(), 0.25f, kControlMotionLoop, 8);
    Again(Torvy(), TorvyEvMotion(kTorvyDejected), TorvyTexlist, 1.0f, kControlMotionLoop, 8);
    EV_LookOff(Zibex());
    Place(Torvy(), kTorvyAside, 0xF0F8);
    EV_LookOff(Torvy());
    // beat 17
    StartEventSound(1, kBeamHum, kBeamHumStart);
    SetEventSoundParamA(1, -10, 0);
    EV_SetCaptureBeamMode(Ev0009.beam, CaptureBeamMode::Widen);
    EV_Wait(13);
    // The gem goes halfway through the 26 frames the beam is wide, so the beam covers its
    // disappearance. CleanUp frees the same reference again and relies on it being empty by then.
    FreeTaskRef(Ev0009.gem);
    EV_Wait(13);
    EV_SetCaptureBeamMode(Ev0009.beam, CaptureBeamMode::Narrow);
    StopEventSound(1);
}

void GraxolFliesOff() {
    Say(4);
    Shot(EventCurve::Linear, 150, kBeamSpot, {-60.0f, 10.0f, -110.0f});
    MovePod(kPodOff, 50);
    Say(5);
    EV_Wait(30);
    Ev0009.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    EV_MsgClose();
    EV_Wait(40);
}

// Has to cope with a scene stopped at any beat, so it frees everything the beats can make,
// including things a full play has already freed.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0009TorvySlot);
    FreeTaskRef(Ev0009.gem);
    EV_FreeHoverPod();
    FreeTaskRef(Ev0009.fade);
    EV_FreeTaskSafe(Ev0009.beam);
    // The reference is emptied by hand, so that it does not go on naming a freed task.
    Ev0009.beam = nullptr;
    FreeEventSoundSlots();
}

} // namespace

void Ev0009Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // References left by an earlier run are dropped before any beat tests or fills them.
        ClearEventWork(Ev0009);
        SetTheScene();
        TheHeroesRun();
        ThePodSwoops();
        TheyDodge();
        GraxolHovers();
        TheBeamTakesTheGem();
        GraxolFliesOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0009Header = {Ev0009Main, Packs};

// The texture lists are looked up before the pack table that stores them; the other order would
// put null pointers in the packs.
void BindEv0009() {
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    TorvyTexlist = ProgramTexlist("FENNO");
    GemTexlist = ProgramTexlist("M_EM_WHITE");
    Packs[0] = {"EV_GRAXMOBLE0", PodTexlist};
    Packs[1] = {"CAPTUREBEAM", ProgramTexlist("CAPTUREBEAM")};
    Packs[2] = {"M_EM_WHITE", GemTexlist};
    Packs[3] = {"FENNO", TorvyTexlist};
    Packs[4] = {nullptr, nullptr};
    // The order must follow the enum kRun, kStartled, kDodge, kRecover, because the beats index
    // the array by those names; Torvy's list below has its own order, ending in the reach.
    const int32_t zibex[] = {kZibexRun, kZibexStartled, kZibexDodge, kZibexRecover};
    for (int i = 0; i < 4; ++i) ZibexAction[i] = BoundExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", zibex[i]);
    const int32_t torvy[] = {kTorvyRun, kTorvyStartled, kTorvyReach};
    for (int i = 0; i < 3; ++i) TorvyAction[i] = BoundExport<Action>(DataModule::Chr, "___FENNO_ACTIONS", torvy[i]);
}
