/*
 * Shows objects in mirrors by running their display routine again under a reflected matrix. A
 * table is emptied and filled with mirror records; until it holds some, nothing is reflected. A
 * watcher task spends its first step setting itself up, and on later steps, in act 2 of Lumifair,
 * passes its parent or the player in slot 0 to the drawing routine. That routine tests the
 * object's position against each record and draws one image per mirror that sees it, plus two more
 * where the facing partner sees it too.
 */
#include "stages/lumifair/mirrors.h"

#include <algorithm>
#include <cmath>

#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/player_slots.h"

MirrorTable Mirrors;

// The last four records form two facing pairs, linked by +1 and -1, so a pair must stay adjacent
// or its offsets must change. Mirrors 1 and 2 face each other across a gap of 50, from z -74.5 to
// -124.5, and an object between them lies on the normal side of both.
const MirrorRecord HallMirrors[kMirrorCapacity] = {
    {{-80.0f, -115.0f, -485.0f}, {-80.0f, 285.0f, 430.0f}, {-1.0f, 0.0f, 0.0f}, 0},
    {{280.0f, -5.0f, -74.5f}, {850.0f, 315.0f, -74.5f}, {0.0f, 0.0f, -1.0f}, 1},
    {{280.0f, -5.0f, -124.5f}, {850.0f, 315.0f, -124.5f}, {0.0f, 0.0f, 1.0f}, -1},
    {{100.0f, -40.0f, -550.0f}, {670.0f, 280.0f, -550.0f}, {0.0f, 0.0f, -1.0f}, 1},
    {{100.0f, -40.0f, -600.0f}, {670.0f, 280.0f, -600.0f}, {0.0f, 0.0f, 1.0f}, -1},
};

