/*
 * Runs the station's train: three cars whose doors open and close, a ride that leads to Orlumbra,
 * and a spoken announcement. The train task owns the state, kept in its work block, and the cars
 * are its children. Each pass ObjTrainExec steps the mode from what the cars reported in the pass
 * before, clears the report and runs the cars, which fill it again. The door frame drives both the
 * collision panels and the drawn ones. The announcer is a separate task that speaks once and then
 * waits for the act to end.
 */
#include "fields/vellgrove/train.h"

#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/field_destructors.h"
#include "fields/orlumbra/story_flags.h"
#include "fields/orlumbra/train.h"
#include "fields/vellgrove/models.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/platform_carry.h"
#include "stages/tidemarl/beach_rocks.h"

// Set to 1 when the voice is played and back to 0 when the waiting announcer is destroyed, so the
// announcement isn't repeated during one stay at the station.
int32_t StationAnnouncementPlayed = 0;

namespace {

constexpr uint8_t kCarBlocks = kTaskWork | kTaskExtWork;
constexpr uint32_t kCarLandFlags = 0x40000001;
constexpr uint8_t kCarKind = 4;
constexpr float kVisibleRadius = 65.0f;
constexpr int32_t kQ702HoverSound = 835;
constexpr int16_t kDepartFrame = 130, kDepartLast = 288, kPullFrom = 32, kArriveFrames = 80;
constexpr float kPulledOut = -15.0f;
constexpr float kAnnouncerQuiet = 100.0f;
constexpr int16_t kAnnounceAfter = 60;
// Level in the high byte and act in the low one, 26 * 256 + 1 = 6657, packed the same way as in
// ObjTrainAnnouncerWait.
constexpr int32_t kStationLevelAct = 26 << 8 | 1;

constexpr CollisionEntry Panel(float x) {
    return {0, kShapeBox, 0x77, 0, 0, {x, 20.5f, 14.01f}, 4.25f, 9.0f, 1.0f, 0, {0, 0, 0}};
}
constexpr CollisionEntry Door(float x) {
    return {0, kShapeBox, 0x77, 0, 0, {x, 20.5f, 14.01f}, 9.0f, 9.0f, 1.0f, 0, {0, 0, 0}};
}
constexpr CollisionEntry Post(float x) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, {x, 20.5f, 14.01f}, 3.0f, 9.0f, 0.0f, 0, {0, 0, 0}};
}
// The order counts: UpdateTrainCarCollision takes entries 0 to 3 as the sliding panels, in the
// order PanelCentres fills, and 4 to 9 as the shapes of the shut train.
constexpr CollisionEntry kCarShapes[10] = {Panel(35.75f), Panel(44.25f), Panel(-35.75f), Panel(-44.25f),
                                           Door(40.0f),   Door(-40.0f),  Post(51.0f),    Post(28.0f),
                                           Post(-51.0f),  Post(-28.0f)};

bool Service() {
    return GetTrainFlagByCharacter() != 0;
}

// The four panels' centres: each door's two panels slide apart as it opens.
void PanelCentres(float doorFrame, float out[4]) {
    const float r = doorFrame * 7.0f / kTrainDoorLastFrame * 1.8f;
    out[0] = 35.75f - r;
    out[1] = 44.25f + r;
    out[2] = r - 35.75f;
    out[3] = -44.25f - r;
}

// Opens by half a frame a pass and stops exactly on the last frame before going to the given mode.
void StepDoorsOpen(TaskWork* tw, int8_t then) {
    float& t = TrainDoorFrame(tw);
    t += 0.5f;
    if (t >= kTrainDoorLastFrame) {
        t = kTrainDoorLastFrame;
        tw->mode = then;
    }
}

