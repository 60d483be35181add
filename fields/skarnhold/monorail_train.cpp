// The monorail and its call pillar, one machine for both castle fields; what
// differs between the inside and the outside line is a row of kLines.
#include "fields/skarnhold/monorail.h"

#include <cmath>
#include <string>

#include "core/bind/data_library.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/skarnhold/field_objects.h"
#include "objects/common_routines.h"
#include "fields/field_destructors.h"
#include "fields/field_sky.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

int32_t MonorailInRider = 0;
static int32_t MonorailOutRider = 0;

namespace {

// One field's version of the train, picked by MonorailWork::field. The numbers in carDraw,
// carCollision and boarding are arguments for `object`, one per car.
struct MonorailLine {
    ObjectNode* (*object)(int);
    int32_t* rider;
    // Added to the train's distance along the path: the second car trails the first by 84 inside
    // and by 54 outside.
    float carOffset[2];
    int carDraw[2], carCollision[2], boarding[2];
    float floorY[2];      // the car's floor, in its own frame: inside below -30 and above this
    bool waitForRamp;     // boarding is tested only with the doors fully open
    float callSpeed;      // the speed it comes in with
    bool arrivalCamera;
};
const MonorailLine kLines[2] = {
    {SkInsideObject, &MonorailInRider, {0.0f, -84.0f}, {43, 44}, {45, 46}, {47, 48}, {-45.3f, -45.6f}, true, 3.0f, true},
    {SkOutsideObject, &MonorailOutRider, {0.0f, -54.0f}, {69, 70}, {71, 72}, {73, 74}, {-45.3f, -45.3f}, false, 5.0f, false},
};

// Braking starts kBrakeFrom before the platform and takes 5% off the speed per frame, so 3.0 falls
// to the floor of 1.0 in 22 frames. Without that floor the train would slow down ever further and
// might not reach the platform.
constexpr float kApproachSpeed = 3.0f, kSlowest = 1.0f, kBrakeFrom = 200.0f;
constexpr uint16_t kStopFrames = 60, kCloseFrames = 60;
constexpr int32_t kRideFrames = 60;
constexpr uint32_t kCarRegisterFlags = 0x48001001, kPieceRegisterFlags = 0x40000001;
constexpr float kCarReach = 100.0f;

constexpr CollisionEntry CarBox(Vec3 centre, float a, float b, float c) {
    return {0x00, kShapeBox, 0x77, 0, 0, centre, a, b, c, 0, {0, 16384, 0}};
}
// Rows 0 and 2 are alternatives, of which CarExec disables one by character. Row 2 is centred 3
// lower, and its second size is 7.5 where row 0 has 4.5.
constexpr CollisionEntry kCarRows[] = {
    CarBox({10.0f, -17.0f, 0.0f}, 17.0f, 4.5f, 40.0f),
    CarBox({10.0f, -17.0f, 0.0f}, 10.0f, 9.5f, 13.0f),
    CarBox({10.0f, -20.0f, 0.0f}, 17.0f, 7.5f, 40.0f),
};

const MonorailLine& LineOf(const MonorailWork* w) { return kLines[w->field]; }

// The path's pose at a frame: its one node's position and angles.
void PathPose(Motion* path, float frame, Vec3* position, int32_t angles[3]) {
    // A scratch node shared by all calls and wiped each time, so nothing of an earlier pose
    // carries over.
    static ObjectNode node{};
    node = ObjectNode{};
    node.scale = {1.0f, 1.0f, 1.0f};
    Vec3 scale{};
    MotionPoseArrays arrays{position, angles, &scale};
    *position = {};
    // The outputs are cleared first, so a null path yields the origin with no turn.
    angles[0] = angles[1] = angles[2] = 0;
    if (path != nullptr) kvEvalMotionPose(&node, path, &arrays, frame);
}

// Measures the path by sampling its pose at whole frames. Without a path, or with a single frame,
// the list stays null and the total 0. The list belongs to the train's record and is freed in
// ReleaseMonorailPart.
void BuildSegments(MonorailWork* w) {
    w->segments = nullptr;
    w->total = 0.0f;
    w->segmentCount = 0;
    if (w->path == nullptr || w->path->frameCount < 1) return;
    const int32_t count = static_cast<int32_t>(w->path->frameCount) - 1;
    if (count < 1) return;
    w->segments = static_cast<float*>(AllocMemory(static_cast<uint32_t>(sizeof(float) * count)));
    if (w->segments == nullptr) return;
    w->segmentCount = count;
    for (int32_t i = 0; i < count; ++i) w->segments[i] = 0.0f;
    if (count < 2) return;
    Vec3 last{};
    int32_t angles[3];
    PathPose(w->path, 0.0f, &last, angles);
    // segments[k - 1] is the straight line between the poses at frames k - 1 and k. With 100
    // frames there are 99 entries; the loop fills 0 to 97, and the last keeps its zero and adds
    // nothing to the total.
    for (int32_t k = 1; k <= count - 1; ++k) {
        Vec3 p{};
        PathPose(w->path, static_cast<float>(k), &p, angles);
        const float dx = p.x - last.x, dy = p.y - last.y, dz = p.z - last.z;
        w->segments[k - 1] = std::sqrt(dx * dx + dy * dy + dz * dz);
        w->total += w->segments[k - 1];
        last = p;
    }
}

// ---- cars ----

int& CarIndex(TaskWork* tw) { return tw->workIntB; }
ObjectNode* CarTree(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrA); }

