// The enemy fighters: one task per row of the level's formation table, each
// flying its recorded course while the stage frame is inside its window,
// firing harmless tracers at the aircraft and tumbling down when shot.
#include <cstddef>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "enemies/base/enemy_base.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

namespace {

namespace FighterMode {
// Start leads to Flying at once. Flying and Waiting swap as the stage frame enters or leaves the
// row's window, a hit in either leads to ShotDown, and Gone removes the task. The gun borrows Gone
// too: its own modes are 0 and 1, so the value 5 lands in its default branch.
enum : int8_t { Start = 0, Flying = 1, Waiting = 2, ShotDown = 3, Gone = 5 };
}

// Squared like kNearModel2, so no square root is needed; the sound triggers at about 1039 units.
constexpr float kNearSound2 = 1080000.0f;
constexpr float kNearModel2 = 1000000.0f;  // 1000 units
constexpr int16_t kTumbleFrames = 120;
constexpr int16_t kGunInterval = 30;

// The fighter's own fields over its TaskWork: row in the per-object word,
// velocity in the scale fields, and these in work words A (sound played,
// animation frame, spin about x) and B (spin about y and z).
struct FighterFields {
    // The members are references into the task's work words, so writing through a copy of this
    // struct still changes the task. The two bytes take the first half of word A, which is why
    // spinX has to use half 1.
    uint8_t& soundPlayed;
    uint8_t& animation;
    int16_t& spinX;
    int16_t& spinY;
    int16_t& spinZ;
};

FighterFields Fields(TaskWork* tw) {
    return {tw->workBytesA[0], tw->workBytesA[1], tw->workSignedHalvesA[1], tw->workSignedHalvesB[0],
            tw->workSignedHalvesB[1]};
}
int16_t& Countdown(TaskWork* tw) { return tw->spareHalf; }
uint32_t Row(const TaskWork* tw) { return tw->objectWord; }

// Null until a formation table is set. The row number is not checked against the table's length,
// so it must be the one CreateNimbrelFighters stored.
const NimbrelFormationRow* RowOf(const TaskWork* tw) {
    const NimbrelFormationRow* table = NimbrelStage.formationTable;
    return table ? &table[Row(tw)] : nullptr;
}

NimbrelFighterSlot& SlotOf(const TaskWork* tw) { return NimbrelStage.fighterSlots[Row(tw)]; }

// Tells whether the stage frame lies in the row's half-open window and mirrors the answer into the
// slot. With a window of 100 to 200, frames 100 to 199 pass, frame 200 merely fails, and from 201
// on the mode becomes Gone. Callers must therefore look at the mode again after a false result.
bool WindowTest(TaskWork* tw) {
    const NimbrelFormationRow* r = RowOf(tw);
    const int32_t f = NimbrelStage.stageFrame;
    if (r && *r->firstFrame <= f && f < *r->lastFrame) {
        SlotOf(tw).active = 1;
        return true;
    }
    SlotOf(tw).active = 0;
    if (r == nullptr || f > *r->lastFrame) tw->mode = FighterMode::Gone;
    return false;
}

// Call this only after WindowTest has returned true: it reads the row without a null check, and
// the window is what keeps index i between 0 and count - 1.
void FollowPath(TaskWork* tw) {
    const NimbrelFormationRow* r = RowOf(tw);
    const int32_t first = *r->firstFrame, count = *r->lastFrame - first;
    const int32_t i = NimbrelStage.stageFrame - first;
    int32_t ahead = i + 3;
    // The nose points at the place three frames ahead. In the last three frames that index would
    // pass the end, so the first point of the course is used: with 100 points, frame 97 looks at
    // point 0.
    if (ahead >= count) ahead = 0;
    tw->position = r->points[i];
    const Vec3 a = r->points[i], b = r->points[ahead];
    int32_t rx = 0, ry = 0;
    NimbrelAnglesToward({b.x - a.x, b.y - a.y, b.z - a.z}, &rx, &ry);
    tw->rotation.x = rx;
    // Adds half a turn to the heading and wraps it to 16 bits, so 0xC000 becomes 0x4000.
    tw->rotation.y = (ry + 0x8000) & 0xFFFF;
}

void AdvanceAnimation(TaskWork* tw) {
    uint8_t& a = Fields(tw).animation;
    // Frames run from 0 to 14 and then start over.
    a = a >= 14 ? 0 : a + 1;
}

void DrawFighter(Task* t) {
    if (LogicPassesLeft != 0 || IsNimbrelStageOver()) return;
    TaskWork* tw = t->work;
    // Out of its window the exec hides the fighter; a paused frame hides it too.
    if (tw->mode != FighterMode::Flying && tw->mode != FighterMode::ShotDown) return;
    const int kind = RowOf(tw) && RowOf(tw)->kind == 2 ? 1 : 0;
    // Without a camera the far model is used.
    const bool near = CameraView && DistanceSquared3(&tw->position, &CameraView->position) < kNearModel2;
    const Action* a = near ? NimbrelModels.fighterNear[kind] : NimbrelModels.fighterFar[kind];
    if (a == nullptr) return;
    FogOff();
    SetTexlist(NimbrelModels.texlists[0]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    kvScale(nullptr, 2.0f, 2.0f, 2.0f);
    DrawActionSorted(a, static_cast<float>(Fields(tw).animation), 0);
    kvPopMatrix1();
}

// Turns a pending hit into the shot-down state. Callers must test the mode afterwards, because the
// rest of their step applies only to a fighter that is still whole.
void HitCheck(TaskWork* tw, Task* t, int32_t points) {
    if (!(tw->flags & kWorkDamaged)) return;
    // Cleared straight away so that one hit scores and counts once.
    tw->flags &= ~kWorkDamaged;
    NimbrelReleaseLock(t);
    AddNimbrelScore(points, tw);
    CountNimbrelKill();
    tw->mode = FighterMode::ShotDown;
    Countdown(tw) = kTumbleFrames;
    SpawnSpriteFxStatic(&tw->position, 3.0f);
    // From here on the scale fields hold the tumbling velocity. A random value of 0 gives -5
    // sideways and 0 upwards; 16384 gives 0 sideways and 5 upwards.
    tw->scale.x = static_cast<float>(crt_rand()) * 10.0f / 32768.0f - 5.0f;
    tw->scale.y = static_cast<float>(crt_rand()) * 10.0f / 32768.0f;
    tw->scale.z = static_cast<float>(crt_rand()) * 10.0f / 32768.0f - 5.0f;
    FighterFields f = Fields(tw);
    // The spin per step starts at -1024 for a random value of 0 and is 0 for 16384.
    f.spinX = static_cast<int16_t>(crt_rand() * 2048 / 32768 - 1024);
    f.spinY = static_cast<int16_t>(crt_rand() * 2048 / 32768 - 1024);
    f.spinZ = static_cast<int16_t>(crt_rand() * 2048 / 32768 - 1024);
    SlotOf(tw).active = 0;
    PlaySound(711, nullptr, 0, 0);
}

// Moves the wreck one step. The countdown starts at 120 and is lowered first, so the wreck moves
// on counts 119 to 1 and is Gone at 0.
void FallStep(TaskWork* tw) {
    if (--Countdown(tw) < 1) {
        tw->mode = FighterMode::Gone;
        return;
    }
    const FighterFields f = Fields(tw);
    tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
    // The mask wraps negative sums as well: 0 plus a spin of -1024 becomes 0xFC00.
    tw->rotation.x = (tw->rotation.x + f.spinX) & 0xFFFF;
    tw->rotation.y = (tw->rotation.y + f.spinY) & 0xFFFF;
    tw->rotation.z = (tw->rotation.z + f.spinZ) & 0xFFFF;
    // Gravity acts on the velocity after the move, so a wreck thrown up at 5 starts to sink after
    // 17 steps.
    tw->scale.y -= 0.3f;
    // Leaves a puff at counts 112, 104 and so on down to 8, 14 in all.
    if (Countdown(tw) % 8 == 0) SpawnSpriteFxStatic(&tw->position, 2.0f);
}

// Plays the passing sound once per fighter, since soundPlayed is reset only in the Start mode.
void NearSound(TaskWork* tw) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (Fields(tw).soundPlayed || p0 == nullptr) return;
    if (DistanceSquared3(&tw->position, &p0->position) <= kNearSound2) {
        PlaySoundEx(709, nullptr, 0, 0, 120, tw);
        Fields(tw).soundPlayed = 1;
    }
}

// ---- gun and tracers ----

void DrawTracer(Task* t) {
    if (LogicPassesLeft != 0 || NimbrelModels.tracer == nullptr) return;
    const TaskWork* tw = t->work;
    SetTexlist(NimbrelModels.texlists[0]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, 0);
    kvScale(nullptr, 1.0f, 1.0f, -1.0f);
    DrawObjectCulled(NimbrelModels.tracer, 1.0f);
    kvPopMatrix1();
}

// Copies place, angles and velocity from the gun on its first run and flies straight from then on.
// That run already moves it. At 40 units a step it covers 4800 units in its 120 steps.
void NimbrelTracer(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode == 0) {
        const TaskWork* gun = t->parent->work;
        tw->position = gun->position;
        tw->rotation = gun->rotation;
        tw->scale = gun->scale;
        Countdown(tw) = 120;
        t->display = DrawTracer;
        tw->mode = 1;
    }
    tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
    DrawTracer(t);
    if (--Countdown(tw) <= 0) FreeTask(t);
}

