// Graxol's line-up of the robots and the capture beams.
#include "events/scripts/q702/ev00BB.h"

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the line-up in which Graxol finds the right frog and the three robots are drawn up into
// beams. The scene functions run in a fixed order over the shared Ev00BB refs: MakeTheCast, called
// under the white flash, fills the cast, and TheRow makes the beams. The robot stretch is a small
// task of its own: StartRobotStretch ties it to a robot's model, RobotStretchExec scales that a
// little per run, and its destructor restores the model and frees the robot. CleanUp therefore
// ends the stretches before it frees the robots.
Ev00BBWork Ev00BB;

constexpr EventMessageTable<13> Ev00BBLines = EnglishInEverySlot<13>({
    "\x07" "You rusty dummies!",                                // 0 Graxol, voice 1226
    "\x07" "Not one of you brought\nthe right frog!",           // 1 Graxol, voice 1227
    "\x07" "I need the frog\nwith Murko's tail!",               // 2 Graxol, voice 1228
    "\x07" "And it swallowed one\nof the seven gems, too!",     // 3 Graxol, voice 1229
    "\x07" "Hm? What's this?",                                  // 4 Graxol, voice 1230
    "\x07" "There it is!",                                      // 5 Graxol, voice 1231
    "\x07" "Well done, Q-702!\nI'm proud of you!",              // 6 Graxol, voice 1232
    "\x07" "I always knew you'd\nbe useful.",                   // 7 Graxol, voice 1233
    "\x07" "As for you useless lot...\nbegone!",                // 8 Graxol, voice 1234
    "\x07" "Q-702, I have another\neasy job for you.",          // 9 Graxol, voice 1235
    "\x07" "Go to the room\nbehind the last door.",             // 10 Graxol, voice 1236
    "\x07" "There's a girl with a bird.\nBring me that bird!",  // 11 Graxol, voice 1237
    "\x07" "Now go!",                                           // 12 Graxol, voice 1238
});
static_assert(Ev00BBLines.AllCentred());

// ---- the robot stretch ----

int8_t& RobotStretchWork::Mode() const { return w_->mode; }
// Sixteen bits wide, so a stretch can last at most 65535 frames before the cast in
// StartRobotStretch wraps.
uint16_t& RobotStretchWork::Frames() const { return w_->spareWord; }
uint32_t& RobotStretchWork::Counter() const { return w_->objectWord; }
ObjectNode* RobotStretchWork::Node() const { return static_cast<ObjectNode*>(w_->workPtrA); }
void RobotStretchWork::SetNode(ObjectNode* node) const { w_->workPtrA = node; }
RobotStretchLink* RobotStretchWork::Link() const { return static_cast<RobotStretchLink*>(w_->workPtrB); }
void RobotStretchWork::SetLink(RobotStretchLink* link) const { w_->workPtrB = link; }
// The task's own scale field holds the change per run here, not a size. The stretch has no
// display, so it draws nothing with it.
Vec3& RobotStretchWork::Steps() const { return w_->scale; }

namespace {

// The root of the robot's model: the tree of its first queued motion.
ObjectNode* QueuedModelOf(Task* robot) {
    // A robot without work, control or a queued motion gives null, and StartRobotStretch then does
    // nothing. A motion therefore has to be queued on the robot before it can be stretched.
    const PlayerControlWork* control = robot && robot->work ? robot->work->control : nullptr;
    return control && control->motionQueue ? control->motionQueue->object : nullptr;
}

} // namespace

