// The effect tasks the characters share.
#include "characters/effects/character_effects.h"

#include <cmath>

#include "core/game_random.h"
#include "core/ids.h"
#include "core/heap.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "platform/kv/matrix_stack.h"

namespace {

// Runs the small sprite effects that hang on players and events: breathing bubbles, a breaking
// shell, flashes, light balls, fading poses and sparkles. The tasks keep their state in TaskWork,
// where mode 0 usually marks a first pass that rolls the start values, and later passes run a
// counter or size down until FreeTask. Movement runs on each logic pass, while drawing waits until
// LogicPassesLeft is 0. Player effects find their player through the low three bits of objectWord.
// They centre on bodyCentreOf, which takes the first collision entry's centre if there is one and
// the plain position otherwise.
Vec3 bodyCentreOf(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->entryCount && c->entries ? c->entries[0].centre : tw->position;
}

// One record: character, offset, point and speed scales, source, sizes,
// keep, rise, spread, chance, count, shrink, wobble.
constexpr BubbleParams rec(int32_t c, float oy, float ps, float ss, int32_t src, float mx, float mn, float chance) {
    // The values are positional, so their order must follow the fields of BubbleParams. The fixed
    // ones are sizeSpread 0.5, velocityKeep 0.961, rise 0.03, positionSpread 1.0, count 8, shrink
    // 0, wobbleChance 0.3 and wobbleAmount 0.05.
    return {c, {0.0f, oy, 0.0f}, ps, ss, src, mx, mn, 0.5f, 0.961f, 0.03f, 1.0f, chance, 8, 0.0f, 0.3f, 0.05f};
}

// Effects that should last the same time at either frame rate divide their pass counts by this
// step and multiply their speeds by it.
float frameStep() { return FrameSkipDivisor == 2 ? 2.0f : 1.0f; }

// The shared look of the small effects: a sparkle of the common effect
// sprites facing the camera, `size` from its centre to its edge, in the
// current material colour; nothing while the sprites are not loaded.
constexpr uint32_t kEffectSpriteAttr = 0x30;
constexpr float kSparkleFrameHalf = 8.0f; // half the side of a common sprite frame

void drawEffectSprite(const Vec3& p, float size) {
    if (SparkleTexlist == nullptr || SparkleFrames == nullptr || size <= 0.0f) return;
    Sprite s{};
    // At scale 1 a frame reaches 8 units from its centre, so a size of 6 gives a scale of 0.75.
    s.scaleX = s.scaleY = size / kSparkleFrameHalf;
    s.texlist = SparkleTexlist;
    s.frames = SparkleFrames;
    DrawWorldSprite(&s, SpriteAtWorld{p}, 0, kEffectSpriteAttr);
}

} // namespace

// Rows for the characters 2, 7, 0, 3 and 5 in this order; record 0 is
// normal breathing, 1 and 2 the struggle for air.
const BubbleParams BubbleParamTable[kBubbleRows][3] = {
    {rec(2, -0.9f, -1.6f, -0.1f, 2, 0.3f, 0.15f, 0.1f), rec(2, -0.9f, -1.6f, -0.2f, 2, 1.0f, 0.3f, 0.9f),
     rec(2, -0.9f, -1.6f, -0.2f, 2, 0.3f, 0.1f, 0.3f)},
    {rec(7, -1.2f, -1.6f, -0.1f, 2, 0.4f, 0.2f, 0.1f), rec(7, -1.2f, -1.6f, -0.2f, 2, 1.2f, 0.4f, 0.9f),
     rec(7, -1.2f, -1.6f, -0.2f, 2, 0.4f, 0.1f, 0.3f)},
    {rec(0, -0.9f, -1.6f, -0.1f, 2, 0.3f, 0.15f, 0.1f), rec(0, -0.9f, -1.6f, -0.2f, 2, 1.0f, 0.3f, 0.9f),
     rec(0, -0.9f, -1.6f, -0.2f, 2, 0.3f, 0.1f, 0.3f)},
    {rec(3, -1.0f, -1.6f, -0.1f, 2, 0.3f, 0.15f, 0.1f), rec(3, -1.0f, -1.6f, -0.2f, 2, 1.0f, 0.3f, 0.9f),
     rec(3, -1.0f, -1.6f, -0.2f, 2, 0.3f, 0.1f, 0.3f)},
    {rec(5, -0.9f, -1.6f, -0.1f, 2, 0.3f, 0.15f, 0.1f), rec(5, -0.9f, -1.6f, -0.2f, 2, 1.0f, 0.3f, 0.9f),
     rec(5, -0.9f, -1.6f, -0.2f, 2, 0.3f, 0.1f, 0.3f)},
};

