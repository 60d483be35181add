/*
 * Runs number boards whose digits roll at random and lock one after another onto a target. Board 0
 * picks random targets and rolls again when hit; the others take the gold count when a player
 * first comes near and roll when SetCounterDisplay gives them a value. Boards register in
 * JackorraState.counters under their number, which is how SetCounterDisplay finds them.
 * Everything, the pass count included, stands still while no player is near.
 */
#include "stages/jackorra/counters.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/jackorra/gold.h"
#include "stages/jackorra/jackorra.h"

CounterModels JackorraCounters{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint8_t kPhaseCycle = 11;
// The panel spans heights 16 to 73 and rests on two legs that end at 16, with a sphere around each
// foot.
const CollisionEntry kBoardShapes[] = {
    {0, kShapeBox, 0x77, 0, 0, {0, 44.5f, 0}, 50.0f, 28.5f, 2.5f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {37.0f, 8.0f, 0}, 5.0f, 8.0f, 3.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-37.0f, 8.0f, 0}, 5.0f, 8.0f, 3.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0, {37.0f, 0, 3.0f}, 9.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0, {-37.0f, 0, 3.0f}, 9.0f, 0, 0, 0, {0, 0, 0}},
};

// The digits locked in subMode, the lamp counter in byte B, the passes in
// word A, the rolling value and the target in the object word's halves,
// the picture phase in word B's low byte.
uint8_t& Locked(TaskWork* tw) { return tw->subMode; }
uint8_t& Lamp(TaskWork* tw) { return tw->spareByteB; }
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
uint16_t& Rolling(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& Target(TaskWork* tw) { return tw->objectHalves[1]; }
uint8_t& Phase(TaskWork* tw) { return tw->workBytesB[0]; }

// The board's number is its scale.x with the fraction dropped.
int32_t Number(const TaskWork* tw) { return static_cast<int32_t>(tw->scale.x); }
uint16_t RandomValue() { return static_cast<uint16_t>(Random01() * kCounterRandomTo); }

TaskWork*& Slot(int32_t number) { return JackorraState.counters[number]; }

// Unlocks all digits and starts the count over; the target shows only as Roll locks the digits
// again.
void Restart(TaskWork* tw, uint16_t target) {
    Passes(tw) = 0;
    Locked(tw) = 0;
    Rolling(tw) = RandomValue();
    Target(tw) = target;
}

// Either of the first two players is enough, and an empty player slot is passed over. The distance
// includes height.
bool PlayerNear(const TaskWork* tw) {
    for (const TaskWork* p : {PlayerTaskWorks[0], PlayerTaskWorks[1]}) {
        if (p == nullptr) continue;
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < kCounterReach) return true;
    }
    return false;
}

// A new rolling value every second pass; the first digit locks after 100
// passes, each next one once more than 60 have passed since.
void Roll(TaskWork* tw) {
    // A board at rest has all its digits locked and leaves here.
    if (Locked(tw) >= kCounterDigits) return;
    if (Passes(tw) % kCounterRollStep == 0) Rolling(tw) = static_cast<uint16_t>(Random01() * (kCounterMostShown + 1));
    // The pass count restarts at each lock and the caller raises it after this call, so the locks
    // fall 100, 161, 222 and 283 passes after a restart.
    const bool lock = Locked(tw) == 0 ? Passes(tw) >= kCounterFirstLock : Passes(tw) > kCounterNextLock;
    if (!lock) return;
    ++Locked(tw);
    Passes(tw) = 0;
    PlaySound(kCounterLockSound, tw, 1, 0);
}

} // namespace

// Returns 0 if the number is out of range or no board holds that place, otherwise 1. The value is
// clamped before it is narrowed to 16 bits, so a negative one shows as 0.
int32_t SetCounterDisplay(int32_t number, int32_t value) {
    if (number < 0 || number >= kCounterDisplays || Slot(number) == nullptr) return 0;
    Restart(Slot(number), static_cast<uint16_t>(std::clamp<int32_t>(value, 0, kCounterMostShown)));
    return 1;
}

// Digits lock from the highest place down. With target 1234, rolling value 5678 and two digits
// locked, places 3 and 2 come from the target and the rest still roll: 1278.
int32_t CounterDigit(const TaskWork* tw, int place) {
    static constexpr int32_t kPlace[kCounterDigits] = {1, 10, 100, 1000};
    const bool locked = place >= kCounterDigits - tw->subMode;
    const int32_t value = locked ? tw->objectHalves[1] : tw->objectHalves[0];
    return value / kPlace[place] % 10;
}

