// Torvy's plane over the beach.
#include "events/scripts/zibex/ev0003.h"

#include <array>
#include <cmath>
#include <numbers>

#include "characters/effects/character_effects.h"
#include "characters/frame/character_frame.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_trace.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs a scripted scene and, next to it, a plane task that flies a fixed curve on its own clock.
// In Play mode Ev0003Main calls six scene functions in order; the second creates the plane, and
// from then on script and plane are tied only by the task holder, which the camera calls use, and
// by how long the waits last. On each pass the plane moves along its control points, works out its
// pitch and roll, draws itself and leaves smoke. At the end recorded input moves Zibex, and
// CleanUp mode sets him on a fixed spot and releases what the scene holds. BindEv0003 must have
// built the models before the plane can be drawn.
Ev0003Work Ev0003;

// The leading byte is a literal of its own because a hex escape takes in every hex digit after it.
// Joined to the second line, "\x07A" would be read as the single character 0x7A and the A would be
// lost.
constexpr EventMessageTable<5> Ev0003Lines = EnglishInEverySlot<5>({
    "\x07"
    "Hm? What's that noise?", // 0 Zibex, voice 402
    "\x07"
    "A plane! And it's smoking!", // 1 Zibex, voice 414
    "\x07"
    "Hey! Pull up, pull up!", // 2 Zibex, voice 415
    "\x07"
    "It came down past the rocks!", // 3 Zibex, voice 416
    "\x07"
    "Hang on, I'm coming!", // 4 Zibex, voice 416
});
static_assert(Ev0003Lines.AllCentred());

// The flight: in from far off high over the sea, along the beach, then
// down beyond its end. Point 54 carries the last segment to its end.
const Ev003Point Ev003ControlPoints[kEv003ControlPoints] = {
    {-0.9000f, 0.2700f}, {-0.8463f, 0.2685f}, {-0.7926f, 0.2670f}, {-0.7389f, 0.2655f}, {-0.6852f, 0.2640f},
    {-0.6315f, 0.2625f}, {-0.5778f, 0.2610f}, {-0.5241f, 0.2595f}, {-0.4704f, 0.2580f}, {-0.4167f, 0.2565f},
    {-0.3630f, 0.2550f}, {-0.3093f, 0.2535f}, {-0.2556f, 0.2520f}, {-0.2019f, 0.2505f}, {-0.1481f, 0.2490f},
    {-0.0944f, 0.2475f}, {-0.0407f, 0.2460f}, {0.0130f, 0.2445f},  {0.0667f, 0.2430f},  {0.1204f, 0.2415f},
    {0.1741f, 0.2400f},  {0.2278f, 0.2385f},  {0.2815f, 0.2370f},  {0.3352f, 0.2355f},  {0.3889f, 0.2340f},
    {0.4426f, 0.2325f},  {0.4963f, 0.2310f},  {0.5500f, 0.2295f},  {0.6037f, 0.2280f},  {0.6574f, 0.2265f},
    {0.7111f, 0.2250f},  {0.7648f, 0.2235f},  {0.8185f, 0.2220f},  {0.8722f, 0.2205f},  {0.9259f, 0.2190f},
    {0.9796f, 0.2175f},  {1.0333f, 0.2160f},  {1.0870f, 0.2145f},  {1.1407f, 0.2130f},  {1.1944f, 0.2115f},
    {1.2481f, 0.2100f},  {1.3019f, 0.2078f},  {1.3556f, 0.2012f},  {1.4093f, 0.1902f},  {1.4630f, 0.1748f},
    {1.5167f, 0.1550f},  {1.5704f, 0.1308f},  {1.6241f, 0.1022f},  {1.6778f, 0.0692f},  {1.7315f, 0.0318f},
    {1.7852f, -0.0100f}, {1.8389f, -0.0562f}, {1.8926f, -0.1068f}, {1.9463f, -0.1618f}, {2.0000f, -0.2212f},
};