// Makes a task that takes the model's scale from 1 to the target in equal steps and then frees the
// robot. The holder is kept by address, so it must outlive the task, as the refs in the global
// Ev00BB do. A slot out of range, a frame count of zero or less, a missing model or a failed
// allocation leaves the robot as it was.
void StartRobotStretch(uint32_t slot, EventTaskRef& holder, Vec3 to, int32_t frames) {
    if (slot >= kEv00BBStretchSlots || frames <= 0) return;
    ObjectNode* node = QueuedModelOf(holder);
    if (node == nullptr) return;
    Task* t = CreateTask(kTaskWork, 5, RobotStretchInit);
    if (t == nullptr || t->work == nullptr) return;
    auto* link = static_cast<RobotStretchLink*>(AllocMemory(sizeof(RobotStretchLink)));
    if (link == nullptr) {
        // The stretch's destructor is not set yet at this point, so giving up here frees the new
        // task and leaves the robot alone.
        FreeTask(t);
        return;
    }
    *link = {slot, &holder};
    const RobotStretchWork w(t->work);
    w.SetLink(link);
    w.Mode() = RobotStretchMode::Start;
    w.Counter() = 0;
    w.Frames() = static_cast<uint16_t>(frames);
    const float n = static_cast<float>(frames);
    // Change per run, taking 1 as the starting scale: a target of 0.1 over 30 frames gives (0.1 -
    // 1) / 30 = -0.03. The early return on frames keeps the division from meeting zero.
    w.Steps() = {(to.x - 1.0f) / n, (to.y - 1.0f) / n, (to.z - 1.0f) / n};
    // While this flag is set the node's scale is passed over, so the stretch would not show; the
    // destructor sets it again.
    node->flags &= ~kNodeNoScale;
    w.SetNode(node);
    // Put back and freed with its link even when it dies before its first run.
    t->destructor = RobotStretchDestructor;
    // Lets CleanUp find a stretch that is still running; the destructor empties the slot.
    Ev00BB.stretch[slot] = t;
}

void RobotStretchInit(Task* task) {
    // It only scales the robot's model, which the robot draws: no display.
    task->exec = RobotStretchExec;
    task->destructor = RobotStretchDestructor;
}

// The first run just changes mode, and the scaling starts with the second. For 30 frames, runs 2
// to 31 add the step, run 32 finds the counter at 31 and goes to Done, and run 33 frees the task,
// which brings in the destructor.
void RobotStretchExec(Task* task) {
    const RobotStretchWork w(task->work);
    switch (w.Mode()) {
    case RobotStretchMode::Start: w.Mode() = RobotStretchMode::Stretching; break;
    case RobotStretchMode::Stretching:
        // Counts before comparing, and with greater-than, so the step is added exactly as many
        // times as there are frames.
        if (++w.Counter() > w.Frames()) {
            w.Mode() = RobotStretchMode::Done;
        } else if (ObjectNode* node = w.Node()) {
            const Vec3 s = w.Steps();
            node->scale = {node->scale.x + s.x, node->scale.y + s.y, node->scale.z + s.z};
        }
        break;
    default: FreeTask(task); break;
    }
}

