// The robot catches up with Ryn in Vellgrove and carries her off.
#include "events/scripts/ryn/ev0064.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bosses/robots/companion/companion.h"
#include "characters/frame/character_frame.h"
#include "core/bind/program_data.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "fields/vellgrove/lifts.h"
#include "objects/common/object_helpers.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a cutscene as one straight run of calls: Ev0064Main in play mode clears the shared work,
// then goes through the set-up, the walk, the landing and the flight, each part taking up the
// actors, camera and message box as the part before left them. Ev0064 holds the tasks the scene
// makes, so the clean-up mode can release them wherever the scene stopped. The spreading shadows
// run beside the script as tasks of their own, stepping their scale and drawing themselves.
// BindEv0064 has to run first, since it sets the texture list the bird's motion is queued with.
Ev0064Work Ev0064;

constexpr EventMessageTable<4> Ev0064Lines = EnglishInEverySlot<4>({
    "\x07" "Phew... I think we lost\nthat robot.",         // 0 Ryn, voice 879
    "\x07" "Zibex must have got\nlost too, huh?",          // 1 Ryn, voice 880
    "\x07" "Kyaaah!",                                 // 2 Ryn, voice 881
    "\x07" "Put us down right now!",                 // 3 Ryn, voice 882 (883 after it)
});
static_assert(Ev0064Lines.AllCentred());

namespace {

using namespace ryn_scene;

// Ryn's event records A to F (54, 21, 5, 17, 5 and 32 frames).
enum RynRecord : int32_t { kRA = 28, kRB, kRC, kRD, kRE, kRF };
constexpr int32_t kRynStands = 69;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kSoundSet = 95, kFirstMusic = 76, kChaseMusic = 35;
constexpr int32_t kSwoop = 1339, kLanding = 16;
constexpr int32_t kShadowTaskList = 6;
constexpr Vec3 kBirdAbove = {3.5f, 6.8f, 3.5f};

// Filled by BindEv0064; the third entry is the null pair that ends the list.
TexPackTableEntry Packs[3];
TexList* BirdTexlist = nullptr;

// The slot is looked up at each call instead of being kept, so the answer follows whatever actor
// is in it now. It may be null, which RynPlus allows for.
Task* Ryn() { return EV_GetPlayer(0); }
Task* Robot() { return EV_GetPlayer(kEv0064RobotSlot); }
Task* Bird() { return Ev0064.bird; }

// Adds the offset along the world's axes; it is not turned by her heading. Without a Ryn task or
// its work the sum starts from her opening place, so (-0.5, 0.9, 0) then gives (389.0, 45.4,
// 1607.3).
Vec3 RynPlus(Vec3 d) {
    Task* r = Ryn();
    const Vec3 p = r && r->work ? r->work->position : Vec3{389.5f, 44.5f, 1607.3f};
    return {p.x + d.x, p.y + d.y, p.z + d.z};
}
// Motions line up in a queue: a kOnce motion followed by a kLoop one plays through and then
// settles into the loop. To drop what is queued, call EV_ClearMotionQueue first.
void RynMotion(int32_t record, float speed, uint8_t mode) {
    EV_QueueAction(Ryn(), RynEvMotion(record), RynTexlist(), speed, mode, 0);
}
void RynStands(float speed) { EV_QueueAction(Ryn(), RynLibraryAction(kRynStands), RynTexlist(), speed, kLoop, 0); }
// Neither the box nor the mouth is ended here: the caller follows with EV_ClearFaceAnim and
// EV_MsgClose when the shot allows it.
void Say(const char* face, int line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    if (face) Face(Ryn(), face);
    EV_MsgShow(Ev0064Lines.Line(static_cast<std::size_t>(line)));
}
// The bird at Ryn + offset, turned to the heading, following there.
void BirdFollowsAt(Vec3 offset, int32_t heading, int32_t frames) {
    // Placed at the same offset it is then told to follow at, so the follow starts without a jump
    // from wherever the bird was.
    const Vec3 p = RynPlus(offset);
    Place(Bird(), p, heading);
    EV_SetMoveObjFollow(Bird(), offset.x, offset.y, offset.z, frames, Ryn());
}
// An empty slot is left alone and a used one is nulled, so CleanUp can call this again for a
// shadow the scene has already destroyed.
void DestroyShadow(int n) {
    if (Task* t = Ev0064.shadow[n]) DestroyTask(t);
    Ev0064.shadow[n] = nullptr;
}
void LookAlongFromRyn(Vec3 offset) {
    const Vec3 p = RynPlus(offset);
    EV_LookAlong(Ryn(), p.x, p.y, p.z);
}

// Her look about: the offsets from her and the wait after each.
struct Glance {
    Vec3 offset;
    int32_t wait;
};
// She faces along -x, so z +10 and z -10 are her two sides. The gaze sweeps to one side, to the
// other and back to the first, resting 20, 20 and 30 frames at the near ends; with the single
// frames between, the whole look takes 87 frames. The last entry waits 0, which the loop skips.
constexpr Glance kGlances[] = {
    {{-32, 0, 0}, 1},   {{-24, 0, 10}, 1},  {{-16, 0, 10}, 1},  {{-8, 0, 10}, 20},  {{-16, 0, 10}, 1},
    {{-24, 0, 10}, 1},  {{-32, 0, 0}, 1},   {{-24, 0, -10}, 1}, {{-16, 0, -10}, 1}, {{-8, 0, -10}, 1},
    {{-2, 0, -10}, 20}, {{-8, 0, -10}, 1},  {{-16, 0, -10}, 1}, {{-24, 0, -10}, 1}, {{-32, 0, 0}, 1},
    {{-24, 0, 10}, 1},  {{-16, 0, 10}, 1},  {{-8, 0, 10}, 30},  {{-16, 0, 10}, 1},  {{-24, 0, 10}, 1},
    {{-32, 0, 0}, 0},
};

// The opening: the car held at its upper stop with her on it, the bird
// beside her, the robot far off; then the car departs.
void SetUp() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // Holds the car at the top while the stage is set. The shuttle command further down stands for
    // one frame and is then cleared, so it starts the car without staying in force.
    EventFlags[kElevatorCommandFlag] = kCommandTop;
    LoadSoundBank(kSoundSet);
    EV_StopPlayer(0);
    SetMusic(kFirstMusic);
    Place(Ryn(), {389.5f, 44.5f, 1607.3f}, 0xC000);
    RynStands(1.5f);
    Ev0064.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0064.bird, SceneMade::Named, nullptr, "bird");
    const Vec3 first = RynPlus({-0.5f, 0.9f, 0.0f});
    EV_SetPosition(Bird(), first.x, first.y, first.z);
    TurnAsRyn(Bird(), 0);
    EV_Wait(1);
    EV_SetGroundFlags(Bird(), 0);
    EV_QueueAction(Bird(), RynSceneFigureSlots.birdFollows, BirdTexlist, 1.0f, kLoop, 0);
    Place(Bird(), RynPlus({2.5f, 6.8f, -3.5f}), 0xC000);
    EV_Wait(1);
    // The same offset as the Place above, so the bird is already where the follow wants it.
    EV_SetMoveObjFollow(Bird(), 2.5f, 6.8f, -3.5f, 200, Ryn());
    CreateEventGraxrob(kEv0064RobotSlot, 395.1f, 0.0f, 1351.0f, 0xC000);
    EV_Wait(1);
    Place(Robot(), {395.1f, 0.0f, 1251.0f}, 0xC000);
    EventFlags[kElevatorCommandFlag] = kCommandShuttle;
    EV_Wait(1);
    EventFlags[kElevatorCommandFlag] = kCommandNone;
}