// Not const: Puff overwrites the frame step and the position before each spawn, so the value given
// here for either never reaches a puff.
SpriteFxParams Ev003Smoke = {3.0f, 0.03f, 0.14f, 0.06f, 0.02f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                             0.5f, 0.9f,  0.9f,  0.9f};

namespace {

constexpr int32_t kPlaneTaskList = 5;
constexpr float kSlowSmoke = 0.14f, kFastSmoke = 0.52f;
constexpr int32_t kTurn = 8192; // an eighth of a turn per unit of u: one roll over eight
// These bounds and the ones below are values of u, the plane's place on the curve: the whole part
// picks the segment, the fraction the place within it. The bounds themselves are excluded.
constexpr float kFirstRollFrom = 8.0f, kFirstRollTo = 16.0f;
constexpr float kSecondRollFrom = 42.0f, kSecondRollTo = 50.0f;
constexpr float kFastSmokeFrom = 22.0f, kFastSmokeTo = 35.0f;

// The plane and its pilot, one list for both; stand-ins of our own, each
// box showing a picture of the pack.
TexList PlaneTexlist;
Action* PlaneAction = nullptr;
Action* PilotAction = nullptr;
constexpr uint32_t kPlaneFrames = 40, kPilotFrames = 24;

float Distance(Ev003Point a, Ev003Point b) {
    return std::sqrt((a.cx - b.cx) * (a.cx - b.cx) + (a.cy - b.cy) * (a.cy - b.cy));
}

// A frame on by one, back to 0 past the motion's last.
float NextFrame(float frame, const Action* action) {
    // With no action the last frame is 0, so the frame stays at 0. In a motion of 40 frames, frame
    // 39 steps to 40, which is past 39, and starts again at 0.
    const float last =
        action && action->motion ? static_cast<float>(action->motion->frameCount) - 1.0f : 0.0f;
    frame += 1.0f;
    return frame > last ? 0.0f : frame;
}

// Turns at a steady rate inside the two windows and is level elsewhere. At u = 12 the roll is 4 *
// 8192 = 32768, half a turn; close to 16 it nears 65536, a full turn, so dropping to 0 shows no
// jump. The second roll goes the other way, reaching -32768 at u = 46.
int32_t RollAt(float u) {
    if (u > kFirstRollFrom && u < kFirstRollTo) return static_cast<int32_t>((u - kFirstRollFrom) * kTurn);
    if (u > kSecondRollFrom && u < kSecondRollTo) return static_cast<int32_t>((u - kSecondRollFrom) * -kTurn);
    return 0;
}

void Puff(Task* t, Ev003PlaneWork* w) {
    // The counter is set back to 0 after each puff, so comparing with 1 lets every call through. A
    // larger number n would give one puff in n passes.
    if (++w->puffCounter != 1) return;
    w->puffCounter = 0;
    Ev003Smoke.frameStep = (w->u > kFastSmokeFrom && w->u < kFastSmokeTo) ? kFastSmoke : kSlowSmoke;
    // Reads the place Ev003PlaneExec has just written, so the call has to follow the move or the
    // smoke would trail a pass behind.
    Ev003Smoke.position = t->work->position;
    SpawnSpriteFxSpinFromDesc(&Ev003Smoke);
}

} // namespace

