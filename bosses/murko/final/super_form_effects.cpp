// The super form's effects in the final fight: the aura that grows with his
// speed and plays the two speed sounds, the sparks and glows round him and
// the streak of his model stretched between two of his positions.
#include "bosses/murko/final/super_form_effects.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/boss_helpers.h"
#include "characters/zibex/zibex_bound.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Runs four kinds of effect task that find their player through the slot CreateSuperFormEffect
// writes into the task. An init function places the effect and hooks up its exec and display; exec
// then advances the state and normally ends by calling display, which draws nothing until
// LogicPassesLeft is 0. The aura lives as long as the super form bit is set, while sparks, glows
// and streaks count passes in spareHalf and free themselves. This variable is shared, not kept per
// task: it remembers which speed sound is on, so starting or ending an aura resets it for all.
uint8_t SuperFormSpeedSound = 0;

namespace {

// Tested in upgradeBits: the glow is not created without it, and the aura frees itself on the
// first pass that finds it clear.
constexpr uint16_t kSuperFormBit = 0x8000;
constexpr int8_t kSuperFly = 76, kSuperPathFly = 77; // his flying modes
constexpr uint32_t kSparkObject = 56, kStreakObject = 57;
constexpr uint32_t kAuraObjects[3] = {74, 75, 76};
constexpr uint32_t kJetObjects[2] = {77, 78};
// Set in a streak's own flags on its first pass; it shortens the streak's life by one pass.
constexpr uint16_t kSecondSet = 0x0008;

// The aura's fields: the slot in the per-object word, its passes in the
// second spare byte, the jets' three factors in the scale slots.
uint8_t SlotOf(const TaskWork* tw) { return tw->objectBytes[0]; }

// Null for a slot out of range as well as for an empty one, so callers make one null test before
// using the player.
TaskWork* PlayerOf(const TaskWork* tw) { return SlotOf(tw) < kPlayerSlotCount ? PlayerTaskWorks[SlotOf(tw)] : nullptr; }
PlayerWork* PlayerWorkOf(const TaskWork* tw) { return SlotOf(tw) < kPlayerSlotCount ? PlayerWorks[SlotOf(tw)] : nullptr; }

bool Flying(const TaskWork* player) { return player->mode == kSuperFly || player->mode == kSuperPathFly; }

// Two sparks, one to each side: the offset (forward, up, side) turned by the
// player's rotation is the spark's velocity; it starts twice that far out,
// three velocities behind the player.
void SparkPair(const TaskWork* player, const Vec3& offset, float size) {
    // Without motion work the velocity counts as zero, and the sparks start level with the player
    // instead of trailing him.
    const PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[player->objectBytes[0]]);
    const Vec3 velocity = m != nullptr ? m->velocity : Vec3{0.0f, 0.0f, 0.0f};
    for (float side : {1.0f, -1.0f}) {
        const Vec3 local{offset.x, offset.y, side * offset.z};
        Matrix turn;
        kvLoadIdentity(&turn);
        kvRotateZXY(&turn, player->rotation.x, player->rotation.y, player->rotation.z);
        Vec3 v{};
        kvTransformVector(&turn, &local, &v);
        const Vec3 at{player->position.x + 2.0f * v.x - 3.0f * velocity.x, player->position.y + 2.0f * v.y - 3.0f * velocity.y,
                      player->position.z + 2.0f * v.z - 3.0f * velocity.z};
        SpawnSuperSpark(&at, &v, size);
    }
}

// A state machine with a gap between its on and off speeds, so a speed wavering around 7 does not
// restart the sound. At 6.5 nothing starts from state 0, but a sound already playing goes on.
void SpeedSounds(float v) {
    switch (SuperFormSpeedSound) {
    case 0:
        if (v > 7.0f) {
            PlaySound(1055, nullptr, 0, 127);
            SuperFormSpeedSound = 1;
        }
        break;
    case 1:
        // State 2 is reached only from here, so a jump from rest to speed 15 plays 1055 for one
        // pass before 1056 replaces it.
        if (v > 13.0f) {
            StopSoundById(1055);
            PlaySound(1056, nullptr, 0, 127);
            SuperFormSpeedSound = 2;
        } else if (v < 6.0f) {
            StopSoundById(1055);
            SuperFormSpeedSound = 0;
        }
        break;
    // There is no step back to 1055: slowing from 14 to 10 keeps 1056 playing, and only a speed
    // below 6 ends it.
    default:
        if (v < 6.0f) {
            StopSoundById(1056);
            SuperFormSpeedSound = 0;
        }
        break;
    }
}

