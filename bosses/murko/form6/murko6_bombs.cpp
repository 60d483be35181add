// The bombs of the sixth fight and what brings them: the villain's hover
// vehicle over Zibex's fight, the ring of six round the boss in Brakklod's,
// and the lift that helps Brakklod up. A bomb the player carries or throws
// into the boss's suction freezes it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/form6/murko6.h"
#include "objects/common/object_helpers.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "host/trace.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Drives bombs through two exec functions that share one task and its small-work block.
// Murko6BombExec runs a bomb until the player knocks it: MoveBomb moves it, Warn arms it and lays
// frost, and Finish draws or frees it. Once the taken flag is seen, Taken swaps exec to
// Murko6BombFlight, which carries it on to the boss, the ground or an explosion. Bombs are
// children of the villain or of the ring, so those tasks must keep calling RunChildTasks.
// Murko6BombCount rises in Murko6BombInit, falls in the destructor and caps both sources.
int16_t Murko6BombCount = 0;

// Each row is a motion's length in frames and the motion that follows it. Motions 0, 2, 4 and 5
// follow themselves and so loop; 1 leads into 2, and 3 leads back to 0.
const Murko6BombMotion Murko6BombMotions[kMurko6BombMotions] = {{30, 0}, {15, 2}, {13, 2}, {15, 0}, {10, 4}, {40, 5}};