// Cars hold no pointer to the record; they reach it through the parent task, so a car has to be
// created as the train's child.
MonorailWork* TrainOfCar(Task* car) { return car->parent != nullptr ? MonorailOf(car->parent) : nullptr; }

// Turns the train's distance into this car's pose and copies it to the collision node, so that
// what is drawn and what is solid move together.
void PlaceCar(Task* car, MonorailWork* w) {
    TaskWork* tw = car->work;
    const float d = w->distance + LineOf(w).carOffset[CarIndex(tw)];
    // The path has one segment per frame step, so the result serves directly as a motion frame. A
    // trailing car whose distance is still negative waits at frame 0: at distance 50 the inside's
    // second car is at -34.
    const float frame = d <= 0.0f ? 0.0f : FindSegmentAtDistance(w->segments, w->segmentCount, d);
    int32_t angles[3];
    PathPose(w->path, frame, &tw->position, angles);
    tw->rotation = {angles[0], angles[1], angles[2]};
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) {
        node->position = tw->position;
        node->rotation[0] = angles[0];
        node->rotation[1] = angles[1];
        node->rotation[2] = angles[2];
    }
    if (ObjectNode* tree = CarTree(tw); tree != nullptr && tree->child != nullptr) {
        // The doors are the tree's first child and that node's own child, turned about x by the
        // ramp factor. At the 0.2 knee the angles are 2184 and 2457; fully open they are 10922 and
        // 12288.
        tree->child->rotation[0] = static_cast<int32_t>(w->ramp.factor * 10922.0f);
        if (tree->child->child != nullptr) tree->child->child->rotation[0] = static_cast<int32_t>(w->ramp.factor * 12288.0f);
    }
}

void DrawCar(Task* car) {
    if (LogicPassesLeft != 0 || car->parent == nullptr) return;
    // An absent train keeps its cars and their last pose, so they have to be hidden here.
    if (car->parent->work->mode == MonorailMode::Away) return;
    TaskWork* tw = car->work;
    if (CarTree(tw) == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateZ(nullptr, tw->rotation.z);
    DrawObjectCulledSorted(CarTree(tw), 0, 1.0f);
    kvPopMatrix1();
}

// The boarding piece is live only while its car is live and the doors are fully open, the two bits
// CarExec sets. It takes over the car's pose just in those frames; at other times its node stays
// where it was.
void BoardingPieceExec(Task* piece) {
    TaskWork* tw = piece->work;
    const TaskWork* car = piece->parent->work;
    tw->flags &= static_cast<uint16_t>(~kFieldLive);
    if ((car->flags & kFieldLive) != 0 && (car->flags & kFieldFlag200) != 0) {
        if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) {
            node->position = car->position;
            node->rotation[0] = car->rotation.x;
            node->rotation[1] = car->rotation.y;
            node->rotation[2] = car->rotation.z;
        }
        tw->flags |= kFieldLive;
    }
}

