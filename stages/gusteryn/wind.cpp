/*
 * Runs the wind volumes, the leaf emitter and the leaves as per-frame tasks that keep their state
 * in reused TaskWork fields. A volume sets itself up on its first call; while it blows it may
 * create a leaf, then tests both player slots and hands each result to LiftPlayer, which sends the
 * player request and may add a leaf of its own. Whoever creates a leaf writes its start values,
 * and the leaf's first call fills in the remaining ones, so the two must agree on which fields
 * each owns. The leaf kinds differ in motion but share the looks fields and DrawWindLeaf.
 */
#include "stages/gusteryn/wind.h"

#include <algorithm>
#include <cmath>

#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

GusterynWindModels GusterynWind{};

namespace {

// Volume work: spare byte B = active flag; the spare word holds one frame
// counter per player slot (low byte slot 0); work word A = the column's
// marker offset; sub-mode = the box's sound-played flag; word B = its
// leaf-spawn successes.
constexpr uint8_t kMaxFramesInside = 32;
// The count must exceed this, so lift starts on the third consecutive frame inside.
constexpr uint8_t kLiftDelay = 2;
// The lift closes a tenth of the gap between the volume's power and the player's upward speed:
// power 8 and speed 3 give 0.5. A player rising faster than the power gets a negative lift, so his
// speed settles toward it.
constexpr float kLiftShare = 0.1f;
constexpr int32_t kBoxSound = 56;

uint8_t& Active(TaskWork* tw) { return tw->spareByteB; }
uint8_t& FramesInside(TaskWork* tw, int slot) { return tw->spareBytes[slot]; }

bool LeavesAllowed() { return GetClipLevelSetting() < 2; }

float Horizontal(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One slot's lift for this frame; inside says whether the player is in the
// volume now.
void LiftPlayer(TaskWork* tw, int slot, bool inside, float power) {
    // Must be called for a player outside too, since that call is what resets his count and makes
    // the delay start afresh on the next entry.
    uint8_t& frames = FramesInside(tw, slot);
    if (!inside) {
        frames = 0;
        return;
    }
    // The cap keeps the byte from wrapping to 0, which would interrupt the lift of a player who
    // stays inside.
    if (frames < kMaxFramesInside) ++frames;
    float lift = 0.0f;
    if (frames > kLiftDelay) {
        const PlayerWork* pw = PlayerWorks[slot];
        const float rising = pw != nullptr ? pw->localSpeed.y : 0.0f;
        lift = (power - rising) * kLiftShare;
    }
    // Sent from the first frame inside, with a lift of zero until the delay has passed.
    RequestPlayerAction11(static_cast<uint8_t>(slot), 0.0f, lift, 0.0f);
    if (Random01() < 0.5f && LeavesAllowed()) CreatePlayerLeaf(PlayerTaskWorks[slot]);
}

bool AnyPlayerWithin(const Vec3& at, float radius) {
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p != nullptr && Distance(p->position, at) <= radius) return true;
    }
    return false;
}

// ---- leaves ----

// Leaf work: the velocity in the scale slots; the object word holds the
// two spins (x, y); spare byte A = size, B = kind; spare word = frames
// left; work word A = the ceiling (updraft) or flutter speed (drift); word B
// = the followed player's work.
int16_t& SpinX(TaskWork* tw) { return tw->objectSignedHalves[0]; }
int16_t& SpinY(TaskWork* tw) { return tw->objectSignedHalves[1]; }
int32_t& FlutterSpeed(TaskWork* tw) { return tw->workIntA; }
// Because the scale slots hold the velocity, a leaf's drawn size has to come from spare byte A
// instead.
Vec3& Velocity(TaskWork* tw) { return tw->scale; }

constexpr int8_t kLeafSetUp = 0, kLeafDrift = 2, kLeafFlutter = 4, kLeafFall = 7;
constexpr int16_t kUpdraftFrames = 100, kPlayerLeafFrames = 300, kDriftFrames = 100;
constexpr float kFallStep = 0.1f, kFallLimit = -1.0f;