namespace {

// 752 is the resting height and 769 the height of an armed bomb. 1244 serves twice: ring bombs
// start there, and leaving bombs are freed there. At or below 600 a bomb counts as fallen off and
// is freed.
constexpr float kBombFloor = 752.0f, kBombArmed = 769.0f, kBombGone = 1244.0f, kBombLost = 600.0f;
constexpr float kVillainLow = 774.0f, kVillainHigh = 844.0f;
constexpr int32_t kDropEvery = 121;
constexpr uint16_t kHeld = 0x1000;
// Found set on a bomb by Murko6BombExec, which then hands over to Taken; Taken clears it.
constexpr uint16_t kTaken = 0x0004;
// Tested on the player's flags, not the bomb's: while it is set, untaken bombs cannot be knocked.
constexpr uint16_t kPlayerHolds = 0x0800;

// Entry 1 the body the player lifts, 2 its fuse, 3 the sphere the player
// knocks; 1 and 2 switched off until it is taken.
const CollisionEntry kBombShapes[3] = {
    {0, kShapeUprightCylinder, 0x70, 0x00, 0x2400 | kEntryDisabled, {0.0f, 3.5f, 0.0f}, 20.0f, 5.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x27, 0xE0, 0x2400 | kEntryDisabled, {0.0f, 2.0f, 0.0f}, 0.3f, 3.5f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x20, 0x0400, {0.0f, 0.0f, 0.0f}, 9.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

// Laid over the villain task's motion work, so that task must not be moved by code that expects
// ordinary motion data there. Murko6VillainInit zeroes it.
struct VillainWork {
    int32_t wander;
    // Passes since the last drop attempt. Modes 2 and 4 share it, so a count begun in one goes on
    // in the other.
    int32_t dropTimer;
    // Passes spent in mode 4 farther than 50 units from the boss.
    int32_t passes;
    float speed;
};

TaskWork* Player() { return MurkoPlayerWork(0); }
float& UpSpeed(Task* task) { return ObjectMotion(task->motionWork)->velocity.y; }
// One field with a different meaning per task and mode: a hopping bomb counts it down, a waiting
// bomb counts it up. Whoever enters a mode that uses it must set it first.
int32_t& Timer(TaskWork* tw) { return tw->workIntA; }

// The index is zero-based, so 0 is the body, 1 the fuse and 2 the knock sphere. A missing
// collision or an index past the end does nothing.
void SetEntry(TaskWork* tw, int i, bool on) {
    CollisionInfo* c = tw->collision;
    if (c == nullptr || i >= c->entryCount) return;
    if (on)
        c->entries[i].flags &= ~kEntryDisabled;
    else
        c->entries[i].flags |= kEntryDisabled;
}

// A number for each bomb the fight makes, for telling them apart in the
// trace; a freed bomb's work is forgotten, so a new bomb on it gets its own.
// A new bomb takes a forgotten row, so a bomb kept long (carried through
// many drops) keeps its number.
struct BombNumbers {
    // A null entry marks a free row; the matching number is then stale.
    const TaskWork* works[kMurko6MaxBombs * 2] = {};
    int numbers[kMurko6MaxBombs * 2] = {};
    // Both the count of numbers handed out and the latest number, so the first bomb gets 1.
    int made = 0;
};
BombNumbers bombNumbers;

// Looks the work up and, on a miss, gives it a new number. With forget set, it releases the row
// and returns the old number.
int BombNumber(const TaskWork* tw, bool forget = false) {
    BombNumbers& n = bombNumbers;
    for (int i = 0; i < kMurko6MaxBombs * 2; ++i) {
        if (n.works[i] != tw) continue;
        if (forget) n.works[i] = nullptr;
        return n.numbers[i];
    }
    // Without this, freeing a bomb that was never traced would give it a row just as it dies.
    if (forget) return 0;
    // Fallback for a full table: the row to overwrite goes round with the count.
    int slot = n.made % (kMurko6MaxBombs * 2);
    for (int i = 0; i < kMurko6MaxBombs * 2; ++i)
        if (n.works[i] == nullptr) {
            slot = i;
            break;
        }
    n.works[slot] = tw;
    n.numbers[slot] = ++n.made;
    return n.made;
}

// For a trace reader: what became of a bomb, where, and where the player
// and the creature were then.
void TraceBomb(const char* what, const TaskWork* tw) {
    // Leaving here also means no numbers are handed out while tracing is off.
    if (!host::trace::enabled()) return;
    const TaskWork* p = MurkoPlayerWork(0);
    const TaskWork* boss = CurrentBossWork;
    const Vec3 pp = p != nullptr ? p->position : Vec3{};
    const Vec3 bp = boss != nullptr ? boss->position : Vec3{};
    char text[200];
    std::snprintf(text, sizeof text, "murko6bomb %s at %.1f %.1f %.1f player %.1f %.1f %.1f boss %.1f %.1f state %d bomb %d", what,
                  static_cast<double>(tw->position.x), static_cast<double>(tw->position.y),
                  static_cast<double>(tw->position.z), static_cast<double>(pp.x), static_cast<double>(pp.y),
                  static_cast<double>(pp.z), static_cast<double>(bp.x), static_cast<double>(bp.z), static_cast<int>(tw->mode),
                  BombNumber(tw));
    host::trace::event("boss", text);
}

// Frees the task, so the caller must return at once. Trace, sprite and sound come first because
// they read the bomb's work.
void Explode(Task* task) {
    TaskWork* tw = task->work;
    TraceBomb("blows", tw);
    SpawnSpriteFxStatic(&tw->position, 0.35f);
    PlaySound(400, tw, 0, 127);
    FreeTask(task);
}

// The bomb was knocked by the player: it becomes a thing to carry.
void Taken(Task* task) {
    TaskWork* tw = task->work;
    ObjectMotionWork* m = ObjectMotion(task->motionWork);
    m->force = {};
    m->velocity = {0.0f, 0.0f, 0.0f};
    if (const MotionWork* pm = PlayerMotionWorks[0]) {
        const PlayerMotionWork* v = PlayerMotion(pm);
        // The bomb keeps 30% of the player's horizontal speed: a player moving at 2.0 along x
        // sends it off at 0.6. With no player motion it stays at rest.
        m->velocity = {v->velocity.x * 0.3f, 0.0f, v->velocity.z * 0.3f};
    }
    SetCollisionPreset(tw, task->motionWork, 4);
    if (tw->collision != nullptr) {
        tw->collision->kind = 5;
        // The flag stays off because Murko6BombExec, which sets it again on its passes, stops
        // running after the exec switch below.
        tw->collision->flags &= static_cast<uint16_t>(~kCollisionAttackable);
    }
    // Motion 5 starts when the current motion runs out, not at once, and then loops until the bomb
    // lies on the ground.
    if (Murko6BombBlock* b = Murko6BombOf(task)) b->nextMotion = 5;
    tw->mode = kBombCarried;
    tw->flags &= static_cast<uint16_t>(~kTaken);
    // Takes effect on the next pass; Murko6BombExec returns straight after Taken, so this pass
    // neither moves the bomb nor reaches Finish.
    task->exec = Murko6BombFlight;
    SetEntry(tw, 0, true);
    SetEntry(tw, 1, true);
    SetEntry(tw, 2, false);
    CreateChildTask(kTaskWork, Murko6BombSparks, task);
    SetPlayerVelocity(0, 0.0f, 2.0f, 0.0f);
    StartRumbleTimed(0, 0);
    PlaySound(25, tw, 0, 0);
    TraceBomb("taken", tw);
}

// Picks a fresh heading, speed and duration for a hop across the floor. The vertical speed is
// kept.
void NewHop(TaskWork* tw, Task* task) {
    const TaskWork* p = Player();
    const int32_t toward = p != nullptr ? Murko6AngleOf(p->position.z - tw->position.z, p->position.x - tw->position.x) : 0;
    // Aims 10 to 20 degrees off the line to the player, to the same side each time, so the bomb
    // curves in instead of running straight at the player.
    const int32_t heading = toward - DegreesToAngle(20.0f - 10.0f * Random01());
    // Gives 0.8 to 1.28 units a pass.
    const float speed = (Random01() * 0.6f + 1.0f) * 0.8f;
    Vec3& v = ObjectMotion(task->motionWork)->velocity;
    v = {kvCos(heading) * speed, v.y, kvSin(heading) * speed};
    // Between 60 and 180 passes before the next change of heading.
    Timer(tw) = static_cast<int32_t>(Random01() * 120.0f + 60.0f);
    tw->mode = kBombHopping;
}

// Movement by state; false when the bomb was freed.
bool MoveBomb(Task* task) {
    TaskWork* tw = task->work;
    Vec3& v = ObjectMotion(task->motionWork)->velocity;
    const int8_t slot = Murko6BombSlot(tw);
    switch (tw->mode) {
    case kBombFalling:
        // The height changes before the speed does. Starting at 3.0, a new bomb rises for 15
        // passes, about 24 units in all, before it drops.
        tw->position.y += v.y;
        v.y -= 0.2f;
        if (tw->position.y > kBombFloor) break;
        tw->position.y = kBombFloor;
        v.y = 0.0f;
        tw->mode = kBombNewHop;
        // A landed bomb picks its heading and takes its first step in the same pass.
        [[fallthrough]];
    case kBombNewHop:
        NewHop(tw, task);
        [[fallthrough]];
    case kBombHopping:
        // A dropped bomb has slot -1 and moves by its own velocity. A ring bomb ignores velocity
        // and timer and sits on its turning slot.
        if (slot < 0) {
            tw->position.x += v.x;
            tw->position.z += v.z;
            if (--Timer(tw) < 1) tw->mode = kBombNewHop;
        } else {
            tw->position.x = Murko6Fight.slots[slot].position.x;
            tw->position.z = Murko6Fight.slots[slot].position.z;
        }
        if (Murko6Busy()) {
            // The timer still holds what was left of the hop, so it must be cleared before it
            // starts counting the wait.
            Timer(tw) = 0;
            tw->mode = kBombWaiting;
        }
        break;
    case kBombWaiting:
        if (++Timer(tw) > 180) tw->mode = kBombLeaving;
        break;
    case kBombLeaving:
        // From the floor at 752 this climb takes about 615 passes.
        tw->position.y += 0.8f;
        if (tw->position.y >= kBombGone) {
            FreeTask(task);
            // The work is gone now; false tells Murko6BombExec to touch nothing more.
            return false;
        }
        break;
    // Arming and fizzing bombs are left alone here; Warn raises them and ends those modes.
    default: break;
    }
    return true;
}

// Runs the arming sequence: rise, then 90 counts of fizzing with smoke and frost, then leave, hop
// on or wait. It must follow MoveBomb, which may have just changed the mode.
void Warn(Task* task, Murko6BombBlock* b) {
    TaskWork* tw = task->work;
    const TaskWork* p = Player();
    switch (tw->mode) {
    case kBombHopping: {
        const Vec3& c = CurrentMurkoKindRecord->arenaCentre;
        // Needs a bomb more than 90 units from the arena's centre with the player within 30. The
        // height test also stops a second arming: a bomb that has risen to 769 stays at that
        // height when it hops again.
        if (tw->position.y <= kBombFloor && p != nullptr && GetDistanceXZ(&tw->position, &c) > 90.0f &&
            GetDistanceXZ(&tw->position, &p->position) < 30.0f) {
            b->nextMotion = 1;
            tw->mode = kBombArming;
        }
        break;
    }
    case kBombArming:
        tw->position.y = std::min(tw->position.y + 0.2f, kBombArmed);
        // Waits for both the rise, about 85 passes from 752, and motion 2, which is reached
        // through motion 1.
        if (tw->position.y >= kBombArmed && b->motion == 2) {
            b->warning = 90;
            b->frostPatches = 0;
            tw->mode = kBombFizzing;
            // This watcher has its own life: it stays at the bomb's spot for up to 600 passes,
            // even if the bomb is taken or freed.
            if (Task* w = CreateTask(kTaskWork, 0, Murko6BombWarn); w != nullptr && w->work != nullptr)
                w->work->position = tw->position;
        }
        break;
    case kBombFizzing: {
        PlaySoundAt(397, tw, 1, 6, 0, tw->position.x, tw->position.y, tw->position.z);
        // The count runs from 90 down to 0, so undisturbed it hits 88, 84 and so on to 0: 23 puffs
        // and 23 patches. The patch number grows with them and pushes later patches farther out.
        if (b->warning % 4 == 0) {
            Murko6BombSmoke(tw->position);
            Murko6FrostPatchInit(tw->position, b->frostPatches++);
        }
        const float dx = p != nullptr ? p->position.x - tw->position.x : 1e9f;
        const float dz = p != nullptr ? p->position.z - tw->position.z : 1e9f;
        // The player is caught only after the count falls below 50, which leaves 41 passes to get
        // away. The reach is small: 12 is a squared distance, about 3.5 units, and the player must
        // be under 7.5 units above the bomb.
        if (b->warning < 50 && p != nullptr && p->position.y < tw->position.y + 7.5f && dx * dx + dz * dz < 12.0f) {
            RequestPlayerAction(0, kRequestStageAction38);
            b->nextMotion = 3;
            // kBombWaiting counts this field up from zero.
            Timer(tw) = 0;
            tw->mode = kBombWaiting;
        } else if (b->warning-- <= 0) {
            b->warning = 0;
            b->nextMotion = 3;
            // A ring bomb flies off, and its slot is refilled once it is freed; a dropped bomb
            // goes back to hopping.
            tw->mode = Murko6BombSlot(tw) >= 0 ? kBombLeaving : kBombNewHop;
        }
        break;
    }
    default: break;
    }
    // A leaving bomb is not registered, nor is one whose fizz has run out.
    const bool registers = tw->mode == kBombFalling || tw->mode == kBombHopping || tw->mode == kBombArming ||
                           tw->mode == kBombWaiting || (tw->mode == kBombFizzing && b->warning > 0);
    if (registers) RegisterCollision(tw);
}

// Drawn, its shadow, its children; or freed below the platform.
void Finish(Task* task) {
    TaskWork* tw = task->work;
    if (tw->position.y <= kBombLost) {
        FreeTask(task);
        return;
    }
    if (host::trace::frame() % 4 == 0) TraceBomb(tw->mode == kBombLying && (tw->flags & kHeld) ? "held" : "place", tw);
    DrawMurko6Bomb(task);
    DrawDropShadow(tw, 0.7f);
    RunChildTasks(task);
}

} // namespace

// The ring slot the bomb belongs to, or -1 for one dropped by the villain. It is a reference so
// that Murko6BombInit can set it.
int8_t& Murko6BombSlot(TaskWork* tw) { return tw->spareSignedBytes[0]; }

// Null when the task has no small work or no block has been set, which callers must check.
Murko6BombBlock* Murko6BombOf(Task* task) {
    return task != nullptr && task->smallWork != nullptr ? SmallWorkRecord<Murko6BombBlock>(task) : nullptr;
}

void StepMurko6BombMotion(Murko6BombBlock* b) {
    // hold freezes the bomb on its current frame; Murko6BombFlight sets it once the bomb lies on
    // the ground.
    if (b == nullptr || b->hold) return;
    const int m = std::clamp<int>(b->motion, 0, kMurko6BombMotions - 1);
    b->frame += 1.0f;
    // A motion lasts one pass less than its frame count: motion 1, with 15 frames, shows 0 to 13
    // and changes on the 14th call.
    if (b->frame >= static_cast<float>(Murko6BombMotions[m].frames - 1)) {
        b->motion = std::clamp<int16_t>(b->nextMotion, 0, kMurko6BombMotions - 1);
        b->frame = 0.0f;
        // Reloading from the table makes a requested motion a one-time override. After Warn asks
        // for 1, the chain runs on to 2 and stays there.
        b->nextMotion = Murko6BombMotions[b->motion].next;
    }
}

// ---- the villain's vehicle ----

Task* Murko6VillainInit(Task* boss) {
    Task* t = CreateChildTask(kTaskMotionWork | kTaskWork, Murko6VillainExec, boss);
    // Callers may get null or a task without its work, so they must check both.
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return t;
    const Vec3& c = CurrentMurkoKindRecord->arenaCentre;
    t->work->position = {c.x, kVillainHigh, c.z};
    *t->motionWork->As<VillainWork>() = {};
    t->display = DrawMurko6Villain;
    return t;
}

void Murko6VillainExec(Task* task) {
    TaskWork* tw = task->work;
    auto* v = ViewOf<VillainWork>(task->motionWork);
    const TaskWork* p = Player();
    const TaskWork* boss = CurrentBossWork;
    if (v == nullptr || p == nullptr || boss == nullptr) return;
    // Until the boss leaves its start mode, and while the stop flags are set, the villain holds
    // still but is still drawn.
    if (GetGlobalStopFlags() == 0 && boss->mode != kMurko6Start) {
        const int32_t want = Murko6AngleOf(p->position.z - tw->position.z, p->position.x - tw->position.x);
        // 546 of 65536 angle units is about 3 degrees a pass.
        tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, want, 546));
        const auto dropEvery = [&] {
            if (++v->dropTimer >= kDropEvery) {
                v->dropTimer = 0;
                DropMurko6Bomb();
            }
        };
        switch (tw->mode) {
        case 0:
            tw->position.y -= 1.5f;
            if (tw->position.y <= kVillainLow) {
                tw->position.y = kVillainLow;
                tw->mode = 1;
            }
            break;
        case 1:
            tw->rotation.y = want;
            v->speed = 1.5f;
            // 60 to 120 passes, but mode 2 aims afresh at 16, so the shortest flight is 44 passes.
            v->wander = static_cast<int32_t>((Random01() + 1.0f) * 60.0f);
            Murko6Fight.villainDropping = 0;
            tw->mode = 2;
            break;
        case 2: {
            const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
            // Within 30 units of the player the vehicle climbs until it is 20 above them; farther
            // off it sinks. The clamp keeps it between 774 and 844.
            if (dx * dx + dz * dz < 900.0f) {
                if (tw->position.y - p->position.y < 20.0f) tw->position.y += 3.0f;
            } else {
                tw->position.y -= 2.0f;
            }
            tw->position.y = std::clamp(tw->position.y, kVillainLow, kVillainHigh);
            tw->position.x += kvCos(tw->rotation.y) * v->speed;
            tw->position.z += kvSin(tw->rotation.y) * v->speed;
            // Close to the boss, or while Murko6Busy holds, it breaks off before any drop and
            // climbs out of the way.
            if (GetDistanceXZ(&tw->position, &boss->position) < 50.0f || Murko6Busy()) {
                tw->mode = 3;
                break;
            }
            dropEvery();
            if (--v->wander <= 16) tw->mode = 1;
            break;
        }
        case 3:
            tw->position.y = std::min(tw->position.y + 2.0f, kVillainHigh);
            if (tw->position.y >= kVillainHigh) {
                v->passes = 0;
                tw->mode = 4;
            }
            break;
        case 4:
            tw->position.x += kvCos(tw->rotation.y) * 1.5f;
            tw->position.z += kvSin(tw->rotation.y) * 1.5f;
            if (!Murko6Busy()) dropEvery();
            // The order matters: passes grows only while the vehicle is beyond 50 units, so time
            // spent over the boss does not count towards the 181 passes before it comes down
            // again.
            if (GetDistanceXZ(&tw->position, &boss->position) > 50.0f && ++v->passes > 180) tw->mode = 0;
            break;
        default: break;
        }
    }
    DrawMurko6Villain(task);
    RunChildTasks(task);
}