void StartBoardingPiece(Task* car, const ObjectNode* entry) {
    Task* piece = CreateChildTask(kTaskWork | kTaskExtWork, BoardingPieceExec, car);
    if (piece == nullptr) return;
    piece->destructor = ReleaseDynamicObject;
    if (entry != nullptr)
        AttachFieldNode(piece, entry, 0x10, kPieceRegisterFlags, car->work->position, car->work->rotation.y);
}

// On the first run a car sets up its collision, boarding piece and drawing; after that each run
// places it, works out its live bits, runs the boarding piece, draws and registers collision, in
// that order.
void CarExec(Task* car) {
    TaskWork* tw = car->work;
    MonorailWork* w = TrainOfCar(car);
    if (w == nullptr) return;
    const MonorailLine& line = LineOf(w);
    const int i = CarIndex(tw);
    if (tw->mode == 0) {
        // Makes the car visible to FindPlayerInMonorailCar, which skips entries that are still
        // null.
        w->cars[i] = tw;
        SetupMonorailCarCollision(car, line.object(line.carDraw[i]), line.object(line.carCollision[i]));
        StartBoardingPiece(car, line.object(line.boarding[i]));
        InitCollision(car, kCarRows, 3, 4);
        if (GetCurrentCharacter() == Character::Q702) {
            DisableCollisionEntry(tw, 0);
        } else {
            DisableCollisionEntry(tw, 2);
        }
        car->destructor = FreeDynColAndDelete;
        car->display = DrawCar;
        tw->mode = 1;
    }
    PlaceCar(car, w);
    // Both bits are worked out anew each frame, so walking away or closing doors takes effect at
    // once.
    tw->flags &= static_cast<uint16_t>(~(kFieldLive | kFieldFlag200));
    if (FindPlayerInSphere(&tw->position, kCarReach)) {
        tw->flags |= kFieldLive;
        // The exact comparison holds because StepMonorailRamp assigns 1.0f outright when the ramp
        // is open.
        if (w->ramp.factor == 1.0f) tw->flags |= kFieldFlag200;
    }
    // The boarding piece copies the car's pose and bits, so it has to run after they are set and
    // before x and z are cleared below.
    RunChildTasks(car);
    DrawCar(car);
    // From here until the next PlaceCar the car keeps just its heading. The collision entries and
    // the boarding test in the next TrainStep therefore see an upright car, even on a slope.
    tw->rotation.x = tw->rotation.z = 0;
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void StartCars(Task* train) {
    for (int i = 0; i < 2; ++i) {
        Task* car = CreateChildTask(kTaskWork | kTaskExtWork, CarExec, train);
        if (car == nullptr) continue;
        // Mode 0 makes CarExec do its setup on the first run. That run waits for TrainStep to
        // reach RunChildTasks, so a train that starts Away sets up its cars once it has been
        // called.
        car->work->mode = 0;
        CarIndex(car->work) = i;
    }
}

// ---- the train ----

void ControlOff() { ClearPlayerInputFlag(2); }
void ControlOn() { SetPlayerInputFlag(2); }

// Sends the rider to the other field. The outside line leads to the interior's act 1; the inside
// line leads to the outside's act 1 at entrance 2 if the character's destination flag is set,
// otherwise to act 0 at entrance 5.
void RideArrives(const MonorailWork* w) {
    if (w->field == 1) {
        SetEntrance(2);
        RequestLevelAndAct(Level::SkarnholdIn, 1);
        return;
    }
    SetEntrance(2);
    if (GetLiftDestinationFlagByCharacter() != 0) {
        SetEntrance(2);
        RequestLevelAndAct(Level::SkarnholdOut, 1);
    } else {
        SetEntrance(5);
        RequestLevelAndAct(Level::SkarnholdOut, 0);
    }
}

// The arrival camera of the interior: after its first 60 steps of 0.5 the
// bridge is called out; it ends at 200.
void ArrivalCameraExec(Task* task) {
    TaskWork* tw = task->work;
    // Counting from 0, the value first exceeds 60 on run 121, at 60.5, and reaches 200 on run 400.
    // As a child of the train, this task advances only when TrainStep runs its children.
    tw->workFloatA += 0.5f;
    if (tw->mode == 0) {
        if (tw->workFloatA > 60.0f) {
            SetEventFlag(kBridgeOutFlag);
            tw->mode = 1;
            return;
        }
    } else if (tw->workFloatA >= 199.99f) {
        FreeTask(task);
        return;
    }
    // The interior's first camera action (the one the outside's departure
    // plays) at this frame; without one the camera keeps its mode.
    const CameraAction* camera = FieldSkies.departureCamera;
    if (camera != nullptr && camera->motion != nullptr) SetCameraExternalTarget(camera->motion, tw->workFloatA);
}

// Allocates the zeroed record that TrainStep and the cars work on. On failure the callers leave
// the mode at Start, so the next frame tries again.
bool StartTrain(Task* train, uint8_t field) {
    auto* w = static_cast<MonorailWork*>(AllocMemoryZero(1, sizeof(MonorailWork)));
    if (w == nullptr) return false;
    w->field = field;
    train->motionWork = HangRecord(w);
    train->destructor = ReleaseMonorailPart;
    train->display = NullFunction;
    *kLines[field].rider = 0;
    return true;
}

// One frame of the train: Away until called, then PullingIn, Arrived, DoorsOpen, Closing, Leaving
// and back to Away. A ride with a passenger ends in a level change instead of Away.
void TrainStep(Task* train) {
    if (GetStationFlagByCharacter() == 0) return;
    TaskWork* tw = train->work;
    MonorailWork* w = MonorailOf(train);
    if (tw->mode == MonorailMode::Inert) return;
    if (w == nullptr) return;
    const MonorailLine& line = LineOf(w);
    switch (tw->mode) {
    case MonorailMode::Away:
        // The flag is set by the call pillar and cleared when an empty train has left, which is
        // what ties the two machines together.
        if (GetEventFlag(kTrainCalledFlag) == 1) {
            w->distance = 0.0f;
            w->speed = line.callSpeed;
            ControlOff();
            PlaySound(563, nullptr, 0, 0);
            if (line.arrivalCamera) CreateChildTask(kTaskWork, ArrivalCameraExec, train);
            tw->mode = MonorailMode::PullingIn;
        }
        return; // the cars keep their last pose while the train is away
    case MonorailMode::PullingIn:
        // The first step uses the line's callSpeed; from then on the approach speed or the braking
        // below decides. Inside, with the platform at 928, braking starts at 728.
        w->distance += w->speed;
        if (w->distance < w->stopDistance - kBrakeFrom) {
            w->speed = kApproachSpeed;
        } else {
            w->speed -= w->speed * 0.05f;
            if (w->speed < kSlowest) w->speed = kSlowest;
        }
        if (w->distance >= w->stopDistance) {
            w->speed = 0.0f;
            // The last step may overshoot, so the distance is set to the exact platform position.
            w->distance = w->stopDistance;
            w->timer = kStopFrames;
            tw->mode = MonorailMode::Arrived;
            host::trace::event("field", "train at the platform");
        }
        break;
    case MonorailMode::Arrived:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            OpenMonorailDoors(&w->ramp);
            ControlOn();
            PlaySound(562, nullptr, 0, 0);
            tw->mode = MonorailMode::DoorsOpen;
        }
        break;
    case MonorailMode::DoorsOpen:
        if (!line.waitForRamp || w->ramp.state == RampState::Open) {
            // The cars run at the end of this function, so the test uses the poses and live bits
            // they left on the previous frame.
            if (const int32_t car = FindPlayerInMonorailCar(w)) {
                ControlOff();
                CloseMonorailDoors(&w->ramp);
                *line.rider = car;
                host::trace::event("field", "train boarded in car " + std::to_string(car));
                w->timer = kCloseFrames;
                tw->mode = MonorailMode::Closing;
            }
        }
        break;
    case MonorailMode::Closing:
        if (w->timer > 0) --w->timer;
        // Both conditions matter. After boarding, the ramp is shut in fewer than 50 frames and the
        // 60-frame timer decides; a train that starts in Closing has timer 0 and waits for the
        // ramp alone.
        if (w->timer == 0 && w->ramp.state == RampState::Closed) {
            if (*line.rider != 0) SavePlayerTaskFunctions(0);
            w->rideCounter = 0;
            tw->mode = MonorailMode::Leaving;
        }
        break;
    case MonorailMode::Leaving:
        // The speed climbs toward 2.0, where the 5% loss equals the 0.1 gain: from rest it runs
        // 0.1, 0.195, 0.285.
        w->speed = w->speed - w->speed * 0.05f + 0.1f;
        w->distance += w->speed;
        if (*line.rider != 0) {
            // Testing for equality while still counting makes the level request go out once, on
            // the 61st frame of the ride, however far the train has come.
            if (w->rideCounter++ == kRideFrames) RideArrives(w);
        } else if (w->distance >= w->total) {
            tw->mode = MonorailMode::Away;
            // If the flag stayed set, the next frame in Away would take it for a new call.
            // Clearing it also lets the pillar offer the button again.
            ClearEventFlag(kTrainCalledFlag);
        }
        break;
    default: break;
    }
    // The ramp goes before the cars so that their doors and live bits use this frame's factor.
    StepMonorailRamp(&w->ramp);
    RunChildTasks(train);
}