// ---- bubbles ----

BubbleTaskState* BubbleStateOf(Task* task) { return static_cast<BubbleTaskState*>(task->work->workPtrA); }

// Allocates the bubble state and hooks up the task. The memory comes zeroed, so the bubble list
// starts empty, the state idle and the row null until a table row matches.
void InitPlayerAuxTask(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    auto* s = static_cast<BubbleTaskState*>(AllocMemoryZero(1, sizeof(BubbleTaskState)));
    task->exec = PlayerBubbleTask;
    task->display = PlayerBubbleDisplay;
    task->destructor = PlayerBubbleDestructor;
    // The three functions are already set here. If the allocation failed and workPtrA was null on
    // entry, PlayerBubbleTask finds no state on its first pass and frees the task.
    if (s == nullptr) return;
    // Player 0's character; while slot 0 is being registered, the one of
    // the player this task is made for.
    const uint32_t c = PlayerTaskWorks[0] ? GetPlayerCharacter(0) : (task->work->objectWord >> 8) & 0xFF;
    for (const auto& row : BubbleParamTable) {
        // A character without a row in the table leaves s->row null, and PlayerBubbleTask then
        // ends the task instead of reading a record.
        if (static_cast<uint32_t>(row[0].character) == c) s->row = row;
    }
    task->work->workPtrA = s;
}

namespace {

BubbleTaskState* stateOf(Task* t) { return static_cast<BubbleTaskState*>(t->work->workPtrA); }

// Unlinks the bubble from the doubly linked list before freeing it. Without a previous bubble it
// is the head, so s->head has to move on. The caller must have read b->next beforehand if it is
// walking the list.
void freeBubble(BubbleTaskState* s, Bubble* b) {
    if (b->previous) {
        b->previous->next = b->next;
    } else {
        s->head = b->next;
    }
    if (b->next) b->next->previous = b->previous;
    FreeMemory(b);
}

// Creates one bubble near the player's mouth or a tagged point and puts it at the head of the
// list. If memory runs out, that bubble is simply left out.
void emitBubble(BubbleTaskState* s, const BubbleParams& p, const TaskWork* tw, const PlayerWork* pw) {
    auto* b = static_cast<Bubble*>(AllocMemoryZero(1, sizeof(Bubble)));
    if (b == nullptr) return;
    Vec3 at;
    // Source kinds 0 and 1 double as the index into pointPositions and are placed from the body
    // centre. Any other kind starts from the record's offset raised by the head height, placed
    // from the player's position.
    if (p.sourceKind == 0 || p.sourceKind == 1) {
        Vec3 off = pw->pointPositions[p.sourceKind];
        SetupObjectMatrix(tw, &off);
        const Vec3 c = bodyCentreOf(tw);
        at = {c.x + off.x, c.y + off.y, c.z + off.z};
    } else {
        Vec3 off{p.offset.x, p.offset.y + pw->physics[PhysParam::HeadHeight], p.offset.z};
        SetupObjectMatrix(tw, &off);
        at = {tw->position.x + off.x, tw->position.y + off.y, tw->position.z + off.z};
    }
    const float spread = p.positionSpread;
    // Each axis moves by up to half the spread either way, so a spread of 1.0 gives -0.5 to 0.5.
    b->position = {at.x + (Random01() - 0.5f) * spread, at.y + (Random01() - 0.5f) * spread,
                   at.z + (Random01() - 0.5f) * spread};
    // A whole turn of 16-bit angle: through a wider integer, since a float
    // past 32767 does not fit the short.
    b->angle = static_cast<int16_t>(static_cast<int32_t>(Random01() * 65536.0f));
    b->angleStep = static_cast<int16_t>((Random01() - 0.5f) * 2048.0f);
    // With sizes 0.3 to 1.0 and a roll of 0.5 the full size is 0.65. The bubble starts at half of
    // that, 0.325, and moveBubbles lets it grow by 0.01 a pass, which takes 33 passes.
    b->maxSize = p.sizeMin + (p.sizeMax - p.sizeMin) * Random01();
    b->size = b->maxSize * 0.5f;
    b->scale = 1.0f - Random01() * p.sizeSpread;
    // The water surface is taken once, at birth. A bubble still bursts at this height if the
    // player later moves to water of another level.
    b->surfaceHeight = pw->groundQuery.aboveHeight;
    b->next = s->head;
    if (s->head) s->head->previous = b;
    s->head = b;
}

// Moves the bubbles one pass, keeps them outside the player's body and frees those that reach the
// surface. Bubbles already in the list use the current record too, not the one they were emitted
// with.
void moveBubbles(BubbleTaskState* s, const BubbleParams& p, const TaskWork* tw, const PlayerWork* pw) {
    const Vec3 c = bodyCentreOf(tw);
    const float radius = pw->physics[PhysParam::BodyRadius];
    for (Bubble* b = s->head; b;) {
        // Taken before anything else, because the bubble may be freed further down.
        Bubble* next = b->next;
        // Drag and lift balance where v = 0.961 v + 0.03, so the upward speed settles near 0.77
        // units a pass.
        b->velocity = {b->velocity.x * p.velocityKeep, b->velocity.y * p.velocityKeep + p.rise,
                       b->velocity.z * p.velocityKeep};
        b->position = {b->position.x + b->velocity.x, b->position.y + b->velocity.y, b->position.z + b->velocity.z};
        Vec3 d{b->position.x - c.x, b->position.y - c.y, b->position.z - c.z};
        const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float keep = radius + b->size;
        // A bubble inside the body is pushed straight out to its surface: with radius 4, size 0.5
        // and distance 3, k is 1.5 and the bubble lands at 4.5. Below 0.1 the direction is too
        // uncertain to divide by, so it is left where it is.
        if (dist < keep && dist > 0.1f) {
            const float k = keep / dist;
            b->position = {c.x + d.x * k, c.y + d.y * k, c.z + d.z * k};
        }
        if (b->size < b->maxSize) b->size += 0.01f;
        // Tested after the push, since being moved out of the body can also lift a bubble past the
        // surface.
        if (b->position.y >= b->surfaceHeight) {
            freeBubble(s, b);
            b = next;
            continue;
        }
        // The sideways nudge changes the velocity after the move, so it shows from the next pass
        // on. With an amount of 0.05 it is at most 0.025 per axis.
        if (Random01() < p.wobbleChance) {
            b->velocity.x += (Random01() - 0.5f) * p.wobbleAmount;
            b->velocity.z += (Random01() - 0.5f) * p.wobbleAmount;
        }
        b->angle = static_cast<int16_t>(b->angle + b->angleStep);
        b = next;
    }
}

} // namespace

