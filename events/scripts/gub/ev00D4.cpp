// Q-702 carries Gub's frog off.
#include "events/scripts/gub/ev00D4.h"

#include <array>

#include "characters/q702/q702.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/sound_effects.h"

// Plays a cutscene in three stages that Ev00D4Main runs in order, moving Gub and the robot partly
// by direct calls and partly by stick records built at compile time. The frog's task stays in
// Ev00D4 throughout, and its holder changes from Gub to the robot as one follow move is cleared
// and another set. BindEv00D4 has to run before Play, since RobotPlays takes its texture list from
// Packs[0]. Teardown is a separate call with EventMode::CleanUp, so it does not depend on how far
// the stages got.
Ev00D4Work Ev00D4;

// Each "\x07" is a literal of its own because a hex escape takes in as many hex digits as follow
// it: joined to "Froggy", it would swallow the F and become \x7F. Speak uses the same index for
// text and voice, so the order here has to match the voice numbers.
constexpr EventMessageTable<4> Ev00D4Lines = EnglishInEverySlot<4>({
    "\x07"
    "Froggy...?", // 0 Gub, voice 1335
    "\x07"
    "Hey!", // 1 Gub, voice 1336
    "\x07"
    "Stop! Come back here!", // 2 Gub, voice 1337
    "\x07"
    "Give me back\nmy buddy!", // 3 Gub, voice 1338
});
static_assert(Ev00D4Lines.AllCentred());

namespace {

// Stick only: its way as the high byte of its angle and its tilt, `steps`
// passes of each leg.
struct Leg {
    int steps;
    // Signed, so -0x60 is the byte 0xA0 and stands for the angle 0xA000.
    int8_t direction;
    uint8_t tilt;
};
// Lays the legs end to end, one record per pass. Passes beyond N are dropped, and if the legs fall
// short of N the remaining records stay zero, which is a stick at rest.
template <std::size_t N> constexpr std::array<PadInputRecord, N> Steps(std::initializer_list<Leg> legs) {
    std::array<PadInputRecord, N> r{};
    std::size_t i = 0;
    for (const Leg& leg : legs) {
        for (int k = 0; k < leg.steps && i < N; ++k)
            r[i++] = {0, leg.direction, leg.tilt};
    }
    return r;
}
// N has to equal the sum of the legs, here 10 + 55 + 8 = 73: records 0 to 9 rest, 10 to 64 push at
// tilt 110, and 65 to 72 rest again. Change a leg and its N together.
constexpr auto kComes = Steps<73>({{10, 0, 0}, {55, 0, 110}, {8, 0, 0}});
constexpr auto kGoes = Steps<143>({{15, 0, 0}, {110, -0x60, 140}, {18, -0x60, 60}});
constexpr auto kFollows = Steps<209>({{20, 0, 0}, {160, -0x60, 100}, {29, 0, 0}});

} // namespace

// These lists only point at the arrays above, which have static storage and so outlive any thread
// that reads them.
const PadInputList Ev00D4RobotComes = {kComes.data(), static_cast<uint32_t>(kComes.size())};
const PadInputList Ev00D4RobotGoes = {kGoes.data(), static_cast<uint32_t>(kGoes.size())};
const PadInputList Ev00D4GubFollows = {kFollows.data(), static_cast<uint32_t>(kFollows.size())};