// Until the character's station flag is set nothing is created. The setup frame returns without
// stepping; TrainStep takes over on the next one.
void MonorailInExec(Task* train) {
    if (GetStationFlagByCharacter() == 0) return;
    TaskWork* tw = train->work;
    if (tw->mode == MonorailMode::Start) {
        if (!StartTrain(train, 0)) return;
        MonorailWork* w = MonorailOf(train);
        w->path = SkInsideMotion(6);
        BuildSegments(w);
        w->stopDistance = 928.0f;
        StartCars(train);
        // At entrance 9 the train stands at the start of its path with its doors closing. It has
        // no rider, so it travels the whole path empty and then turns Away.
        if (GetEntrance() == 9) {
            ControlOff();
            CloseMonorailDoors(&w->ramp);
            tw->mode = MonorailMode::Closing;
        } else {
            tw->mode = MonorailMode::Away;
        }
        return;
    }
    TrainStep(train);
}

// Acts 0 and 1 have their own path and platform position. In other acts the train goes Inert
// before a record is allocated, and TrainStep then ignores it.
void MonorailOutExec(Task* train) {
    if (GetStationFlagByCharacter() == 0) return;
    TaskWork* tw = train->work;
    if (tw->mode == MonorailMode::Start) {
        if (CurrentAct != 0 && CurrentAct != 1) {
            tw->mode = MonorailMode::Inert;
            return;
        }
        if (!StartTrain(train, 1)) return;
        MonorailWork* w = MonorailOf(train);
        w->path = SkOutsideMotion(CurrentAct == 0 ? 0 : 1);
        BuildSegments(w);
        w->stopDistance = CurrentAct == 0 ? 480.0f : 1400.0f;
        StartCars(train);
        tw->mode = MonorailMode::Away;
        return;
    }
    TrainStep(train);
}

