/*
 * Runs two rides that each request a level change while the vehicle is still moving. The train
 * task holds the mode, counter, offset and door frame; its child cars place, draw and collide from
 * those values and answer through one shared input byte. TrainExec steps the state on the byte of
 * the last frame, clears it and then runs the cars, which set its bits anew. The announcement is a
 * task of its own, held to one playing by a global flag. The raft keeps its springs in a heap
 * block, steps them first and then lets its moored, sailing or finished state push on them.
 */
#include "fields/orlumbra/train.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/field_destructors.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"

int32_t TrainAnnouncementDone = 0;
static int32_t LivingRafts = 0;

// These accessors give names to the general fields of TaskWork. The train and the raft share
// several of them (spareByteA, spareHalf, objectFloat, workFloatA), so a task may use only the set
// that belongs to its own kind.
uint8_t& TrainInput(TaskWork* tw) { return tw->spareByteA; }
int16_t& TrainCounter(TaskWork* tw) { return tw->spareHalf; }
float& TrainOffset(TaskWork* tw) { return tw->objectFloat; }
float& TrainDoorFrame(TaskWork* tw) { return tw->workFloatA; }
int32_t& TrainCarIndex(TaskWork* tw) { return tw->workIntA; }

RaftPhysics* RaftPhysicsOf(TaskWork* tw) { return static_cast<RaftPhysics*>(tw->workPtrB); }
uint8_t& RaftStateOf(TaskWork* tw) { return tw->spareByteA; }
int16_t& RaftCounter(TaskWork* tw) { return tw->spareHalf; }

namespace {

// ---- the train ----

constexpr uint8_t kCarFlags = kTaskWork | kTaskExtWork;
constexpr uint32_t kCarDynamicFlags = 0x48001001;
constexpr float kCarVisibleRadius = 65.0f;
constexpr float kCarStandHeight = 26.5f;
constexpr uint32_t kCarFloorAttribute = 0x800000;
constexpr int32_t kDoorShutSound = 586, kQ702HoverSound = 835;
constexpr int32_t kAnnouncementServiceVoice = 1655, kAnnouncementNoServiceVoice = 1657;
constexpr float kAnnouncementQuietRadius = 200.0f;
constexpr int16_t kAnnouncementFrame = 61;
// All of these are values of TrainCounter, in frames, except that the door delay in StepTrain
// counts the same field down by threes.
constexpr int16_t kDepartFrame = 130, kDepartLast = 288, kAccelerateFrom = 32, kArriveFrames = 80;
constexpr float kDepartedOffset = -15.0f;
constexpr int8_t kVellgroveTrainEntrance = 3;
constexpr int kVellgroveTrainAct = 1;

// Ten entries: the four sliding panels, the two shut doors, the four posts.
constexpr CollisionEntry kCarShapes[10] = {
    {0, kShapeBox, 0x77, 0, 0, {35.75f, 20.5f, 14.01f}, 4.25f, 9.0f, 1.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {44.25f, 20.5f, 14.01f}, 4.25f, 9.0f, 1.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-35.75f, 20.5f, 14.01f}, 4.25f, 9.0f, 1.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-44.25f, 20.5f, 14.01f}, 4.25f, 9.0f, 1.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {40.0f, 20.5f, 14.01f}, 9.0f, 9.0f, 1.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-40.0f, 20.5f, 14.01f}, 9.0f, 9.0f, 1.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {51.0f, 20.5f, 14.01f}, 3.0f, 9.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {28.0f, 20.5f, 14.01f}, 3.0f, 9.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {-51.0f, 20.5f, 14.01f}, 3.0f, 9.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {-28.0f, 20.5f, 14.01f}, 3.0f, 9.0f, 0, 0, {0, 0, 0}},
};
constexpr uint8_t kObjectCollisionKind = 4;

// Frames are numbered from 0, so the fully open pose is the count less one. With no frames loaded
// this gives 0, which FitCarDoors has to test before it divides.
float DoorLastFrame() {
    const uint32_t frames = OrlumbraActionFrames(Orlumbra.actions[kOlTrainDoorAction]);
    return frames > 0 ? static_cast<float>(frames - 1) : 0.0f;
}