void DrawMurko6Villain(Task* task) {
    // Draws only when no logic pass is left in the frame, so several passes still give one
    // picture.
    if (LogicPassesLeft != 0 || Murko6Drawing.villain == nullptr) return;
    TaskWork* tw = task->work;
    SetTexlist(Murko6Data.bodyTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Turns the heading, which is measured from the x axis, into the model's own turn.
    kvRotateY(nullptr, 0x4000 - tw->rotation.y);
    DrawObject(Murko6Drawing.villain);
    kvPopMatrix1();
    DrawDropShadow(tw, 1.2f);
}

Task* DropMurko6Bomb() {
    // Bombs come from the vehicle only in Zibex's fight and only after the boss has left its start
    // mode. At the cap nothing is dropped, and the villain waits a full 121 passes before trying
    // again.
    if (CurrentCharacter != Character::Zibex || CurrentBossWork == nullptr || CurrentBossWork->mode == kMurko6Start)
        return nullptr;
    Task* villain = Murko6Fight.villain;
    if (villain == nullptr || villain->work == nullptr || Murko6BombCount >= kMurko6MaxBombs) return nullptr;
    Task* bomb = Murko6BombInit(villain, villain->work->position, -1);
    if (bomb != nullptr && bomb->work != nullptr) TraceBomb("dropped", bomb->work);
    Murko6Fight.villainDropping = 1;
    if (!Murko6HintActive) PlayVoice(173);
    return bomb;
}

// ---- the bomb ring and the lift ----

void Murko6BombRingExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* boss = CurrentBossWork;
    if (tw->mode == 0) {
        for (Murko6RingSlot& s : Murko6Fight.slots) s = {};
        tw->mode = 1;
    }
    if (boss == nullptr) return;
    // 24 units a pass makes a full turn in about 2731 passes.
    tw->rotation.y += 24;
    for (int k = 0; k < kMurko6MaxBombs; ++k) {
        Murko6RingSlot& s = Murko6Fight.slots[k];
        // 0x2AAA is a sixth of a full turn, so slot 3 lies opposite slot 0.
        const int32_t a = tw->rotation.y + k * 0x2AAA;
        s.position = {boss->position.x + kvCos(a) * 125.0f, boss->position.y, boss->position.z + kvSin(a) * 125.0f};
        if (s.bomb == nullptr && !Murko6Busy() && Murko6BombCount < kMurko6MaxBombs)
            s.bomb = Murko6BombInit(task, {s.position.x, kBombGone, s.position.z}, static_cast<int8_t>(k));
    }
    RunChildTasks(task);
}