// Alternates between an idle state and a burst of 40 passes, emits according to the record in use,
// then moves and draws the bubbles. It ends itself when its state, its row or its player is gone.
void PlayerBubbleTask(Task* task) {
    BubbleTaskState* s = stateOf(task);
    const uint8_t slot = static_cast<uint8_t>(task->work->objectWord & 7);
    const TaskWork* tw = PlayerTaskWorks[slot];
    const PlayerWork* pw = PlayerWorks[slot];
    if (s == nullptr || s->row == nullptr || tw == nullptr || pw == nullptr) {
        FreeTask(task);
        return;
    }
    const bool gasping = tw->subMode == kRequestDrown;
    // The record is chosen from the state before this pass can change it. While drowning, record 1
    // goes with the idle state and record 2 with the burst; otherwise record 0 is used in both.
    s->record = gasping ? (s->state == 0 ? 1 : 2) : 0;
    const BubbleParams& p = s->row[s->record];
    const bool inWater = (pw->groundQuery.aboveFlags & 0x2) != 0;
    bool emit = false;
    // When idle, normal breathing gives no bubbles, and a drowning player emits with the chance of
    // record 1. The start of a motion, frame 1 or less, opens the next burst, so the bubbles keep
    // time with the animation.
    if (s->state == 0) {
        emit = s->record != 0 && Random01() < p.emissionChance;
        if (pw->motion.frame <= 1.0f) {
            s->state = 1;
            s->burstTimer = 40;
        }
    } else {
        // In a burst a drowning player emits on every pass without a roll. Normal breathing rolls
        // against the record's chance, and 0.1 over 40 passes gives about four bubbles.
        emit = s->record != 0 || Random01() < p.emissionChance;
        if (s->burstTimer > 0) --s->burstTimer;
        if (s->burstTimer == 0) s->state = 0;
    }
    // Water is needed only for new bubbles. Those already in the list keep moving after the player
    // has left it.
    if (emit && inWater) emitBubble(s, p, tw, pw);
    moveBubbles(s, p, tw, pw);
    PlayerBubbleDisplay(task);
}