// Size is kept in sixteenths, from 16 to 48: a random value of 0.5 gives 32, drawn at scale 2. The
// kind is the remainder of a number from 0 to 9, so kind 0 comes up four times in ten and the
// other two three times each.
void LeafLooks(TaskWork* tw) {
    tw->spareByteA = static_cast<uint8_t>((2.0f * Random01() + 1.0f) * 16.0f);
    tw->spareByteB = static_cast<uint8_t>(static_cast<int32_t>(Random01() * 10.0f) % 3);
}

// A full turn is 65536, so the spins reach about 3276 either way, some 18 degrees a frame.
void RandomTumble(TaskWork* tw) {
    tw->rotation.y = static_cast<Angle>(Random01() * 65536.0f);
    tw->rotation.x = static_cast<Angle>(Random01() * 65536.0f);
    SpinX(tw) = static_cast<int16_t>((Random01() - 0.5f) * 6553.6f);
    SpinY(tw) = static_cast<int16_t>((Random01() - 0.5f) * 6553.6f);
}

// Adds to the velocity rather than setting it. The sideways push follows the yaw; the vertical one
// uses twice the pitch, so it changes from up to down twice in each turn of the tumble.
void Flutter(TaskWork* tw, Vec3& v) {
    v.x += kvSin(tw->rotation.y) * 0.1f;
    v.y += kvSin(2 * tw->rotation.x) * 0.1f;
    v.z += kvCos(tw->rotation.y) * 0.1f;
}

void FallStep(Vec3& v) { v.y = std::max(v.y - kFallStep, kFallLimit); }

// Moves, spins and counts the leaf's life; true when it has run out.
bool LeafMoveAndAge(Task* task) {
    // When this returns true the task is already freed, so the caller must not draw or touch it. A
    // count of 100 lasts 100 calls, the last of which frees the leaf instead of drawing it.
    TaskWork* tw = task->work;
    tw->position.x += Velocity(tw).x;
    tw->position.y += Velocity(tw).y;
    tw->position.z += Velocity(tw).z;
    tw->rotation.x = static_cast<Angle>(static_cast<uint16_t>(tw->rotation.x + SpinX(tw)));
    tw->rotation.y = static_cast<Angle>(static_cast<uint16_t>(tw->rotation.y + SpinY(tw)));
    if (--LeafFramesLeft(tw) <= 0) {
        FreeTask(task);
        return true;
    }
    return false;
}

// Signed to point away from the player on one axis: adding it drives the leaf off, subtracting it
// draws the leaf in. A leaf at 5 with the player at 3 gets 0.2.
float Nudge(float leaf, float player) { return leaf >= player ? 0.2f : -0.2f; }

// The player a leaf follows, while he still holds his slot: a leaf outlives
// the player whose slot is freed under it, and then only flutters on.
const TaskWork* LivePlayer(const TaskWork* player) {
    // Compares addresses only and never reads through the given pointer, which may belong to a
    // work that has been freed.
    for (const TaskWork* p : PlayerTaskWorks)
        if (p != nullptr && p == player) return p;
    return nullptr;
}

} // namespace

uint8_t WindActiveFlag(const TaskWork* tw) { return tw->spareByteB; }
uint8_t WindFramesInside(const TaskWork* tw, int slot) {
    return tw->spareBytes[slot];
}
float& ColumnMarkerOffset(TaskWork* tw) { return tw->workFloatA; }
// The same work word as ColumnMarkerOffset and, read as an integer, FlutterSpeed; each kind of
// task uses just one of the three meanings.
float& LeafCeiling(TaskWork* tw) { return tw->workFloatA; }
int16_t& LeafFramesLeft(TaskWork* tw) { return tw->spareHalf; }

// ---- wind column ----