uint8_t CounterLockedDigits(const TaskWork* tw) { return tw->subMode; }
uint16_t CounterTarget(const TaskWork* tw) { return tw->objectHalves[1]; }
bool CounterLampLit(const TaskWork* tw) { return tw->spareByteB > kCounterLampLit; }

void CounterDisplayMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    InitCollision(task, kBoardShapes, static_cast<int32_t>(std::size(kBoardShapes)), kKindCollision);
    Passes(tw) = 0;
    Target(tw) = Number(tw) == 0 ? RandomValue() : 0;
    Rolling(tw) = RandomValue();
    // All digits start locked, so a new board stands still on its target until something restarts
    // it.
    Locked(tw) = kCounterDigits;
    tw->mode = 0;
    Lamp(tw) = 0;
    Phase(tw) = 0;
    // A board numbered outside 0-4 rolls on its own and takes no place.
    const int32_t n = Number(tw);
    // The first board to claim a number keeps it; a second one with the same number runs without a
    // place.
    if (n >= 0 && n < kCounterDisplays && Slot(n) == nullptr) Slot(n) = tw;
    task->exec = CounterDisplayExec;
    task->display = CounterDisplayDisplay;
    task->destructor = CounterDisplayDestructor;
}

void CounterDisplayExec(Task* task) {
    TaskWork* tw = task->work;
    if (!PlayerNear(tw)) return;
    if (tw->mode == 0) {
        // Read once, on the first pass with a player near. The digits are already locked, so the
        // gold count appears without rolling.
        if (Number(tw) != 0) Target(tw) = static_cast<uint16_t>(std::min<int32_t>(GetJackorraGoldCount(), kCounterMostShown));
        tw->mode = 1;
    }
    // The hit is read before the shapes are registered again at the end of the pass.
    if (Number(tw) == 0 && tw->collision != nullptr && (tw->collision->flags & kCollisionHit)) Restart(tw, RandomValue());
    Roll(tw);
    Lamp(tw) = static_cast<uint8_t>((Lamp(tw) + 1) % kCounterLampCycle);
    Phase(tw) = static_cast<uint8_t>((Phase(tw) + 1) % kPhaseCycle);
    CounterDisplayDisplay(task);
    RegisterCollision(tw);
    ++Passes(tw);
}

void CounterDisplayDisplay(Task* task) {
    const TaskWork* tw = task->work;
    // The distance is tested again because the task's display can also run without
    // CounterDisplayExec.
    if (LogicPassesLeft != 0 || JackorraCounters.board == nullptr || !PlayerNear(tw)) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(JackorraCounters.board, 1.0f);
    // The thousands on the left, facing +z.
    for (int place = 0; place < kCounterDigits; ++place) {
        kvPushMatrixDup();
        // The digits stand 20 units apart at the panel's middle height, just in front of its face.
        kvTranslate(nullptr, 30.0f - 20.0f * (kCounterDigits - 1 - place), 44.5f, 3.0f);
        DrawModelCulled(JackorraCounters.digits[CounterDigit(tw, place)], 1.0f);
        kvPopMatrix1();
    }
    kvTranslate(nullptr, 0.0f, 80.0f, 0.0f);
    DrawModelCulled(JackorraCounters.lamp[CounterLampLit(tw) ? 0 : 1], 1.0f);
    kvPopMatrix1();
}

void CounterDisplayDestructor(Task* task) {
    const int32_t n = Number(task->work);
    // The place is cleared only if it is this board's own, so removing a duplicate does not
    // unregister the board that holds the number.
    if (n >= 0 && n < kCounterDisplays && Slot(n) == task->work) Slot(n) = nullptr;
}

// A dark board, a digit face per value (the pack's pictures 0-9 carry
// their numbers) and the lamp's pictures 98 and 99.
void BuildCounterModels() {
    CounterModels& m = JackorraCounters;
    m.board = stand_in::Box({{0, 44.5f, 0}, {50.0f, 28.5f, 2.5f}}, 0xFF202028);
    for (uint32_t d = 0; d < 10; ++d) m.digits[d] = stand_in::TexturedBox({{0, 0, 0}, {8.0f, 12.0f, 0.5f}}, d);
    // Entry 0 is the lit picture and entry 1 the dark one, the order CounterDisplayDisplay relies
    // on.
    m.lamp[0] = stand_in::TexturedBox(stand_in::Sphere({0, 0, 0}, 6.0f), 98);
    m.lamp[1] = stand_in::TexturedBox(stand_in::Sphere({0, 0, 0}, 6.0f), 99);
}