namespace {

constexpr uint8_t kWatcherFlags = kTaskSmallWork;
constexpr int32_t kPlayerWatcherList = 1;
constexpr uint32_t kWatcherSetUp = 0, kWatcherRunning = 1;

struct MirrorWatcherWork {
    uint32_t mode;
};
uint32_t& WatcherMode(Task* t) { return t->smallWork->As<MirrorWatcherWork>()->mode; }

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Within(float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Corner A serves as the point on the plane. The null matrix argument means the current matrix is
// changed, so the caller has to push a copy first.
void Reflect(const MirrorRecord& m) {
    const float plane[6] = {m.cornerA.x, m.cornerA.y, m.cornerA.z, m.normal.x, m.normal.y, m.normal.z};
    kvScaleAlongAxis(nullptr, plane);
}

// One image: the display drawn through the given mirrors, first one first.
void DrawImage(Task* task, std::initializer_list<int32_t> through) {
    kvPushMatrixDup();
    for (int32_t k : through) Reflect(Mirrors.mirrors[k]);
    Matrix reflected;
    kvGetMatrix(&reflected);
    // The frame points at a local variable, so it has to be set back to null before this function
    // returns.
    SetSpriteWorldFrame(&reflected); // sprites at world points are mirrored too
    task->display(task);
    SetSpriteWorldFrame(nullptr);
    kvPopMatrix1();
}

bool InHall() { return CurrentLevel == Level::Lumifair && CurrentAct == 2; }

void DrawParentImages(Task* task) {
    if (task->parent != nullptr) DrawMirrorReflections(task->parent);
}

void DrawPlayerImages(Task*) {
    if (Task* p = GetPlayerTask(0)) DrawMirrorReflections(p);
}

// A nonzero global stop flag holds back the set-up step as well as the drawing.
void StepWatcher(Task* task, TaskFunc draw) {
    if (GetGlobalStopFlags() != 0 || task->smallWork == nullptr) return;
    if (WatcherMode(task) == kWatcherSetUp) {
        WatcherMode(task) = kWatcherRunning;
        task->display = draw;
        task->destructor = FreeTaskThunk;
        return;
    }
    if (InHall()) draw(task);
}

} // namespace

// Only the count is reset. The old records stay in memory but are out of reach, because indices
// are tested against the count before use.
int32_t ClearMirrors() {
    Mirrors.count = 0;
    return 1;
}

int32_t AddMirrors(int32_t n, const MirrorRecord* records) {
    if (n < 0 || records == nullptr || Mirrors.count + n > kMirrorCapacity) return 0;
    std::copy_n(records, n, Mirrors.mirrors + Mirrors.count);
    Mirrors.count += n;
    return 1;
}

// Takes the foot of the perpendicular from the position to the mirror's plane and asks whether it
// falls inside the rectangle. An index outside the table gives 0, so a partner index may be passed
// in untested.
int32_t IsInMirrorView(int32_t i, const TaskWork* tw) {
    if (i < 0 || i >= Mirrors.count || tw == nullptr) return 0;
    const MirrorRecord& m = Mirrors.mirrors[i];
    const Vec3& p = tw->position;
    const Vec3& n = m.normal;
    const float nn = Dot(n, n);
    if (nn == 0.0f) return 0;
    const Vec3 pa{p.x - m.cornerA.x, p.y - m.cornerA.y, p.z - m.cornerA.z};
    const float side = Dot(n, pa);
    // Dividing by the normal's length keeps the distance true for a normal that is not of unit
    // length: 25.5 away with normal (0, 0, 2), side is 51, nn is 4, and 51 / 2 is 25.5 again.
    if (std::fabs(side) / std::sqrt(nn) > kMirrorViewDistance) return 0;
    const float k = side / nn;
    const Vec3 foot{p.x - k * n.x, p.y - k * n.y, p.z - k * n.z};
    const Vec3 toFoot{foot.x - p.x, foot.y - p.y, foot.z - p.z};
    // This product equals minus side, so an object behind the mirror or exactly on its plane shows
    // no image.
    if (!(Dot(toFoot, n) < 0.0f)) return 0;
    return Within(foot.x, m.cornerA.x, m.cornerB.x) && Within(foot.y, m.cornerA.y, m.cornerB.y) &&
                   Within(foot.z, m.cornerA.z, m.cornerB.z)
               ? 1
               : 0;
}

// Counts mirrors, not images. At (500, 100, -100) only hall mirrors 1 and 2 see the object; each
// draws three images, so six are drawn and 2 is returned. A null work block yields no images.
int32_t DrawMirrorReflections(Task* task) {
    if (GetGlobalStopFlags() != 0 || Mirrors.count == 0 || task == nullptr || task->display == nullptr) return 0;
    int32_t seen = 0;
    for (int32_t i = 0; i < Mirrors.count; ++i) {
        if (!IsInMirrorView(i, task->work)) continue;
        DrawImage(task, {i});
        ++seen;
        const int32_t p = Mirrors.mirrors[i].partnerOffset;
        const int32_t j = i + p;
        if (p == 0 || !IsInMirrorView(j, task->work)) continue;
        DrawImage(task, {j, i});
        // Seen from mirror 1, an object at z -100 goes to -49, then through mirror 2 to -200, then
        // through mirror 1 again to 51, the deepest image drawn.
        DrawImage(task, {i, j, i});
    }
    return seen;
}

Task* AttachAct2Watcher(Task* task) {
    if (task == nullptr) return nullptr;
    Task* t = CreateChildTask(kWatcherFlags, MirrorWatcherExec, task);
    if (t == nullptr || t->smallWork == nullptr) return nullptr;
    WatcherMode(t) = kWatcherSetUp;
    return t;
}

Task* CreatePlayerMirrorWatcher() {
    Task* t = CreateTask(kWatcherFlags, kPlayerWatcherList, PlayerMirrorWatcherExec);
    if (t == nullptr || t->smallWork == nullptr) return nullptr;
    WatcherMode(t) = kWatcherSetUp;
    return t;
}

void MirrorWatcherExec(Task* task) { StepWatcher(task, DrawParentImages); }

void PlayerMirrorWatcherExec(Task* task) { StepWatcher(task, DrawPlayerImages); }