bool Player0Position(Vec3* out) {
    if (PlayerTaskWorks[0] == nullptr) return false;
    *out = PlayerTaskWorks[0]->position;
    return true;
}

ObjectNode* CarNode(TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

// The pose comes from the parent train's door frame, so the three cars open and shut together.
// TrainCarExec calls this before it moves the car, so the picture shows the place worked out in
// the frame before.
void DrawCar(Task* car) {
    TaskWork* tw = car->work;
    Task* train = car->parent;
    if (train == nullptr || !CheckObjectVisible(&tw->position, kCarVisibleRadius)) return;
    const Action* doors = Orlumbra.actions[kOlTrainDoorAction];
    if (doors == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlTrainTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawAction(doors, TrainDoorFrame(train->work));
    kvPopMatrix1();
}

Model* CarModel() {
    ObjectNode* car = Orlumbra.objects[kOlTrainCarObject];
    return car != nullptr ? static_cast<Model*>(car->model) : nullptr;
}

// The floor material tells the players' ground test whether they stand in
// the car: only while player 0 is no higher than the car's roof.
void MarkCarFloor(const TaskWork* tw) {
    Model* model = CarModel();
    if (model == nullptr || model->materials == nullptr || model->materialCount == 0) return;
    Vec3 p{};
    if (GetPlayerHistory(0, 0, &p, nullptr) == 0) return;
    if (p.y - tw->position.y <= kCarStandHeight) model->materials[0].attributes |= kCarFloorAttribute;
    else model->materials[0].attributes &= ~kCarFloorAttribute;
}

// Slides the four panels apart by up to 7 * 1.8 = 12.6 units. Shut, the first pair is centred at
// 35.75 and 44.25 with half widths of 4.25, so they meet at 40; fully open they stand at 23.15 and
// 56.85. The second pair mirrors this on the negative side.
void FitCarDoors(TaskWork* car, const TaskWork* train, float doorFrame) {
    const float last = DoorLastFrame();
    const float o = last > 0.0f ? doorFrame * 7.0f / last * 1.8f : 0.0f;
    CollisionEntry* e = car->collision != nullptr ? car->collision->entries : nullptr;
    if (e != nullptr) {
        e[0].centre.x = 35.75f - o;
        e[1].centre.x = 44.25f + o;
        e[2].centre.x = o - 35.75f;
        e[3].centre.x = -44.25f - o;
    }
    // Only one group of shapes is active at a time. Without service the wide doors and posts
    // (entries 4 to 9) block the doorways and the panels are off; in every other mode, the closing
    // and travelling ones included, the panels (0 to 3) are on and the rest are off.
    const bool shut = train->mode == kTrainNoService;
    for (uint32_t i = 0; i < 10; ++i) {
        if ((i < 4) == shut) DisableCollisionEntry(car, i);
        else EnableCollisionEntry(car, i);
    }
    RegisterCollision(car);
}

void DestroyTrain(Task* task) { DeleteTaskNow(task); }

// Needs the train's offset to be set already, as PlaceTrainCar reads it. A car that can't be
// created is skipped, and one that gets no dynamic object still runs, draws and registers its door
// shapes, but has no dynamic floor to switch on.
void CreateCars(Task* train) {
    for (int32_t index = -1; index <= 1; ++index) {
        Task* car = CreateChildTask(kCarFlags, TrainCarExec, train);
        if (car == nullptr) continue;
        TaskWork* cw = car->work;
        TrainCarIndex(cw) = index;
        PlaceTrainCar(car);
        // The placement just before measured its move from wherever the new work stood, not from a
        // real earlier place on the track. Publishing zero replaces that false jump, so no player
        // is carried by it.
        PublishPlatformMove(car, {0.0f, 0.0f, 0.0f});
        if (ObjectNode* tree = Orlumbra.objects[kOlTrainCarObject]) {
            if (ObjectNode* node = AllocDynamicObject()) {
                // The node is a copy of the loaded tree's links with its own place and turn, so
                // each car can move its collision while all share one model.
                node->flags = 0x10;
                node->model = tree->model;
                node->child = tree->child;
                node->sibling = tree->sibling;
                node->scale = {1.0f, 1.0f, 1.0f};
                node->rotation[0] = cw->rotation.x;
                node->rotation[1] = cw->rotation.y;
                node->rotation[2] = cw->rotation.z;
                node->position = cw->position;
                cw->objectPtr = node;
                RegisterDynamicCollision(kCarDynamicFlags, car, node);
            }
        }
        car->destructor = ReleaseDynamicObjectClear;
        InitCollision(car, kCarShapes, 10, kObjectCollisionKind);
    }
}

// The order matters: clearing the byte before StepTrain would hide the passengers from it, and
// clearing it after the cars have run would throw away what they have just reported.
void TrainExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    StepTrain(task);
    TrainInput(task->work) = 0;
    RunChildTasks(task);
}

} // namespace