// ---- the call pillar ----

struct StationRow {
    // The numbers in the next row are arguments for this lookup. The row is chosen by the pillar's
    // spareByteB, 0 inside and 1 outside.
    ObjectNode* (*object)(int);
    int pillarCollision, button, pillar, glowA, glowB, buttonDraw;
    uint32_t buttonShown, buttonHidden; // the button's picture with and without the call offered
};
const StationRow kStations[2] = {
    {SkInsideObject, 33, 34, 29, 31, 32, 30, 53, 54},
    {SkOutsideObject, 40, 41, 36, 38, 39, 37, 123, 124},
};

namespace Pillar {
enum : int8_t { Start = 0, Ready = 1, Dark = 2, Called = 3, Pressing = 4 };
}
// kButtonShown is the same bit that the cars use for fully open doors; here it sits in the
// pillar's own flags, so the two do not meet.
constexpr uint16_t kStationLit = kFieldFlag400, kButtonShown = kFieldFlag200;
constexpr float kStationReach = 50.0f;

const StationRow& StationOf(const TaskWork* tw) { return kStations[tw->spareByteB]; }
float& Glow(TaskWork* tw) { return tw->workFloatA; }
// A latch: ButtonExec sets it and StartStation alone clears it, so stepping off the button does
// not stop the count that leads to the press.
uint8_t& StoodOn(TaskWork* tw) { return tw->spareByteA; }
int32_t& PressCounter(TaskWork* tw) { return tw->workIntB; }
uint16_t& PressAngle(TaskWork* tw) { return tw->spareWord; }
// The glow's texture u; the pillar never turns about x.
int32_t& GlowScroll(TaskWork* tw) { return tw->rotation.x; }