// Ends a stretch whether it ran out or was cut short. The model is put back first, while the robot
// playing it still exists; then the robot is freed, its ref and the stretch slot are emptied, and
// the link allocated by StartRobotStretch is released.
void RobotStretchDestructor(Task* task) {
    const RobotStretchWork w(task->work);
    if (ObjectNode* node = w.Node()) {
        node->flags |= kNodeNoScale;
        // The node belongs to the motion's model and not to this task, so its scale must not be
        // left thin for whatever uses the model next.
        node->scale = {1.0f, 1.0f, 1.0f};
        w.SetNode(nullptr);
    }
    RobotStretchLink* link = w.Link();
    if (link == nullptr) return;
    // The end of a stretch is also the end of its robot: code that runs later may find the robot's
    // ref empty.
    if (link->holder) {
        FreeTaskRef(*link->holder);
        *link->holder = nullptr;
    }
    if (link->slot < kEv00BBStretchSlots) Ev00BB.stretch[link->slot] = nullptr;
    // With node and link both emptied, a second call would find nothing to do and return early.
    w.SetLink(nullptr);
    FreeMemory(link);
}

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 107, kSlots = 2, kMusic = 91, kFirstVoice = 1226, kHum = 760, kBeamSound = 1333;
constexpr int32_t kWaiting = 0, kNodding = 1, kAttentive = 2, kWalking = 4, kStanding = 45; // ___Q702_ACTIONS entries
constexpr int32_t kWide = 0x3C72, kNormal = 0x31C7, kShot = 0x3111, kLong = 0x29F5, kTele = 0x1C72, kVast = 0x471C;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;
// Sets the order for the arrays indexed by k: positions, beams, last looks, robots and their
// frogs. It is not the order along the row, where x runs Q-703 at -11, Q-705 at 11, Q-704 at 33.
constexpr CrewRobot kRobots[3] = {CrewRobot::Q703, CrewRobot::Q704, CrewRobot::Q705};
// Where the robots are made; MakeTheCast moves them to kRobotAt a frame later. The second and
// third start 13.15 lower than they will stand.
constexpr Vec3 kRobotMadeAt[3] = {{-11.0f, 8.05f, -42.0f}, {33.0f, -5.1f, -42.0f}, {11.0f, -5.1f, -42.0f}};
constexpr Vec3 kRobotAt[3] = {{-11.0f, 8.05f, -42.0f}, {33.0f, 8.05f, -42.0f}, {11.0f, 8.05f, -42.0f}};
// Each x and z matches the same entry of kBeamAt, so a beam that is moved needs its robot moved
// too.
constexpr Vec3 kRobotInTheBeam[3] = {{-6.0f, 15.05f, -42.0f}, {38.0f, 14.55f, -42.0f}, {16.0f, 15.05f, -42.0f}};
constexpr Vec3 kFrogMadeAt[3] = {{-11.0f, 0.0f, -50.5f}, {21.0f, -5.1f, -50.5f}, {-1.0f, -5.1f, -50.5f}};
constexpr Vec3 kFrogAt[3] = {{-11.0f, 4.6f, -55.0f}, {33.0f, 4.6f, -55.0f}, {11.0f, 4.6f, -55.0f}};
constexpr Vec3 kBeamAt[3] = {{-6.0f, 23.0f, -42.0f}, {38.0f, 23.0f, -42.0f}, {16.0f, 23.0f, -42.0f}};
constexpr Vec3 kFrogInTheRow = {-44.0f, -4.6f, -51.5f};
// Where the robots are turned after the first two stretches.
constexpr int32_t kLastLook[3] = {0x5000, 0x9000, 0x9B00};
constexpr int32_t kFrogInTheRowHeading = 0x4700, kRowHeading = 0x8000;

TexPackTableEntry Packs[10];

Task* Robot(int k) { return Ev00BB.robots[k]; }
Task* Frog() { return Ev00BB.frog; }
void FrogPlays(SceneAction a, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    // Without replace, the action goes to the end of the queue behind what is already there.
    if (replace) EV_ClearMotionQueue(Frog());
    EV_QueueAction(Frog(), Record(a), LineupFrogTexlist(0), speed, mode, blend);
}
void RobotPlays(int k, char letter, uint8_t mode, uint8_t blend, float speed) {
    EV_QueueAction(Robot(k), CrewRecord(kRobots[k], letter), CrewTexlist(kRobots[k]), speed, mode, blend);
}
void Show(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00BBLines.Line(static_cast<std::size_t>(line)));
}
void Lens(int32_t frames, int32_t angle, uint8_t curve) { EV_CameraPerspective(curve, frames, angle); }
// The camera's angles with their roll.
void Turn(int32_t frames, int32_t bx, int32_t by, int32_t bz, uint8_t curve = Lin) {
    EV_CameraMoveB(curve, frames, bx, by, bz);
}
void GraxolAfresh(const Action* a, uint8_t mode, uint8_t blend) { GraxolPlays(a, mode, blend, 1.0f, true); }
void SetFadeStep(EventTaskRef& fade, float step) {
    if (fade.get()) EV_SetScreenFadeStep(fade, step);
}