// Draws nothing if the object is not bound. The scale comes last, so it works along the model's
// own axes, and a negative x mirrors the model.
void DrawPart(uint32_t object, const Vec3& at, const TaskWork* player, Vec3 scale) {
    ObjectNode* node = zibex::BoundObject(object);
    if (node == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvRotateZXY(nullptr, player->rotation.x, -player->rotation.y, player->rotation.z);
    kvScale(nullptr, scale.x, scale.y, scale.z);
    DrawObject(node);
    kvPopMatrix1();
}

// Sparks and glows: at the player plus 5 along a direction, for a few passes.
void PlaceNear(TaskWork* tw, bool ahead) {
    const TaskWork* player = PlayerOf(tw);
    if (player == nullptr) return;
    // A spark gets random x and z angles over the full range of 65536 steps; a glow keeps both at
    // 0, so its offset depends on the player's y rotation alone.
    const int32_t z = ahead ? 0 : static_cast<int32_t>(Random01() * 65536.0f);
    const int32_t x = ahead ? 0 : static_cast<int32_t>(Random01() * 65536.0f);
    Matrix turn;
    kvLoadIdentity(&turn);
    kvRotateZXY(&turn, x, player->rotation.y, z);
    const Vec3 local{5.0f, 0.0f, 0.0f};
    Vec3 offset{};
    kvTransformVector(&turn, &local, &offset);
    // The scale slot serves as storage here, not as a size: DrawFading takes its size as an
    // argument, and SparkExec adds this offset to the player's position on each pass.
    tw->scale = offset; // kept while the effect follows the player
    tw->position = {player->position.x + offset.x, player->position.y + offset.y, player->position.z + offset.z};
    tw->rotation = {x, player->rotation.y, z};
}

void DrawFading(Task* task, float alphaPerPass, float size) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    ObjectNode* node = zibex::BoundObject(kSparkObject);
    if (node == nullptr) return;
    // The alpha term falls with age and reaches -1 on the last pass drawn: 0.2 times 5 for a
    // spark, 0.1 times 10 for a glow.
    const ColorF colour{-alphaPerPass * static_cast<float>(tw->spareHalf), 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZXY(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    kvScale(nullptr, size, size, size);
    DrawObject(node);
    kvPopMatrix1();
    // The colour set above is material state outside this task, so it is reset before anything
    // else draws.
    ResetMaterial();
}

// Frees from the inside out, since the points are reached through the model and the model through
// the node. Clearing workPtrB makes a second call harmless.
void FreeStreakCopy(Task* task) {
    if (auto* node = static_cast<ObjectNode*>(task->work->workPtrB)) {
        if (auto* model = static_cast<Model*>(node->model)) {
            FreeMemory(model->points);
            FreeMemory(model);
        }
        FreeMemory(node);
        task->work->workPtrB = nullptr;
    }
}

} // namespace

Task* CreateSuperFormEffect(void (*init)(Task*), int32_t level, uint8_t slot) {
    if (init == InitPerfectMurkoPlayerFx3) {
        const PlayerWork* pw = slot < kPlayerSlotCount ? PlayerWorks[slot] : nullptr;
        if (pw == nullptr || !(pw->upgradeBits & kSuperFormBit)) return nullptr;
    }
    Task* t = CreateTask(kTaskWork, level, init);
    // The init functions look the player up by this byte, so it must be set before the task first
    // runs.
    if (t != nullptr) t->work->objectBytes[0] = slot;
    return t;
}

// ---- the aura ----

void InitPerfectMurkoPlayerFx1(Task* task) {
    task->exec = SuperAuraExec;
    task->display = SuperAuraDisplay;
    task->destructor = SuperAuraEnd;
    SuperFormSpeedSound = 0;
    SuperAuraDisplay(task);
}

void SuperAuraExec(Task* task) {
    TaskWork* tw = task->work;
    const PlayerWork* pw = PlayerWorkOf(tw);
    const TaskWork* player = PlayerOf(tw);
    // Checked before any use of the player, so the aura ends by itself when he leaves the slot or
    // loses the form; SuperAuraEnd, its destructor, silences the sounds.
    if (pw == nullptr || player == nullptr || !(pw->upgradeBits & kSuperFormBit)) {
        FreeTask(task);
        return;
    }
    const float v = pw->localSpeed.x;
    ++tw->spareByteB;
    // The root makes the first jet grow quickly at low speed and slowly later: speed 4 gives 0.8,
    // speed 16 gives 1.6. The absolute value keeps the root valid when he moves backwards.
    tw->scale.x = std::sqrt(std::fabs(v)) * 0.4f;
    const bool flying = Flying(player);
    // The three spark tests are independent, so above speed 9 one pass can throw up to three
    // pairs.
    if (v > 2.0f && (player->flags & 0x0001) && flying) SparkPair(player, {0.6f * v, 0.7f, 0.75f + 0.3f * Random01()}, 0.28f);
    if (v > 6.0f) {
        // The second jet's factor moves by 0.05 a pass, so it takes about 20 passes to grow in or
        // fade out instead of popping at speed 6.
        tw->scale.y = std::min(tw->scale.y + 0.05f, 1.0f);
        if (flying && Random01() > 0.94f) SparkPair(player, {0.4f * v, 0.3f, 2.0f + 0.3f * Random01()}, 0.4f);
    } else {
        tw->scale.y = std::max(tw->scale.y - 0.05f, 0.0f);
    }
    if (v > 9.0f) {
        tw->scale.z = std::min(tw->scale.z + 0.05f, 1.0f);
        if (flying && Random01() < 0.2f) SparkPair(player, {0.2f * v, 0.6f, 1.25f + 0.5f * Random01()}, 0.6f);
    } else {
        tw->scale.z = std::max(tw->scale.z - 0.05f, 0.0f);
    }
    SpeedSounds(v);
    SuperAuraDisplay(task);
}

void SuperAuraDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const PlayerWork* pw = PlayerWorkOf(tw);
    const TaskWork* player = PlayerOf(tw);
    if (pw == nullptr || player == nullptr) return;
    const float v = pw->localSpeed.x;
    const CollisionInfo* c = player->collision;
    // The aura is centred on his first collision entry when he has one; the jets below use his
    // plain position.
    const Vec3 centre = c != nullptr && c->entryCount > 0 ? c->entries[0].centre : player->position;
    SaveDrawControl();
    kvSetDrawControl(kvDrawControl | 16u);
    // The shape follows the present speed, not the sound state: slowing from 14 to 10 shows the
    // middle object while 1056 still plays.
    DrawPart(kAuraObjects[v <= 7.0f ? 0 : v <= 13.0f ? 1 : 2], centre, player, {-1.0f, 1.0f, 1.0f});
    if (Flying(player)) {
        const float a = tw->scale.x, b = tw->scale.y;
        DrawPart(kJetObjects[0], player->position, player, {-a, a, a});
        if (b > 0.0f) DrawPart(kJetObjects[1], player->position, player, {-0.8f * b, 0.8f * b, 1.3f * b});
    }
    RestoreDrawControl();
}