void PlayerBubbleDisplay(Task* task) {
    const BubbleTaskState* s = stateOf(task);
    if (s == nullptr || LogicPassesLeft != 0) return;
    for (const Bubble* b = s->head; b; b = b->next) drawEffectSprite(b->position, b->size * b->scale);
}

// Frees the bubbles first and the state last, because freeBubble still updates s->head. Clearing
// workPtrA lets a later call return at the null test.
void PlayerBubbleDestructor(Task* task) {
    BubbleTaskState* s = stateOf(task);
    if (s == nullptr) return;
    while (s->head) freeBubble(s, s->head);
    FreeMemory(s);
    task->work->workPtrA = nullptr;
}

// ---- shell ----

namespace {

// One piece of the broken shell: it flies off level along its random yaw while workFloatA, its
// vertical speed, pulls it down until it leaves the range.
void shellPieceTask(Task* task) {
    TaskWork* tw = task->work;
    tw->position.x += 2.0f * kvCos(tw->rotation.y);
    tw->position.z -= 2.0f * kvSin(tw->rotation.y);
    tw->position.y += tw->workFloatA;
    // From the starting speed of 1.0 the fall gains 0.1 a pass and reaches the limit of -6.0 after
    // about 70 passes.
    tw->workFloatA = tw->workFloatA - 0.1f < -6.0f ? -6.0f : tw->workFloatA - 0.1f;
    tw->rotation.x += 256;
    // A true result means the task has been killed, so its work must not be touched afterwards.
    if (KillIfOutOfRange(task)) return;
    if (LogicPassesLeft == 0) drawEffectSprite(tw->position, tw->scale.x);
}

// Stays on the player's body as long as the requested motion equals the one stored at the start.
// The first different request breaks it into pieces; if the player is gone, it ends without any.
void shellTask(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    const TaskWork* p = PlayerTaskWorks[slot];
    const PlayerWork* pw = PlayerWorks[slot];
    if (p == nullptr || pw == nullptr) {
        FreeTask(task);
        return;
    }
    tw->position = bodyCentreOf(p);
    if (pw->motion.requested == tw->workWordA) {
        if (LogicPassesLeft == 0) drawEffectSprite(tw->position, 6.0f);
        return;
    }
    for (int i = 0; i < 16; ++i) {
        Task* piece = CreateTask(kTaskWork, 6, shellPieceTask);
        // When no more tasks can be made, the shell breaks into fewer pieces and still goes away
        // itself.
        if (piece == nullptr) break;
        piece->work->position = tw->position;
        // The size lies between 0.5 and 1.5, and shellPieceTask draws with the x part.
        const float s = 0.5f + Random01();
        piece->work->scale = {s, s, s};
        piece->work->rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
        piece->work->rotation.z = static_cast<int32_t>(Random01() * 65536.0f);
        piece->work->workFloatA = 1.0f;
    }
    FreeTask(task);
}

} // namespace

// Call this after the motion the shell belongs to has been requested. The request is stored here,
// and shellTask takes any later change as the sign to break.
void SpawnPlayerShell(uint8_t slot) {
    const PlayerWork* pw = GetPlayerWork(slot);
    if (pw == nullptr) return;
    Task* t = CreateTask(kTaskWork, 3, shellTask);
    if (t == nullptr) return;
    t->work->objectWord = slot;
    t->work->workWordA = pw->motion.requested;
}

// ---- flashes, light balls, trails ----

namespace {

// A flash: created at the player's position with a random offset, its scale
// fading by a fixed step until it is gone.
void flashTask(Task* task, float start, float step, float spread) {
    TaskWork* tw = task->work;
    // The place is worked out once, so the flash stays where it was born while the player moves
    // on. A spread of 8 puts it up to 4 units off on each axis, before SetupObjectMatrix is
    // applied.
    if (tw->mode == 0) {
        const TaskWork* p = PlayerTaskWorks[tw->objectWord & 7];
        if (p == nullptr) {
            FreeTask(task);
            return;
        }
        Vec3 off{(Random01() - 0.5f) * spread, (Random01() - 0.5f) * spread, (Random01() - 0.5f) * spread};
        SetupObjectMatrix(p, &off);
        const Vec3 c = bodyCentreOf(p);
        tw->position = {c.x + off.x, c.y + off.y, c.z + off.z};
        tw->workFloatA = start;
        tw->mode = 1;
    }
    // The step also comes off on the first pass, so the starting size itself is never drawn.
    tw->workFloatA -= step;
    if (tw->workFloatA <= 0.0f) {
        FreeTask(task);
        return;
    }
    if (LogicPassesLeft == 0) drawEffectSprite(tw->position, tw->workFloatA);
}

} // namespace

