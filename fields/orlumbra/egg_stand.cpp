/*
 * Runs a stand that pushes an egg into the water, and the egg task that the player can then carry.
 * EggStandMain sets up the stand and hands over to StandExec, which makes sure an egg exists,
 * advances StepStand and refits the collision shapes. While StandHoldsEgg is set, StepStand moves
 * the egg and EggExec only draws it and checks the level. On arrival the flag is cleared and
 * EggExec takes over. FieldEgg names the one accepted egg, and EggArrived decides where a
 * replacement appears and whether a new stand starts already finished.
 */
#include "fields/orlumbra/egg_stand.h"

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "host/trace.h"
#include "objects/effects/effect_tasks.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

Task* FieldEgg = nullptr;
int32_t StandHoldsEgg = 0, EggArrived = 0;

uint8_t& EggStandStateOf(TaskWork* tw) { return tw->spareByteA; }
float& EggStandSlide(TaskWork* tw) { return tw->objectFloat; }
float& EggStandLift(TaskWork* tw) { return tw->workFloatA; }
int32_t& EggIdleFrames(TaskWork* tw) { return tw->workIntA; }

namespace {

constexpr int kStandObject = 68;
constexpr float kSlideEnd = 27.0f, kLiftEnd = 50.0f;
constexpr Vec3 kEggOnStand = {-150.803f, 56.095f, -177.572f};
constexpr Vec3 kEggAfterArrival = {75.3f, -27.0f, -38.5f};
constexpr float kEggGravity = 0.02f, kEggFallLimit = -6.0f;

// Carried from step to step by StepStand and held once for the program rather than per task, so
// they serve a single stand.
Vec3 EggVelocity{}, DriftDirection{};

// The phase is kept in the stand's work, the level and act word below in the egg's.
int16_t& BobPhase(TaskWork* tw) { return tw->spareHalf; }
uint16_t& EggLevelAct(TaskWork* tw) { return tw->spareWord; }

const ObjectNode* Slider() {
    const ObjectNode* stand = Orlumbra.objects[kStandObject];
    return stand != nullptr ? stand->child : nullptr;
}
// The model tree hangs the slider under the stand and the lifting part beside the slider, so a
// missing slider also means no lifting part.
const ObjectNode* LiftingPart() {
    const ObjectNode* slider = Slider();
    return slider != nullptr ? slider->sibling : nullptr;
}

// The centres stay zero here because EggStandMain and FitStandShapes fill them in from the model
// nodes. Row 0 follows the slider and row 1 the lifting part; StepStand relies on that order.
constexpr CollisionEntry kStandRows[2] = {
    {0, kShapeBox, 0x77, 0xE0, 0, {0, 0, 0}, 23.0f, 9.0f, 28.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0xE0, 0, {0, 0, 0}, 15.0f, 12.5f, 28.5f, 0, {0, 0, 0}},
};
constexpr CollisionEntry kEggRows[2] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0x2400, {0, 2, 0}, 5.5f, 4.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0x2000, {0, 2, 0}, 2.0f, 4.0f, 0, 0, {0, 0, 0}},
};
constexpr ShockRingParams kRipple = {0.09f, 0, 3.4f};

// ---- the egg ----

void EggEnd(Task* task) {
    // Clears the pointer only for the egg that owns it, so the end of another task cannot make the
    // field forget the current egg.
    if (FieldEgg == task) FieldEgg = nullptr;
}