// One step of the train's cycle. Normally it goes open, closing, departing, arriving, opening,
// opened and back to open; shut stands in while there is no service.
void StepTrainMode(TaskWork* tw) {
    float& t = TrainDoorFrame(tw);
    int16_t& counter = TrainCounter(tw);
    const uint8_t boarding = TrainInput(tw);
    switch (tw->mode) {
    case kStationOpen:
        if (!Service()) {
            tw->mode = kStationShut;
            t = 0.0f;
        } else if (boarding == kTrainPassengerInside) {
            counter = 15;
            tw->mode = kStationClosing;
            PlaySound(kTrainShutSound, nullptr, 0, 0);
        }
        break;
    case kStationClosing:
        // Checked on each pass of closing, the delay included, so stepping out or touching a car
        // opens the doors again from wherever they are.
        if ((boarding & kTrainPassengerInside) == 0 || (boarding & kTrainCarTouched) != 0) {
            tw->mode = kStationReopening;
            break;
        }
        if (counter > 0) {
            // A short wait before the doors move: 15 goes down by 3 a pass and reaches 0 after
            // five.
            counter = static_cast<int16_t>(counter > 3 ? counter - 3 : 0);
            break;
        }
        // The last two frames close at a fifth of the speed, taking about 20 passes.
        t -= t > 2.0f ? 0.5f : 0.1f;
        if (t <= 0.0f) {
            if (GetCurrentCharacter() == static_cast<uint32_t>(Character::Q702))
                StopSoundById(kQ702HoverSound);
            // Paired with RestorePlayerTaskFunctions at the end of kStationArriving.
            SavePlayerTaskFunctions(0);
            tw->scale.x = tw->scale.z = 0.0f;
            t = 0.0f;
            counter = 0;
            tw->mode = kStationDeparting;
        }
        break;
    case kStationReopening:
        StepDoorsOpen(tw, kStationOpen);
        break;
    case kStationDeparting:
        // The counter halts at 288, so the scene change at 130 is asked for once. It also caps the
        // pull at 256 * 3.90625e-5 = 0.01 a pass, up from nothing at 32.
        if (counter < kDepartLast) ++counter;
        if (counter == kDepartFrame) {
            SetEntrance(0);
            SetNextLevelAndAct(static_cast<uint8_t>(Level::Orlumbra), 0);
        }
        if (counter >= kPullFrom) TrainOffset(tw) -= static_cast<float>(counter - kPullFrom) * 3.90625e-5f;
        if (TrainOffset(tw) <= kPulledOut) {
            counter = kArriveFrames;
            tw->mode = kStationArriving;
        }
        break;
    case kStationArriving:
        if (counter > 0) --counter;
        // Slows to a stop as the counter falls: the offset is about -0.76 at 79 and exactly 0 at
        // 17 and 16. Below that it is left at 0 and the train stands for the remaining passes.
        if (counter >= 16)
            TrainOffset(tw) = -static_cast<float>((counter - 17) * (counter - 16)) * 0.0001953125f;
        if (counter == 0) {
            RestorePlayerTaskFunctions(0);
            tw->mode = kStationOpening;
        }
        break;
    case kStationOpening:
        StepDoorsOpen(tw, kStationOpened);
        break;
    case kStationOpened:
        // Waits until the cars report nothing. Going straight to kStationOpen would close the
        // doors again on a passenger still inside.
        if (boarding == 0) tw->mode = kStationOpen;
        break;
    case kStationShut:
        if (Service()) {
            tw->mode = kStationOpening;
            t = 0.0f;
        }
        break;
    default:
        break;
    }
}

} // namespace

// Turns the player's offset back by the car's yaw and tests it against a box 96 long, 20 wide and
// 24 high. With a yaw of 16384 a player 30 toward -z gets u = 30 and w = 0, so he is inside. The
// bounds themselves count as outside.
bool IsPlayerInTrainCarBox(const TaskWork* car) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - car->position.x, dy = p->position.y - car->position.y;
    const float dz = p->position.z - car->position.z;
    const int32_t a = -car->rotation.y;
    const float u = dx * kvCos(a) + dz * kvSin(a);
    const float w = dz * kvCos(a) - dx * kvSin(a);
    return u > -48.0f && u < 48.0f && dy > 0.0f && dy < 24.0f && w > -10.0f && w < 10.0f;
}

void InitTrain(Task* task) {
    if (CurrentAct != 1) return;
    TaskWork* tw = task->work;
    for (int32_t index = -1; index <= 1; ++index) {
        Task* car = CreateChildTask(kCarBlocks, InitTrainCar, task);
        // Index and place are set before InitTrainCar runs, which copies the place into the
        // collision node.
        if (car == nullptr) continue;
        TrainCarIndex(car->work) = index;
        PlaceTrainCar(car);
    }
    TrainOffset(tw) = 0.0f;
    TrainInput(tw) = 0;
    TrainCounter(tw) = 0;
    // Starts in the state that StepTrainMode would otherwise have to reach, so the doors don't
    // move as the player enters.
    if (Service()) {
        tw->mode = kStationOpen;
        TrainDoorFrame(tw) = kTrainDoorLastFrame;
    } else {
        tw->mode = kStationShut;
        TrainDoorFrame(tw) = 0.0f;
    }
    // Made as a task of its own, not a child, with the train's position as the centre of its quiet
    // zone.
    if (Task* announcer = CreateTask(kTaskWork, 0, ObjTrainAnnouncerExec))
        announcer->work->position = tw->position;
    task->exec = ObjTrainExec;
    task->destructor = DeleteTaskNow;
}

void InitTrainCar(Task* car) {
    TaskWork* cw = car->work;
    const ObjectNode* tree = TrainTrees().car;
    // The node has its own place but borrows model, child and sibling from the shared tree.
    // Without a node the car goes on, just with no land collision.
    if (ObjectNode* node = AllocDynamicObject()) {
        node->flags = 16;
        node->scale = {1.0f, 1.0f, 1.0f};
        node->rotation[0] = cw->rotation.x;
        node->rotation[1] = cw->rotation.y;
        node->rotation[2] = cw->rotation.z;
        node->position = cw->position;
        node->model = tree->model;
        node->child = tree->child;
        node->sibling = tree->sibling;
        cw->objectPtr = node;
        RegisterDynamicCollision(kCarLandFlags, car, node);
    }
    car->destructor = ReleaseDynamicObjectNoCheck2;
    InitCollision(car, kCarShapes, 10, kCarKind);
    car->exec = ObjTrainCarExec;
    car->display = DrawTrainCar;
}