// Drawn at 2.5, 2.0, 1.5, 1.0 and 0.5, and gone on the sixth pass.
void FlashEmitterTaskA(Task* task) { flashTask(task, 3.0f, 0.5f, 8.0f); }
// The smaller step gives seven sizes, from 1.75 down to 0.25.
void FlashEmitterTaskB(Task* task) { flashTask(task, 2.0f, 0.25f, 4.0f); }
// Starts largest and lasts nine sizes, from 4.5 to 0.5, within one unit of the body on each axis
// before the matrix is applied.
void FlashEmitterTaskC(Task* task) { flashTask(task, 5.0f, 0.5f, 2.0f); }
// A pose of the player's model left behind, fading out. Its pose is kept
// in a chain of heap blocks freed at its end.
struct PoseBlock {
    // Has to stay the first member: FreeWorkBufferChain reads the link of whatever block it is
    // given from this place.
    PoseBlock* next;
    const Action* action;
    float frame;
    Vec3 position;
    int32_t yaw;
};

// Reads the link before freeing the block that holds it. A null head is an empty chain.
void FreeWorkBufferChain(void* head) {
    auto* b = static_cast<PoseBlock*>(head);
    while (b) {
        PoseBlock* next = b->next;
        FreeMemory(b);
        b = next;
    }
}

namespace {

void lastingModelDestructor(Task* task) {
    FreeWorkBufferChain(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

} // namespace

// Records the player's action, frame, place and yaw on the first pass, then draws that frozen pose
// until its timer runs out. Later moves of the player do not change it.
void LastingModelEffectTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        const uint8_t slot = tw->objectWord & 7;
        const TaskWork* p = PlayerTaskWorks[slot];
        const PlayerWork* pw = PlayerWorks[slot];
        auto* b = static_cast<PoseBlock*>(AllocMemoryZero(1, sizeof(PoseBlock)));
        if (p == nullptr || pw == nullptr || pw->motion.table == nullptr || b == nullptr) {
            // The block is freed by hand here because the destructor that would free it is
            // installed only once workPtrB holds it.
            FreeMemory(b);
            FreeTask(task);
            return;
        }
        b->action = pw->motion.table[pw->motion.current].action;
        b->frame = pw->motion.frame;
        b->position = bodyCentreOf(p);
        b->yaw = p->rotation.y;
        tw->workPtrB = b;
        tw->workFloatA = 0.5f;
        task->destructor = lastingModelDestructor;
        tw->mode = 1;
    }
    // Falls from 0.5 by 0.1 a pass, so the pose is gone after about five passes.
    tw->workFloatA -= 0.1f;
    if (tw->workFloatA <= 0.0f) {
        FreeTask(task);
        return;
    }
    const auto* b = static_cast<const PoseBlock*>(tw->workPtrB);
    // This return comes before any draw state is changed, so nothing has to be put back. From here
    // on the attribute masks, material and matrix are set and then restored.
    if (LogicPassesLeft != 0 || b->action == nullptr || !CheckObjectVisible(&b->position, 15.0f)) return;
    kvSetAttrMasks(~0u, 0x100000);
    SetMaterial(tw->workFloatA - 1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, b->position.x, b->position.y, b->position.z);
    // The model is turned by half a turn less its yaw: a yaw of 16384 gives 16384, and a yaw of
    // 32768 needs no turn at all.
    if (32768 - b->yaw) kvRotateY(nullptr, 32768 - b->yaw);
    DrawAction(b->action, b->frame);
    kvPopMatrix(1);
    ResetMaterial();
    kvSetAttrMasks(~0u, 0);
}