// The glow's band runs round the pillar: the four corners of its first mesh
// take u = s + 251, s, s + 251, s, and s steps by 4 within a repeat either way.
void ScrollGlow(TaskWork* tw) {
    const ObjectNode* glow = StationOf(tw).object(StationOf(tw).glowB);
    const auto* model = glow != nullptr ? static_cast<const Model*>(glow->model) : nullptr;
    if (model != nullptr && model->meshCount > 0 && model->meshes[0].uvs != nullptr &&
        MeshUvPairs(&model->meshes[0]) >= 4) {
        // These are the model's own coordinates, rewritten in place; they count from the next time
        // the mesh is drawn.
        int16_t* uv = model->meshes[0].uvs;
        const int32_t s = GlowScroll(tw);
        for (int i = 0; i < 4; ++i) uv[2 * i] = static_cast<int16_t>((i & 1) == 0 ? s + 251 : s);
    }
    GlowScroll(tw) += 4;
    // Stepping back by 510 keeps the value small enough for the int16_t coordinates: 252 becomes
    // 256 and then -254.
    if (GlowScroll(tw) > 255) GlowScroll(tw) -= 510;
}

void ButtonExec(Task* button) {
    TaskWork* tw = button->work;
    TaskWork* pillar = button->parent->work;
    if (IsPlayerOnObject(0, button) != 0) StoodOn(pillar) = 1;
    // The button copies the pillar's live bit, so PillarExec has to settle that bit before it runs
    // its children.
    tw->flags = static_cast<uint16_t>((tw->flags & ~kFieldLive) | (pillar->flags & kFieldLive));
}

void DrawPillar(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const StationRow& row = StationOf(tw);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (ObjectNode* p = row.object(row.pillar)) DrawObjectCulled(p, 1.0f);
    // -1 is fully faded and 0 is full strength; near -1 the two glow objects are not drawn at all.
    if (Glow(tw) > -0.99f) {
        // The glow sees through onto what is drawn after it: it waits for the late pass.
        SetMaterial(Glow(tw), 0.0f, 0.0f, 0.0f);
        if (ObjectNode* a = row.object(row.glowA)) LateDrawObjectCulled(a, 0, 1.0f);
        if (ObjectNode* b = row.object(row.glowB)) LateDrawObjectCulled(b, 0, 1.0f);
        ResetMaterial();
    }
    // The press follows half a sine wave: at angle 16384 the button is one unit down, and by 32768
    // it is back up. The pillar is drawn before this shift, so just the button sinks.
    const float sink = PressAngle(tw) != 0 ? kvSin(PressAngle(tw)) : 0.0f;
    kvTranslate(nullptr, 0.0f, -sink, 0.0f);
    if (ObjectNode* b = row.object(row.buttonDraw)) {
        // The picture is written into the button's own model before each draw, so the flag decides
        // it anew every time.
        auto* model = static_cast<Model*>(b->model);
        if (model != nullptr && model->materialCount > 0)
            model->materials[0].texture = (tw->flags & kButtonShown) != 0 ? row.buttonShown : row.buttonHidden;
        DrawObjectCulled(b, 1.0f);
    }
    kvPopMatrix1();
}