// Gives the point between p[1] and p[2] for t from 0 to 1; p[0] and p[3] only shape the direction
// at the two ends. Four points in a row are read, so with a table ending at index 54 the caller's
// first index may not exceed 51.
Ev003Point Ev003CurvePoint(const Ev003Point* p, float t) {
    // Weight of the p[1] side, falling smoothly from 1 at t = 0 through 0.5 at the middle to 0 at
    // t = 1. Neighbouring segments therefore meet exactly in their shared point.
    const float h = 2.0f * t * t * t - 3.0f * t * t + 1.0f;
    const float span = Distance(p[2], p[1]);
    // Lengths of the chords across each end point. Dividing by them leaves direction only, so each
    // tangent is half the segment's own length, however far away the neighbours lie.
    const float over0 = Distance(p[2], p[0]), over3 = Distance(p[3], p[1]);
    // Two equal points give no tangent: the term counts 0.
    const float a = over0 > 0.0f ? 0.5f * span / over0 : 0.0f;
    const float b = over3 > 0.0f ? 0.5f * span / over3 : 0.0f;
    // The second line is measured back from p[2], so its tangent term vanishes at t = 1 just as
    // the first one does at t = 0.
    const float s = 1.0f - t;
    return {
        h * (p[1].cx + a * t * (p[2].cx - p[0].cx)) + (1.0f - h) * (p[2].cx + b * s * (p[1].cx - p[3].cx)),
        h * (p[1].cy + a * t * (p[2].cy - p[0].cy)) + (1.0f - h) * (p[2].cy + b * s * (p[1].cy - p[3].cy))};
}

Ev003PlaneWork* Ev003PlaneOf(Task* t) {
    return t ? ViewOf<Ev003PlaneWork>(t->motionWork) : nullptr;
}

Task* Ev003CreatePlane() {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, kPlaneTaskList, Ev003PlaneInit);
    if (t != nullptr) TraceSceneMade(t, SceneMade::Named, nullptr, "plane");
    return t;
}

void Ev003PlaneInit(Task* t) {
    Ev003PlaneWork* w = Ev003PlaneOf(t);
    if (w == nullptr) return;
    *w = {Ev003PlaneState::Flying, 0, 0.0f, 0.0f, 0.0f, {0.0f, 0.0f}};
    // Set once here: Ev003PlaneExec rewrites only the x and z rotations, so the heading holds for
    // the whole flight.
    t->work->rotation.y = kEv003PlaneHeading;
    t->exec = Ev003PlaneExec;
    t->display = Ev003PlaneDisplay;
    // The plane keeps everything in its task's own blocks, so there is nothing further to free.
    t->destructor = NullFunction;
}

// The order matters: u moves first, then the segment is found, the position written, the pitch
// taken against the previous point, and only then is the plane drawn and the smoke left.
void Ev003PlaneExec(Task* t) {
    Ev003PlaneWork* w = Ev003PlaneOf(t);
    if (w == nullptr || w->state == Ev003PlaneState::Done) return;
    w->planeFrame = NextFrame(w->planeFrame, PlaneAction);
    w->pilotFrame = NextFrame(w->pilotFrame, PilotAction);
    w->u += kEv003CurveStep;
    // At u = 12.25 this is segment 12 with t = 0.25, a point between control points 13 and 14,
    // because the curve runs between the second and third of its four points.
    const int k = static_cast<int>(std::floor(w->u));
    if (k > kEv003LastSegment) {
        // The flight ends but the task stays, at its last position, until CleanUp frees it. A
        // camera still aimed at it keeps a valid target; only stepping, drawing and smoke stop.
        w->state = Ev003PlaneState::Done;
        return;
    }
    const Ev003Point c = Ev003CurvePoint(&Ev003ControlPoints[k], w->u - static_cast<float>(k));
    TaskWork* tw = t->work;
    // The curve is flat: cx drives both x and z, so over the ground the plane follows one straight
    // line, while cy gives the height alone.
    tw->position = {kEv003OriginX + kEv003ScaleX * c.cx, kEv003OriginY + kEv003ScaleY * c.cy,
                    kEv003OriginZ + kEv003ScaleZ * c.cx};
    // The slope is taken in curve units, before the scales are applied, so changing a scale does
    // not alter the pitch.
    const float climb = std::atan2(c.cy - w->previous.cy, c.cx - w->previous.cx);
    // Radians to units of 65536 a turn, with the sign turned round. On the long straight stretch
    // cy falls 0.0015 for 0.0537 of cx, which gives a pitch of about 291.
    tw->rotation.x = static_cast<int32_t>(-climb * 65536.0f / (2.0f * std::numbers::pi_v<float>));
    tw->rotation.z = RollAt(w->u);
    // Stored only after the slope is taken; any earlier and both differences would be 0.
    w->previous = c;
    // Drawn only on a pass that finds LogicPassesLeft at 0. The movement above and the puff below
    // run on every pass of the flight.
    if (LogicPassesLeft == 0) Ev003PlaneDisplay(t);
    Puff(t, w);
}