void DrawGun(Task* t) {
    if (LogicPassesLeft != 0 || NimbrelModels.fighterGun == nullptr) return;
    const TaskWork* tw = t->work;
    SetTexlist(NimbrelModels.texlists[0]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, 0);
    kvScale(nullptr, 2.0f, 2.0f, 2.0f);
    kvTranslate(nullptr, 0.0f, -5.0146f, -1.932f);
    DrawObjectCulled(NimbrelModels.fighterGun, 1.0f);
    kvPopMatrix1();
}

// Gives the gun a mode that its switch handles in the default branch, so the gun removes itself on
// its next run.
void GunDestructor(Task* t) { t->work->mode = FighterMode::Gone; }

// objectWord: the fighter's kind.
void NimbrelFighterGun(Task* t) {
    TaskWork* tw = t->work;
    TaskWork* fw = t->parent->work;
    // Only kind 1 shows a gun model; the gun of kind 2 aims and fires unseen.
    const bool drawn = tw->objectWord == 1;
    switch (tw->mode) {
    case 0:
        tw->rotation = {};
        Countdown(tw) = 0;
        tw->mode = 1;
        if (drawn) {
            t->display = DrawGun;
            t->destructor = GunDestructor;
        }
        break;
    case 1:
        // While the fighter is not Flying the gun stops here, before RunChildTasks, so its tracers
        // are not stepped either.
        if (fw->mode != FighterMode::Flying) break;
        tw->position = fw->position;
        if (const TaskWork* p0 = PlayerTaskWorks[0]) {
            const Vec3 d = {p0->position.x - tw->position.x, p0->position.y - tw->position.y,
                            p0->position.z - tw->position.z};
            NimbrelAnglesToward(d, &tw->rotation.x, &tw->rotation.y);
            // The gun never moves by its scale fields; they hold the muzzle velocity that a new
            // tracer copies.
            tw->scale = NimbrelTurn({0.0f, 0.0f, 40.0f}, tw->rotation.x, tw->rotation.y, 0);
        }
        if (drawn) DrawGun(t);
        // The countdown runs only while the fighter is on screen. It goes from 30 to 0 and the
        // shot falls on the run after that, so shots are 31 on-screen runs apart.
        if (IsPositionOnScreen(fw)) {
            if (Countdown(tw) == 0) {
                CreateChildTask(kTaskWork, NimbrelTracer, t);
                Countdown(tw) = kGunInterval;
            } else {
                --Countdown(tw);
            }
        }
        RunChildTasks(t);
        break;
    default:
        if (drawn) FreeTask(t);
        else DestroyTask(t);
        break;
    }
}