void WindColumnExec(Task* task) {
    // Nothing may touch the task after a true result here. The placed scale supplies radius,
    // height and power, and bit 0 of rotation x tells whether the column ever blows.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kWindSetUp) {
        tw->scale.x = std::clamp(tw->scale.x, kColumnRadiusMin, kColumnRadiusMax);
        tw->scale.y = std::clamp(tw->scale.y, kColumnHeightMin, kColumnHeightMax);
        tw->scale.z = std::clamp(tw->scale.z, kColumnPowerMin, kColumnPowerMax);
        Active(tw) = 0;
        // Clears both players' frame counts at once.
        tw->spareWord = 0;
        // A cycling column starts blowing with its marker fully sunk. With the bit clear it starts
        // idle and stays so, because the only way back to active tests the same bit; it then shows
        // its marker but neither lifts nor makes leaves.
        const bool cycling = (tw->rotation.x & 1) != 0;
        ColumnMarkerOffset(tw) = cycling ? -50.0f : 0.0f;
        tw->mode = cycling ? kColumnActive : kColumnIdle;
        task->display = DrawWindColumn;
    }
    const float radius = tw->scale.x, height = tw->scale.y, power = tw->scale.z;
    // A sphere around the base, 30 wider than the column, so it can be true for a player whom the
    // upright lift test below leaves out.
    const bool near = AnyPlayerWithin(tw->position, radius + 30.0f);
    float& marker = ColumnMarkerOffset(tw);
    if (tw->mode == kColumnActive) {
        Active(tw) = 1;
        // A nearby player uses the wind up: from -50 the marker climbs by 1 a frame and passes -1
        // on the 50th, which ends the blowing from the next call. With nobody near it sinks back
        // at half that speed.
        if (near) {
            marker += 1.0f;
            if (marker > -1.0f) tw->mode = kColumnIdle;
        } else {
            marker = std::max(marker - 0.5f, -50.0f);
        }
    } else {
        Active(tw) = 0;
        // Jitters the marker within 1 below the base. A cycling column waits here until the
        // players have left, then blows again.
        marker = -Random01();
        if ((tw->rotation.x & 1) != 0 && !near) tw->mode = kColumnActive;
    }
    DrawWindColumn(task);
    if (Active(tw) != 1) return;
    const float bottom = tw->position.y - 10.0f, top = tw->position.y + height;
    // The chance grows with the volume: radius 50 and height 40 give 0.1 + 0.3 = 0.4 a frame,
    // while the largest column exceeds 1 and tries every frame.
    if (Random01() < radius * radius * height * 0.000001f + 0.3f && LeavesAllowed()) {
        // The offsets reach half the radius on each axis, so even a corner of this square lies
        // within the column's circle.
        const Vec3 at{tw->position.x + (Random01() - 0.5f) * radius, tw->position.y + Random01() * (top - bottom),
                      tw->position.z + (Random01() - 0.5f) * radius};
        CreateUpdraftLeaf(at, top, power);
    }
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const bool inside = bottom <= p->position.y && p->position.y <= top && Horizontal(p->position, tw->position) <= radius;
        LiftPlayer(tw, slot, inside, power);
    }
}