namespace {

constexpr int32_t kSoundSet = 101, kFirstVoice = 1335, kGrab = 1333, kWhirr = 1325, kHum = 1326;
// GubEvMotion29, 28, 08 and 30.
constexpr int32_t kGubHolds = 29, kGubWorries = 28, kGubReaches = 8, kGubRuns = 30;
constexpr int32_t kRobotStands = 0, kRobotTakes = 2, kRobotWalks = 3;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[2];

Task* Gub() {
    return GubPlayer();
}
Task* Robot() {
    return EV_GetPlayer(kEv00D4RobotSlot);
}
Task* Frog() {
    return Ev00D4.frog;
}
// Falls back to the given place when the task or its work is absent, so callers can work out
// offsets without a check of their own.
Vec3 At(Task* t, Vec3 otherwise) {
    return t && t->work ? t->work->position : otherwise;
}
Vec3 GubAt() {
    return At(Gub(), {kEv00D4GubX, kEv00D4GubY, kEv00D4GubZ});
}
Vec3 RobotAt() {
    return At(Robot(), {kEv00D4RobotX, kEv00D4RobotY, kEv00D4RobotZ});
}

// Gives null until the data modules are loaded, as the action is an export of the Chr module.
const Action* RobotAction(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___Q702_ACTIONS", entry) : nullptr;
}
// Empties the robot's queue first, so the new action replaces the old one. GubPlays does not do
// this, and its callers clear Gub's queue themselves where they want a clean start.
void RobotPlays(int32_t entry, float speed, uint8_t mode) {
    EV_ClearMotionQueue(Robot());
    EV_QueueAction(Robot(), RobotAction(entry), Packs[0].list, speed, mode, 0);
}
void GubPlays(int32_t record, float speed, uint8_t blend) {
    EV_QueueAction(Gub(), GubEvMotion(record), GubTexlist(), speed, kLoop, blend);
}
// The frog held `offset` from `holder` for `frames`.
void HeldBy(Task* holder, Vec3 offset, int32_t frames) {
    EV_SetMoveObjFollow(Frog(), offset.x, offset.y, offset.z, frames, holder);
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00D4Lines.Line(static_cast<std::size_t>(line)));
}

// The setting: Gub with the frog in his arms, the robot down the beach.
void OnTheBeach() {
    StartGubScene(kSoundSet, 0);
    EV_Wait(1);
    EV_StopPlayer(0);
    EV_SetPosition(Gub(), kEv00D4GubX, kEv00D4GubY, kEv00D4GubZ);
    EV_SetAngle(Gub(), 0x019F, kEv00D4GubHeading, 0);
    EV_ClearMotionQueue(Gub());
    GubPlays(kGubHolds, 0.8f, 0);
    const Vec3 at = GubAt();
    // The frog is made turned as Gub is.
    int32_t rx = 0, ry = 0, rz = 0;
    if (Task* gub = Gub(); gub && gub->work) {
        rx = gub->work->rotation.x;
        ry = gub->work->rotation.y;
        rz = gub->work->rotation.z;
    }
    // The yaw is mirrored about a quarter turn: a Gub yaw of 0x0320 gives the frog 0x4000 - 0x0320
    // = 0x3CE0.
    EV_CreateEffect(Ev00D4.frog.Into(), at.x - 6.1f, at.y + 9.5f, at.z + 3.0f, rx, 0x4000 - ry, rz);
    EV_Wait(1);
    EV_SetGroundFlags(Frog(), 0);
    EV_SetPosition(Frog(), at.x - 5.0f, at.y + 7.8f, at.z + 6.7f);
    EV_ClearMotionQueue(Frog());
    // The held frog's list comes with Gub's own packs.
    EV_QueueAction(Frog(), GubHeldFrogRecord.get(), ProgramTexlist("GUB_KAERU"), 2.0f, kLoop, 0);
    HeldBy(Gub(), {-7.0f, 2.0f, 3.0f}, 200);
    EV_CreatePlayer(kEv00D4RobotSlot, Q702Main, kEv00D4RobotX, kEv00D4RobotY, kEv00D4RobotZ, 0xF900,
                    kEv00D4RobotHeading, 0);
    EV_Wait(1);
    // Made at height 76 but set to 73 one wait later. RobotAt's fallback still uses 76.
    EV_SetPosition(Robot(), kEv00D4RobotX, 73.0f, kEv00D4RobotZ);
    EV_SetAngle(Robot(), 0xF900, kEv00D4RobotHeading, 0);
    RobotPlays(kRobotStands, 1.0f, kOnce);
}