void MakeTheCast() {
    Place(Q702(), kEv00BBInTheRow, kRowHeading);
    EV_StopPlayer(0);
    for (int k = 0; k < 3; ++k) MakeCrewRobot(kRobots[k], Ev00BB.robots[k], kRobotMadeAt[k], kRowHeading);
    MakeGraxol({0.0f, 6.7f, -193.0f}, 0, kEv00BBGraxolSlot);
    GraxolPlays(GraxolRowAction(GraxolCharAction4), kLoop, 0);
    const Task* q702 = Q702();
    const Vec3 p = q702 && q702->work ? q702->work->position : kEv00BBInTheRow;
    // Made relative to Q-702's actual position, then given its place in the row after the frame's
    // wait below.
    MakeLineupFrog(Ev00BB.frog, {p.x, p.y + 10.5f, p.z - 3.5f}, 0);
    for (int k = 0; k < 3; ++k) MakeLineupFrog(Ev00BB.frogs[k], kFrogMadeAt[k], 0);
    EV_Wait(1);
    for (int k = 0; k < 3; ++k) {
        EV_SetGroundFlags(Robot(k), 0);
        Place(Robot(k), kRobotAt[k], kRowHeading);
        RobotPlays(k, 'F', kLoop, 0, 0.8f);
    }
    EV_SetGroundFlags(Frog(), 0);
    Place(Frog(), kFrogInTheRow, kFrogInTheRowHeading);
    FrogPlays(FrogLineupActionA, 0.8f, kLoop, 0);
    for (int k = 0; k < 3; ++k) {
        EV_SetGroundFlags(Ev00BB.frogs[k], 0);
        EV_SetPosition(Ev00BB.frogs[k], kFrogAt[k].x, kFrogAt[k].y, kFrogAt[k].z);
        EV_SetAngle(Ev00BB.frogs[k], 0, 0x4800, 0xFB00);
        // Numbers 1 to 3 go to the robots' frogs; 0 is the one FrogPlays uses for Q-702's frog.
        LineupFrogPlays(Ev00BB.frogs[k], k + 1, 1.6f, kLoop, 0);
    }
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 0.8f, true);
}

void TheFlash() {
    StartQ702Scene();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    // Starts at 0.1 and gains a whole 1.0 per step, so the screen is white at once. It covers the
    // casting and the moves below for 13 frames, until the step of -1/60 clears it over about 60.
    Ev00BB.fadeA = EV_CreateScreenFade(1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    SetMusic(kMusic);
    Lens(1, kWide, Ease);
    MakeTheCast();
    StartEventSound(1, kHum, 1800);
    SetEventSoundParamA(1, -120, 120);
    // Three voices asked for a frame apart without any text. They sit just below kFirstVoice, so
    // Show does not reach them.
    EV_PlayVoiceAfter(1223);
    EV_Wait(1);
    EV_PlayVoiceAfter(1224);
    EV_Wait(1);
    EV_PlayVoiceAfter(1225);
    // MakeTheCast left both in the row; they are moved here for the opening shot while the screen
    // is still white.
    EV_SetPosition(Q702(), 0.0f, 0.0f, 159.0f);
    EV_SetPosition(Frog(), -12.0f, -0.5f, 149.5f);
    Turn(0, 0xE900, 0x8000, 0);
    GlideA(0, {0.0f, 20.0f, 152.0f});
    EV_Wait(10);
    SetFadeStep(Ev00BB.fadeA, -1.0f / 60.0f);
    EV_Wait(50);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 0.1f);
    EV_Wait(30);
    Turn(0, 0x0900, 0x0B00, 0);
    GlideA(0, {6.7f, 6.3f, 173.0f});
    GlideA(70, {19.4f, 6.3f, 170.0f});
    EV_Wait(30);
    EV_ClearMotionQueue(Frog());
    Q702Plays(Q702LibraryAction(kWalking), kLoop, 0, 0.8f, true);
    EV_SetMoveObj(Q702(), 0.0f, 0.0f, 159.0f, 0.0f, -4.0f, 0.0f, 80);
    EV_Wait(50);
    // From 0.1 at 0.05 a step the screen is black after 18 frames, inside the 20 waited, so TheRow
    // can change places unseen.
    Ev00BB.fadeB = EV_CreateScreenFade(0.05f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(20);
}

void TheRow() {
    // The 80-frame move begun in TheFlash has had 70 frames by now. It is dropped before Place, or
    // it could still shift Q-702 out of the row.
    EV_ClearMoveObjAll();
    EV_ClearMotionQueue(Q702());
    Place(Q702(), kEv00BBInTheRow, kRowHeading);
    Place(Frog(), kFrogInTheRow, kFrogInTheRowHeading);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 0.8f);
    FrogPlays(FrogLineupActionA, 0.8f, kLoop, 0);
    EV_Wait(10);
    Turn(0, 0x1100, 0x7300, 0x0100);
    GlideA(0, {-28.62f, -3.57f, -72.9f});
    SetFadeStep(Ev00BB.fadeB, -1.0f / 30.0f);
    EV_Wait(30);
    StopEventSound(1);
    Turn(0, 0x1100, 0x7300, 0x0100);
    GlideA(0, {-28.62f, -3.57f, -72.9f});
    GlideA(90, {-10.7f, -3.73f, -70.65f});
    // Made well ahead of use: TheBeams widens and narrows these same three. The waits of 1, 1 and
    // 88 around their setup add up to the 90 frames of the glide above.
    for (int k = 0; k < 3; ++k) Ev00BB.beams[k] = EV_CreateCaptureBeam(kBeamAt[k].x, kBeamAt[k].y, kBeamAt[k].z, 0, 0, 0);
    EV_Wait(1);
    for (EventTaskRef& b : Ev00BB.beams) EV_SetCaptureBeamParams(b, 0.15f, 0.0f, 0.15f, 0.0f, 0.0f, 0);
    EV_Wait(1);
    for (EventTaskRef& b : Ev00BB.beams) EV_SetCaptureBeamParams(b, 0.0f, 0.0f, 0.0f, 0.0f, 0.08f, 0);
    EV_Wait(88);
}