// A light ball follows the body for its count of passes, leaving a trail.
void LightBallTask(Task* task) {
    // The creator must put the number of passes in workWordA. The test for zero comes before the
    // decrement, so the unsigned count cannot wrap, and a count left at 0 ends the ball at once.
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[tw->objectWord & 7];
    if (p == nullptr || tw->workWordA == 0) {
        FreeTask(task);
        return;
    }
    --tw->workWordA;
    if (tw->mode == 0) {
        tw->mode = 1;
        // Here scale.x and scale.z hold the ball's offset from the body, up to 4 units each way,
        // and not a size. They are rolled once so that the ball keeps its place beside the player.
        tw->scale.x = (Random01() - 0.5f) * 8.0f;
        tw->scale.z = (Random01() - 0.5f) * 8.0f;
        Task* trail = CreateTask(kTaskWork, 2, PolygonTrailTask);
        // The trail finds its ball through this pointer. If it could not be created, the ball
        // flies without one.
        if (trail) trail->work->objectPtr = task;
    }
    const Vec3 c = bodyCentreOf(p);
    tw->position = {c.x + tw->scale.x, c.y, c.z + tw->scale.z};
    if (LogicPassesLeft == 0) drawEffectSprite(tw->position, 1.0f);
}

// A trail of the last points of the ball it follows, drawn until the ring
// stops growing.
void PolygonTrailTask(Task* task) {
    TaskWork* tw = task->work;
    auto* ball = static_cast<Task*>(tw->objectPtr);
    // The pointer may outlive the ball, so IsTaskLive is asked before any of its fields are read.
    // Comparing exec also turns away a live task that is not a light ball.
    if (ball == nullptr || !IsTaskLive(ball) || ball->exec != LightBallTask || ball->work == nullptr) {
        FreeTask(task);
        return;
    }
    const Vec3 head = ball->work->position;
    // Draws the stretch the ball covered since the last pass. The stored point moves on only after
    // this, and also on passes that draw nothing, so a line spans a single pass.
    if (LogicPassesLeft == 0) DrawLine3DV(&tw->position, &head);
    tw->position = head;
}

void DrawLightDashAura(TaskWork* player) {
    const Vec3 c = bodyCentreOf(player);
    // A step of 2048 in a turn of 65536 repeats every 32 frames, and the size swings between 5.5
    // and 6.5.
    const float r = 6.0f + 0.5f * kvSin(static_cast<int32_t>(FrameCount * 2048));
    drawEffectSprite(c, r);
}

// ---- event effects ----

int32_t EffectDrawMode;

void SetEffectDrawMode(int32_t mode) { EffectDrawMode = mode; }

namespace {

// The glow child: follows its position, drawn at the size and alpha its
// parent feeds it.
void glowChildTask(Task* task) {
    TaskWork* tw = task->work;
    // The position is read through the pointer on each pass, so the vector handed to
    // AttachChildEffectTask must live as long as this child.
    if (const auto* follow = static_cast<const Vec3*>(tw->workPtrB)) tw->position = *follow;
    // The two factors make a quarter, so the default size 4.0 is drawn as 1.0. Here scale.y works
    // as a switch: at 0 or below the glow is hidden while its task goes on.
    if (LogicPassesLeft == 0 && tw->scale.y > 0.0f) drawEffectSprite(tw->position, tw->scale.x * 0.03125f * 8.0f);
}

} // namespace

// Starts a glow under the parent with size 4.0 and scale.y 1.0. The follow pointer may be null,
// and the glow then stays at its own position. The keep pointer is stored in workPtrA and
// glowChildTask does not read it.
Task* AttachChildEffectTask(Task* parent, void* keep, const Vec3* follow) {
    if (parent == nullptr) return nullptr;
    Task* t = CreateChildTask(kTaskWork, glowChildTask, parent);
    if (t == nullptr) return nullptr;
    t->work->scale = {4.0f, 1.0f, 0.0f};
    t->work->workPtrB = const_cast<Vec3*>(follow);
    t->work->workPtrA = keep;
    if (follow) t->work->position = *follow;
    return t;
}

// Writes the two values glowChildTask draws by. There is no countdown here: the parent calls it
// again whenever the size or the switch should change.
void SetEffectTaskTimer(Task* task, float size, float value) {
    if (task == nullptr || task->work == nullptr) return;
    task->work->scale.x = size;
    task->work->scale.y = value;
}

// The flash is a task of its own with a copy of the position, so it neither follows the source nor
// ends with it.
Task* SpawnEffectFromTask(Task* task) {
    if (task == nullptr || task->work == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork, 6, FadingFlashTask);
    if (t == nullptr) return nullptr;
    t->work->position = task->work->position;
    t->work->spareByteA = task->work->spareByteA;
    return t;
}

