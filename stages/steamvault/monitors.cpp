/*
 * Runs the monitors of one room, two of which are tied together by switches. The large monitor
 * starts the talking one, which shows static until switch 4 is on, waits, plays its pictures and
 * turns switch 5 on; the large monitor sees that, and one pass later bursts, ends the talking
 * monitor and spawns the robot. The small monitors and the wall run on their own. Pictures and
 * static are written into the shared models in SteamvaultMonitors, not into a task, so tasks that
 * draw the same model show the same thing.
 */
#include "stages/steamvault/monitors.h"

#include <algorithm>
#include <array>
#include <string>

#include "bosses/robots/companion/companion.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/bursts.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"
#include "stages/steamvault/tank_pours.h"

SteamvaultMonitorModels SteamvaultMonitors{};
Task* RoboTvTask = nullptr;

namespace {

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

constexpr uint8_t kMonitorCollisionKind = 4;
const CollisionEntry kRoboTvShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 17.0f, 1.5f, 0.0f,
                                     0, {0, 0, 0}};
const CollisionEntry kSubTvShape = {0, kShapeBox, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 12.0f, 8.0f, 8.0f, 0, {0, 0, 0}};

// The message: each picture two passes, then its end; then an empty list.
constexpr int kMessageLength = 2 * kMessagePictures;
// Built at compile time as 0, 0, 1, 1 up to 68, 68, which is 138 entries. Index 138 ends the first
// list, and index 139 is the whole second list: an end marker and nothing before it.
constexpr auto kMessage = [] {
    std::array<int16_t, kMessageLength + 2> m{};
    for (int i = 0; i < kMessageLength; ++i)
        m[i] = static_cast<int16_t>(i / 2);
    m[kMessageLength] = -1;
    m[kMessageLength + 1] = -1;
    return m;
}();
// Where each list starts in kMessage.
constexpr int kMessageLists[2] = {0, kMessageLength + 1};