void GraxolComesIn() {
    Turn(0, 0xFF00, 0xED00, 0x0100);
    GlideA(0, {-4.15f, 8.107f, -185.2f});
    EV_CameraFollowTask(Graxol());
    const Vec3 to = kEv00BBGraxolBeforeTheRow;
    EV_MoveToPointEx(Graxol(), to.x, to.y, to.z, 0.6f, 0.0f);
    EV_Wait(70);
    // The camera lets go of Graxol before the cut below, which sets its position and angles
    // outright.
    EV_CameraFollowOff();
    GlideA(0, {-10.7f, -3.73f, -70.65f});
    Turn(0, 0x1100, 0x7300, 0x0100);
    GlideA(90, {10.79f, -3.73f, -70.65f});
    Turn(90, 0x1100, 0x6C00, 0x0100);
    EV_Wait(10);
    EV_WaitMoveEnd(Graxol());
    EV_ClearMotionQueue(Graxol());
    EV_Wait(30);
    // Line 0.
    EV_CameraLookAtTask(Ease, 1, Graxol(), 0.0f, 8.0f, 0.0f, 0);
    Turn(0, 0xFE00, 0xF600, 0x0100);
    GlideA(200, {9.82f, -2.75f, -24.67f});
    EV_Wait(20);
    Lens(100, kNormal, Ease);
    EV_Wait(10);
    // This first call empties the queue; the two after it line up behind, so action 15 plays twice
    // and then 13 once.
    GraxolAfresh(Record(GraxolEventAction15), kOnce, 4);
    GraxolPlays(Record(GraxolEventAction15), kOnce, 0);
    GraxolPlays(Record(GraxolEventAction13), kOnce, 3);
    EV_Wait(20);
    Show(0);
    EV_Wait(21);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_CameraLookOff();
}