// Dark waits for the character's station flag, Ready for a player or a call, Pressing for the
// button's movement, and Called for the train to leave again. The glow and its texture are updated
// whatever the state.
void PillarExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Pillar::Dark:
        if (GetStationFlagByCharacter() != 0) {
            tw->flags |= kStationLit;
            tw->mode = Pillar::Ready;
        }
        break;
    case Pillar::Ready:
        if (GetEventFlag(kTrainCalledFlag) == 1) {
            tw->flags &= static_cast<uint16_t>(~(kButtonShown | kStationLit));
            tw->mode = Pillar::Called;
        } else if (StoodOn(tw) != 0) {
            // The post-increment compares the old count, so the press starts on the 21st Ready
            // frame after the latch is set.
            if (PressCounter(tw)++ == 20) {
                PlaySound(568, nullptr, 0, 0);
                PressAngle(tw) = 0;
                tw->mode = Pillar::Pressing;
            }
        }
        break;
    case Pillar::Pressing:
        // Sixteen steps of 2048 make 32768, so the train is called once the button has risen
        // again, 16 frames after the press began.
        PressAngle(tw) = static_cast<uint16_t>(PressAngle(tw) + 2048);
        if (PressAngle(tw) >= 32768) {
            PressAngle(tw) = 0;
            SetEventFlag(kTrainCalledFlag);
            host::trace::event("field", "train called");
            tw->flags &= static_cast<uint16_t>(~(kButtonShown | kStationLit));
            tw->mode = Pillar::Called;
        }
        break;
    case Pillar::Called:
        if (GetEventFlag(kTrainCalledFlag) == 0) {
            tw->flags |= kButtonShown | kStationLit;
            tw->mode = Pillar::Ready;
        }
        break;
    default: break;
    }
    // Tests the glow before this frame's fade, so the texture stands still while the glow is fully
    // off.
    if (Glow(tw) > -1.0f) ScrollGlow(tw);
    if ((tw->flags & kStationLit) != 0) {
        // A step of 0.02 fades the glow between -1 and 0 in about 50 frames, held to that range at
        // both ends.
        Glow(tw) = Glow(tw) + 0.02f > 0.0f ? 0.0f : Glow(tw) + 0.02f;
    } else {
        Glow(tw) = Glow(tw) - 0.02f < -1.0f ? -1.0f : Glow(tw) - 0.02f;
    }
    SetLiveWhenPlayer0Near(tw, kStationReach);
    RunChildTasks(task);
    DrawPillar(task);
}