// The kind goes only to the gun, as the model is chosen from the formation row. The points are the
// base value before the chain multiplier.
void FighterExec(Task* t, uint32_t kind, int32_t points) {
    TaskWork* tw = t->work;
    if (IsNimbrelStageOver()) return;
    switch (tw->mode) {
    case FighterMode::Start: {
        tw->mode = FighterMode::Flying;
        t->display = DrawFighter;
        t->destructor = NullFunction;
        AllocEnemyWork(t, tw);
        CollisionEntry e{};
        e.shape = kShapeSphere;
        e.flags = kEntryDamageable;
        e.damage = 0x20 | 1;
        e.a = 60.0f;
        InitCollision(t, &e, 1, 3);
        // The kind has to be in place before the gun first runs, because that run decides whether
        // it gets a display function. Children are not run in this mode, so there is time to set
        // it.
        if (Task* gun = CreateChildTask(kTaskWork, NimbrelFighterGun, t)) gun->work->objectWord = kind;
        Fields(tw).animation = 0;
        Fields(tw).soundPlayed = 0;
        break;
    }
    case FighterMode::Flying:
        HitCheck(tw, t, points);
        if (tw->mode != FighterMode::Flying) break;
        if (WindowTest(tw)) {
            // Drawn before the move, so the picture shows the previous step's place, while the
            // collision below is registered at the new one.
            DrawFighter(t);
            AdvanceAnimation(tw);
            FollowPath(tw);
            RegisterCollision(tw);
            NearSound(tw);
            RunChildTasks(t);
        } else if (tw->mode == FighterMode::Flying) {
            tw->mode = FighterMode::Waiting;
        }
        break;
    case FighterMode::Waiting:
        HitCheck(tw, t, points);
        if (tw->mode != FighterMode::Waiting) break;
        if (WindowTest(tw)) {
            // Placed on its course before the switch, because Flying draws first and would
            // otherwise show the old position.
            FollowPath(tw);
            tw->mode = FighterMode::Flying;
        }
        break;
    case FighterMode::ShotDown:
        DrawFighter(t);
        AdvanceAnimation(tw);
        SlotOf(tw).active = 0;
        FallStep(tw);
        RunChildTasks(t);
        break;
    case FighterMode::Gone:
    default:
        SlotOf(tw).active = 0;
        // The slot must drop its pointer before the task is destroyed, or it would keep pointing
        // at a dead task.
        SlotOf(tw).fighter = nullptr;
        DestroyTask(t);
        break;
    }
}

} // namespace

void CreateNimbrelFighters() {
    NimbrelStageState& s = NimbrelStage;
    s.formationTable = CurrentLevel == Level::NimbrelA ? NimbrelFormationsA : NimbrelFormationsB;
    int n = 0;
    // The table ends at a row without points. Stopping one short of the slot count leaves room for
    // the empty slot that closes the list.
    for (const NimbrelFormationRow* r = s.formationTable; r->points && n < kNimbrelFighterSlotCount - 1; ++r, ++n) {
        Task* f = CreateTask(kTaskWork, 3, r->kind == 2 ? NimbrelFighterMainB : NimbrelFighterMain);
        if (f) {
            f->work->objectWord = static_cast<uint32_t>(n);
            f->work->position = {};
        }
        // Stored even when no task could be created, so that slot numbers and row numbers stay the
        // same.
        s.fighterSlots[n] = {f, 0};
    }
    s.fighterSlots[n] = {nullptr, 0};
}

void NimbrelFighterMain(Task* t) { FighterExec(t, 1, 30); }
void NimbrelFighterMainB(Task* t) { FighterExec(t, 2, 50); }