void TheWrongFrogs() {
    Turn(0, 0x0C00, 0xFC00, 0);
    GlideA(0, {26.4f, -1.75f, -23.5f});
    Place(Graxol(), {27.5f, -3.5f, -68.0f}, 0xC000);
    GraxolAfresh(Record(GraxolEventAction5), kLoop, 0);
    EV_CameraFollowTask(Graxol());
    EV_MoveToPointEx(Graxol(), -20.0f, -3.5f, -68.0f, 0.3f, 0.5f);
    Show(1);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MoveOff(Graxol());
    EV_TurnTo(Graxol(), 0, 0x8000, 0);
    EV_Wait(15);
    EV_CameraFollowOff();
    // Line 2.
    Turn(0, 0xFB00, 0xAF00, 0x0100);
    GlideA(0, {-49.683f, 7.806f, -67.193f});
    Turn(0, 0xFB00, 0xAF00, 0x0100);
    GlideA(110, {-47.0f, 7.44f, -66.0f});
    GraxolAfresh(Record(GraxolEventAction10), kLoop, 0);
    Show(2);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    // Line 3: he walks along the row to Q-702.
    Turn(0, 0x0300, 0xF500, 0);
    GlideA(0, {-27.677f, 9.01f, -24.65f});
    EV_ClearMotionQueue(Graxol());
    Show(3);
    Turn(80, 0x0300, 0xEE00, 0, Ease);
    GlideA(80, {-48.16f, 9.18f, -20.95f}, Ease);
    Lens(80, kWide, Ease);
    GraxolPlays(GraxolRowAction(GraxolCharAction4), kLoop, 8);
    EV_MoveToPointEx(Graxol(), -32.0f, 3.5f, -68.0f, 0.18f, 0.0f);
    EV_WaitMoveEnd(Graxol());
    EV_TurnTo(Graxol(), 0, 0x8000, 0);
    EV_WaitVoiceEnd();
}

void TheRightFrog() {
    GraxolAfresh(GraxolRowAction(GraxolCharAction15), kOnce, 0);
    Show(4);
    // Waiting for an empty queue needs a played-once action at its end, as here; with a loop
    // queued last it would not run empty.
    EV_WaitMotionQueueEmpty(Graxol());
    Lens(120, kLong, Lin);
    Turn(120, 0x0140, 0xE700, 0);
    GlideA(120, {-48.2f, 2.55f, -27.45f});
    GraxolAfresh(GraxolRowAction(GraxolCharAction0), kLoop, 0);
    EV_Wait(20);
    EV_MsgClose();
    GraxolPlays(Record(GraxolEventAction8), kOnce, 0);
    EV_Wait(8);
    Show(5);
    EV_WaitMotionQueueEmpty(Graxol());
    GraxolAfresh(Record(GraxolEventAction13), kOnce, 0);
    Show(6);
    EV_WaitMotionQueueEmpty(Graxol());
    GraxolAfresh(GraxolRowAction(GraxolCharAction0), kLoop, 8);
    EV_Wait(30);
    EV_MsgClose();
    // Line 7.
    Lens(1, kShot, Lin);
    Turn(0, 0xFA40, 0x5D00, 0);
    GlideA(0, {-13.46f, 19.19f, -72.66f});
    Turn(120, 0x0340, 0x5F00, 0, Ease);
    GlideA(120, {-11.79f, 0.82f, -74.16f}, Ease);
    GraxolAfresh(Record(GraxolEventAction6), kOnce, 12);
    Show(7);
    EV_WaitMotionQueueEmpty(Graxol());
    GraxolPlays(Record(GraxolEventAction14), kLoop, 16);
    // Q-702 and the frog play at three times the speed for 60 frames, then both queues are emptied
    // and the same actions start again at the usual pace.
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 16, 3.0f);
    FrogPlays(FrogLineupActionA, 3.0f, kLoop, 16);
    EV_Wait(30);
    EV_MsgClose();
    EV_Wait(30);
    GraxolAfresh(GraxolRowAction(GraxolCharAction0), kLoop, 0);
    EV_ClearMotionQueue(Q702());
    FrogPlays(FrogLineupActionA, 1.0f, kLoop, 0, true);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0);
}