// Beats 1 to 4: down on the car, a look about, relief.
void DownAndRelieved() {
    Cut({333.3f, 73.0f, 1571.9f}, 0x0A00, 0xA7F4, 0);
    EV_CameraMoveA(EventCurve::Linear, 100, 331.5f, 2.0f, 1574.7f);
    EV_Wait(100);
    Glide(105, {333.5f, 1.5f, 1583.0f}, 0x0A00, 0x89F4, 0);
    RynMotion(kRA, 1.5f, kLoop);
    // Read after the ride, so the goal takes the height she has now and not that of the upper
    // stop.
    const Vec3 on = RynPlus({-48.0f, 0.0f, 0.0f});
    EV_MoveToPointEx(Ryn(), on.x, on.y, on.z, 0.6f, 0.06f);
    EV_SetMoveObjFollow(Bird(), 2.5f, 6.8f, -3.0f, 120, Ryn());
    MoveEnds(Ryn);
    EV_ClearMotionQueue(Ryn());
    RynStands(1.2f);
    for (const Glance& g : kGlances) {
        LookAlongFromRyn(g.offset);
        if (g.wait) EV_Wait(g.wait);
    }
    RynMotion(kRA, 1.1f, kLoop);
    EV_Wait(2);
    BirdFollowsAt(kBirdAbove, 0x8000, 200);
    const Vec3 ahead = RynPlus({0.0f, 0.0f, -40.0f});
    EV_MoveToPointEx(Ryn(), ahead.x, ahead.y, ahead.z, 0.6f, 0.06f);
    EV_LookOff(Ryn());
    EV_Wait(1);
    EV_Wait(40);
    // Ends the walk towards `ahead` before she is moved to the next shot's place; otherwise she
    // would still have that old goal after the jump.
    EV_MoveOff(Ryn());
    Place(Ryn(), {333.8f, 0.0f, 1420.3f}, 0x8000);
    EV_Wait(1);
    BirdFollowsAt(kBirdAbove, 0x8000, 200);
    Cut({330.3f, 1.2f, 1405.55f}, 0x0F00, 0x8534, 0, EventCurve::Cosine);
    EV_CameraLookAtTask(EventCurve::Cosine, 20, Ryn(), 0.0f, 5.0f, 0.0f, 0);
    EV_CameraFollowTask(Ryn());
    EV_MoveToPointEx(Ryn(), 333.0f, 0.0f, 1338.1f, 0.4f, 0.06f);
    Say("EECCCCDE", 0, 879);
    EV_Wait(90);
    EV_ClearFaceAnim(Ryn());
    // The camera lets go of her before it is sent to a fixed point, which is worked out once from
    // where she is at this moment.
    EV_CameraFollowOff();
    const Vec3 a = RynPlus({-9.0f, 8.0f, -2.0f});
    EV_CameraMoveA(EventCurve::Cosine, 43, a.x, a.y, a.z);
    MoveEnds(Ryn);
    Say("EECCCCDE", 1, 880);
    RynMotion(kRB, 1.1f, kOnce);
    RynMotion(kRC, 1.1f, kLoop);
    EV_CameraMoveA(EventCurve::Cosine, 120, 325.6f, 18.5f, 1356.4f);
    EV_Wait(120);
    // The look-at set when this shot began is still on; it ends here so that the angles of the
    // next glide decide the view.
    EV_CameraLookOff();
    EV_ClearFaceAnim(Ryn());
    EV_Wait(15);
    EV_MsgClose();
}