void Ev003PlaneDisplay(Task* t) {
    const Ev003PlaneWork* w = Ev003PlaneOf(t);
    // PlaneAction is null until BindEv0003 has built the models.
    if (w == nullptr || w->state == Ev003PlaneState::Done || PlaneAction == nullptr) return;
    const TaskWork* tw = t->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Heading, then pitch, then roll: the roll acts nearest the model and so turns about the
    // plane's own length. In another order the rolls would swing the plane off its line.
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    SetTexlist(&PlaneTexlist);
    DrawActionSortedMesh(PlaneAction, w->planeFrame, 0);
    // Still under the plane's matrix, so this offset is in the plane's own axes and the pilot
    // pitches and rolls along with it. Popping the matrix before this would leave him behind.
    kvTranslate(nullptr, 0.0f, 2.8f, -2.6f);
    kvRotateY(nullptr, 0x4000);
    SetTexlist(&PlaneTexlist);
    if (PilotAction) DrawAction(PilotAction, w->pilotFrame);
    kvPopMatrix1();
}

namespace {

// The run off along the beach: the stick near full and turning through
// the wrap, the jump held twice, then a pause, a short turn and a rest.
constexpr std::array<PadInputRecord, 120> RunOffSteps() {
    // Zeroed at the start, and the loops below leave steps 100 to 106 and 114 to 119 alone: those
    // are the pause and the rest.
    std::array<PadInputRecord, 120> steps{};
    for (int i = 0; i < 100; ++i) {
        // From -120 down through the wrap to 106 in 31 steps, then weaving
        // between 106 and 90.
        const int turned = i < 31 ? -120 - i : 106 - (i - 31) % 17;
        // Brings the direction back into a signed byte: step 8 is -128 as it stands, step 9 comes
        // to -129 and becomes 127, step 30 comes to -150 and becomes 106, where the weaving takes
        // over.
        steps[i].direction = static_cast<int8_t>(turned < -128 ? turned + 256 : turned);
        steps[i].strength = static_cast<uint8_t>(248 + i % 3);
        // Held for steps 10 to 31 and again for 50 to 62, so the first press lasts 22 steps and
        // the second 13.
        const bool jump = (i >= 10 && i < 32) || (i >= 50 && i < 63);
        steps[i].buttons = jump ? 4 : 0;
    }
    constexpr int8_t kTurnBack[] = {13, 0, -13, -26, -40, -53, -66};
    for (int i = 0; i < 7; ++i)
        steps[107 + i] = {0, kTurnBack[i], 200};
    return steps;
}
constexpr std::array<PadInputRecord, 120> kRunOffSteps = RunOffSteps();

} // namespace

// The list only points at the records. They are a constant at file level, so they outlive the
// playback; a local array would not.
const PadInputList Ev0003RunOff = {kRunOffSteps.data(), static_cast<uint32_t>(kRunOffSteps.size())};