void TheBeams() {
    Turn(70, 0xF440, 0x7800, 0, Ease);
    GlideA(70, {4.33f, 21.4f, -93.65f}, Ease);
    Lens(70, kVast, Ease);
    Show(8);
    EV_Wait(18);
    GraxolAfresh(Record(GraxolEventAction16), kOnce, 8);
    GraxolPlays(GraxolRowAction(GraxolCharAction0), kLoop, 8);
    EV_Wait(25);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    for (int k = 0; k < 3; ++k) {
        // The beams widen one frame after another, with no wait before the first.
        if (k) EV_Wait(1);
        EV_SetCaptureBeamMode(Ev00BB.beams[k], CaptureBeamMode::Widen);
    }
    StartEventSound(0, kBeamSound, 1800);
    SetEventSoundParamA(0, -10, 1);
    Turn(0, 0x0240, 0x8200, 0);
    GlideA(0, {36.11f, 6.76f, -68.72f});
    // The robots' frogs go as the view cuts to the robots; Q-702's own frog is still needed until
    // the last order.
    for (int k : {1, 2, 0}) FreeTaskRef(Ev00BB.frogs[k]);
    for (int k = 0; k < 3; ++k) {
        const Vec3 p = kRobotInTheBeam[k];
        EV_SetPosition(Robot(k), p.x, p.y, p.z);
        // Also what the stretches rely on: they take the model from the robot's queued motion, so
        // the queue must not be empty when they start.
        RobotPlays(k, 'G', kLoop, 8, 1.0f);
    }
    EV_Wait(50);
    Place(Frog(), {-28.155f, 5.23f, -69.0f}, 0);
    FrogPlays(FrogLineupActionB, 1.0f, kLoop, 0);
    EV_TurnTo(Q702(), 0, 0x7600, 0);
    Q702Plays(Q702LibraryAction(kWaiting), kLoop, 8, 0.5f);
    GlideA(120, {-16.75f, 6.76f, -64.82f});
    // Q-704, then Q-705, stretched thin into their beams, which close.
    StartRobotStretch(0, Ev00BB.robots[1], kEv00BBStretchTo, kEv00BBStretchFrames);
    // The beam starts to close 30 frames into the stretch. From here on the robot's ref can become
    // empty at any time, since the stretch frees the robot when it is done.
    EV_Wait(30);
    EV_SetCaptureBeamMode(Ev00BB.beams[1], CaptureBeamMode::Narrow);
    EV_Wait(5);
    // Slots follow the order of the stretches and not of the robots: slots 0, 1 and 2 take robots
    // 1, 2 and 0.
    StartRobotStretch(1, Ev00BB.robots[2], kEv00BBStretchTo, kEv00BBStretchFrames);
    EV_Wait(30);
    EV_SetCaptureBeamMode(Ev00BB.beams[2], CaptureBeamMode::Narrow);
    EV_Wait(20);
    StopEventSound(0);
    Turn(80, 0x0540, 0xA300, 0xFE00);
    GlideA(80, {-38.0f, 9.243f, -59.056f});
    EV_Wait(30);
    // Only Q-703 is left to turn.
    for (int k = 0; k < 3; ++k) EV_SetAngle(Robot(k), 0, kLastLook[k], 0);
    EV_Wait(50);
    GlideA(110, {-36.5f, 9.5f, -57.76f});
    EV_Wait(10);
    StartRobotStretch(2, Ev00BB.robots[0], kEv00BBStretchTo, kEv00BBStretchFrames);
    EV_Wait(30);
    EV_SetCaptureBeamMode(Ev00BB.beams[0], CaptureBeamMode::Narrow);
    EV_Wait(70);
}