// Beats 5 to 7: the shadow spreads, the robot lands, she screams.
void TheRobotLands() {
    BirdFollowsAt(kBirdAbove, 0x8000, 200);
    Glide(120, {327.5f, 18.5f, 1349.4f}, 0xE49C, 0xF586, 0xF500, EventCurve::Cosine);
    PlayEventSoundOneShot(kSwoop, 128, 0, 0);
    const Vec3 s0 = RynPlus({-1.0f, 12.0f, 10.0f});
    // Grows by (6 - 1) / 100 = 0.05 a frame, then shrinks by 5 / 300. It is destroyed after 150
    // frames, some 50 into the shrinking, at a scale of about 5.2.
    Ev064CreateShadow(0, s0.x, s0.y, s0.z, 100, 300, 6.0f);
    EV_Wait(10);
    StopMusic();
    EV_Wait(100);
    RynMotion(kRD, 1.1f, kOnce);
    RynMotion(kRE, 1.1f, kLoop);
    EV_Wait(40);
    DestroyShadow(0);
    const Vec3 s1 = RynPlus({0.0f, 0.1f, 5.0f});
    // With 0 growing frames it stands at its full scale of 7 on its first step, then shrinks so
    // slowly (6 / 3600 a frame) that it hardly changes while in view.
    Ev064CreateShadow(1, s1.x, s1.y, s1.z, 0, 3600, 7.0f);
    Place(Robot(), {333.0f, 10.0f, 1359.0f}, 0x8000);
    EV_SetAngle(Ryn(), 0, 0x3200, 0);
    EV_ClearMotionQueue(Ryn());
    EV_LookAtTaskPoint(Ryn(), Robot(), 0.0f, 10.0f, 0.0f);
    // Turned as she faces, rather than by her place read as angles.
    const Vec3 beside = RynPlus({6.3f, 6.8f, -4.4f});
    EV_SetPosition(Bird(), beside.x, beside.y, beside.z);
    TurnAsRyn(Bird(), 0);
    Cut({335.1f, 8.1f, 1346.4f}, 0x189C, 0x7186, 0xFC00);
    Glide(16, {341.6f, 0.7f, 1329.0f}, 0x0F9C, 0x7186, 0xFA00);
    EV_Wait(30);
    PlayEventSoundOneShot(kLanding, 60, 0, 0);
    StartRumbleTimed(0, 2);
    EV_Wait(30);
    SetMusic(kChaseMusic);
    Cut({333.3f, 1.3f, 1328.6f}, 0x069C, 0x7F86, 0);
    BirdFollowsAt({0.0f, 3.8f, -0.5f}, 0x8000, 40);
    EV_LookOff(Ryn());
    EV_SetAngle(Ryn(), 0, 0x8000, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 332.5f, 12.0f, 1328.1f);
    EV_CameraMoveB(EventCurve::Linear, 80, 0x039C, 0x7F86, 0);
    RynMotion(kRF, 3.0f, kLoop);
    // This box stays open past the end of this part; CarriedOff closes it after its first shot.
    Say("IJCJIJ", 2, 881);
    EV_Wait(15);
    Glide(25, {332.5f, 14.0f, 1349.1f}, 0x049C, 0x7F86, 0);
    EV_Wait(30);
    EV_ClearFaceAnim(Ryn());
}