void Murko6LiftAssist(Task* task) {
    (void)task;
    const PlayerWork* pw = PlayerWorks[0];
    // Without surface bit 0x10000, or with effect bit 0x4000 set, the player gets no lift.
    if (pw == nullptr || (pw->effectBits & 0x4000) || !(pw->surfaceBits & 0x10000)) return;
    SetPlayerVelocity(0, 0.0f, 3.0f, 0.0f);
}

// ---- the bomb ----

Task* Murko6BombInit(Task* parent, const Vec3& at, int8_t slot) {
    Task* t = CreateChildTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, Murko6BombExec, parent);
    // Here the task has no block, destructor or count yet, and Murko6BombExec does nothing for it.
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr || t->smallWork == nullptr) return t;
    auto* b = static_cast<Murko6BombBlock*>(AllocMemory(sizeof(Murko6BombBlock)));
    if (b == nullptr) {
        // The destructor is not set yet, so freeing here leaves Murko6BombCount untouched,
        // matching the raise that has not happened.
        FreeTask(t);
        return nullptr;
    }
    *b = {};
    SetSmallWorkRecord(t, b);
    InitCollision(t, kBombShapes, 3, 3);
    t->display = DrawMurko6Bomb;
    t->destructor = Murko6BombDestructor;
    t->work->position = at;
    Murko6BombSlot(t->work) = slot;
    UpSpeed(t) = 3.0f;
    ++Murko6BombCount;
    return t;
}