void TheNextOrder() {
    Show(9);
    EV_Wait(10);
    Lens(60, kNormal, Ease);
    Turn(90, 0x0C40, 0x5900, 0, Ease);
    GlideA(90, {1.37f, -3.5f, -79.2f}, Ease);
    Q702Plays(Record(Q702EventAction2), kOnce, 8);
    EV_WaitMotionQueueEmpty(Q702());
    EV_TurnTo(Q702(), 0, 0x8000, 0);
    Q702Plays(Q702LibraryAction(kWaiting), kLoop, 0, 0.8f);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Turn(90, 0xFC41, 0x7700, 0);
    GlideA(90, {-18.8f, 12.956f, -85.765f});
    EV_Wait(60);
    Show(10);
    Q702Plays(Record(Q702EventAction6), kOnce, 8);
    EV_WaitMotionQueueEmpty(Q702());
    // The same heading CleanUp gives the robot, so it does not swing round when a full play ends.
    EV_TurnTo(Q702(), 0, kEv00BBEndHeading, 0);
    Q702Plays(Q702LibraryAction(kNodding), kOnce, 0, 0.8f);
    Q702Plays(Q702LibraryAction(kAttentive), kLoop, 0, 0.8f);
    EV_Wait(10);
    Turn(210, 0x0040, 0x8400, 0);
    GlideA(210, {-71.6f, 10.0f, 21.4f});
    Lens(210, kTele, Lin);
    EV_Wait(70);
    Show(11);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearMotionQueue(Graxol());
    Turn(0, 0x0F40, 0x1A00, 0);
    GlideA(0, {-12.22f, -3.925f, -19.748f});
    // The frog goes at the cut to the last shot; the free in CleanUp is for a scene that ends
    // before this.
    FreeTaskRef(Ev00BB.frog);
    GraxolPlays(Record(GraxolEventAction8), kOnce, 8);
    Show(12);
    Turn(0, 0x0F40, 0x1A00, 0);
    GlideA(0, {-12.22f, -3.925f, -19.748f});
    Turn(40, 0x0640, 0x1600, 0x0100);
    GlideA(40, {-3.538f, -1.83f, 5.25f});
    // Ends 10 frames before the 40-frame glide does, so the camera is still moving when the scene
    // closes.
    EV_Wait(30);
    EV_MsgClose();
}

// Skipped or played, the robot stays in the row, turned the way the last
// order turned it.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    // Must come before PlaceQ702ToStay: a skip during TheFlash leaves Q-702's move running, and it
    // could carry the robot off its final place.
    EV_ClearMoveObjAll();
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00BBGraxolSlot);
    PlaceQ702ToStay(kEv00BBInTheRow, kEv00BBEndHeading);
    for (EventTaskRef& s : Ev00BB.stretch) {
        // Held as a plain pointer because the destructor empties this very ref while it runs. It
        // also frees the stretched robot and empties that ref, so the loop below is left with the
        // robots that were not being stretched.
        if (Task* t = s.get()) DestroyTask(t);
    }
    for (EventTaskRef& r : Ev00BB.robots) FreeTaskRef(r);
    FreeTaskRef(Ev00BB.frog);
    for (EventTaskRef& f : Ev00BB.frogs) FreeTaskRef(f);
    for (EventTaskRef& b : Ev00BB.beams) {
        EV_FreeTaskSafe(b);
        b = nullptr;
    }
    FreeTaskRef(Ev00BB.fadeA);
    FreeTaskRef(Ev00BB.fadeB);
}

} // namespace

void Ev00BBMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00BB);
        TheFlash();
        TheRow();
        GraxolComesIn();
        TheWrongFrogs();
        TheRightFrog();
        TheBeams();
        TheNextOrder();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00BBHeader = {Ev00BBMain, Packs};

// Fills the list the header points to: nine names and a closing null entry, which uses up all ten
// places in Packs. Another name needs a larger array.
void BindEv00BB() {
    const char* const names[] = {"FROG",         "FROG1",        "FROG2",        "FROG3", "CAPTUREBEAM",
                                 "EV_Q703_BODY", "EV_Q704_BODY", "EV_Q705_BODY", "GRAXOL"};
    int k = 0;
    for (const char* name : names) {
        // GRAXOL, at index 8, is looked up by a different call from the others. The test goes by
        // position, so a change in the order of the names has to change the 8 too.
        TexList* list = k == 8 ? ProgramPackTexlist(name) : ProgramTexlist(name);
        Packs[k++] = {name, list};
    }
    Packs[k] = {nullptr, nullptr};
}