// All bounds are strict, so a player exactly at the height of the car's origin is outside. The box
// is 96 long, 24 high and 20 wide.
bool IsPlayerInTrainCar(const Vec3& carPos, int32_t carYaw, const Vec3& player) {
    const float dx = player.x - carPos.x, dy = player.y - carPos.y, dz = player.z - carPos.z;
    // With a quarter turn (cosine 0, sine 1) the car's length runs along negative z, so a player
    // at dz = -40 gets lx = 40. This undoes the direction that PlaceTrainCar uses, and the signs
    // of both must stay in step.
    const float c = kvCos(carYaw), s = kvSin(carYaw);
    // Into the car's frame: turned back by its yaw.
    const float lx = dx * c - dz * s;
    const float lz = dx * s + dz * c;
    return lx > -48.0f && lx < 48.0f && dy > 0.0f && dy < 24.0f && lz > -10.0f && lz < 10.0f;
}

void PlaceTrainCar(Task* car) {
    Task* train = car->parent;
    if (train == nullptr) return;
    TaskWork* cw = car->work;
    const TaskWork* tw = train->work;
    // The offset is shared and the index sets the cars apart. At offset -2 the car with index 1
    // sits at (1 - 2) * 135 = -135 units along the track, and the one with index -1 at -405.
    const float d = (static_cast<float>(TrainCarIndex(cw)) + TrainOffset(train->work)) * kTrainCarLength;
    const Vec3 before = cw->position;
    cw->position = {tw->position.x + kvCos(tw->rotation.y) * d, tw->position.y,
                    tw->position.z - kvSin(tw->rotation.y) * d};
    cw->rotation = tw->rotation;
    PublishPlatformMove(car, {cw->position.x - before.x, cw->position.y - before.y, cw->position.z - before.z});
}

// The cars only add bits to the train's byte, so one empty car can't cancel a passenger found by
// another. The train reads the result in its next frame.
void TrainCarExec(Task* car) {
    TaskWork* cw = car->work;
    Task* train = car->parent;
    if (train == nullptr) return;
    TaskWork* tw = train->work;
    DrawCar(car);
    PlaceTrainCar(car);
    Vec3 p{};
    // This must follow PlaceTrainCar, so that the player is tested against the place the car has
    // now and not the one it has left.
    if (Player0Position(&p) && IsPlayerInTrainCar(cw->position, cw->rotation.y, p)) TrainInput(tw) |= kTrainPassengerInside;
    if ((cw->flags & kWorkHit) != 0 && GetHitPlayerWork(cw) != nullptr) TrainInput(tw) |= kTrainCarTouched;
    if (ObjectNode* node = CarNode(cw)) {
        node->position = cw->position;
        node->rotation[0] = cw->rotation.x;
        node->rotation[1] = cw->rotation.y;
        node->rotation[2] = cw->rotation.z;
        const Model* model = CarModel();
        // The dynamic collision is on only while a player is within the model's radius plus 20
        // units; without a model, the 20 units alone remain.
        const float reach = (model != nullptr ? model->radius : 0.0f) + 20.0f;
        if (FindPlayerInSphere(&cw->position, reach) != 0) cw->flags |= kTaskDynamicCollision;
        else cw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    }
    MarkCarFloor(cw);
    FitCarDoors(cw, tw, TrainDoorFrame(tw));
}