void DrawWindColumn(Task* task) {
    TaskWork* tw = task->work;
    // An offset of -50 is the bottom of the clamp in WindColumnExec and means the marker is fully
    // sunk. All early returns come before the matrix push, so push and pop stay paired.
    if (GetClipLevelSetting() >= 2 || LogicPassesLeft != 0 || !(ColumnMarkerOffset(tw) > -50.0f)) return;
    ObjectNode* marker = GusterynWind.leaves[0];
    if (marker == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + ColumnMarkerOffset(tw), tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // Only the width follows the radius; the marker keeps its own height.
    kvScale(nullptr, tw->scale.x, 1.0f, tw->scale.x);
    LateDrawObjectCulled(marker, 0, std::max(tw->scale.x, 1.0f));
    kvPopMatrix1();
}

// ---- wind box ----

void WindBoxExec(Task* task) {
    // Like the column, but the box is centred on its position, can be turned about the vertical
    // and blows without a pause.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kWindSetUp) {
        // The low byte of rotation x carries the power and the higher bits are kept: 0x0120 holds
        // 32, is clamped to 8 and becomes 0x0108.
        const int32_t power = std::clamp(static_cast<int32_t>(tw->rotation.x & 0xFF), kBoxPowerMin, kBoxPowerMax);
        tw->rotation.x = (tw->rotation.x & ~0xFF) | power;
        tw->scale.x = std::clamp(tw->scale.x, kBoxSizeMin, kBoxSizeMax);
        tw->scale.y = std::clamp(tw->scale.y, kBoxSizeMin, kBoxSizeMax);
        tw->scale.z = std::clamp(tw->scale.z, kBoxSizeMin, kBoxSizeMax);
        tw->spareWord = 0;
        tw->subMode = 0;
        tw->workWordB = 0;
        task->destructor = NullFunction;
        tw->mode = kWindBoxRunning;
    }
    Active(tw) = 1;
    const float power = static_cast<float>(tw->rotation.x & 0xFF);
    const Vec3 size = tw->scale;
    const float bottom = tw->position.y - size.y / 2, top = tw->position.y + size.y / 2;
    // A 100-sided cube succeeds with a chance of 0.125 + 0.3 = 0.425, and only every seventh
    // success makes a leaf. The count comes before the clip level test, so it advances even when
    // leaves are off.
    if (Random01() < size.x * size.z * size.y * 0.000000125f + 0.3f && ++tw->workWordB % 7 == 0 && LeavesAllowed()) {
        const Vec3 at{tw->position.x + (Random01() - 0.5f) * size.x, tw->position.y + (Random01() - 0.5f) * size.y,
                      tw->position.z + (Random01() - 0.5f) * size.z};
        CreateUpdraftLeaf(at, top, power);
    }
    // Turns the player's offset into the box's own axes so that it can be compared with the half
    // sizes. At a quarter turn the cosine is 0 and the sine 1, so an offset of -30 in z becomes 30
    // along the box's x.
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        const float localX = dx * c - dz * s, localZ = dx * s + dz * c;
        const bool inside = bottom <= p->position.y && p->position.y <= top && std::fabs(localX) <= size.x / 2 &&
                            std::fabs(localZ) <= size.z / 2;
        // Only player 0 sets the sound off, and once per task: the flag is cleared in set-up
        // alone, so leaving and coming back is silent.
        if (inside && slot == 0 && tw->subMode == 0) {
            PlaySound(kBoxSound, nullptr, 1, 0);
            tw->subMode = 1;
        }
        LiftPlayer(tw, slot, inside, power);
    }
}

// ---- leaf emitter ----

void LeafEmitterExec(Task* task) {
    // Shoots leaves along its own pitch and yaw, with scale x as the speed. The set-up call
    // returns without emitting.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kWindSetUp) {
        tw->spareByteB = static_cast<uint8_t>(static_cast<int32_t>(Random01() * 3.0f) % 3);
        tw->spareWord = 0;
        tw->mode = kLeafDrift;
        return;
    }
    ++tw->spareWord;
    // The mask tests bits 0, 2 and 3, so a leaf is due when the count modulo 16 is 0 or 2: at 2,
    // 16, 18, 32 and so on.
    if ((tw->spareWord & 13) != 0) return;
    Task* t = CreateTask(kLeafCreateFlags, kLeafList, DriftLeafExec);
    if (t == nullptr || t->work == nullptr) return;
    const float cp = kvCos(tw->rotation.x), sp = kvSin(tw->rotation.x);
    const float speed = tw->scale.x;
    t->work->position = tw->position;
    // Each axis is scaled by its own factor from 0.75 to 1.25, which varies direction as well as
    // speed. DriftLeafExec's set-up leaves position and velocity alone, so these values stand.
    Velocity(t->work) = {kvSin(tw->rotation.y) * cp * speed * (1.0f + (Random01() - 0.5f) * 0.5f),
                         sp * speed * (1.0f + (Random01() - 0.5f) * 0.5f),
                         kvCos(tw->rotation.y) * cp * speed * (1.0f + (Random01() - 0.5f) * 0.5f)};
}

// ---- leaves ----

Task* CreateUpdraftLeaf(const Vec3& at, float ceiling, float power) {
    // Only the upward speed is set here; the leaf's first call picks the sideways part. The result
    // can be a task without work, so callers must check before using it.
    Task* t = CreateTask(kLeafCreateFlags, kLeafList, UpdraftLeafExec);
    if (t == nullptr || t->work == nullptr) return t;
    t->work->position = at;
    LeafCeiling(t->work) = ceiling;
    Velocity(t->work).y = power;
    return t;
}