// On entry vector is an end point, not a direction. It leaves as the step of length factor from
// point toward that end, and point is moved by it: from (0,0,0) to (0,3,4) with factor 10, both
// become (0,6,8).
void ScaleVectorInMatrixSpace(Vec3* point, Vec3* vector, float factor) {
    Vec3 d{vector->x - point->x, vector->y - point->y, vector->z - point->z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Two equal points give no direction, so the step becomes zero and point stays where it is,
    // without a division by zero.
    if (l == 0.0f) {
        *vector = {0.0f, 0.0f, 0.0f};
        return;
    }
    *vector = {d.x / l * factor, d.y / l * factor, d.z / l * factor};
    point->x += vector->x;
    point->y += vector->y;
    point->z += vector->z;
}

// Alpha 0.3 and size 4.0 at the start; the alpha falls faster as the end
// nears.
void FadingFlashTask(Task* task) {
    TaskWork* tw = task->work;
    // About a third of a second in passes: 19.8 at step 1 and 9.9 at step 2.
    const float t = (60.0f / frameStep()) * 0.33f;
    if (tw->mode == 0) {
        tw->mode = 1;
        tw->scale = {4.0f, 0.3f, 0.0f};
        // The count is rolled between 1 and about t, so flashes made together do not go out
        // together.
        tw->workWordA = static_cast<uint32_t>(Random01() * t) + 1;
    }
    const float remaining = static_cast<float>(tw->workWordA);
    // The loss grows as the count runs down. With t = 19.8 it is about 0.025 at 10 passes left and
    // 0.048 at 1, and the flash can end by this value before its count reaches 0.
    tw->scale.y -= 1.0f / (t * t) * (t - remaining);
    if (tw->workWordA == 0 || tw->scale.y <= 0.0f) {
        FreeTask(task);
        return;
    }
    --tw->workWordA;
    if (LogicPassesLeft == 0) drawEffectSprite(tw->position, tw->scale.x * 0.125f);
}

// Falls for 60 passes at step 1 or 30 at step 2, with scale serving as its velocity.
void FallingSparkTask(Task* task) {
    TaskWork* tw = task->work;
    const float step = frameStep();
    if (tw->mode == 0) {
        tw->mode = 1;
        // Sparks of one group start 0.4 lower per index: a spareByteA of 3 begins 1.2 below the
        // given position.
        tw->position.y -= 0.4f * static_cast<float>(tw->spareByteA);
        tw->workWordA = static_cast<uint32_t>(60.0f / step);
        tw->scale = {(0.5f - Random01()) * 0.1f, 0.0f, (0.5f - Random01()) * 0.1f};
    }
    if (tw->workWordA == 0) {
        FreeTask(task);
        return;
    }
    --tw->workWordA;
    const float keep = step >= 2.0f ? 0.998f : 0.999f;
    tw->scale.x *= keep;
    tw->scale.z *= keep;
    // The speed is per pass, so the gain goes with the square of the step: 0.01 at step 1 and 0.04
    // at step 2. The limits of -0.4 and -0.8 are then reached after 40 and 20 passes, the same
    // time.
    tw->scale.y -= 0.01f * step * step;
    if (tw->scale.y < -0.4f * step) tw->scale.y = -0.4f * step;
    tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
    if (LogicPassesLeft == 0) drawEffectSprite(tw->position, 0.25f);
}

// Circles its parent, or its own position without one, and has no end of its own, so its owner has
// to end it. The height runs on the faster angle: at step 1 a turn takes 64 passes and a rise and
// fall 16.
void CirclingSparkleTask(Task* task) {
    TaskWork* tw = task->work;
    const float step = frameStep();
    tw->rotation.y += static_cast<int32_t>(1024 * step);
    tw->rotation.z += static_cast<int32_t>(4096 * step);
    ++tw->spareByteB;
    const float r = 0.25f * step;
    const TaskWork* parent = task->parent ? task->parent->work : nullptr;
    const Vec3 c = parent ? parent->position : tw->position;
    const Vec3 at{c.x + r * kvCos(tw->rotation.y), c.y + r * kvSin(tw->rotation.z), c.z + r * kvSin(tw->rotation.y)};
    if (LogicPassesLeft == 0) drawEffectSprite(at, 4.0f * 0.03125f);
}
