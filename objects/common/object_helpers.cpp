#include "objects/common/object_helpers.h"

#include "enemies/creatures/creatures.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/frame.h"
#include "core/task.h"
#include "enemies/creatures/creatures.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/vibration.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

static ObjectNode* BeamModel;    // common object data; null until loaded
static ObjectNode* MarkerModel;

namespace {

VibrationRequest* NewestRumbleRequest;

// A rumble task's small work: quarter passes left and its request.
struct RumbleWork {
    uint32_t count;
    VibrationRequest* request;
};
static_assert(sizeof(RumbleWork) <= TaskSmallWork::kBytes);

int32_t ToAngle(double radians) { return static_cast<int32_t>(radians * 65536.0 / 6.283184); }

bool RumbleAllowed(int32_t port) { return AttractDemoFlag == 0 && VibrationOption != 0 && port == 0; }

void RumbleTaskDestructor(Task* task) {
    if (task->smallWork == nullptr) return;
    RumbleWork* w = task->smallWork->As<RumbleWork>();
    if (w->request == NewestRumbleRequest) NewestRumbleRequest = nullptr;
    FreeMemory(w->request);
    w->request = nullptr;
}

} // namespace

// ---- rumble ----

void StartRumbleTimed(int32_t port, int32_t frames) {
    if (!RumbleAllowed(port)) return;
    if (frames < 1) frames = 1;
    if (frames >= 256) frames = 255;
    CreateRumbleTask(frames);
}

int32_t RumblePulseDuration(int32_t power, int32_t frequency, int32_t time) {
    if (power > 4) power = 4;
    if (power < -4) power = -4;
    if (power == 1) power = 2;
    if (power == -1) power = -2;
    if (power == 0) return 0;
    if (frequency < 7) frequency = 7;
    if (frequency > 59) frequency = 59;
    const int32_t d = frequency * time / (power * 4);
    return d < 1 ? 1 : d;
}

void StartRumblePulse(int32_t port, int32_t power, int32_t frequency, int32_t time) {
    if (!RumbleAllowed(port)) return;
    const int32_t d = RumblePulseDuration(power, frequency, time);
    if (d == 0) return; // no pulse without power
    CreateRumbleTask(d);
}

Task* CreateRumbleTask(int32_t frames) {
    Task* task = CreateTask(kTaskSmallWork, 0, RumbleTaskExec);
    if (task == nullptr) return nullptr;
    auto* request = static_cast<VibrationRequest*>(AllocMemoryZero(1, sizeof(VibrationRequest)));
    if (request == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    request->unit = 0;
    request->flags = 1;
    request->strength = 10;
    request->rest[0] = 50;
    request->rest[1] = 0;
    RumbleWork* w = task->smallWork->As<RumbleWork>();
    w->count = static_cast<uint32_t>(frames * 4);
    w->request = request;
    task->destructor = RumbleTaskDestructor;
    NewestRumbleRequest = request;
    return task;
}

void RumbleTaskExec(Task* task) {
    RumbleWork* w = task->smallWork->As<RumbleWork>();
    uint32_t& count = w->count;
    if (count == 0) {
        pdVibMxStop(0);
        FreeTask(task);
        return;
    }
    --count;
    pdStartVibration(0, w->request);
}

// ---- geometry and drawing ----

void VectorToAngles(const Vec3* v, int32_t* outX, int32_t* outY) {
    *outX = -ToAngle(std::atan2(static_cast<double>(v->y), static_cast<double>(v->z)));
    const double yz = std::sqrt(static_cast<double>(v->y) * v->y + static_cast<double>(v->z) * v->z);
    *outY = ToAngle(std::atan2(static_cast<double>(v->x), yz));
}

void DrawBeamModel(const Vec3* point, const Vec3* vector) {
    if (LogicPassesLeft != 0 || BeamModel == nullptr) return;
    int32_t ax = 0, ay = 0;
    VectorToAngles(vector, &ax, &ay);
    const float len = std::sqrt(vector->x * vector->x + vector->y * vector->y + vector->z * vector->z);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, point->x, point->y, point->z);
    kvRotateX(nullptr, ax);
    kvRotateY(nullptr, ay);
    kvScale(nullptr, 1.0f, 1.0f, len);
    DrawObject(BeamModel);
    kvPopMatrix1();
}