// Beats 1 to 7: the robot comes up and takes the frog.
void TheRobotTakesIt() {
    EV_CameraMoveA(Lin, 0, 1006.0f, 84.9f, 840.5f);
    EV_CameraLookAtTask(Lin, 0, Gub(), 0.0f, 7.0f, 0.0f, 0);
    EV_MoveToPointEx(Gub(), kEv00D4WalkX, kEv00D4WalkY, kEv00D4WalkZ, 0.3f, 0.3f);
    EV_Wait(60);
    EV_StartThread(kEv00D4RobotSlot, &Ev00D4RobotComes);
    EV_Wait(20);
    // Ends the hold on Gub well before its 200 frames are up: the explicit waits since it was set
    // come to 1 + 60 + 20 = 81. The frog has no holder until the robot's follow is set 20 frames
    // later.
    EV_ClearMoveObj(Frog());
    EV_Wait(10);
    PlaySound(kGrab, nullptr, 0, 0);
    EV_Wait(10);
    EV_CameraLookOff();
    HeldBy(Robot(), {-13.0f, 3.2f, -15.0f}, 600);
    EV_Wait(30);
    StopSoundById(kWhirr);
    GubShot(Lin, 90, 1005.1f, 83.2f, 838.6f, 0x0342, 0xF2C0, 0);
    GubPlays(kGubWorries, 0.8f, 16);
    EV_Wait(40);
    Speak(0);
    EV_Wait(50);
    // The waits since the robot's thread was started total 160, more than its 73 records, so the
    // walk no longer competes with this turn.
    EV_SetAngle(Robot(), 0, 0x2300, 0);
    RobotPlays(kRobotTakes, 2.5f, kLoop);
    EV_ClearMoveObj(Frog());
    // Taken once, after the follow is cleared. The frog is then set beside this fixed point and
    // stays put until OffWithTheFrog attaches it to the robot again.
    const Vec3 r = RobotAt();
    EV_SetPosition(Frog(), r.x - 3.9f, r.y + 2.8f, r.z - 3.9f);
    GubShot(Lin, 100, 1012.7f, 79.1f, 841.0f, 0x0CBF, 0x0BC4, 0);
    GubPlays(kGubReaches, 2.3f, 2);
    EV_Wait(50);
    // The same motion is queued again at falling speeds, 2.3, 0.4, 0.2 and 0.1, so that Gub's
    // reach slows almost to a stop.
    GubPlays(kGubReaches, 0.4f, 12);
    EV_SetAngle(Gub(), 0x0800, 0xA400, 0);
    EV_Wait(10);
    GubPlays(kGubReaches, 0.2f, 8);
    Speak(1);
    EV_Wait(20);
    GubPlays(kGubReaches, 0.1f, 8);
    EV_Wait(65);
}

// Beats 8 to 10: the robot walks off with it and Gub goes after them.
void OffWithTheFrog() {
    HeldBy(Robot(), {-15.0f, 6.8f, -16.5f}, 600);
    EV_StartThread(kEv00D4RobotSlot, &Ev00D4RobotGoes);
    StopSoundById(kHum);
    EV_Wait(20);
    EV_ClearMoveObj(Frog());
    // A second hold with a closer offset replaces the first after 20 frames. The old one is
    // cleared beforehand so that two follows do not act on the frog.
    HeldBy(Robot(), {-7.0f, 4.2f, -10.5f}, 600);
    EV_ClearMotionQueue(Gub());
    GubPlays(kGubRuns, 2.0f, 4);
    EV_ClearMotionQueue(Robot());
    EV_CameraPerspective(Ease, 60, 0x2EEF);
    EV_Wait(1);
    EV_CameraLookAtTask(Ease, 30, Gub(), 0.0f, 6.0f, 0.0f, 0);
    EV_CameraMoveA(Ease, 80, 1032.0f, 85.3f, 836.5f);
    Speak(2);
    EV_StartThread(0, &Ev00D4GubFollows);
    Speak(3);
    EV_Wait(20);
    EV_CameraLookOff();
    EV_CameraMoveB(Ease, 110, 0x1100, 0x20C1, 0);
    EV_ClearMoveObjAll();
    RobotPlays(kRobotWalks, 2.0f, kLoop);
    // With the earlier waits of 20, 1 and 20 and the last one below, this gives the robot 162
    // frames, enough for the 143 records of its walk.
    EV_Wait(120);
    EV_Wait(1);
}

// Moves are cleared first, while the frog and the robot they refer to still exist. The robot and
// frog are removed only after that.
void CleanUp() {
    EV_ClearMoveObjAll();
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00D4RobotSlot);
    FreeTaskRef(Ev00D4.frog);
    EV_StopVoice();
}

} // namespace

void Ev00D4Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00D4);
        OnTheBeach();
        TheRobotTakesIt();
        OffWithTheFrog();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// The header refers to Packs itself, so the entries BindEv00D4 writes later are the ones seen
// through it. The null pair closes the list.
const EventHeader Ev00D4Header = {Ev00D4Main, Packs};

void BindEv00D4() {
    Packs[0] = {"Q702", ProgramTexlist("Q702")};
    Packs[1] = {nullptr, nullptr};
}