namespace {

constexpr Vec3 kRest = {-480.0f, 0.0f, 1985.0f};
constexpr int32_t kRestX = 505, kRestFacing = 414;
// The same spot CleanUp puts him on, so he ends the scene where he stood watching.
constexpr Vec3 kWatch = {kEv0003EndX, kEv0003EndY, kEv0003EndZ};
constexpr int32_t kWatchFacingLater = 0xE600;
constexpr int32_t kSoundSet = 74, kSlots = 3;
constexpr int32_t kFlightSound = 1333, kCrashSound = 1335, kSoundParameter = 1800;
constexpr int32_t kMusicBefore = 76, kMusicAfter = 25;
constexpr int32_t kStand = 1, kTurnAway = 123;
// Zibex's own event records: resting, getting up, his stance, a short start.
constexpr int32_t kResting = 40, kGettingUp = 41, kStance = 42, kShortStart = 43;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// High and low pitches by turns, swinging less as they go on: 4096 apart in the second pair, 1024
// in the last.
constexpr int32_t kShake[] = {0x1400, 0x500, 0x1300, 0x300, 0x1100, 0x700, 0x1100, 0x900, 0x1000, 0xC00};
constexpr int32_t kShakeYaw = 0x5C00;

TexPackTableEntry Packs[2];

Task* Zibex() {
    return EV_GetPlayer(0);
}
TexList* ZibexList() {
    return CharacterMainTable[Character::Zibex].texlist;
}

Vec3 Above(Vec3 p, float dy) {
    return {p.x, p.y + dy, p.z};
}
constexpr auto Shot = EventShotAt;

void Resting() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    SetMusic(kMusicBefore);
    // Made before Zibex is moved, with no wait in between, so his change of place and pose happens
    // behind the black.
    Ev0003.fade = EV_CreateScreenFade(1.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_LookOff(Zibex());
    EV_CameraPerspective(EventCurve::Cosine, 1, 17294);
    EV_SetPosition(Zibex(), kRest.x, kRest.y, kRest.z);
    EV_SetAngle(Zibex(), kRestX, kRestFacing, 0);
    EV_QueueAction(Zibex(), ZibexEvMotion(kResting), ZibexList(), 0.7f, kLoop, 0);
    Shot(EventCurve::Cosine, 0, kRest, {6.0f, 3.0f, 8.0f});
    EV_Wait(20);
    // The negative step runs the fade backwards; at 0.025 a step, going from 1 to 0 takes 40
    // steps. The holder is tested in case no fade was made.
    if (Ev0003.fade) EV_SetScreenFadeStep(Ev0003.fade, -0.025f);
    EV_Wait(10);
    Shot(EventCurve::Linear, 105, kRest, {12.0f, 6.0f, 14.0f});
    EV_Wait(104);
    Shot(EventCurve::Linear, 75, kRest, {18.0f, 9.0f, 4.0f});
    EV_Wait(24);
    EV_SetFaceAnim(Zibex(), "VVVVVVVVVVVVVVVV");
    EV_Wait(50);
    Shot(EventCurve::Linear, 60, kRest, {10.0f, 5.0f, -12.0f});
    EV_Wait(60);
    Shot(EventCurve::Cosine, 0, kRest, {-8.0f, 4.0f, -10.0f});
    EV_CameraMoveA(EventCurve::Linear, 100, kRest.x - 14.0f, kRest.y + 6.0f, kRest.z - 16.0f);
    EV_Wait(40);
}

void ThePlaneComes() {
    // The flight starts here and does not wait for the script. Changing any wait from this point
    // on shifts the shots, sounds and lines against the plane's place on its curve.
    Ev0003.plane = Ev003CreatePlane();
    StartEventSound(0, kFlightSound, kSoundParameter);
    SetEventSoundParamA(0, -60, 1);
    EV_SetFaceAnim(Zibex(), "W");
    EV_Wait(1);
    SetEventSoundParamA(0, -10, 100);
    EV_Wait(29);
    EV_QueueAction(Zibex(), ZibexEvMotion(kGettingUp), ZibexList(), 0.75f, kOnce, 0);
    EV_Wait(10);
    // Getting up is queued to play once, so this wait can end; the looping stance is queued only
    // afterwards.
    EV_WaitMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexEvMotion(kStance), ZibexList(), 0.8f, kLoop, 0);
    EV_SetFaceAnim(Zibex(), "XAB");
    EV_PlayVoiceAfter(402);
    EV_QueueAction(Zibex(), ZibexEvMotion(kStance), ZibexList(), 0.4f, kLoop, 0);
    // From here until HeWatches sets the next piece there is no music, which leaves the flight
    // sound on its own.
    StopMusic();
    EV_MsgShow(Ev0003Lines.Line(0));
    EV_Wait(15);
}