// Beats 8 to 10: the flying robot takes her and the bird away.
void CarriedOff() {
    // The landed robot and the loose bird go before the flying robot is made. From here on
    // robotActor is the one actor this part moves.
    EV_RemovePlayer(kEv0064RobotSlot);
    FreeTaskRef(Ev0064.bird);
    EV_CreateObjectFunc(Ev0064.robotActor.Into(), EV_CreateRynRobot, 330.0f, 11.0f, 1205.9f, 0, 0xD000, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0064.robotActor, 0);
    EV_SetRynRobotParam(1.1f);
    Place(Ev0064.robotActor, {330.0f, 11.0f, 1205.9f}, 0x9000);
    // The projection angle changes over one frame, and the wait lets it finish before the cut to
    // the new view.
    EV_CameraPerspective(EventCurve::Linear, 1, 0x399A);
    EV_Wait(1);
    Cut({323.05f, 24.1f, 1187.86f}, 0x1211, 0xAE2C, 0);
    Glide(60, {323.5f, 14.1f, 1198.0f}, 0x1211, 0xAE2C, 0);
    EV_Wait(70);
    EV_MsgClose();
    EV_CameraPerspective(EventCurve::Linear, 1, 0x33E9);
    EV_Wait(1);
    Cut({324.5f, 17.3f, 1177.2f}, 0x0011, 0x882C, 0xFF00);
    Glide(30, {323.5f, 4.4f, 1170.6f}, 0x1411, 0x882C, 0xFF00);
    EV_Wait(70);
    Cut({143.2f, 4.0f, 1644.6f}, 0x0A00, 0x07F4, 0, EventCurve::Cosine);
    EV_CameraLookOff();
    Glide(70, {197.3f, 3.8f, 1622.1f}, 0x0500, 0x1500, 0, EventCurve::Cosine);
    // The first leg ends at (71.5, 21.5, 1461.4), the very point from which the second leg below
    // starts; change the two together or the flight will jump.
    EV_SetMoveObjRot(Ev0064.robotActor, 192.6f, 16.0f, 1617.2f, 71.5f, 21.5f, 1461.4f, 0, 0xD000, 0, 0, 0xD000, 0, 140);
    EV_PlayVoiceAfter(882);
    EV_MsgShow(Ev0064Lines.Line(3));
    Glide(120, {161.5f, 4.8f, 1577.1f}, 0x0500, 0x1800, 0, EventCurve::Cosine);
    EV_PlayVoiceAfter(883);
    EV_Wait(60);
    EV_SetMoveObjRot(Ev0064.robotActor, 71.5f, 21.5f, 1461.4f, 48.5f, 35.8f, 1398.4f, 0, 0xD000, 0, 0, 0xD000, 0, 75);
    EV_Wait(75);
    EV_ClearMoveObjAll();
}

// Has to work from any point of the scene, so it repeats releases that a full play has already
// made. The elevator command is cleared because a stop during the set-up could leave the car under
// one of the scene's orders.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_ClearMoveObjAll();
    EventFlags[kElevatorCommandFlag] = kCommandNone;
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0064RobotSlot);
    FreeTaskRef(Ev0064.bird);
    FreeTaskRef(Ev0064.robotActor);
    DestroyShadow(0);
    DestroyShadow(1);
}

Ev064ShadowWork* ShadowOf(Task* task) {
    return task && task->work ? static_cast<Ev064ShadowWork*>(task->work->workPtrB) : nullptr;
}

// The step that takes the shape from 1 to its widest over `frames`; none
// jumps the whole way on the first frame.
float StepOver(float maximum, int32_t frames) {
    // For a maximum of 6 over 100 frames the step is 0.05. The huge step for 0 frames overshoots
    // in one go, and Ev064ShadowExec clamps the result to the end of the range.
    return frames > 0 ? (maximum - 1.0f) / static_cast<float>(frames) : std::numeric_limits<float>::max();
}

} // namespace