void DrawScaledMarker(const Vec3* point, float size) {
    if (LogicPassesLeft != 0 || MarkerModel == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, point->x, point->y, point->z);
    kvScale(nullptr, size * 0.1f, size * 0.1f, size * 0.1f);
    DrawObject(MarkerModel);
    kvPopMatrix1();
}

uint32_t PlayersWithinDistance(const Vec3* point, float distanceSq) {
    uint32_t mask = 0;
    for (int32_t slot = 0; slot < 2; ++slot) {
        Task* t = GetPlayerTask(slot);
        if (t == nullptr || t->work == nullptr) continue;
        const CollisionInfo* info = t->work->collision;
        if (info == nullptr || info->entryCount == 0) continue;
        const Vec3& c = info->entries[0].centre;
        const float dx = c.x - point->x, dy = c.y - point->y, dz = c.z - point->z;
        if (dx * dx + dy * dy + dz * dz < distanceSq) mask |= 1u << slot;
    }
    return mask;
}

void AdvanceLoopFrame(const Action* action, float* frame, float step) {
    *frame += step;
    if (action == nullptr || action->motion == nullptr) return;
    const auto count = static_cast<float>(action->motion->frameCount);
    if (*frame < 0.0f) *frame += count;
    if (*frame >= count) *frame -= count;
}

int32_t IsLevelNumberBelow15() {
    return CurrentLevel < Level::BossFirst ? 1 : 0;
}

// ---- random picks and items ----

int32_t PickWeightedRandom(const WeightedPick* list) {
    float r = Random01();
    for (; list->weight != 0.0f; ++list) {
        r -= list->weight;
        if (r < 0.0f) return static_cast<int32_t>(list->value);
    }
    return 0;
}

int32_t GiveItemByKind(TaskWork* work, int32_t kind) {
    const Vec3& p = work->position;
    switch (kind) {
    case 1: ScatterRings(p.x, p.y, p.z, 1); break;
    case 2: ScatterRings(p.x, p.y, p.z, 5); break;
    case 3: ScatterRings(p.x, p.y, p.z, 10); break;
    case 4:
    case 6: SpawnItemBox(&p, kind); break;
    default: break;
    }
    return 1;
}

uint32_t TrackGroundObjectDelta(TaskWork* work, GroundObjectDelta* record) {
    constexpr uint8_t kTracking = 0x01;
    const CollisionInfo* info = work->collision;
    const CollisionInfo* other = info != nullptr ? info->lastOther : nullptr;
    if (!(work->flags & kWorkDamaged) || other == nullptr || other->entries == nullptr ||
        info->lastOtherEntry < 0 || info->lastOtherEntry >= other->entryCount || other->owner == nullptr ||
        other->owner->work == nullptr) {
        work->spareByteB &= static_cast<uint8_t>(~kTracking);
        return 0;
    }
    const CollisionEntry* entry = &other->entries[info->lastOtherEntry];
    const TaskWork* attacker = other->owner->work;
    const Vec3 centre = CollisionEntryWorldCentre(attacker, entry);
    if (!(work->spareByteB & kTracking)) {
        work->spareByteB |= kTracking;
        record->delta = centre;
        record->who = entry;
        return 0;
    }
    if (record->who != entry) {
        work->spareByteB &= static_cast<uint8_t>(~kTracking);
        return 0;
    }
    record->delta = {centre.x - record->delta.x, centre.y - record->delta.y, centre.z - record->delta.z};
    record->who = other->owner;
    // The character byte of a player; other attackers may keep anything
    // there, and a bit beyond the word would be no character at all.
    const uint8_t character = PlayerCharacterOf(attacker);
    return character < 32 ? 1u << character : 0;
}