// The field number goes in first because StationOf reads it to find the row. The pillar starts
// unlit with its button picture shown, and Dark lights it as soon as the character's flag allows.
void StartStation(Task* task, uint8_t field) {
    TaskWork* tw = task->work;
    tw->spareByteB = field;
    const StationRow& row = StationOf(tw);
    AttachFieldNode(task, row.object(row.pillarCollision), 0x14, 0x40000001, tw->position, tw->rotation.y);
    if (Task* button = CreateChildTask(kTaskWork | kTaskExtWork, ButtonExec, task)) {
        // The button is a separate child with its own collision node, so standing on it can be
        // told apart from touching the pillar.
        button->destructor = ReleaseDynamicObject;
        button->work->position = tw->position;
        button->work->rotation.y = tw->rotation.y;
        AttachFieldNode(button, row.object(row.button), 0x10, 0x40000001, tw->position, tw->rotation.y);
    }
    tw->rotation.x = tw->rotation.z = 0;
    Glow(tw) = -1.0f;
    GlowScroll(tw) = 0;
    PressAngle(tw) = 0;
    PressCounter(tw) = 0;
    StoodOn(tw) = 0;
    tw->flags = static_cast<uint16_t>((tw->flags & ~kStationLit) | kButtonShown);
    task->destructor = FreeDynColAndDelete;
    task->display = DrawPillar;
    task->exec = PillarExec;
    tw->mode = Pillar::Dark;
}

} // namespace

MonorailWork* MonorailOf(Task* train) {
    return train != nullptr && train->motionWork != nullptr ? HungRecord<MonorailWork>(train->motionWork) : nullptr;
}

// Builds a collision node of the car's own that borrows the model of collisionObject; PlaceCar
// moves it afterwards. With a null collisionObject, or no free node, the car is drawn but has no
// such node.
void SetupMonorailCarCollision(Task* car, ObjectNode* drawTree, const ObjectNode* collisionObject) {
    TaskWork* tw = car->work;
    tw->workPtrA = drawTree;
    if (collisionObject != nullptr) {
        if (ObjectNode* node = AllocDynamicObject()) {
            node->flags = 0x10;
            node->model = collisionObject->model;
            node->position = {};
            node->rotation[0] = node->rotation[1] = node->rotation[2] = 0;
            node->scale = {1.0f, 1.0f, 1.0f};
            node->child = node->sibling = nullptr;
            tw->objectPtr = node;
            RegisterDynamicCollision(kCarRegisterFlags, car, node);
        }
    }
    tw->flags &= static_cast<uint16_t>(~kFieldLive);
}

// Children go first, since the cars find this record through their parent. The segment list must
// be freed before the record that holds its pointer; clearing motionWork then makes MonorailOf
// return null.
void ReleaseMonorailPart(Task* task) {
    DestroyChildTasks(task);
    if (MonorailWork* w = MonorailOf(task)) {
        if (w->segments != nullptr) FreeMemory(w->segments);
        FreeMemory(w);
        task->motionWork = nullptr;
    }
}

int32_t FindPlayerInMonorailCar(const MonorailWork* w) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (w == nullptr || p == nullptr) return 0;
    const MonorailLine& line = LineOf(w);
    for (int i = 0; i < 2; ++i) {
        const TaskWork* car = w->cars[i];
        if (car == nullptr || (car->flags & kFieldLive) == 0) continue;
        Matrix m;
        kvLoadIdentity(&m);
        // The same order of turns as in DrawCar; inverted, the matrix brings the player into the
        // car's own frame, where the limits below are fixed numbers.
        kvTranslate(&m, car->position.x, car->position.y, car->position.z);
        kvRotateX(&m, car->rotation.x);
        kvRotateY(&m, car->rotation.y);
        kvRotateZ(&m, car->rotation.z);
        kvInvertMatrix(&m);
        Vec3 local{};
        kvTransformPoint(&m, &p->position, &local);
        // A player 40 below the car's origin and centred in it passes: -40 lies between the floor
        // at about -45 and -30.
        if (local.x > -20.0f && local.x < 20.0f && local.y > line.floorY[i] && local.y < -30.0f && local.z > -10.0f &&
            local.z < 6.0f)
            return i + 1;
    }
    return 0;
}

void ObjMonorailInMain(Task* task) {
    task->exec = MonorailInExec;
    task->work->mode = MonorailMode::Start;
}
void ObjMonorailOutMain(Task* task) {
    task->exec = MonorailOutExec;
    task->work->mode = MonorailMode::Start;
}
void ObjStationInMain(Task* task) { StartStation(task, 0); }
void ObjStationOutMain(Task* task) { StartStation(task, 1); }