void ObjTrainCarExec(Task* car) {
    Task* train = car->parent;
    if (train == nullptr) return;
    TaskWork* cw = car->work;
    DrawTrainCar(car);
    PlaceTrainCar(car);
    // Bits are added, not assigned, so a report from one car isn't wiped by the next.
    if (IsPlayerInTrainCarBox(cw)) TrainInput(train->work) |= kTrainPassengerInside;
    if ((cw->flags & kWorkHit) != 0 && GetHitPlayerWork(cw) != nullptr)
        TrainInput(train->work) |= kTrainCarTouched;
    UpdateTrainCarCollision(car);
}

void UpdateTrainCarCollision(Task* car) {
    TaskWork* cw = car->work;
    const TaskWork* tw = car->parent->work;
    const Model* model = static_cast<const Model*>(TrainTrees().car->model);
    // The dynamic collision bit is on just while a player is within the model's radius plus 20.
    if (FindPlayerInSphere(&cw->position, model->radius + 20.0f) != 0)
        cw->flags |= kTaskDynamicCollision;
    else
        cw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    if (auto* node = static_cast<ObjectNode*>(cw->objectPtr)) {
        node->position = cw->position;
        node->rotation[0] = cw->rotation.x;
        node->rotation[1] = cw->rotation.y;
        node->rotation[2] = cw->rotation.z;
    }
    const bool shut = tw->mode == kStationShut;
    for (uint32_t i = 0; i < 10; ++i) {
        // Swaps the two sets: panels in the modes with moving or open doors, the two whole doors
        // and four posts when shut.
        if ((i < 4) != shut)
            EnableCollisionEntry(cw, i);
        else
            DisableCollisionEntry(cw, i);
    }
    float x[4];
    // The same function places the drawn panels, so what the player sees is what stops him. The
    // entries must be up to date before they are registered below.
    PanelCentres(TrainDoorFrame(car->parent->work), x);
    for (uint32_t i = 0; i < 4; ++i) {
        if (CollisionEntry* e = GetCollisionEntry(cw, i)) e->centre.x = x[i];
    }
    RegisterCollision(cw);
}

void DrawTrainCar(Task* car) {
    if (LogicPassesLeft != 0 || car->parent == nullptr) return;
    TaskWork* cw = car->work;
    if (CheckObjectVisible(&cw->position, kVisibleRadius) == 0) return;
    const VellgroveTrainTrees& t = TrainTrees();
    const float frame = TrainDoorFrame(car->parent->work);
    UseVellgroveFieldPack("VG_TRAIN");
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, cw->position.x, cw->position.y, cw->position.z);
    if (cw->rotation.y) kvRotateY(nullptr, cw->rotation.y);
    DrawAction(t.doors, frame);
    // The door panels slide with the door frame.
    float x[4];
    PanelCentres(frame, x);
    // One panel model is drawn four times, moved along x alone, each inside its own push and pop
    // so the shifts don't add up.
    for (float px : x) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, px, 0.0f, 0.0f);
        DrawModel(static_cast<Model*>(t.panel->model));
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void ObjTrainExec(Task* task) {
    // When this returns true the task is finished with and must not be touched again.
    if (KillIfOutOfRange(task)) return;
    StepTrainMode(task->work);
    // Cleared between the mode step and the cars. Clearing after the cars had run would lose their
    // report before the mode could read it.
    TrainInput(task->work) = 0;
    RunChildTasks(task);
}

// ---- the announcer ----

void ObjTrainAnnouncerExec(Task* task) {
    TaskWork* tw = task->work;
    // A player within 100 of the train, a running event or an earlier announcement ends this task
    // at once, so the voice comes just when the station stays quiet for the whole wait.
    if (StationAnnouncementPlayed == 1 || FindPlayerInSphere(&tw->position, kAnnouncerQuiet) != 0 ||
        IsEventRunning() != 0) {
        DestroyTask(task);
        return;
    }
    // The first 60 passes return here and the voice plays on the 61st.
    if (++tw->spareHalf <= kAnnounceAfter) return;
    PlayVoice(Service() ? kServiceVoice : kNoServiceVoice);
    StationAnnouncementPlayed = 1;
    task->exec = ObjTrainAnnouncerWait;
    // Set just now, so an announcer that ends without having spoken leaves the played mark alone.
    task->destructor = ResetTrainAnnouncement;
}

void ObjTrainAnnouncerWait(Task* task) {
    if ((CurrentLevel << 8 | CurrentAct) != kStationLevelAct) DestroyTask(task);
}

void ResetTrainAnnouncement(Task*) {
    StationAnnouncementPlayed = 0;
}