// Stores just the player; PlayerLeafExec picks the start position around him on its first call.
Task* CreatePlayerLeaf(TaskWork* player) {
    if (player == nullptr) return nullptr;
    Task* t = CreateTask(kLeafCreateFlags, kLeafList, PlayerLeafExec);
    if (t == nullptr || t->work == nullptr) return t;
    t->work->workPtrB = player;
    return t;
}

// Rises until the ceiling, then loses 0.1 of speed a frame until it is below again, so it hovers
// about that height. A leaf that arrives at speed 8 overshoots for about 80 frames before it
// turns.
void UpdraftLeafExec(Task* task) {
    TaskWork* tw = task->work;
    Vec3& v = Velocity(tw);
    if (tw->mode == kLeafSetUp) {
        LeafFramesLeft(tw) = kUpdraftFrames;
        v.x = Random01() - 0.5f;
        v.z = Random01() - 0.5f;
        RandomTumble(tw);
        LeafLooks(tw);
        tw->mode = kLeafFlutter;
        task->display = DrawWindLeaf;
    }
    if (LogicPassesLeft == 0) {
        if (tw->mode == kLeafFlutter) {
            Flutter(tw, v);
            if (tw->position.y >= LeafCeiling(tw)) tw->mode = kLeafFall;
        } else {
            FallStep(v);
            if (tw->position.y < LeafCeiling(tw)) tw->mode = kLeafFlutter;
        }
    }
    if (!LeafMoveAndAge(task)) DrawWindLeaf(task);
}

// Looks the player up again on every call, because he may vanish during the leaf's 300 frames.
// Without him the leaf only flutters on.
void PlayerLeafExec(Task* task) {
    TaskWork* tw = task->work;
    Vec3& v = Velocity(tw);
    const TaskWork* player = LivePlayer(static_cast<const TaskWork*>(tw->workPtrB));
    if (tw->mode == kLeafSetUp) {
        LeafFramesLeft(tw) = kPlayerLeafFrames;
        if (player != nullptr) {
            tw->position = {player->position.x + (Random01() - 0.5f) * 20.0f, player->position.y - Random01() * 20.0f,
                            player->position.z + (Random01() - 0.5f) * 20.0f};
        }
        v = {Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f};
        RandomTumble(tw);
        LeafLooks(tw);
        tw->mode = kLeafFlutter;
        task->display = DrawWindLeaf;
    }
    if (tw->mode == kLeafFlutter) {
        Flutter(tw, v);
        if (player != nullptr) {
            // Once 30 below the player the leaf is left behind for good: nothing returns it from
            // falling to fluttering.
            if (player->position.y - tw->position.y >= 30.0f) tw->mode = kLeafFall;
            const float dx = tw->position.x - player->position.x, dy = tw->position.y - player->position.y,
                        dz = tw->position.z - player->position.z;
            // Squared distances: closer than 10 the leaf is pushed out, from 30 on it is pulled
            // in, and between the two it drifts freely, which keeps it in a loose shell around the
            // player.
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < 100.0f) {
                v.x += Nudge(tw->position.x, player->position.x);
                v.y += Nudge(tw->position.y, player->position.y);
                v.z += Nudge(tw->position.z, player->position.z);
            } else if (d2 >= 900.0f) {
                v.x -= Nudge(tw->position.x, player->position.x);
                v.y -= Nudge(tw->position.y, player->position.y);
                v.z -= Nudge(tw->position.z, player->position.z);
            }
        }
    } else {
        FallStep(v);
    }
    if (!LeafMoveAndAge(task)) DrawWindLeaf(task);
}