void SuperAuraEnd(Task*) {
    StopSoundById(1055);
    StopSoundById(1056);
    SuperFormSpeedSound = 0;
}

// ---- sparks and glows ----

void SparkPlace(Task* task) { PlaceNear(task->work, false); }
void GlowPlace(Task* task) { PlaceNear(task->work, true); }

void InitPerfectMurkoPlayerFx2(Task* task) {
    SparkPlace(task);
    task->work->workPtrB = nullptr;
    task->exec = SparkExec;
    task->display = SparkDisplay;
    SparkDisplay(task);
}

void SparkExec(Task* task) {
    TaskWork* tw = task->work;
    // Drawn with ages 1 to 5 and freed on the sixth pass.
    if (++tw->spareHalf > 5) {
        FreeTask(task);
        return;
    }
    if (const TaskWork* player = PlayerOf(tw)) {
        // The stored offset is not turned again, so the spark keeps its place relative to the
        // player in world axes even when he turns.
        tw->position = {player->position.x + tw->scale.x, player->position.y + tw->scale.y, player->position.z + tw->scale.z};
        tw->rotation.y = player->rotation.y;
    }
    SparkDisplay(task);
}

void SparkDisplay(Task* task) { DrawFading(task, 0.2f, 1.0f); }

void InitPerfectMurkoPlayerFx3(Task* task) {
    GlowPlace(task);
    task->exec = GlowExec;
    task->display = GlowDisplay;
    GlowDisplay(task);
}

void GlowExec(Task* task) {
    TaskWork* tw = task->work;
    if (++tw->spareHalf > 10) {
        FreeTask(task);
        return;
    }
    // Unlike a spark, a glow does not follow the player: it drifts along world x, 4 units over its
    // ten passes.
    tw->position.x += 0.4f;
    GlowDisplay(task);
}

void GlowDisplay(Task* task) { DrawFading(task, 0.1f, 3.0f); }

// ---- streaks ----