void Murko6BombExec(Task* task) {
    TaskWork* tw = task->work;
    Murko6BombBlock* b = Murko6BombOf(task);
    const TaskWork* p = Player();
    if (b == nullptr) return;
    if (CollisionInfo* c = tw->collision) {
        // While the player holds something, the knock flag is taken off untaken bombs; it returns
        // as soon as the hands are free.
        if (p != nullptr && (p->flags & kPlayerHolds))
            c->flags &= static_cast<uint16_t>(~kCollisionAttackable);
        else
            c->flags |= kCollisionAttackable;
    }
    if (tw->flags & kTaken) {
        Taken(task);
        return;
    }
    // The stop flags remove an untaken bomb instead of pausing it. The taken check comes first, so
    // a bomb knocked in this same pass survives.
    if (GetGlobalStopFlags() != 0) {
        FreeTask(task);
        return;
    }
    if (!MoveBomb(task)) return;
    Warn(task, b);
    StepMurko6BombMotion(b);
    Finish(task);
}

// Runs a bomb after the knock. The mode stays kBombLying when the player picks it up and throws
// it, so the held flag and the ground flag tell those cases apart.
void Murko6BombFlight(Task* task) {
    TaskWork* tw = task->work;
    Murko6BombBlock* b = Murko6BombOf(task);
    const TaskWork* p = Player();
    const TaskWork* boss = CurrentBossWork;
    if (b == nullptr) return;
    if ((tw->flags & kHeld) && p != nullptr) tw->rotation.y = 0x4000 - p->rotation.y;
    // Marks and traces the first lift only.
    if ((tw->flags & kHeld) && !b->lifted) {
        b->lifted = 1;
        TraceBomb("lifted", tw);
    }
    if (tw->mode == kBombCarried) {
        ++b->flightPasses;
        if (tw->flags & kObjectOnGround) {
            b->flightPasses = 0;
            b->hold = 1;
            tw->mode = kBombLying;
            TraceBomb("lies", tw);
            SetEntry(tw, 0, true);
            SetEntry(tw, 1, true);
        }
    }
    if (tw->mode == kBombLying) {
        if (Murko6SuctionPull(tw)) {
            TraceBomb("swallowed", tw);
            RequestBossAction(kMurko6Frozen);
            // Moved first so that the explosion below, in this same pass, shows in the mouth.
            tw->position = Murko6MouthPoint();
            tw->mode = kBombExplode;
        } else if (tw->flags & kObjectOnGround) {
            ClampMurko6BombToArena(tw);
            // A bomb on the ground also goes off when the boss's slam lands, or when the walking
            // boss has the player within 30 units.
            if (Murko6SlamLanded ||
                (boss != nullptr && boss->mode == kMurko6Walk && p != nullptr &&
                 DistanceSquared3(&p->position, &boss->position) < 30.0f * 30.0f))
                tw->mode = kBombExplode;
        }
    }
    if (tw->mode == kBombExplode) {
        Explode(task);
        return;
    }
    StepMurko6BombMotion(b);
    // A bomb this near an unfrozen boss blows up on the next pass, since the explosion check has
    // already gone by.
    if (boss != nullptr && boss->mode != kMurko6Frozen && DistanceSquared3(&tw->position, &boss->position) < 30.0f * 30.0f)
        tw->mode = kBombExplode;
    const Vec3 mouth = Murko6MouthPoint();
    // Neither held nor on the ground, which means in the air after a throw or the knock.
    const bool loose = !(tw->flags & (kHeld | kObjectOnGround));
    if (boss != nullptr && loose && DistanceSquared3(&tw->position, &mouth) < 25.0f * 25.0f) {
        if (boss->mode == kMurko6Walk) {
            TraceBomb("swallowed", tw);
            RequestBossAction(kMurko6Frozen);
            tw->position = mouth;
            tw->mode = kBombExplode;
        } else if (boss->mode == kMurko6Suction) {
            // Let go in the mouth while the suction swallows: it stays there.
            tw->position = mouth;
            ObjectMotion(task->motionWork)->velocity = {0.0f, 0.0f, 0.0f};
            // Returning here skips the gravity step, which would pull the bomb out of the mouth.
            Finish(task);
            return;
        }
    }
    if (tw->position.y <= kBombLost) {
        FreeTask(task);
        return;
    }
    MoveObjectWithGravity(task);
    Finish(task);
}