void DrawEgg(Task* task) {
    TaskWork* tw = task->work;
    if (PlayerTasks[0] == nullptr || PlayerTasks[0]->exec == nullptr) return;
    ObjectNode* egg = Orlumbra.builtIn.egg;
    if (egg == nullptr) return;
    SetTexlist(Orlumbra.builtIn.eggTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(egg, 1.0f);
    kvPopMatrix1();
}

bool Held(const TaskWork* tw) { return (tw->flags & kObjectHeld) != 0; }

void EggExec(Task* task) {
    TaskWork* tw = task->work;
    // Level in the high byte, act in the low one: level 2, act 1 gives 0x0201.
    const uint16_t here = static_cast<uint16_t>((CurrentLevel << 8) | (CurrentAct & 0xFF));
    if ((EggLevelAct(tw) >> 8) != (here >> 8)) {
        FreeTask(task);
        return;
    }
    // Within the same level, a change of act frees an egg left lying, while a carried one takes on
    // the new act and goes along with the player.
    if (EggLevelAct(tw) != here) {
        if (tw->mode != kEggCarried) {
            FreeTask(task);
            return;
        }
        EggLevelAct(tw) = here;
    }
    DrawEgg(task);
    // The stand is still moving the egg, so gravity, the idle count and pick-up must wait or they
    // would work against StepStand.
    if (StandHoldsEgg != 0) return;
    if (tw->mode == kEggLying) {
        MoveObjectWithGravity(task);
        // The count grows only while the egg lies loose, and the egg goes on step 1801. A running
        // StandExec then finds FieldEgg empty and makes a new one.
        if (++EggIdleFrames(tw) > kEggIdleLimit) {
            FreeTask(task);
            return;
        }
        if (Held(tw)) {
            SetPlayerCarryKind(0, kCarryKindEgg);
            tw->mode = kEggCarried;
        }
    } else {
        if (PlayerTaskWorks[0] != nullptr) tw->rotation.y = -PlayerTaskWorks[0]->rotation.y;
        MoveObjectWithGravity(task);
        if (!Held(tw)) {
            SetPlayerCarryKind(0, 0);
            // Putting the egg down restarts the whole idle allowance.
            EggIdleFrames(tw) = 0;
            tw->mode = kEggLying;
        }
    }
}

// ---- the stand ----

void DrawStand(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* stand = Orlumbra.objects[kStandObject];
    if (stand == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (stand->model != nullptr) DrawModel(static_cast<Model*>(stand->model));
    if (const ObjectNode* slider = Slider(); slider != nullptr && slider->model != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, slider->position.x, slider->position.y, slider->position.z);
        if (slider->rotation[1] != 0) kvRotateY(nullptr, slider->rotation[1]);
        // Applied after the slider's own turn, so the slide runs along the slider's turned x axis;
        // FitStandShapes has to match this.
        kvTranslate(nullptr, EggStandSlide(tw), 0.0f, 0.0f);
        DrawModel(static_cast<Model*>(slider->model));
        kvPopMatrix1();
    }
    if (const ObjectNode* lift = LiftingPart(); lift != nullptr && lift->model != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, lift->position.x, lift->position.y, lift->position.z + EggStandLift(tw));
        DrawModel(static_cast<Model*>(lift->model));
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

// The egg where the stand keeps it: on the stand before it first arrived,
// by the resting spot after.
bool MakeEgg(const TaskWork* tw) {
    Task* egg = CreateTask(kTaskWork | kTaskMotionWork, 3, CreateCarriedEgg);
    if (egg == nullptr) return false;
    // The resting place is already in field coordinates, while the place on the stand is relative
    // to it and must be turned and moved with the stand.
    if (EggArrived != 0) {
        egg->work->position = kEggAfterArrival;
    } else {
        Matrix m;
        kvLoadIdentity(&m);
        kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
        kvRotateY(&m, tw->rotation.y);
        kvTransformPoint(&m, &kEggOnStand, &egg->work->position);
    }
    // Called directly so that the egg is accepted or refused at once. A refusal frees the task and
    // leaves FieldEgg unchanged, which the comparison below reports as false.
    CreateCarriedEgg(egg);
    return FieldEgg == egg;
}

void FitStandShapes(TaskWork* tw) {
    CollisionInfo* info = tw->collision;
    const ObjectNode* slider = Slider();
    const ObjectNode* lift = LiftingPart();
    if (info == nullptr || info->entryCount < 2 || slider == nullptr || lift == nullptr) return;
    const float slide = EggStandSlide(tw);
    // Turns the slide into x and z offsets to match the drawing: with no rotation, a slide of 27
    // adds 27 to x and nothing to z.
    info->entries[0].centre = {slider->position.x + kvCos(slider->rotation[1]) * slide, slider->position.y,
                               slider->position.z - kvSin(slider->rotation[1]) * slide};
    info->entries[1].centre.z = lift->position.z + EggStandLift(tw);
}

void StepStand(TaskWork* tw, TaskWork* egg) {
    uint8_t& state = EggStandStateOf(tw);
    switch (state) {
    case kStandWaiting: {
        const CollisionInfo* info = tw->collision;
        // Only a hit on entry 0, the slider's box, starts the sequence; striking the other box
        // does nothing.
        if ((tw->flags & kWorkHit) != 0 && info != nullptr && info->lastOwnEntry == 0) {
            state = kStandSliding;
            host::trace::event("field", "egg stand struck");
        }
        break;
    }
    case kStandSliding:
        // At 0.3 a step, the full 27 takes about 90 steps.
        EggStandSlide(tw) += 0.3f;
        if (EggStandSlide(tw) >= kSlideEnd) {
            EggStandSlide(tw) = kSlideEnd;
            // Points along the stand's own z axis, the way the lifting part moves. Both go 2 units
            // a step, so the egg keeps pace with the part for 25 steps, 50 units in all.
            EggVelocity = {2.0f * kvSin(tw->rotation.y), 0.0f, 2.0f * kvCos(tw->rotation.y)};
            state = kStandPushing;
        }
        break;
    case kStandPushing:
        egg->position.x += EggVelocity.x;
        egg->position.z += EggVelocity.z;
        EggStandLift(tw) += 2.0f;
        if (EggStandLift(tw) >= kLiftEnd) {
            EggStandLift(tw) = kLiftEnd;
            state = kStandFalling;
            host::trace::event("field", "egg stand drops the egg");
        }
        break;
    case kStandFalling:
        EggVelocity.x *= 0.95f;
        EggVelocity.z *= 0.95f;
        // The fall gains 0.02 a step and stops growing at 6 units a step; the sideways push fades
        // by 5 percent each step.
        EggVelocity.y = EggVelocity.y - kEggGravity < kEggFallLimit ? kEggFallLimit : EggVelocity.y - kEggGravity;
        egg->position = {egg->position.x + EggVelocity.x, egg->position.y + EggVelocity.y,
                         egg->position.z + EggVelocity.z};
        if (egg->position.y <= kEggWaterLevel) {
            egg->position.y = kEggWaterLevel;
            const float dx = kEggRestingSpot.x - egg->position.x, dz = kEggRestingSpot.z - egg->position.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // A unit vector towards the resting spot; an egg landing exactly on it gets a zero
            // direction instead of a division by zero.
            DriftDirection = d > 0.0f ? Vec3{dx / d, 0.0f, dz / d} : Vec3{0.0f, 0.0f, 0.0f};
            BobPhase(tw) = 0;
            state = kStandDrifting;
            host::trace::event("field", "egg in the water");
        }
        break;
    case kStandDrifting: {
        // Push and drag balance out: along the drift direction the speed settles near 0.14 a step,
        // since (0.14 + 0.035) * 0.8 = 0.14.
        EggVelocity.x = (EggVelocity.x + DriftDirection.x * 0.035f) * 0.8f;
        EggVelocity.z = (EggVelocity.z + DriftDirection.z * 0.035f) * 0.8f;
        egg->position.x += EggVelocity.x;
        egg->position.z += EggVelocity.z;
        egg->position.y = kvSin(BobPhase(tw)) * 0.3f + kEggWaterLevel;
        // 32 steps of 2048 make 65536, so the 16-bit phase wraps back to its start and the bobbing
        // repeats.
        BobPhase(tw) = static_cast<int16_t>(BobPhase(tw) + 2048);
        if (Random01() < 0.1f) {
            const Vec3 at = {egg->position.x, kEggWaterLevel, egg->position.z};
            SpawnShockRing(&at, &kRipple, 0.1f);
        }
        // Each product turns zero or negative once the egg has reached or passed the spot on that
        // axis, so overshooting still counts as arrival. A zero direction passes at once.
        if ((kEggRestingSpot.x - egg->position.x) * DriftDirection.x <= 0.0f &&
            (kEggRestingSpot.z - egg->position.z) * DriftDirection.z <= 0.0f) {
            // EggArrived outlives the stand task, so a stand made later starts finished. Clearing
            // StandHoldsEgg lets EggExec begin its own logic.
            EggArrived = 1;
            StandHoldsEgg = 0;
            state = kStandDone;
            host::trace::event("field", "egg at its resting spot");
        }
        break;
    }
    default: break;
    }
}

// Releases the egg if the stand ends midway; otherwise EggExec would go on waiting for a stand
// that is gone.
void StandEnd(Task*) { StandHoldsEgg = 0; }

void StandExec(Task* task) {
    TaskWork* tw = task->work;
    DrawStand(task);
    // Without an egg (the story keeps it away) the stand still stands: its
    // shapes stay solid, but its steps, which move the egg, wait.
    if (FieldEgg != nullptr || MakeEgg(tw)) StepStand(tw, FieldEgg->work);
    FitStandShapes(tw);
    RegisterCollision(tw);
}

} // namespace

void EggStandMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawStand;
    task->destructor = StandEnd;
    InitCollision(task, kStandRows, 2, 4);
    if (CollisionInfo* info = tw->collision) {
        info->radius = 250.0f;
        // Sets the parts of the shapes that stay fixed while the stand moves; FitStandShapes
        // updates what changes.
        if (const ObjectNode* slider = Slider()) {
            info->entries[0].centre.y = slider->position.y;
            info->entries[0].rotation[1] = slider->rotation[1];
        }
        if (const ObjectNode* lift = LiftingPart()) {
            info->entries[1].centre.x = lift->position.x;
            info->entries[1].centre.y = lift->position.y;
        }
    }
    if (EggArrived != 0) {
        EggStandSlide(tw) = kSlideEnd;
        EggStandLift(tw) = kLiftEnd;
        EggStandStateOf(tw) = kStandDone;
        StandHoldsEgg = 0;
    } else {
        EggStandSlide(tw) = 0.0f;
        EggStandLift(tw) = 0.0f;
        EggStandStateOf(tw) = kStandWaiting;
        StandHoldsEgg = 1;
    }
    EggVelocity = {};
    tw->mode = 1;
    task->exec = StandExec;
    // Runs the first step right away, so the egg exists and the shapes are fitted and registered
    // before the next turn.
    StandExec(task);
}

void CreateCarriedEgg(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    EggLevelAct(tw) = 0;
    // Refuses when the flag keeps the egg away or another egg is already in the field. The same
    // task may pass again, since FieldEgg may already be this one.
    if (GetEventFlag(kNoEggFlag) != 0 || (FieldEgg != nullptr && FieldEgg != task)) {
        FreeTask(task);
        return;
    }
    FieldEgg = task;
    EggLevelAct(tw) = static_cast<uint16_t>((CurrentLevel << 8) | (CurrentAct & 0xFF));
    InitCollision(task, kEggRows, 2, 4);
    if (tw->collision != nullptr) tw->collision->radius = 50.0f;
    SetCollisionPreset(tw, task->motionWork, 4);
    tw->flags |= 0x0002;
    EggIdleFrames(tw) = 0;
    task->display = DrawEgg;
    task->destructor = EggEnd;
    task->exec = EggExec;
    tw->mode = kEggLying;
}
