/*
 * Lays ten straight paths down a chute and sends one object along each, moving at the player's
 * forward speed plus a bonus. BuildSlopeRunnerPaths fills the path data and hangs SlopeRunnerStart
 * on the first path. That task then waits in SlopeRunnerSpawnA and SlopeRunnerSpawnB for the
 * player to drop below two heights, creating one group at each. The runners' exec functions share
 * FollowSlopePath, which places them and either throws snow or, when the shared counter matches
 * the row's kind, drops a piece. A piece falls to a ground height measured at the drop, then turns
 * into a short-lived collision.
 */
#include "stages/glacimor/slope_runners.h"

#include <cmath>

#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/probes.h"
#include "player/player_slots.h"
#include "stages/glacimor/placed.h"
#include "stages/glacimor/stage_effects.h"

// Rows 0 to 4 form group A and rows 5 to 9 group B, so the order matters to the spawners. Each end
// lies a little below its pathLength; a runner is freed on reaching end, so the path isn't sampled
// past its last point. The non-zero kinds must stay within the counter's range of 1 to 15, or that
// runner would drop nothing.
const SlopeRunnerRow SlopeRunnerTable[kSlopeRunners] = {
    {0.0f, 12896.0f, 12897.67f, 0, kRunnerBonusA},     {0.0f, 13602.0f, 13603.45f, 0, kRunnerBonusA},
    {400.0f, 12926.0f, 12927.25f, 0, kRunnerBonusA},   {400.0f, 13281.0f, 13282.17f, 0, kRunnerBonusA},
    {300.0f, 13059.0f, 13060.86f, 0, kRunnerBonusA},   {850.0f, 14147.0f, 14148.84f, 2, kRunnerBonusB},
    {550.0f, 13790.0f, 13791.74f, 6, kRunnerBonusB},   {0.0f, 13420.0f, 13421.61f, 9, kRunnerBonusB},
    {0.0f, 13151.0f, 13151.37f, 12, kRunnerBonusB},    {1100.0f, 14575.0f, 14576.22f, 15, kRunnerBonusB},
};

// Zeroed until BuildSlopeRunnerPaths runs. The list below only takes addresses, so it can be
// constant while the contents are filled in later.
static PathData SlopeRunnerPaths[kSlopeRunners];
PathData* const GlacimorAct2Paths[kSlopeRunners + 1] = {
    &SlopeRunnerPaths[0], &SlopeRunnerPaths[1], &SlopeRunnerPaths[2], &SlopeRunnerPaths[3], &SlopeRunnerPaths[4],
    &SlopeRunnerPaths[5], &SlopeRunnerPaths[6], &SlopeRunnerPaths[7], &SlopeRunnerPaths[8], &SlopeRunnerPaths[9],
    nullptr};
SlopeRunnerModelSet SlopeRunnerModels{};
int32_t SlopeRunnerCounter = 0;

namespace {

constexpr int32_t kRunnerLevel = 3;
constexpr uint8_t kPieceCollisionKind = 4;
constexpr CollisionEntry kPieceShape = {0, kShapeSphere, 0x10, 0x26, 0x400, {0, 0, 0}, 20.0f, 0, 0, 0, {0, 0, 0}};

// The chute of the board run (its top and the foot) the paths follow.
constexpr Vec3 kChuteTop = {-5853.3f, -3385.0f, -2522.7f};
constexpr Vec3 kChuteFoot = {-3798.0f, -23289.0f, -5526.0f};

// The runner's work: its distance, its row and its path.
float& Distance(TaskWork* tw) { return tw->objectFloat; }
// Distance and GroundY name the same work field. That is no clash, because a task is either a
// runner or a piece and doesn't change from one to the other.
uint8_t& Row(TaskWork* tw) { return tw->spareByteB; }
const PathData* PathOf(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }
// The falling piece's ground height and countdown.
float& GroundY(TaskWork* tw) { return tw->objectFloat; }
int32_t& Countdown(TaskWork* tw) { return tw->workIntA; }

// Static storage, because each PathData keeps a pointer to its row of points for as long as the
// path is in use.
PathPoint points[kSlopeRunners][kSlopePathPoints];

// With no player the speed counts as zero, so a runner still creeps on by its bonus and reaches
// its end.
float PlayerForward() {
    const PlayerWork* pw = PlayerWorks[0];
    return pw != nullptr ? pw->localSpeed.x : 0.0f;
}

// The row index picks both the table row and the path. A task that can't be created is skipped,
// and the others keep their own rows.
void CreateRunners(int first, int count, TaskFunc exec) {
    for (int i = first; i < first + count; ++i) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, kRunnerLevel, exec);
        if (t == nullptr) continue;
        t->display = DrawSlopeRunner;
        t->destructor = NullFunction;
        Row(t->work) = static_cast<uint8_t>(i);
        Distance(t->work) = SlopeRunnerTable[i].start;
        t->work->workPtrB = &SlopeRunnerPaths[i];
    }
}