void ClampMurko6BombToArena(TaskWork* tw) {
    const Vec3& c = CurrentMurkoKindRecord->arenaCentre;
    const float dx = tw->position.x - c.x, dz = tw->position.z - c.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Past this point d is at least 225, so the divisions below cannot be by zero. A bomb 300
    // units out along x is put back at 225 on the same line.
    if (d < 225.0f) return;
    tw->position.x = c.x + dx / d * 225.0f;
    tw->position.z = c.z + dz / d * 225.0f;
}

void DrawMurko6Bomb(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const Murko6BombBlock* b = Murko6BombOf(task);
    if (b == nullptr) return;
    SetTexlist(Murko6Data.bodyTexlist);
    const Action* action = Murko6Drawing.bombActions[std::clamp<int>(b->motion, 0, kMurko6BombMotions - 1)];
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + 3.75f, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, 1.5f, 1.5f, 1.5f);
    if (action != nullptr) LateDrawAction(action, b->frame, 1);
    kvPopMatrix1();
    // The exec pointer tells the two lives apart: once Taken has switched it, the glow stops.
    if (task->exec != Murko6BombExec || Murko6Drawing.glowSprite == nullptr) return;
    // The glow round a bomb still to be taken.
    FogOff();
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    const ColorF colour{0.15f, 0.15f, 0.15f, 0.15f};
    ApplyMaterialColor(&colour);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Follows the camera's angles so the sprite faces the viewer; the 5 units after it bring the
    // glow in front of the bomb.
    kvRotateY(nullptr, CameraData.angleY);
    kvRotateX(nullptr, CameraData.angleX);
    kvTranslate(nullptr, 0.0f, 3.75f, 5.0f);
    LateDrawWorldSprite(Murko6Drawing.glowSprite, SpriteInModel{}, 0, 0x32, 4);
    kvPopMatrix1();
    // Blending, material and fog are put back, or whatever is drawn next would inherit the
    // additive state.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    FogOn();
}