// Strength falls off linearly, from 0.4 at the player to 0 at 20; a distance of 10 gives 0.2. The
// upward push is a fixed 0.2 at any distance within range.
float GetLeafPushFromPlayers(const TaskWork* leaf, Vec3* out) {
    *out = {0.0f, 0.0f, 0.0f};
    int nearest = -1;
    float best = 20.0f;
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const float d = Distance(p->position, leaf->position);
        if (d < best) {
            best = d;
            nearest = slot;
        }
    }
    if (nearest < 0) return 0.0f;
    const TaskWork* p = PlayerTaskWorks[nearest];
    const float strength = (20.0f - best) * 0.02f;
    const float dx = leaf->position.x - p->position.x, dz = leaf->position.z - p->position.z;
    const float flat = std::sqrt(dx * dx + dz * dz);
    // A leaf straight above or below the player has no sideways direction; the test avoids
    // dividing by zero and leaves only the upward push.
    if (flat > 0.0f) {
        out->x = dx / flat * strength;
        out->z = dz / flat * strength;
    }
    out->y = 0.2f;
    return strength;
}

void DriftLeafExec(Task* task) {
    TaskWork* tw = task->work;
    Vec3& v = Velocity(tw);
    if (tw->mode == kLeafSetUp) {
        LeafFramesLeft(tw) = kDriftFrames;
        tw->rotation.y = static_cast<Angle>(Random01() * 65536.0f);
        tw->rotation.x = static_cast<Angle>(Random01() * 65536.0f);
        FlutterSpeed(tw) = 0;
        SpinX(tw) = 0;
        SpinY(tw) = static_cast<int16_t>((Random01() - 0.5f) * 512.0f);
        LeafLooks(tw);
        tw->mode = kLeafDrift;
        task->display = DrawWindLeaf;
    }
    Vec3 push;
    // The strength is not needed, and the push is zero when nobody is near, so it can be added
    // without a test.
    GetLeafPushFromPlayers(tw, &push);
    v.x += push.x;
    v.z += push.z;
    tw->rotation.y = static_cast<Angle>(static_cast<uint16_t>(tw->rotation.y + SpinY(tw)));
    // Gravity takes 0.05 a frame; beside a player the 0.2 push outweighs it and the leaf gains
    // 0.15.
    v.y += push.y - 0.05f;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    if (v.y >= 0.0f) {
        tw->rotation.x = static_cast<Angle>(static_cast<uint16_t>(tw->rotation.x + static_cast<int32_t>(v.y * 2048.0f)));
        FlutterSpeed(tw) = 0;
    } else {
        // Bit 0x4000 is set in the second and fourth quarter turns. The sign therefore always
        // drives the pitch toward 0 or a half turn, whichever is nearer, and the leaf rocks about
        // it like a pendulum.
        FlutterSpeed(tw) += (tw->rotation.x & 0x4000) != 0 ? 384 : -384;
        tw->rotation.x = static_cast<Angle>(static_cast<uint16_t>(tw->rotation.x + FlutterSpeed(tw)));
        // Adding a half turn in the upper half keeps the sine from going negative, so the glide
        // always pushes toward the yaw heading. Pitch 49152 becomes 81920, the same as 16384, with
        // sine 1 instead of -1.
        const Angle p = tw->rotation.x > 32768 ? tw->rotation.x + 32768 : tw->rotation.x;
        v.x += kvSin(p) * kvSin(tw->rotation.y) * 0.5f;
        v.z += kvSin(p) * kvCos(tw->rotation.y) * 0.5f;
        v.y = std::max(v.y, kFallLimit);
    }
    if (--LeafFramesLeft(tw) <= 0) {
        FreeTask(task);
        return;
    }
    DrawWindLeaf(task);
}

void DrawWindLeaf(Task* task) {
    const TaskWork* tw = task->work;
    // Any value other than 0 and 2 draws leaf 1, so the index stays within the array.
    const int kind = tw->spareByteB == 0 ? 0 : tw->spareByteB == 2 ? 2 : 1;
    ObjectNode* leaf = GusterynWind.leaves[kind];
    if (leaf == nullptr || LogicPassesLeft != 0) return;
    const float scale = static_cast<float>(tw->spareByteA) / 16.0f;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, scale, scale, scale);
    LateDrawObjectCulled(leaf, 0, scale);
    kvPopMatrix1();
}