void HeWatches() {
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kStand), ZibexList(), 1.0f, kLoop, 0);
    EV_SetPosition(Zibex(), kWatch.x, kWatch.y, kWatch.z);
    EV_SetAngle(Zibex(), 0, kEv0003WatchFacing, 0);
    EV_LookAtPos(Zibex(), 60.0f, 150.0f, 2250.0f);
    EV_CameraPerspective(EventCurve::Cosine, 1, 12561);
    SetMusic(kMusicAfter);
    Shot(EventCurve::Linear, 0, Above(kWatch, 8.0f), {-10.0f, 2.0f, -14.0f});
    Shot(EventCurve::Linear, 76, Above(kWatch, 10.0f), {-16.0f, 2.0f, -20.0f});
    SetEventSoundParamB(0, -128, 1);
    // Parts the starting value of -128 from the slow change to 0 that follows; ThePlaneComes
    // spaces its own sound calls in the same way.
    EV_Wait(1);
    SetEventSoundParamB(0, 0, 100);
    EV_Wait(46);
    EV_CameraMoveA(EventCurve::Cosine, 100, kWatch.x - 30.0f, kWatch.y + 12.0f, kWatch.z - 30.0f);
    EV_Wait(10);
    EV_Wait(52);
    EV_Wait(3);
}

void ItGoesDown() {
    EV_CameraMoveA(EventCurve::Cosine, 0, kWatch.x + 40.0f, 120.0f, kWatch.z + 120.0f);
    // Aims at the task and not at a point, so the view keeps up with a plane the script does not
    // move itself.
    EV_CameraLookAtTask(EventCurve::Cosine, 1, Ev0003.plane, 0.0f, 1.0f, 0.0f, 0);
    SetEventSoundParamA(0, 0, 1);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kStand), ZibexList(), 1.0f, kLoop, 0);
    EV_SetFaceAnim(Zibex(), "CD");
    EV_CameraFollowTask(Ev0003.plane);
    EV_PlayVoiceAfter(414);
    EV_MsgShow(Ev0003Lines.Line(1));
    EV_LookOff(Zibex());
    EV_LookAtPos(Zibex(), -300.0f, 160.0f, 2240.0f);
    EV_SetAngle(Zibex(), 0, kWatchFacingLater, 0);
    EV_Wait(33);
    // The follow is released before the camera is turned by given angles, and the look target
    // further down before the next shot of Zibex; otherwise the plane would still have a hold on
    // the view.
    EV_CameraFollowOff();
    EV_CameraMoveB(EventCurve::Cosine, 28, 0xF000, 0x0800, 0);
    EV_Wait(23);
    EV_MsgClose();
    EV_CameraLookOff();
    SetEventSoundParamA(0, -10, 1);
    Shot(EventCurve::Cosine, 0, Above(kWatch, 10.0f), {14.0f, 2.0f, -16.0f});
    Shot(EventCurve::Linear, 50, Above(kWatch, 10.0f), {10.0f, 3.0f, -12.0f});
    EV_ClearFaceAnim(Zibex());
    EV_PlayVoiceAfter(415);
    SetFaceFor(Zibex(), "DJZZZZZZZZZZZZZZZZZZZ", "DJ");
    EV_MsgShow(Ev0003Lines.Line(2));
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    Shot(EventCurve::Cosine, 0, Above(kWatch, 20.0f), {-30.0f, 8.0f, -40.0f});
    SetEventSoundParamA(0, -70, 120);
    Shot(EventCurve::Linear, 110, Above(kWatch, 14.0f), {-20.0f, 4.0f, -26.0f});
    EV_Wait(105);
}

