// The objects the set files place along the rail: small fighters, twin
// fighters, drifting furniture, mines, gun towers with their shells, arms,
// a rocket and the large pursuer. All of them hold still while the stage is
// over.
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/debris_burst.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

namespace {

namespace PlacedMode {
// Each object is a task that moves through these modes, at most one switch case per pass. Start
// sets up the collision, Live draws, registers the collision and looks for a hit, and Ending plays
// out the loss. A mode without a case of its own lands in the default, which removes the object,
// except in the gun tower. The pursuer has no switch and copies its mode from
// NimbrelStage.pursuerMode.
enum : int8_t { Start = 0, Live = 1, Wrecked = 2, Ending = 3, End = 4 };
}

constexpr float kTowerRegister2 = 9000000.0f;  // 3000 units
// Both limits are squared and compared with squared camera distances. A tower between 3000 and
// 5000 units away can therefore fire while it does not yet register its own collision.
constexpr float kTowerFire2 = 25000000.0f;     // 5000 units

// Firing windows of the gun towers by row: start and end stage frames.
struct TowerWindow {
    // The end is exclusive. The start is brought forward by a random 0 to 119 frames when it is
    // tested.
    int32_t start, end;
    int32_t unused[3];
};
// The row number comes from the placed tower's scale.x. Rows 0 and 1 span more frames than either
// rail has points (9000 and 10400), while rows 16 and 17 start far beyond both.
constexpr TowerWindow kTowerWindows[20] = {
    {0, 30000, {}},       {0, 30000, {}},       {4100, 4490, {}},     {4430, 4650, {}},     {5960, 6100, {}},
    {6600, 6660, {}},     {9355, 9510, {}},     {9085, 9310, {}},     {8950, 9080, {}},     {8550, 8750, {}},
    {8650, 8800, {}},     {8750, 8850, {}},     {7860, 8010, {}},     {3700, 4000, {}},     {4350, 4450, {}},
    {4450, 4650, {}},     {30000, 30000, {}},   {30000, 30000, {}},   {6330, 6750, {}},     {6330, 6750, {}},
};

// One 16-bit counter serves as the shell's lifetime, the length of a wreck's fall and the tower's
// reload time, so a mode that needs it has to set it on entry.
int16_t& Countdown(TaskWork* tw) { return tw->spareHalf; }
// The flag stays set until ClearHit, so the callers clear it at once to count a hit a single time.
bool Hit(const TaskWork* tw) { return (tw->flags & kWorkDamaged) != 0; }
void ClearHit(TaskWork* tw) { tw->flags &= ~kWorkDamaged; }
void Spark(const TaskWork* tw, float size = 3.0f) { SpawnSpriteFxStatic(&tw->position, size); }

// Builds one sphere, or two set apart along x: the twin fighter's spread of 20 puts them at x +20
// and -20. The count must be 1 or 2, because the array holds two entries and InitCollision gets
// the count as passed.
void Sphere(Task* t, float radius, Vec3 centre, uint8_t kind, uint32_t count = 1, float spread = 0.0f) {
    CollisionEntry e[2]{};
    for (uint32_t i = 0; i < count && i < 2; ++i) {
        e[i].shape = kShapeSphere;
        e[i].flags = kEntryDamageable;
        e[i].damage = 0x20 | 1;
        e[i].a = radius;
        e[i].centre = {centre.x + (i == 0 ? spread : -spread), centre.y, centre.z};
    }
    InitCollision(t, e, count, kind);
}

// Leaves its matrix on the stack, so the caller has to finish with kvPopMatrix1. The order z, x, y
// matters, since turns about different axes do not commute.
void PushPose(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

void DrawActionAt(const TaskWork* tw, const Action* a, float frame, float scale = 1.0f) {
    // Drawing waits for the pass with no logic passes left, while the callers step frames and
    // positions on the other passes too. Returning before PushPose keeps the matrix stack
    // balanced.
    if (LogicPassesLeft != 0 || a == nullptr) return;
    SetTexlist(NimbrelModels.texlists[0]);
    PushPose(tw);
    // Applied after the pose, so it enlarges the model about its own origin without shifting its
    // place. The work's scale fields are not used here; several kinds keep other values in them.
    if (scale != 1.0f) kvScale(nullptr, scale, scale, scale);
    DrawAction(a, frame);
    kvPopMatrix1();
}

void DrawNodeAt(const TaskWork* tw, ObjectNode* node) {
    if (LogicPassesLeft != 0 || node == nullptr) return;
    SetTexlist(NimbrelModels.texlists[0]);
    PushPose(tw);
    DrawObjectCulled(node, 1.0f);
    kvPopMatrix1();
}

void End(Task* t) { KillObjectAndForget(t); }

// The placed kinds that leave at once when the flagship fight begins.
bool RetireForFight(Task* t) {
    // A caller that gets true returns at once and does nothing more with the object.
    if (NimbrelStage.stageMode != NimbrelMode::FlagshipFight) return false;
    End(t);
    return true;
}

// Shared setup for the Start pass, run before Sphere. The rocket and the tower shell do without it
// and leave through DestroyTask instead of End.
void Start(Task* t) {
    t->destructor = NullFunction;
    AllocEnemyWork(t, t->work);
}

float Rand10() { return static_cast<float>(crt_rand()) * 10.0f / 32768.0f; }

// ---- ZAKO1 ----

void DrawZako(Task* t) {
    const TaskWork* tw = t->work;
    // 250000 is 500 squared, so the simpler model takes over from 500 units on. Without a camera
    // view the near model is drawn.
    const bool far = CameraView && DistanceSquared3(&tw->position, &CameraView->position) >= 250000.0f;
    DrawActionAt(tw, far ? NimbrelModels.fighterFar[0] : NimbrelModels.fighterNear[0], tw->workFloatA);
}

// The last frame is included: with 14 the counter runs 0 to 14 and then restarts, which fits the
// fighter's 15-frame action.
void Animate(TaskWork* tw, float last) { tw->workFloatA = tw->workFloatA >= last ? 0.0f : tw->workFloatA + 1.0f; }

// ---- HODAI shell ----

void NimbrelTowerShell(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    switch (tw->mode) {
    case PlacedMode::Start: {
        Sphere(t, 30.0f, {}, 3);
        // Aims at a rail point 0 to 99 frames ahead of the stage frame; a random value of 16384
        // gives 50.
        const int32_t ahead = NimbrelStage.stageFrame + crt_rand() * 100 / 32768;
        const Vec3 aim = NimbrelRailPoint(ahead);
        NimbrelAnglesToward({aim.x - tw->position.x, aim.y - tw->position.y, aim.z - tw->position.z}, &tw->rotation.x,
                            &tw->rotation.y);
        // The scale fields hold the velocity from here on. At 30 units a pass for 120 passes, the
        // shell covers at most 3600 units.
        tw->scale = NimbrelTurn({0.0f, 0.0f, 30.0f}, tw->rotation.x, tw->rotation.y, 0);
        Countdown(tw) = 120;
        tw->mode = PlacedMode::Live;
        break;
    }
    case PlacedMode::Live:
        if (LogicPassesLeft == 0 && NimbrelModels.towerShell) {
            PushPose(tw);
            // Mirrors the model along z alone, which DrawActionAt cannot do because it takes one
            // scale for all three axes.
            kvScale(nullptr, 1.0f, 1.0f, -1.0f);
            DrawAction(NimbrelModels.towerShell, tw->workFloatA);
            kvPopMatrix1();
        }
        tw->workFloatA = tw->workFloatA + 1.0f > 60.0f ? 0.0f : tw->workFloatA + 1.0f;
        tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
        if (--Countdown(tw) < 1) tw->mode = PlacedMode::Ending;
        if (Hit(tw)) {
            ClearHit(tw);
            // The lock slots hold plain Task pointers, so the lock is released while the shell
            // still exists.
            NimbrelReleaseLock(t);
            AddNimbrelScore(5, tw);
            tw->mode = PlacedMode::Ending;
            Spark(tw);
            PlaySound(711, nullptr, 0, 0);
        }
        RegisterCollision(tw);
        break;
    default:
        DestroyTask(t);
        break;
    }
}

// ---- pursuer ----

// The four counters of the pursuer's actions: work A and the scale fields.
float* PursuerCounter(TaskWork* tw, int i) {
    // The index must be 0 to 3. The pursuer can give up its scale fields because its parts are
    // drawn at scale 1.
    float* c[4] = {&tw->workFloatA, &tw->scale.x, &tw->scale.y, &tw->scale.z};
    return c[i];
}

void StepPursuer(TaskWork* tw) {
    for (int i = 0; i < 4; ++i) {
        const Action* a = NimbrelModels.pursuer[i];
        if (LogicPassesLeft == 0) DrawActionAt(tw, a, *PursuerCounter(tw, i));
        float& c = *PursuerCounter(tw, i);
        c += 1.0f;
        // Each part wraps at its own motion's length: with 60, 40, 40 and 30 frames they all meet
        // at frame 0 again every 120 passes. A missing action or motion gives 0, which holds the
        // counter at 0.
        const float n = a && a->motion ? static_cast<float>(a->motion->frameCount) : 0.0f;
        if (c >= n) c = 0.0f;
    }
}

} // namespace

void NimbrelZakoMain(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    // Start is let through so that the setup runs before any removal, and Ending so that a fighter
    // already shot down finishes its fall during the flagship fight.
    if (tw->mode != PlacedMode::Start && tw->mode != PlacedMode::Ending && RetireForFight(t)) return;
    switch (tw->mode) {
    case PlacedMode::Start:
        Start(t);
        Sphere(t, 30.0f, {}, 3);
        tw->workFloatA = 0.0f;
        tw->mode = PlacedMode::Live;
        break;
    case PlacedMode::Live:
        DrawZako(t);
        if (Hit(tw)) {
            ClearHit(tw);
            AddNimbrelScore(30, tw);
            CountNimbrelKill();
            tw->mode = PlacedMode::Ending;
            Countdown(tw) = 120;
            Spark(tw);
            // From here the scale fields are the wreck's velocity: x and z between -5 and 5, y
            // upward from 0 to just under 10.
            tw->scale = {Rand10() - 5.0f, Rand10(), Rand10() - 5.0f};
            // Skips RegisterCollision, and Ending does not call it either, so the falling wreck is
            // not registered again.
            break;
        }
        RegisterCollision(tw);
        Animate(tw, 14.0f);
        break;
    case PlacedMode::Ending:
        DrawZako(t);
        if (--Countdown(tw) == 0) tw->mode = PlacedMode::End;
        tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
        // Gravity on the wreck: an upward speed of 5 is used up after 25 passes, and then it
        // drops.
        tw->scale.y -= 0.2f;
        if (Countdown(tw) % 8 == 0) Spark(tw);
        Animate(tw, 14.0f);
        break;
    default:
        End(t);
        break;
    }
}

namespace {

void NimbrelPropShared(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    // Stored by NimbrelPropMain before it hands the task over to this routine. The draws below
    // check it against the 11 models.
    const uint16_t model = tw->spareWord;
    switch (tw->mode) {
    case PlacedMode::Start:
        Start(t);
        Sphere(t, 15.0f, {0.0f, 7.0f, 0.0f}, 3);
        tw->mode = PlacedMode::Live;
        break;
    case PlacedMode::Live:
        DrawNodeAt(tw, model < 11 ? NimbrelModels.props[model] : nullptr);
        if (Hit(tw)) {
            ClearHit(tw);
            AddNimbrelScore(5, tw);
            CountNimbrelKill();
            tw->mode = PlacedMode::Ending;
            tw->workWordA = 20;
            SpawnDebrisBurst(tw->position, kCommonDebrisBurst);
            break;
        }
        RegisterCollision(tw);
        break;
    case PlacedMode::Ending:
        DrawNodeAt(tw, model < 11 ? NimbrelModels.props[model] : nullptr);
        // The counter is unsigned, so the cast is what lets the step below 0 show. Starting from
        // 20, the prop is drawn for 21 more passes.
        if (static_cast<int32_t>(--tw->workWordA) < 0) tw->mode = PlacedMode::End;
        break;
    default:
        End(t);
        break;
    }
}

} // namespace

// Gives the template in nimbrel.h a name it can link to, as NimbrelPropShared is local to this
// file.
void NimbrelPropRoutine(Task* t) { NimbrelPropShared(t); }

void NimbrelMineMain(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    if (tw->mode != PlacedMode::Start && RetireForFight(t)) return;
    switch (tw->mode) {
    case PlacedMode::Start:
        Start(t);
        Sphere(t, 60.0f, {0.0f, 7.0f, 0.0f}, 2);
        tw->workFloatA = 0.0f;
        tw->mode = PlacedMode::Live;
        break;
    case PlacedMode::Live:
        // The arms of the model reach 30 units from its centre at height 3.5, so scale 2 fits the
        // collision sphere of radius 60 at height 7.
        DrawActionAt(tw, NimbrelModels.mine, tw->workFloatA, 2.0f);
        Animate(tw, 29.0f);
        // Either being shot or touching something sets it off, unlike the fighters, which react to
        // kWorkDamaged alone.
        if (tw->collision && (tw->flags & (kWorkDamaged | kWorkHit))) {
            tw->flags &= ~(kWorkDamaged | kWorkHit);
            tw->mode = PlacedMode::Ending;
            Countdown(tw) = 10;
            AddNimbrelScore(20, tw);
            CountNimbrelKill();
            Spark(tw);
            PlaySound(721, nullptr, 0, 0);
        }
        RegisterCollision(tw);
        break;
    // Nothing is drawn here, so the mine vanishes at once and its task lasts ten more passes.
    case PlacedMode::Ending:
        if (--Countdown(tw) <= 0) tw->mode = PlacedMode::End;
        break;
    default:
        End(t);
        break;
    }
}

void NimbrelGunTowerMain(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    if (tw->mode != PlacedMode::Start && RetireForFight(t)) return;
    switch (tw->mode) {
    case PlacedMode::Start:
        Start(t);
        Sphere(t, 20.0f, {}, 2);
        // The placed scale.x is a row of kTowerWindows, not a size: 2.0 picks the window from 4100
        // to 4490.
        tw->workWordA = static_cast<uint32_t>(static_cast<int32_t>(tw->scale.x));
        tw->workWordB = 1;
        Countdown(tw) = 0;
        tw->mode = PlacedMode::Live;
        break;
    case PlacedMode::Live: {
        DrawNodeAt(tw, NimbrelModels.tower);
        if (Hit(tw)) {
            ClearHit(tw);
            --tw->workWordB;
            NimbrelReleaseLock(t);
            AddNimbrelScore(50, tw);
            CountNimbrelKill();
            Spark(tw);
            if (tw->workWordB == 0) {
                // Wrecked has no case below, so the tower is no longer drawn or registered, but
                // its task stays and keeps running the shells already in flight.
                tw->mode = PlacedMode::Wrecked;
                break;
            }
        }
        const int32_t row = static_cast<int32_t>(tw->workWordA);
        const int32_t f = NimbrelStage.stageFrame;
        // The range test comes first, so a row outside 0 to 19 never indexes the table and that
        // tower does not fire. The random lead is drawn anew on each pass.
        if (row >= 0 && row < 20 && kTowerWindows[row].start - crt_rand() * 120 / 32768 <= f &&
            f < kTowerWindows[row].end) {
            if (IsPositionOnScreen(tw) && Countdown(tw) == 0 && CameraView &&
                DistanceSquared3(&tw->position, &CameraView->position) < kTowerFire2) {
                PlaySound(714, nullptr, 0, 0);
                // The position has to be set before RunChildTasks below, because the shell takes
                // its aim from it on its Start pass.
                if (Task* shell = CreateChildTask(kTaskWork, NimbrelTowerShell, t)) shell->work->position = tw->position;
                // Reload of 120 to 179 passes. It counts down only inside the window, though also
                // while the tower is off screen or too far away.
                Countdown(tw) = static_cast<int16_t>(120 + crt_rand() * 60 / 32768);
            } else if (Countdown(tw) > 0) {
                --Countdown(tw);
            }
        }
        if (CameraView && DistanceSquared3(&tw->position, &CameraView->position) < kTowerRegister2) RegisterCollision(tw);
        break;
    }
    default:
        break;
    }
    RunChildTasks(t);
}

void NimbrelTwinZakoMain(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    switch (tw->mode) {
    case PlacedMode::Start:
        Start(t);
        // The two spheres at x +20 and -20 sit on the booms of the twin fighter's model.
        Sphere(t, 30.0f, {}, 3, 2, 20.0f);
        tw->workWordB = 3;
        tw->workFloatA = 0.0f;
        tw->mode = PlacedMode::Live;
        break;
    case PlacedMode::Live:
        DrawActionAt(tw, NimbrelModels.fighterNear[1], tw->workFloatA);
        if (Hit(tw)) {
            ClearHit(tw);
            // It takes three hits, and each one scores and counts as a kill, not just the last.
            --tw->workWordB;
            AddNimbrelScore(50, tw);
            CountNimbrelKill();
            Spark(tw);
            if (tw->workWordB == 0) {
                tw->mode = PlacedMode::Ending;
                Countdown(tw) = 90;
                break;
            }
        }
        Animate(tw, 14.0f);
        RegisterCollision(tw);
        break;
    case PlacedMode::Ending:
        DrawActionAt(tw, NimbrelModels.fighterNear[1], tw->workFloatA);
        if (--Countdown(tw) < 1) tw->mode = PlacedMode::End;
        // Sinks 2 units a pass, 180 over the 90 passes of the countdown.
        tw->position.y -= 2.0f;
        if (Countdown(tw) % 8 == 0) Spark(tw);
        break;
    default:
        End(t);
        break;
    }
}

void NimbrelArmMain(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    if (tw->mode != PlacedMode::Start && RetireForFight(t)) return;
    switch (tw->mode) {
    case PlacedMode::Start:
        Start(t);
        // The sphere hangs below the joint, at the centre of the model's lower box, while the
        // position is the joint itself.
        Sphere(t, 40.0f, {-12.28f, -42.62f, 0.0f}, 2);
        tw->workFloatA = 0.0f;
        tw->mode = PlacedMode::Live;
        break;
    case PlacedMode::Live:
        DrawActionAt(tw, NimbrelModels.arm, tw->workFloatA);
        Animate(tw, 19.0f);
        if (tw->flags & (kWorkDamaged | kWorkHit)) {
            tw->flags &= ~(kWorkDamaged | kWorkHit);
            NimbrelReleaseLock(t);
            // Added without the chain; it reaches the result points with the next scoring hit.
            NimbrelStage.score += 50;
            Countdown(tw) = 10;
            Spark(tw);
            PlaySound(721, nullptr, 0, 0);
            tw->mode = PlacedMode::Ending;
        }
        RegisterCollision(tw);
        break;
    default:
        End(t);
        break;
    }
}

void NimbrelRocketMain(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    if (tw->flags & kWorkHit) tw->mode = PlacedMode::Ending;
    switch (tw->mode) {
    case PlacedMode::Start: {
        CollisionEntry e{};
        e.shape = kShapeUprightCylinder;
        // The centre is given in world coordinates and taken once at Start, so the cylinder would
        // stay behind if the rocket were ever made to move.
        e.flags = kEntryWorldCentre;
        e.centre = tw->position;
        e.a = 7.0f;
        e.b = 20.0f;
        InitCollision(t, &e, 1, 4);
        t->destructor = nullptr;
        tw->mode = PlacedMode::Live;
        break;
    }
    case PlacedMode::Live:
        RegisterCollision(tw);
        DrawNodeAt(tw, NimbrelModels.rocket);
        break;
    case PlacedMode::Ending:
        Spark(tw);
        tw->mode = PlacedMode::End;
        break;
    default:
        DestroyTask(t);
        break;
    }
}

void NimbrelPursuerMain(Task* t) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    if (tw->mode == PlacedMode::Start) {
        Start(t);
        Sphere(t, 500.0f, {}, 3);
        for (int i = 0; i < 4; ++i) *PursuerCounter(tw, i) = 0.0f;
        NimbrelStage.pursuerMode = 1;
    }
    // The stage's value replaces the task's own mode on each pass. Setting pursuerMode to 0 would
    // therefore run the setup again on the next pass.
    tw->mode = static_cast<int8_t>(NimbrelStage.pursuerMode);
    const int32_t f = NimbrelStage.stageFrame;
    // Outside these frames the pursuer is neither moved, drawn nor registered; 9000 is the length
    // of the first flight's rail.
    if (f < 0 || f >= 9000) return;
    // Follows 150 frames behind the stage frame: at frame 1000 it stands on point 850 and faces
    // point 853. Indices below 0 read point 0, so it waits there at the beginning.
    const Vec3 at = NimbrelRailPoint(f - 150), ahead = NimbrelRailPoint(f - 147);
    tw->position = at;
    int32_t rx = 0, ry = 0;
    NimbrelAnglesToward({ahead.x - at.x, ahead.y - at.y, ahead.z - at.z}, &rx, &ry);
    tw->rotation.x = rx;
    // The half turn is needed because the claws are modelled toward -z, while the angles turn +z
    // along the rail. The mask keeps the sum within one turn: 0xC000 becomes 0x4000.
    tw->rotation.y = (ry + 0x8000) & 0xFFFF;
    // A hit only scores and frees the lock; no number of hits removes the pursuer here.
    if (Hit(tw)) {
        ClearHit(tw);
        NimbrelReleaseLock(t);
        NimbrelStage.score += 100;
        Spark(tw);
    }
    StepPursuer(tw);
    RegisterCollision(tw);
}