void Murko6BombDestructor(Task* task) {
    StopSoundsBoundToWork(task->work);
    BombNumber(task->work, true);
    const int8_t slot = Murko6BombSlot(task->work);
    // Clears the slot only if it still points at this bomb, which lets the ring refill it. A
    // dropped bomb's -1 fails the first test.
    if (slot >= 0 && slot < kMurko6MaxBombs && Murko6Fight.slots[slot].bomb == task) Murko6Fight.slots[slot].bomb = nullptr;
    Murko6BombCount = static_cast<int16_t>(std::max(Murko6BombCount - 1, 0));
    if (Murko6BombBlock* b = Murko6BombOf(task)) {
        // Detached before it is freed, so Murko6BombOf cannot return a dead block.
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(b);
    }
}

// ---- the bomb's small effects ----

void Murko6BombSparks(Task* task) {
    TaskWork* tw = task->work;
    const Task* bomb = task->parent;
    // Stops after 60 passes or when the bomb is gone, whichever comes first.
    if (++Timer(tw) > 60 || bomb == nullptr || bomb->work == nullptr) {
        FreeTask(task);
        return;
    }
    const Vec3& at = bomb->work->position;
    // A random point up to 4 units from the bomb on each axis.
    const Vec3 spark{at.x + 4.0f - 8.0f * Random01(), at.y + 4.0f - 8.0f * Random01(), at.z + 4.0f - 8.0f * Random01()};
    SpawnSpriteFxFlat(&spark, 0.7f);
}