void TrainMain(Task* task) {
    TaskWork* tw = task->work;
    if ((CurrentAct & 1) != 0) {
        // The train runs in the even acts only.
        task->exec = NullFunction;
        return;
    }
    // Offset, input and counter are set before the cars are made, because making them already
    // places them along the track.
    TrainOffset(tw) = 0.0f;
    TrainInput(tw) = 0;
    TrainCounter(tw) = 0;
    CreateCars(task);
    // With service the train starts with its doors fully open, and without it with them shut.
    // StepTrain moves between the two if the flag changes during the stay.
    if (GetTrainFlagByCharacter() != 0) {
        tw->mode = kTrainWaiting;
        TrainDoorFrame(tw) = DoorLastFrame();
    } else {
        tw->mode = kTrainNoService;
        TrainDoorFrame(tw) = 0.0f;
    }
    // Made as a task of its own and not as a child, so RunChildTasks doesn't run it among the
    // cars.
    if (Task* announcement = CreateTask(kTaskWork, 0, TrainAnnouncementExec)) announcement->work->position = tw->position;
    task->destructor = DestroyTrain;
    task->display = NullFunction;
    task->exec = TrainExec;
}

void StepTrain(Task* task) {
    TaskWork* tw = task->work;
    const bool service = GetTrainFlagByCharacter() != 0;
    float& door = TrainDoorFrame(tw);
    int16_t& counter = TrainCounter(tw);
    switch (tw->mode) {
    case kTrainWaiting:
        if (!service) {
            tw->mode = kTrainNoService;
            door = 0.0f;
        } else if (TrainInput(tw) == kTrainPassengerInside) {
            counter = 15;
            PlaySound(kDoorShutSound, nullptr, 0, 0);
            tw->mode = kTrainClosing;
        }
        break;
    case kTrainNoService:
        if (service) {
            door = 0.0f;
            tw->mode = kTrainOpening;
        }
        break;
    case kTrainClosing:
        if ((TrainInput(tw) & kTrainPassengerInside) == 0) {
            tw->mode = kTrainReopening;
            break;
        }
        if (counter > 0) {
            // The 15 set on leaving the waiting state goes 12, 9, 6, 3, 0, so the doors stand
            // still for five frames. A passenger who leaves during that time or while the doors
            // move sends the train to reopen.
            counter = static_cast<int16_t>(counter > 3 ? counter - 3 : 0);
            break;
        }
        // The doors move at half a frame per step until two animation frames are left, then at a
        // tenth, so the last stretch takes about twenty steps.
        door -= door > 2.0f ? 0.5f : 0.1f;
        if (door <= 0.0f) {
            if (GetPlayerCharacter(0) == static_cast<uint32_t>(Character::Q702)) StopSoundById(kQ702HoverSound);
            // Saved once, as the doors meet, and restored at the end of kTrainArriving. A new way
            // out of the departing or arriving states must restore them too.
            SavePlayerTaskFunctions(0);
            door = 0.0f;
            counter = 0;
            tw->mode = kTrainDeparting;
        }
        break;
    case kTrainReopening:
        door += 0.5f;
        if (door >= DoorLastFrame()) {
            door = DoorLastFrame();
            tw->mode = kTrainWaiting;
        }
        break;
    case kTrainDeparting:
        // Stopping the count at 288 also caps the speed: (288 - 32) * 0.0000390625 = 0.01 car
        // lengths, or 1.35 units, a frame. As the count rises by one each frame, it equals
        // kDepartFrame just once and the level change is requested once.
        if (counter < kDepartLast) ++counter;
        if (counter == kDepartFrame) {
            SetEntrance(kVellgroveTrainEntrance);
            SetNextLevelAndAct(static_cast<uint8_t>(Level::VellgroveFirst), kVellgroveTrainAct);
        }
        // The speed grows evenly from frame 32. At frame 130 the steps add up to 4851 *
        // 0.0000390625, about 0.19 car lengths, so the train has moved only some 26 units when the
        // level change is asked for.
        if (counter >= kAccelerateFrom) TrainOffset(tw) -= static_cast<float>(counter - kAccelerateFrom) * 0.0000390625f;
        // Reached only if the field is still running long after that request, over a thousand
        // frames later. The train then comes back in, so the player isn't left without his task
        // functions.
        if (TrainOffset(tw) < kDepartedOffset) {
            counter = kArriveFrames;
            tw->mode = kTrainArriving;
        }
        break;
    case kTrainArriving:
        if (counter > 0) --counter;
        if (counter >= 16) {
            // A curve that slows to a stop. The first step, at counter 79, gives 62 * 63 *
            // 0.0001953125, about 0.76 car lengths short of the platform; counters 17 and 16 both
            // give 0, and the train then stands for the last sixteen frames before the doors open.
            TrainOffset(tw) = -static_cast<float>((counter - 17) * (counter - 16)) * 0.0001953125f;
        }
        if (counter == 0) {
            RestorePlayerTaskFunctions(0);
            tw->mode = kTrainOpening;
        }
        break;
    case kTrainOpening:
        door += 0.5f;
        if (door >= DoorLastFrame()) {
            door = DoorLastFrame();
            tw->mode = kTrainEmptying;
        }
        break;
    case kTrainEmptying:
        // Without this state a passenger who stays inside after arriving would meet kTrainWaiting
        // at once and be taken away again. Both the inside and the touched bits have to be clear.
        if (TrainInput(tw) == 0) tw->mode = kTrainWaiting;
        break;
    default: break;
    }
}

