#pragma once
// The hall of mirrors: a small table of mirror rectangles, and the watcher
// tasks that draw their owner again through every mirror that sees it. The
// mirrors themselves are never drawn; only the reflected images are.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// One mirror: the axis-aligned rectangle spanned by two corners (flat in one
// axis), seen from the side its normal points to; a facing mirror of a pair
// is partnerOffset entries away (0: none).
struct MirrorRecord {
    Vec3 cornerA;
    Vec3 cornerB;
    Vec3 normal;
    int32_t partnerOffset;
};

constexpr int32_t kMirrorCapacity = 5;
// Farther than this from a mirror's plane an object shows no image.
constexpr float kMirrorViewDistance = 200.0f;

struct MirrorTable {
    int32_t count;
    MirrorRecord mirrors[kMirrorCapacity];
};
extern MirrorTable Mirrors;

// The five mirrors of Lumifair's hall.
extern const MirrorRecord HallMirrors[kMirrorCapacity];

int32_t ClearMirrors();
// Refuses the whole call (0) when the table would overflow.
int32_t AddMirrors(int32_t n, const MirrorRecord* records);
int32_t IsInMirrorView(int32_t i, const TaskWork* tw);
// Draws the task's display once per image; returns how many mirrors saw it.
int32_t DrawMirrorReflections(Task* task);

// A child watcher that draws its parent's images; null when none was free.
Task* AttachAct2Watcher(Task* task);
Task* CreatePlayerMirrorWatcher();
void MirrorWatcherExec(Task* task);
void PlayerMirrorWatcherExec(Task* task);