const Ev064ShadowWork* Ev064Shadow(const Task* task) {
    return task && task->work ? static_cast<const Ev064ShadowWork*>(task->work->workPtrB) : nullptr;
}

// An `n` other than 0 or 1 makes nothing. If the task or its block can't be had, the slot is left
// null, which DestroyShadow accepts.
void Ev064CreateShadow(int n, float x, float y, float z, int32_t growFrames, int32_t shrinkFrames, float maximum) {
    if (n < 0 || n > 1) return;
    Task* t = CreateTask(kTaskWork, kShadowTaskList, Ev064ShadowInit);
    Ev0064.shadow[n] = t;
    if (t == nullptr) return;
    // Run by hand at once, because the block it allocates is filled in just below.
    Ev064ShadowInit(t);
    Ev064ShadowWork* s = ShadowOf(t);
    if (s == nullptr) {
        FreeTask(t);
        Ev0064.shadow[n] = nullptr;
        return;
    }
    t->work->position = {x, y, z};
    t->work->mode = kEv064ShadowGrowing;
    *s = {StepOver(maximum, growFrames), StepOver(maximum, shrinkFrames), 1.0f, maximum};
}

// Allocates the block just when there is none, so a second run keeps the first one. A failed
// allocation leaves the pointer null, which the creator, the step and the drawing each test for.
void Ev064ShadowInit(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    if (task->work->workPtrB == nullptr) task->work->workPtrB = AllocMemoryZero(1, sizeof(Ev064ShadowWork));
    task->exec = Ev064ShadowExec;
    task->display = Ev064ShadowDisplay;
    task->destructor = EV_FreeTaskWorkBlock;
}

// Moves one phase at most per call: the call that reaches the maximum clamps and switches, and
// shrinking starts with the next. The ends are tested with strict comparisons, so landing exactly
// on one takes a further step before the switch. Resting changes nothing, but the shape is still
// drawn.
void Ev064ShadowExec(Task* task) {
    Ev064ShadowWork* s = ShadowOf(task);
    if (s == nullptr) return;
    int8_t& phase = task->work->mode;
    if (phase == kEv064ShadowGrowing) {
        s->scale += s->grow;
        if (s->scale > s->maximum) {
            s->scale = s->maximum;
            phase = kEv064ShadowShrinking;
        }
    } else if (phase == kEv064ShadowShrinking) {
        s->scale -= s->shrink;
        if (s->scale < 1.0f) {
            s->scale = 1.0f;
            phase = kEv064ShadowResting;
        }
    }
    // Drawn on the pass that leaves none to run, so several logic passes in a frame give one
    // drawing.
    if (LogicPassesLeft == 0) Ev064ShadowDisplay(task);
}

// The centre slides along +z by scale - 1 as the shape spreads. At scale 7 it lies 6 beyond the
// task's position and the shape is 35 wide and 70 deep, reaching from z - 29 to z + 41.
Ev064ShadowPlacing Ev064ShadowPlace(const Task* task) {
    const Ev064ShadowWork* s = Ev064Shadow(task);
    if (s == nullptr) return {};
    const Vec3 at = task->work->position;
    return {{at.x, at.y, at.z + s->scale - 1.0f}, {0.5f * s->scale, 1.0f, s->scale}};
}

// Tested first because Ev064ShadowPlace answers a missing block with zeros, which would mean a
// shape of no size at the origin. The move comes before the scaling so that the centre itself
// isn't scaled, and the cull radius is scaled by the largest axis, 7 for a scale of 7.
void Ev064ShadowDisplay(Task* task) {
    if (Ev064Shadow(task) == nullptr) return;
    const Ev064ShadowPlacing p = Ev064ShadowPlace(task);
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.centre.x, p.centre.y, p.centre.z);
    kvScale(nullptr, p.scale.x, p.scale.y, p.scale.z);
    DrawObjectCulled(&DropShadowObject, std::max({std::fabs(p.scale.x), 1.0f, std::fabs(p.scale.z)}));
    kvPopMatrix(1);
}

void Ev0064Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0064);
        SetUp();
        DownAndRelieved();
        TheRobotLands();
        CarriedOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0064Header = {Ev0064Main, Packs};

// The list is static because BirdTexlist and the pack entry go on pointing at it after this
// returns.
void BindEv0064() {
    static TexList bird;
    BirdTexlist = &bird;
    Packs[0] = {"VER2_WING", BirdTexlist};
    Packs[1] = {"RYN_GRAXROBO", ProgramTexlist("RYN_GRAXROBO")};
    Packs[2] = {nullptr, nullptr};
}