void InitPerfectMurkoPlayerFx4(Task* task) {
    // The streak edits vertices, so it needs its own copy of the model; without one the task ends
    // before the destructor is set.
    if (CopyPlayerObjectModel(task->work) == 0) {
        FreeTask(task);
        return;
    }
    task->exec = StreakExec;
    task->display = StreakDisplay;
    task->destructor = FreeStreakCopy;
}

void StreakExec(Task* task) {
    TaskWork* tw = task->work;
    ++tw->spareHalf;
    const int32_t last = (tw->flags & kSecondSet) ? 19 : 20;
    // The count goes up before the player is looked up, so a streak whose player has gone still
    // ends on time.
    if (tw->spareHalf >= last) {
        FreeTask(task);
        return;
    }
    const TaskWork* player = PlayerOf(tw);
    const PlayerWork* pw = PlayerWorkOf(tw);
    if (player == nullptr || pw == nullptr) return;
    // On the first pass tw->position still holds the streak's starting point, which must be filled
    // in before then. The player's lifted position becomes the other end, and the task is moved
    // there.
    if (tw->spareHalf == 1) {
        Matrix pose;
        kvLoadIdentity(&pose);
        kvRotateZXY(&pose, player->rotation.x, player->rotation.y, player->rotation.z);
        const Vec3 up{0.0f, pw->physics[PhysParam::DisplayHeightOffset], 0.0f};
        Vec3 lift{};
        kvTransformVector(&pose, &up, &lift);
        const Vec3 end{player->position.x + lift.x, player->position.y + lift.y, player->position.z + lift.z};
        const Vec3 span{end.x - tw->position.x, end.y - tw->position.y, end.z - tw->position.z};
        int32_t angles[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
        GetAngleFromVector(&span, angles);
        tw->rotation = {angles[0], angles[1], angles[2]};
        // Only x is stretched, by an eighth of the distance: a span of 16 gives a factor of 2.
        tw->scale = {std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z) * 0.125f, 1.0f, 1.0f};
        tw->position = end;
        if ((pw->motion.endFlag & 0x4) && !(pw->motion.endFlag & 0x2)) tw->flags |= kSecondSet;
    } else if (tw->spareHalf == 2) {
        // Half the copy follows the player: every other vertex is moved from
        // the streak's frame into the player's.
        auto* node = static_cast<ObjectNode*>(tw->workPtrB);
        auto* model = node != nullptr ? static_cast<Model*>(node->model) : nullptr;
        if (model != nullptr && model->points != nullptr) {
            Matrix streak, toPlayer;
            kvLoadIdentity(&streak);
            kvTranslate(&streak, tw->position.x, tw->position.y, tw->position.z);
            kvRotateZXY(&streak, tw->rotation.x, tw->rotation.y, tw->rotation.z);
            kvScale(&streak, tw->scale.x, tw->scale.y, tw->scale.z);
            // StreakDisplay applies the streak's placement to the whole copy, so its inverse goes
            // into the move to cancel it for the vertices that belong at the player.
            kvInvertMatrix(&streak);
            kvLoadIdentity(&toPlayer);
            kvTranslate(&toPlayer, player->position.x, player->position.y, player->position.z);
            kvRotateZXY(&toPlayer, player->rotation.x, player->rotation.y, player->rotation.z);
            Matrix move;
            kvMatrixProduct(&move, &toPlayer, &streak);
            // Done on this one pass only, because the points are overwritten and a second run
            // would move them again. With 7 vertices, 1, 3 and 5 move and the even ones stay,
            // which pulls the model out between both places.
            for (uint32_t i = 1; i < model->vertexCount; i += 2) {
                const Vec3 p = model->points[i];
                kvTransformPoint(&move, &p, &model->points[i]);
            }
        }
    }
    StreakDisplay(task);
}

void StreakDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    // The bound streak object is shown until the copy has been reshaped on pass 2; from then on
    // the copy is drawn.
    ObjectNode* node = tw->spareHalf <= 1 ? zibex::BoundObject(kStreakObject) : static_cast<ObjectNode*>(tw->workPtrB);
    if (node == nullptr) return;
    SaveDrawControl();
    kvSetDrawControl(kvDrawControl | 16u);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZXY(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawObject(node);
    kvPopMatrix1();
    RestoreDrawControl();
}

void SpawnSuperSpark(const Vec3* position, const Vec3* velocity, float size) {
    SpriteFxParams p{};
    p.size = size;
    p.frameStep = 1.0f;
    p.position = *position;
    p.velocity = *velocity;
    p.a = 1.0f;
    p.r = 0.6f;
    p.g = 0.8f;
    p.b = 1.0f;
    SpawnSpriteFxTumbleFromDesc(&p);
}