void TheGroundShakes() {
    EV_LookOff(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kTurnAway), ZibexList(), 0.5f, kLoop, 6);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(5);
    // The flight sound in slot 0 ends before the crash starts in slot 1.
    StopEventSound(0);
    StartRumbleTimed(0, 10);
    StartEventSound(1, kCrashSound, kSoundParameter);
    SetEventSoundParamA(1, -20, 1);
    for (size_t i = 0; i < std::size(kShake); ++i) {
        if (i == 8) EV_LookOff(Zibex());
        // Each move is given 3 but only 2 is waited, so the next pitch cuts in before the last is
        // reached and the view never settles.
        EV_CameraMoveB(EventCurve::Linear, 3, kShake[i], kShakeYaw, 0);
        if (i == 0) EV_SetFaceAnim(Zibex(), "H");
        // Five waits of 2 have passed by now, the same 10 the rumble was started with.
        if (i == 5) StartRumbleTimed(0, 0);
        EV_Wait(2);
    }
    StopEventSound(1);
    EV_PlayVoiceAfter(416);
    EV_MsgShow(Ev0003Lines.Line(3));
    EV_Wait(25);
    SetFaceFor(Zibex(), "EAACD", "EC");
    EV_Wait(20);
}

void HeRunsOff() {
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kStand), ZibexList(), 1.0f, kLoop, 0);
    Shot(EventCurve::Cosine, 0, Above(kWatch, 8.0f), {8.0f, 1.0f, 10.0f});
    // No voice is started for this line. It shares voice 416 with the one before, and the wait for
    // the voice's end below covers both.
    EV_MsgShow(Ev0003Lines.Line(4));
    Shot(EventCurve::Linear, 100, Above(kWatch, 8.0f), {12.0f, 3.0f, 6.0f});
    EV_Wait(5);
    EV_QueueAction(Zibex(), ZibexEvMotion(kShortStart), ZibexList(), 0.2f, kOnce, 16);
    EV_WaitMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kStand), ZibexList(), 1.0f, kLoop, 16);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    Shot(EventCurve::Cosine, 0, Above(kWatch, 8.0f), {0.0f, 6.0f, -24.0f});
    // The looping stand has to go before the recorded input takes over, so that no queued motion
    // is left to compete with the run.
    EV_ClearMotionQueue(Zibex());
    EV_CameraLookAtTask(EventCurve::Linear, 40, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_StartInputPlayback(0, &Ev0003RunOff);
    EV_Wait(103);
}

void CleanUp() {
    // Sets him down at a fixed place and facing, so play resumes from the same spot however far
    // the recorded run carried him.
    EV_SetPosition(Zibex(), kEv0003EndX, kEv0003EndY, kEv0003EndZ);
    EV_SetAngle(Zibex(), 0, kEv0003EndFacing, 0);
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
    FreeTaskRef(Ev0003.plane);
    FreeEventSoundSlots();
    FreeTaskRef(Ev0003.fade);
}

} // namespace

void Ev0003Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0003);
        Resting();
        ThePlaneComes();
        HeWatches();
        ItGoesDown();
        TheGroundShakes();
        HeRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0003Header = {Ev0003Main, Packs};

void BindEv0003() {
    Packs[0] = {"EV_VORTALK_SMOKE", &PlaneTexlist};
    Packs[1] = {nullptr, nullptr};
    // The pack table above is filled on every call, but the models are built only once.
    if (PlaneAction != nullptr) return;
    // Body, wings and tail; the pilot a small seated figure.
    ObjectNode* plane =
        stand_in::Group({stand_in::TexturedBoxNode({{0, 0, 0}, {1.5f, 1.5f, 6.0f}}, 0),
                         stand_in::TexturedBoxNode({{0, 0, 0.5f}, {9.0f, 0.3f, 1.8f}}, 1),
                         stand_in::TexturedBoxNode({{0, 1.5f, -5.5f}, {2.5f, 1.5f, 0.6f}}, 2)});
    PlaneAction = stand_in::Held(plane, kPlaneFrames);
    // Kept apart from the plane's group because Ev003PlaneDisplay draws him with his own frame
    // count and his own offset and turn.
    PilotAction =
        stand_in::Held(stand_in::TexturedBoxNode({{0, 0.8f, 0}, {0.6f, 0.8f, 0.6f}}, 3), kPilotFrames);
}