// ---- the announcement ----

namespace {

// No announcement once the character's scene at the station has been seen
// and the story has not moved on.
bool AnnouncementHeld() {
    switch (GetCurrentCharacter()) {
    case Character::Zibex: return GetEventSeenFlag(40) && !GetEventFlag(165);
    case Character::Torvy: return GetEventSeenFlag(56) && !GetEventFlag(224);
    case Character::Brakklod: return GetEventSeenFlag(138) && !GetEventFlag(286);
    default: return false;
    }
}

void ClearAnnouncement(Task*) { TrainAnnouncementDone = 0; }

// Stays alive after the voice only to keep the flag set. Leaving act 0 or the field frees it, and
// its destructor then clears the flag for the next visit.
void AnnouncementLingers(Task* task) {
    if (CurrentLevel != Level::Orlumbra || CurrentAct != 0) FreeTask(task);
}

} // namespace

void TrainAnnouncementExec(Task* task) {
    TaskWork* tw = task->work;
    // Any one of these during the wait ends the announcement for good, since the task is freed and
    // not held back. The test runs every frame, so a player who comes near before the count is up
    // silences it.
    if (TrainAnnouncementDone != 0 || FindPlayerInSphere(&tw->position, kAnnouncementQuietRadius) != 0 ||
        IsEventRunning()) {
        FreeTask(task);
        return;
    }
    if (++tw->spareHalf < kAnnouncementFrame) return;
    if (!AnnouncementHeld()) {
        PlayVoice(GetTrainFlagByCharacter() != 0 ? kAnnouncementServiceVoice : kAnnouncementNoServiceVoice);
    }
    // Set even when the voice was held back, so the choice is made once per stay. The clearing
    // destructor is attached only here: a second task that ends because the flag is set must not
    // reset it on its way out.
    TrainAnnouncementDone = 1;
    task->destructor = ClearAnnouncement;
    task->exec = AnnouncementLingers;
}

// ---- the raft ----