void RunnerSound(Task* task, int32_t frames) {
    const Vec3& p = task->work->position;
    PlaySoundAt(kRunnerSound, task, 1, 64, frames, p.x, p.y, p.z);
}

// The probe comes before the task is created, so a runner with no ground within kPieceProbe below
// it drops nothing and leaves no task to clean up. The height found is stored once; the piece
// doesn't probe again while falling.
void DropPiece(const TaskWork* runner) {
    RayProbe ray{};
    ray.maxDistance = kPieceProbe;
    ray.origin = runner->position;
    ray.direction = {0.0f, -1.0f, 0.0f};
    if (!ProbeGroundBelow(&ray)) return;
    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, kRunnerLevel, FallingPieceExec);
    if (t == nullptr) return;
    t->display = DrawFallingPiece;
    t->destructor = NullFunction;
    TaskWork* tw = t->work;
    tw->position = {runner->position.x, runner->position.y - kPieceLower, runner->position.z};
    tw->rotation.y = runner->rotation.y;
    GroundY(tw) = ray.hitPoint.y;
    PlaySoundAtPos(kPieceDropSound, nullptr, 0, 64, runner->position.x, runner->position.y, runner->position.z);
}

} // namespace

void BuildSlopeRunnerPaths() {
    const Vec3 d{kChuteFoot.x - kChuteTop.x, kChuteFoot.y - kChuteTop.y, kChuteFoot.z - kChuteTop.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const Vec3 u{d.x / length, d.y / length, d.z / length};
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // The chute's flat direction turned a quarter: (-d.z, 0, d.x) has a zero dot product with d,
    // so moving along it shifts a path sideways without changing its height.
    const Vec3 side{-d.z / flat, 0.0f, d.x / flat};
    for (int r = 0; r < kSlopeRunners; ++r) {
        const SlopeRunnerRow& row = SlopeRunnerTable[r];
        // Beside the line the player rides, five to each side.
        const float across = (r % 2 == 0 ? 1.0f : -1.0f) * (60.0f + 40.0f * static_cast<float>(r / 2));
        // Rows alternate sides and step outwards by 40 per pair: row 0 gets 60, row 1 -60, row 2
        // 100, and row 9 -220. The end is raised 10 above the foot.
        const Vec3 end{kChuteFoot.x + side.x * across, kChuteFoot.y + 10.0f, kChuteFoot.z + side.z * across};
        // 241 points leave 240 gaps. For row 0 that is 12897.67 / 240, about 53.74 per gap.
        const float step = row.pathLength / static_cast<float>(kSlopePathPoints - 1);
        for (int i = 0; i < kSlopePathPoints; ++i) {
            // Points are placed backwards from the end: point 0 lies the whole pathLength up the
            // chute and the last one exactly at the end. The last point's segment length is 0 as
            // nothing follows it.
            const float back = row.pathLength - step * static_cast<float>(i);
            PathPoint& p = points[r][i];
            p = {0, 0, i + 1 < kSlopePathPoints ? step : 0.0f, end.x - u.x * back, end.y - u.y * back, end.z - u.z * back};
        }
        // Only path 0 carries the start function, so the runners are set up once and not once per
        // path.
        SlopeRunnerPaths[r] = {kPathOpen, 0, kSlopePathPoints, row.pathLength, points[r], r == 0 ? SlopeRunnerStart : nullptr};
    }
}

// Resets the shared counter for a new run, then the same task turns into the spawner.
void SlopeRunnerStart(Task* task) {
    SlopeRunnerCounter = 1;
    task->exec = SlopeRunnerSpawnA;
    task->destructor = NullFunction;
}

void SlopeRunnerSpawnA(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    // Height falls as the player descends, so being below the limit means he has passed it.
    // Without a player the task keeps waiting.
    if (p == nullptr || !(p->position.y < kSlopeRunnerStartAY)) return;
    CreateRunners(0, kSlopeRunnersA, SlopeRunnerExecA);
    task->exec = SlopeRunnerSpawnB;
}

// Entered only after group A exists. If the player is already below both heights, group B follows
// on this task's next call. Its work is then done and it frees itself.
void SlopeRunnerSpawnB(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || !(p->position.y < kSlopeRunnerStartBY)) return;
    CreateRunners(kSlopeRunnersA, kSlopeRunners - kSlopeRunnersA, SlopeRunnerExecB);
    FreeTask(task);
}