void EnableObjectCollisionShapes(TaskWork* work) {
    CollisionInfo* info = work->collision;
    if (info == nullptr) return;
    for (uint16_t i = 0; i < info->entryCount; ++i) info->entries[i].flags &= ~kEntryDisabled;
}

void DisableObjectCollisionShapes(TaskWork* work) {
    CollisionInfo* info = work->collision;
    if (info == nullptr) return;
    for (uint16_t i = 0; i < info->entryCount; ++i) info->entries[i].flags |= kEntryDisabled;
}

// ---- ballistic jumps ----

void SetupBallisticJump(BallisticJump* jump) {
    if (jump->passes <= 0) { // no time to fly: stay where it is
        jump->velocity = {0.0f, 0.0f, 0.0f};
        return;
    }
    const float dx = jump->target.x - jump->start.x;
    const float dy = jump->target.y - jump->start.y;
    const float dz = jump->target.z - jump->start.z;
    const auto n = static_cast<float>(jump->passes);
    const float speed = std::sqrt(dx * dx + dz * dz) / n;
    const int32_t a = ToAngle(std::atan2(static_cast<double>(dz), static_cast<double>(dx)));
    jump->velocity.x = kvCos(a) * speed;
    jump->velocity.z = kvSin(a) * speed;
    jump->velocity.y = (n * n * jump->gravity + 2.0f * dy) / (2.0f * n);
}

int32_t CheckBallisticArrival(BallisticJump* jump) {
    if (jump->passes-- > 0) return 0;
    const float dx = jump->target.x - jump->start.x;
    const float dy = jump->target.y - jump->start.y;
    const float dz = jump->target.z - jump->start.z;
    return dx * dx + dy * dy + dz * dz <= 4.0f ? 1 : 2;
}

// ---- creatures ----

const uint8_t CreatureTable[kCreatureTableLevels][5] = {
    {0, 0, 0, 0, 0},   {0, 1, 2, 7, 13}, {5, 4, 3, 0, 12},  {6, 8, 7, 11, 13}, {6, 8, 7, 4, 13},
    {9, 11, 10, 5, 12}, {5, 4, 3, 10, 14}, {9, 11, 10, 1, 12}, {0, 1, 2, 9, 12},  {5, 4, 3, 7, 13},
    {6, 8, 7, 9, 12},  {0, 0, 0, 0, 0},  {0, 1, 2, 6, 14},  {0, 0, 0, 0, 0},
};

int32_t PickCreatureKind(int32_t level, int32_t r1, int32_t r2) {
    if (level < 0 || level >= kCreatureTableLevels) return -1; // later levels have no creatures
    int32_t column = 4;
    if (static_cast<float>(r1) / 32768.0f >= 0.1f) column = static_cast<int32_t>(static_cast<float>(r2) / 32768.0f * 3.99f);
    return CreatureTable[level][column];
}

void SpawnEnemyCreature(float x, float y, float z) {
    const int32_t r1 = crt_rand();
    const int32_t r2 = static_cast<float>(r1) / 32768.0f >= 0.1f ? crt_rand() : 0;
    const int32_t kind = PickCreatureKind(CurrentLevel, r1, r2);
    if (kind < 0 || CreatureKindTable[kind] == nullptr) return;
    SpawnCreatureTask(x, y, z, CreatureKindTable[kind]);
}

void SpawnLevelCreature(float x, float y, float z) {
    if (CurrentLevel < 0 || CurrentLevel >= kCreatureTableLevels) return;
    if (CreatureKindTable[CreatureTable[CurrentLevel][4]] == nullptr) return;
    SpawnCreatureTask(x, y, z, CreatureKindTable[CreatureTable[CurrentLevel][4]]);
}