namespace {

constexpr float kRaftRangeSq = 90000.0f;
constexpr float kRaftBoardRadius = 30.0f;
constexpr int8_t kSkarnholdRaftEntrance = 6;
constexpr int16_t kRaftDepartFrame = 120, kRaftLandFrame = 540, kRaftRestFrames = 61;
constexpr CollisionEntry kRaftShapes[2] = {
    {0, kShapeRolledBlock, 0x77, 0xE0, 0x200, {0.0f, -1.45f, 0.0f}, 26.0f, 4.0f, 21.4f, 0, {0, 0, 0}},
    {0, kShapeRolledBlock, 0x77, 0xE0, 0x200, {-20.0f, 0.0f, 0.0f}, 6.0f, 5.2f, 2.5f, 0, {0, 0, 0}},
};
constexpr float kRaftRadius = 44.0f;

float& PaddleSpeed(TaskWork* tw) { return tw->objectFloat; }
float& RaftFrame(TaskWork* tw) { return tw->workFloatA; }

void FreeRaft(Task* task) {
    --LivingRafts;
    if (task->work->workPtrB != nullptr) FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

// The raft's frame: its place, turned about y, then z, then x.
void RaftMatrix(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
}

// Player 0's place in the raft's frame (turned back about y only, as the
// tilts it pushes are about the raft's own axes).
Vec3 LocalPlayer(const TaskWork* tw) {
    Vec3 p{};
    if (PlayerTaskWorks[0] != nullptr) p = PlayerTaskWorks[0]->position;
    const float dx = p.x - tw->position.x, dz = p.z - tw->position.z;
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    return {dx * c - dz * s, p.y - tw->position.y, dx * s + dz * c};
}

// Two tilts and the heave are damped springs: each moves by its rate, then the rate is pulled
// toward zero displacement and reduced. The tilts are whole numbers, so a resting tilt of 100 gets
// a rate of -5 (5.58 cut off), while 17 or less gives no pull and may remain. What the state
// functions push in shows up a frame later.
void StepRaftPhysics(TaskWork* tw, RaftPhysics* r) {
    r->tiltX += r->tiltRateX;
    r->tiltZ += r->tiltRateZ;
    r->tiltRateX = static_cast<int32_t>((static_cast<float>(r->tiltRateX) - 0.06f * static_cast<float>(r->tiltX)) * 0.93f);
    r->tiltRateZ = static_cast<int32_t>((static_cast<float>(r->tiltRateZ) - 0.06f * static_cast<float>(r->tiltZ)) * 0.93f);
    r->heave += r->heaveVelocity;
    r->heaveVelocity = (r->heaveVelocity - r->heave * 0.07f) * 0.92f;
    tw->rotation.x = r->tiltX;
    tw->rotation.z = r->sway + r->tiltZ;
    tw->position.y = r->rest.y + r->bob + r->heave;
    if (tw->collision != nullptr) {
        // The shapes take over both tilts, so that the surface that is stood on follows the one
        // that is drawn.
        for (uint32_t i = 0; i < tw->collision->entryCount; ++i) {
            tw->collision->entries[i].rotation[0] = tw->rotation.x;
            tw->collision->entries[i].rotation[2] = tw->rotation.z;
        }
    }
}

void Rock(RaftPhysics* r) {
    r->bob = kvSin(r->wavePhase) * 0.4f;
    r->sway = static_cast<int32_t>(kvCos(r->wavePhase) * 200.0f);
    r->wavePhase += 400;
}

void Moored(Task* task, RaftPhysics* r) {
    TaskWork* tw = task->work;
    Rock(r);
    if ((tw->flags & (kWorkHit | kWorkCarrying)) == 0) return;
    // Weight pushes the raft down and tips it toward the side he stands on. At local x = 10 the z
    // tilt rate falls by 20 in each frame of contact.
    r->heaveVelocity -= 0.09f;
    const Vec3 local = LocalPlayer(tw);
    r->tiltRateX += static_cast<int32_t>(2.0f * local.z);
    r->tiltRateZ -= static_cast<int32_t>(2.0f * local.x);
    int16_t& counter = RaftCounter(tw);
    // Stepping out of the radius while still touching resets the count, but losing contact returns
    // earlier and only pauses it.
    if (FindPlayerInSphere(&tw->position, kRaftBoardRadius) == 0) {
        counter = 0;
        return;
    }
    if (++counter < kRaftBoardFrames) return;
    PaddleSpeed(tw) = 0.0f;
    r->forwardSpeed = 0.0f;
    RequestPlayerAction(0, 12);
    SetPlayerYaw(0, PlayerYaw::AlongObjectX(ObjectYaw(tw->rotation.y)));
    // The place found before the ride is kept for all of it; Sailing puts the player back there
    // each frame. The counter isn't reset, so sailing goes on from 31.
    r->rider = local;
    RaftStateOf(tw) = kRaftSailing;
}

void Sailing(Task* task, RaftPhysics* r) {
    TaskWork* tw = task->work;
    Rock(r);
    const uint32_t frames = OrlumbraActionFrames(Orlumbra.actions[kOlRaftAction]);
    // The paddle speed drives both the animation and the thrust. It gains 0.04 a frame and reaches
    // its cap of 5 after about 125 frames; forward speed then settles near 0.09 * 5 = 0.45 units a
    // frame.
    RaftFrame(tw) += PaddleSpeed(tw);
    if (frames > 0 && RaftFrame(tw) >= static_cast<float>(frames - 1)) RaftFrame(tw) = 0.0f;
    tw->position.x += kvCos(tw->rotation.y) * r->forwardSpeed;
    tw->position.z -= kvSin(tw->rotation.y) * r->forwardSpeed;
    kvPushMatrix(nullptr);
    // Starting from identity keeps whatever was on the stack out of the matrix, so the rider's
    // place comes out in world coordinates. The raft has moved already, so he doesn't trail a
    // frame behind.
    kvLoadIdentity(nullptr);
    RaftMatrix(tw);
    Matrix m{};
    kvGetMatrix(&m);
    kvPopMatrix1();
    Vec3 at{};
    kvTransformPoint(&m, &r->rider, &at);
    SetPlayerPosition(0, at.x, at.y, at.z);
    r->forwardSpeed = (r->forwardSpeed + PaddleSpeed(tw) * 0.01f) * 0.9f;
    PaddleSpeed(tw) = PaddleSpeed(tw) + 0.04f > 5.0f ? 5.0f : PaddleSpeed(tw) + 0.04f;
    int16_t& counter = RaftCounter(tw);
    ++counter;
    // As the count starts at 31, this comes on the 89th frame of sailing and the landing on the
    // 509th.
    if (counter == kRaftDepartFrame) {
        SetEntrance(kSkarnholdRaftEntrance);
        SetNextLevelAndAct(static_cast<uint8_t>(Level::SkarnholdOut), 0);
    }
    if (counter == kRaftLandFrame) {
        RequestPlayerAction(0, 24);
        RaftStateOf(tw) = kRaftFinished;
        counter = 0;
    }
}

void Finished(TaskWork* tw, RaftPhysics* r) {
    if (++RaftCounter(tw) < kRaftRestFrames) return;
    // Everything but the resting place is zeroed, which also stops the springs and the wave. The
    // tilts in the work follow in the next StepRaftPhysics.
    const Vec3 rest = r->rest;
    *r = RaftPhysics{};
    r->rest = rest;
    tw->position = rest;
    RaftCounter(tw) = 0;
    RaftStateOf(tw) = kRaftMoored;
}

void DrawRaft(Task* task) {
    TaskWork* tw = task->work;
    const Action* raft = Orlumbra.actions[kOlRaftAction];
    // Tests availability itself, because the task's display calls it without passing through
    // RaftExec.
    if (raft == nullptr || !IsRaftAvailable()) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    RaftMatrix(tw);
    DrawAction(raft, RaftFrame(tw));
    kvPopMatrix1();
}

} // namespace

void RaftMain(Task* task) {
    TaskWork* tw = task->work;
    ++LivingRafts;
    task->destructor = FreeRaft;
    auto* r = static_cast<RaftPhysics*>(AllocMemory(sizeof(RaftPhysics)));
    // If the block can't be had, the task lives on but RaftExec returns early each frame, so the
    // raft is drawn only through the display and never moves.
    if (r != nullptr) {
        *r = RaftPhysics{};
        r->rest = tw->position;
    }
    tw->workPtrB = r;
    InitCollision(task, kRaftShapes, 2, kObjectCollisionKind);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kRaftRadius);
    tw->rotation.x = tw->rotation.z = 0;
    RaftStateOf(tw) = kRaftMoored;
    RaftCounter(tw) = 0;
    PaddleSpeed(tw) = 0.0f;
    RaftFrame(tw) = 0.0f;
    tw->mode = 1;
    task->exec = RaftExec;
    task->display = DrawRaft;
}

void RaftExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRaftRangeSq)) return;
    TaskWork* tw = task->work;
    RaftPhysics* r = RaftPhysicsOf(tw);
    if (r == nullptr || !IsRaftAvailable()) return;
    StepRaftPhysics(tw, r);
    switch (RaftStateOf(tw)) {
    case kRaftMoored: Moored(task, r); break;
    case kRaftSailing: Sailing(task, r); break;
    case kRaftFinished: Finished(tw, r); break;
    default: break;
    }
    RegisterCollision(tw);
    DrawRaft(task);
}