void SlopeRunnerExecA(Task* task) {
    TaskWork* tw = task->work;
    const SlopeRunnerRow& row = SlopeRunnerTable[Row(tw) % kSlopeRunners];
    // Tested before the path is sampled. The distance grows at the end of the call, so each frame
    // draws the place just computed. With a forward speed of 10, a group A runner gains 18 per
    // frame.
    if (!(Distance(tw) < row.end)) {
        FreeTask(task);
        return;
    }
    FollowSlopePath(0, PathOf(tw), task);
    RunnerSound(task, 2);
    DrawSlopeRunner(task);
    Distance(tw) += PlayerForward() + row.bonus;
}

void SlopeRunnerExecB(Task* task) {
    TaskWork* tw = task->work;
    // Copied out of the work, because the counter step at the bottom still needs it after the task
    // may have been freed. Don't read tw there.
    const uint8_t r = Row(tw) % kSlopeRunners;
    const SlopeRunnerRow& row = SlopeRunnerTable[r];
    const TaskWork* p = PlayerTaskWorks[0];
    // The chute runs towards smaller z, so this is true when the runner is more than 200 further
    // down than the player. Group B runners leave then, even before their end.
    const bool ahead = p != nullptr && tw->position.z + kRunnerBehind < p->position.z;
    if (ahead || !(Distance(tw) < row.end)) {
        FreeTask(task);
    } else {
        FollowSlopePath(row.kind, PathOf(tw), task);
        RunnerSound(task, r == kSlopeRunnersA ? 3 : 2);
        DrawSlopeRunner(task);
        Distance(tw) += PlayerForward() + row.bonus;
    }
    // The first of the group keeps the shared count, also on its last frame.
    if (r == kSlopeRunnersA && ++SlopeRunnerCounter > kRunnerCounterLast) SlopeRunnerCounter = 1;
}

// Sets the runner's place and turn from its distance along the path, then does its kind's action.
// Pitch and roll come from the sample, yaw from the flat part of its direction. Without a path
// nothing moves and nothing is dropped.
void FollowSlopePath(int32_t kind, const PathData* path, Task* task) {
    TaskWork* tw = task->work;
    if (path == nullptr) return;
    PathSample s{};
    s.distance = Distance(tw);
    GetPathPosition(path, &s);
    tw->position = s.position;
    tw->rotation.x = s.angleX;
    tw->rotation.z = s.angleZ;
    tw->rotation.y = Atan2ToAngle(s.direction.x, s.direction.z);
    // Kind 0 throws snow on every call. Another kind acts only while the counter equals it, so a
    // kind of 6 drops one piece per round of 15 steps, and the differing kinds spread the group's
    // drops out.
    if (kind == 0) {
        GlacimorEffectB(&tw->position, 3.0f, 5.0f, 2.0f);
    } else if (kind == SlopeRunnerCounter) {
        DropPiece(tw);
    }
}

void DrawSlopeRunner(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* runner = SlopeRunnerModels.runner;
    // Nothing is drawn while more logic passes remain. The test stands before the matrix push, so
    // the early return leaves the stack balanced.
    if (LogicPassesLeft != 0 || runner == nullptr || runner->model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    LateDrawModelCulledDefault(static_cast<Model*>(runner->model), 4);
    kvPopMatrix1();
}

void FallingPieceExec(Task* task) {
    TaskWork* tw = task->work;
    // The test comes before the move. A piece starting 80 above the ground falls 10 on each of
    // eight calls and bursts on the ninth; one that starts at or below the ground bursts at once.
    if (tw->position.y <= GroundY(tw)) {
        PlaySoundAtPos(kPieceBurstSound, nullptr, 0, 96, tw->position.x, tw->position.y, tw->position.z);
        GlacimorEffectA(&tw->position);
        StartRumbleTimed(0, 0);
        Countdown(tw) = kPieceHurtFrames;
        InitCollision(task, &kPieceShape, 1, kPieceCollisionKind);
        task->exec = FallingPieceHurt;
        // The next state draws nothing, so the display is cleared. The direct call below still
        // shows the piece on this last frame.
        task->display = nullptr;
    }
    DrawFallingPiece(task);
    tw->position.y -= kPieceFall;
}

void FallingPieceHurt(Task* task) {
    TaskWork* tw = task->work;
    // Counts from 40 down to 1 while registering the collision, which makes 40 calls that can
    // hurt. The next call finds 0 and frees the task.
    if (Countdown(tw)-- != 0) {
        RegisterCollision(tw);
        return;
    }
    FreeTask(task);
}

void DrawFallingPiece(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || SlopeRunnerModels.piece == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(SlopeRunnerModels.piece, 1.0f);
    kvPopMatrix1();
}