void Murko6BombSmoke(const Vec3& at) {
    // The description is one shared object, so it must be filled and spawned in one go, as here.
    Murko6SmokePuff.size = 1.5f;
    Murko6SmokePuff.position = at;
    Murko6SmokePuff.velocity = {(Random01() - 0.5f) * 0.3f, -0.75f, (Random01() - 0.5f) * 0.3f};
    Murko6SmokePuff.a = 0.45f;
    Murko6SmokePuff.r = Murko6SmokePuff.g = Murko6SmokePuff.b = 0.85f;
    SpawnMurko6SpritePuff();
}

void SpawnMurko6SpritePuff() { SpawnSpriteFxSpinFromDesc(&Murko6SmokePuff); }

void Murko6BombWarn(Task* task) {
    TaskWork* tw = task->work;
    // The spot stays active for 600 passes.
    if (++Timer(tw) > 600) {
        FreeTask(task);
        return;
    }
    const TaskWork* p = Player();
    PlayerWork* pw = PlayerWorks[0];
    if (p == nullptr || pw == nullptr || !(p->flags & kObjectOnGround)) return;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    // 20 is a squared distance, about 4.5 units. The assignment replaces all the player's surface
    // bits, not just one.
    if (dx * dx + dz * dz <= 20.0f) pw->surfaceBits = 4;
}

void Murko6FrostPatchInit(const Vec3& point, int k) {
    Task* t = CreateTask(kTaskWork, 2, Murko6FrostPatchExec);
    if (t == nullptr || t->work == nullptr) return;
    TaskWork* tw = t->work;
    const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
    // Patch k lies k times 1.78 units out in a random direction: patch 9 at 16 units, the last
    // one, 22, at about 39.
    const float d = static_cast<float>(k) * 1.7777778f;
    int32_t slope[3] = {0, 0, 0};
    const float x = point.x + kvCos(a) * d, z = point.z + kvSin(a) * d;
    // The ground is asked for from 10 units below the bomb, and the patch sits one unit above the
    // answer. The slope filled in here tilts it to the floor.
    tw->position = {x, GetGroundHeightAt(x, point.y - 10.0f, z, slope) + 1.0f, z};
    tw->rotation = {slope[0], 0, slope[2]};
    tw->workFloatB = 0.0f;
    t->display = DrawMurko6FrostPatch;
}

void Murko6FrostPatchExec(Task* task) {
    TaskWork* tw = task->work;
    float& alpha = tw->workFloatB;
    switch (tw->mode) {
    case 0:
        // Sixty steps of 0.0125 reach 0.75; the patch then stays for 600 passes and fades out at
        // the same rate.
        alpha = std::min(alpha + 0.0125f, 0.75f);
        PlaySoundAt(398, tw, 1, 10, 0, tw->position.x, tw->position.y, tw->position.z);
        if (alpha >= 0.75f) tw->mode = 1;
        break;
    case 1:
        if (++Timer(tw) >= 600) tw->mode = 2;
        break;
    default:
        alpha -= 0.0125f;
        if (alpha <= 0.0f) {
            // Returns before the draw below, which would read the freed work.
            FreeTask(task);
            return;
        }
        break;
    }
    DrawMurko6FrostPatch(task);
}

void DrawMurko6FrostPatch(Task* task) {
    if (LogicPassesLeft != 0 || Murko6Drawing.frostSprite == nullptr) return;
    TaskWork* tw = task->work;
    const float a = tw->workFloatB;
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // With additive blending the one fade value in all four channels acts as brightness, so 0 adds
    // nothing to the picture.
    const ColorF colour{a, a, a, a};
    ApplyMaterialColor(&colour);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    // A quarter turn lays the upright sprite flat; the slope turns before it tilt it to the
    // ground.
    kvRotateX(nullptr, 0x4000);
    LateDrawWorldSprite(Murko6Drawing.frostSprite, SpriteInModel{}, 0, 0x22, 4);
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
}