Model* ModelOf(ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

void SetPicture(ObjectNode* node, uint32_t picture) {
    // The number picks a texture in whichever texture list is set when the screen is drawn, so
    // DrawRoboTv has to set the robotv list first.
    if (Model* m = ModelOf(node); m != nullptr && m->materialCount > 0) m->materials[0].texture = picture;
}

// Static: the screen's v coordinates at their bases, all moved by one
// random offset; never more pairs than the screen's mesh holds.
void ShowStatic(ObjectNode* screen, const int16_t (&base)[4][2]) {
    Model* m = ModelOf(screen);
    if (m == nullptr || m->meshCount == 0 || m->meshes[0].uvs == nullptr) return;
    ModelMesh& mesh = m->meshes[0];
    const int16_t r = static_cast<int16_t>(Random01() * 256.0f);
    // Each pass starts again from the base table, so the offsets never add up. With r = 100 a base
    // v of 255 becomes 355 and -510 becomes -410, while u stays as it was.
    const int32_t n = std::min(4, MeshPairCount(&mesh));
    for (int32_t i = 0; i < n; ++i) {
        mesh.uvs[i * 2] = base[i][0];
        mesh.uvs[i * 2 + 1] = static_cast<int16_t>(base[i][1] + r);
    }
}
constexpr int16_t kTalkingStatic[4][2] = {{0, 255}, {0, -510}, {765, 255}, {765, -510}};
constexpr int16_t kSmallStatic[4][2] = {{0, 0}, {255, 0}, {0, 255}, {255, 255}};

// True means a matrix has been pushed and the caller must pop it; false means nothing was pushed.
// Callers therefore test for a missing model before calling this, or test each model after it and
// pop in either case.
bool BeginMonitorDraw(const TaskWork* tw) {
    if (LogicPassesLeft != 0) return false;
    SetTexlist(SteamvaultActTexlists.steamvault2);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    return true;
}

// ---- the talking monitor ----

uint8_t& Entry(TaskWork* tw) { return tw->objectBytes[0]; }
// Entry and List are single bytes. A list must stay short enough for its end marker to be reached:
// 138 fits, but at 256 entries the index would wrap to 0 and the message would start over.
uint8_t& List(TaskWork* tw) { return tw->objectBytes[1]; }

void DrawRoboTv(Task* task) {
    TaskWork* tw = task->work;
    if (!BeginMonitorDraw(tw)) return;
    const bool speaking = tw->mode == kRoboTvWaiting || tw->mode == kRoboTvSpeaking;
    // The changed depth compare covers the body and the message screen, and is set to 1 again
    // below so that it does not reach what is drawn next.
    if (speaking) kvSetZCompare(3);
    if (SteamvaultMonitors.roboTv != nullptr) DrawObjectCulledSorted(SteamvaultMonitors.roboTv, 0, 1.0f);
    if (speaking) {
        SetTexlist(SteamvaultActTexlists.robotv);
        if (SteamvaultMonitors.roboScreen != nullptr) DrawObject(SteamvaultMonitors.roboScreen);
        kvSetZCompare(1);
    }
    kvPopMatrix1();
}

ObjectNode* RoboStaticScreen() {
    return SteamvaultMonitors.roboTv != nullptr ? SteamvaultMonitors.roboTv->child : nullptr;
}

// One pass of the message: the next picture, or at a list's end the next
// list; an empty list ends it and turns switch 5 on.
void Speak(TaskWork* tw) {
    // Shows one entry a pass, so the 69 pictures take 138 passes. The next pass reads the end
    // marker, moves to the empty second list and ends the message there, leaving the last picture
    // in the model.
    int16_t entry = kMessage[kMessageLists[List(tw) & 1] + Entry(tw)];
    if (entry == -1) {
        List(tw) = static_cast<uint8_t>(List(tw) + 1);
        Entry(tw) = 0;
        if (List(tw) > 1 || kMessage[kMessageLists[1]] == -1) {
            tw->mode = kRoboTvSpoken;
            SetSwitchFlag(kSpokenSwitch, 1);
            Trace("monitor spoken");
            return;
        }
        entry = kMessage[kMessageLists[List(tw)]];
    }
    SetPicture(SteamvaultMonitors.roboScreen, static_cast<uint32_t>(entry));
    Entry(tw) = static_cast<uint8_t>(Entry(tw) + 1);
}

void RoboTvExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMonitorRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kRoboTvStatic:
        ShowStatic(RoboStaticScreen(), kTalkingStatic);
        if (GetSwitchFlag(kMessageSwitch) != 0) {
            // The message screen is drawn from the waiting mode on, so it gets its first picture
            // now; otherwise it would show whatever the model last held.
            SetPicture(SteamvaultMonitors.roboScreen, 0);
            tw->spareWord = kMessageWait;
            tw->mode = kRoboTvWaiting;
            PlaySound3D(kMonitorTalkSound, task, 1, 0, 2);
            Trace("monitor talks");
        }
        break;
    case kRoboTvWaiting:
        // The test for 0 comes first so that the count is never taken below it. Set to 60, the
        // wait lasts 60 passes, and the first call to Speak comes on the pass after.
        if (tw->spareWord == 0 || --tw->spareWord == 0) tw->mode = kRoboTvSpeaking;
        break;
    case kRoboTvSpeaking: Speak(tw); break;
    // Once the message is spoken the static comes back: DrawRoboTv stops drawing the message
    // screen in this mode.
    default: ShowStatic(RoboStaticScreen(), kTalkingStatic); break;
    }
    DrawRoboTv(task);
    RegisterCollision(tw);
}

// Ended, it is no longer the large monitor's to end.
void ForgetRoboTv(Task* task) {
    // The object list can also place a talking monitor, which this pointer does not track; the
    // comparison keeps such a one from clearing it when it ends.
    if (RoboTvTask == task) RoboTvTask = nullptr;
}

// ---- the large monitor ----

void DrawCrashTv(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* model = tw->mode >= kCrashTvBurst ? SteamvaultMonitors.brokenTv : SteamvaultMonitors.crashTv;
    if (model == nullptr || !BeginMonitorDraw(tw)) return;
    LateDrawObjectCulled(model, 0, 1.0f);
    kvPopMatrix1();
}

void BurstCrashTv(Task* task) {
    TaskWork* tw = task->work;
    // Drawn while the mode is still the bursting one, so this pass shows the whole monitor; the
    // broken model follows from the next.
    DrawCrashTv(task);
    LaunchBurstPieces(task, {SteamvaultMonitors.crashTvPieces, {-1.0f, 0.0f, 0.0f}, nullptr, true});
    // The pointer is only valid while that task lives, which is why ForgetRoboTv clears it when
    // the task ends by itself, for example out of range.
    if (RoboTvTask != nullptr) DestroyTask(RoboTvTask);
    RoboTvTask = nullptr;
    // The whole monitor's collision shape is released before the broken one is made, so that the
    // task does not carry both.
    ReleaseDynamicObject10(task);
    NewBurstNode(task, SteamvaultMonitors.brokenTvShape, kMonitorLandFlags);
    const Vec3 p = tw->position;
    // For a monitor at z -2789.4 the robot's two points lie at z -2799.4 and -2749.4, the second
    // also 1 higher.
    const GraxrobSpawnRecord robot{0, {p.x, p.y, p.z - 10.0f}, {p.x, p.y + 1.0f, p.z + 40.0f}};
    SpawnGraxrob(&robot);
    tw->mode = kCrashTvBurst;
    Trace("monitor burst");
}

void CrashTvExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMonitorRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kCrashTvStanding:
        if (GetSwitchFlag(kSpokenSwitch) != 0) {
            tw->mode = kCrashTvBursting;
            PlaySound3D(kMonitorBurstSound, task, 1, 0, 2);
        }
        DrawCrashTv(task);
        break;
    case kCrashTvBursting: BurstCrashTv(task); break;
    default:
        DrawCrashTv(task);
        PlaceBurstNode(tw, SteamvaultMonitors.brokenTvShape);
        break;
    }
    RunChildTasks(task);
}

void StartRoboTv() {
    Task* t = CreateTask(kTaskWork, 3, RoboTvMain);
    if (t == nullptr) return;
    // The place is set here, before the new task's first pass, because RoboTvMain leaves position
    // and yaw as it finds them.
    t->work->position = kRoboTvPlace;
    t->work->rotation.y = kMonitorYaw;
    RoboTvTask = t;
}

// ---- the small monitor and the wall ----

void DrawSubTv(Task* task) {
    TaskWork* tw = task->work;
    if (SteamvaultMonitors.subTv == nullptr || !BeginMonitorDraw(tw)) return;
    DrawObjectCulledSorted(SteamvaultMonitors.subTv, 0, 1.0f);
    kvPopMatrix1();
}

void SubTvExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMonitorRangeSq)) return;
    if (ObjectNode* body = SteamvaultMonitors.subTv) {
        ObjectNode* screen = body->child;
        // Each call draws its own random offset, so the two screens do not move in step. A body
        // with fewer than two children just ends the loop early.
        for (int i = 0; i < 2 && screen != nullptr; ++i, screen = screen->sibling)
            ShowStatic(screen, kSmallStatic);
    }
    DrawSubTv(task);
    RegisterCollision(task->work);
}

void DrawMonitorWall(Task* task) {
    TaskWork* tw = task->work;
    if (!BeginMonitorDraw(tw)) return;
    for (ObjectNode* part : SteamvaultMonitors.wall)
        if (part != nullptr) DrawObject(part);
    kvPopMatrix1();
}

void MonitorWallExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMonitorRangeSq)) return;
    TaskWork* tw = task->work;
    DrawMonitorWall(task);
    // The flag is worked out afresh each pass, before the node is placed, so it never outlasts the
    // player's stay within 148.
    if (FindPlayerInSphere(&tw->position, kMonitorWallReach) != 0)
        tw->flags |= kMonitorPlayerNear;
    else
        tw->flags &= static_cast<uint16_t>(~kMonitorPlayerNear);
    PlaceBurstNode(tw, SteamvaultMonitors.wallShape);
}

} // namespace

uint32_t RoboTvPicture() {
    const Model* m = ModelOf(SteamvaultMonitors.roboScreen);
    // A missing model also gives 0, the same answer as the first picture.
    return m != nullptr && m->materialCount > 0 ? m->materials[0].texture : 0;
}

// It stands where the room has it, whatever its placement says.
void CrashTvMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kCrashTvPlace;
    tw->rotation = {0, kMonitorYaw, 0};
    StartRoboTv();
    NewBurstNode(task, SteamvaultMonitors.crashTvShape, kMonitorLandFlags);
    tw->objectBytes[0] = tw->objectBytes[1] = 0;
    task->destructor = ReleaseDynamicObject10;
    task->display = DrawCrashTv;
    tw->mode = kCrashTvStanding;
    task->exec = CrashTvExec;
}

void RoboTvMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawRoboTv;
    task->destructor = ForgetRoboTv;
    InitCollision(task, &kRoboTvShape, 1, kMonitorCollisionKind);
    Entry(tw) = List(tw) = 0;
    tw->mode = kRoboTvStatic;
    task->exec = RoboTvExec;
    RoboTvExec(task);
}

void SubTvMain(Task* task) {
    task->display = DrawSubTv;
    task->destructor = NullFunction;
    InitCollision(task, &kSubTvShape, 1, kMonitorCollisionKind);
    task->work->mode = 1;
    task->exec = SubTvExec;
    SubTvExec(task);
}

void MonitorWallMain(Task* task) {
    task->display = DrawMonitorWall;
    task->destructor = ReleaseDynamicObject10;
    NewBurstNode(task, SteamvaultMonitors.wallShape, 0);
    task->work->mode = 1;
    task->exec = MonitorWallExec;
    MonitorWallExec(task);
}
