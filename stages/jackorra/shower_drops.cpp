/*
 * Keeps one linked list of falling water drops and a single controller task that moves, ages and
 * draws them. CreateShowerDrop starts the task when there is none and pushes a drop;
 * ShowerDropsExec then steps the list, unlinks spent drops, starts late splashes and draws. A step
 * works from the drop's own stored floor and player 0's current pose, so nothing about him is kept
 * between passes. An empty list ends the task, and FreeShowerDrops clears the task pointer so that
 * a later drop can start a new one.
 */
#include "stages/jackorra/shower_drops.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/blend.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/jackorra/effect_list.h"
#include "stages/jackorra/puffs.h"

ShowerDrop* ShowerDropList = nullptr;
Task* ShowerDropTask = nullptr;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kBodyPoints[2] = {0, 1}; // the player's first two tagged points
Sprite DropSprite{{0, 0, 0}, kShowerDropSize, kShowerDropSize, 0, nullptr, nullptr};

float Spread(float spread) { return 2.0f * (Random01() - 0.5f) * spread; }

void Unlink(ShowerDrop* drop) { FreeEffect(ShowerDropList, drop); }

// Player 0's head and body as the drops meet them: the top of his height,
// the head sphere below it, and two body points (tagged points of his posed
// model, turned by his yaw about his collision centre).
struct Target {
    float feet, top, head, body;
    Vec3 headCentre; // straight above his position, the head's radius below his top
    Vec3 points[2];
};

// False when either of player 0's records is missing, with t left untouched. The body points hang
// on his first collision entry's centre, or on his position when he has no entries.
bool TargetOf(Target& t) {
    const TaskWork* p = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (p == nullptr || pw == nullptr) return false;
    const float radius = pw->physics[PhysParam::BodyRadius];
    t.feet = p->position.y;
    t.top = p->position.y + pw->physics[PhysParam::BodyHeight];
    t.head = kShowerDropHead * radius;
    t.body = kShowerDropBody * radius;
    t.headCentre = {p->position.x, t.top - t.head, p->position.z};
    const Vec3 centre = p->collision && p->collision->entryCount ? p->collision->entries[0].centre : p->position;
    // 65536 makes a full turn, so 0x8000 is half of one: at yaw 0 a point (x, z) lands at (-x, -z)
    // from the centre.
    const float a = static_cast<float>(0x8000 - p->rotation.y) * (2.0f * kPi / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 2; ++i) {
        const Vec3 q = pw->pointPositions[kBodyPoints[i]];
        t.points[i] = {centre.x + q.x * c + q.z * s, centre.y + q.y, centre.z - q.x * s + q.z * c};
    }
    return true;
}

float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A failed roll leaves the drop unmarked, so a later hit may still splash.
void Splash(ShowerDrop* d, float x, float y, float z, float speed, bool maybe) {
    if (d->splashed || (maybe && !(Random01() < kShowerDropSplashChance))) return;
    SpawnSplashSmall(x, y, z, speed);
    d->splashed = true;
}

// Falling between his feet and the top of his height: off his head, then
// off his body.
void OffThePlayer(ShowerDrop* d, float& vy, const Target& t) {
    const Vec3& p = d->position;
    const Vec3& head = t.headCentre;
    // Only the upper half of the head sphere counts. Falling at 0.28 the drop leaves at 0.14,
    // above 0.1, and may splash; falling at 0.15 it leaves at 0.075 and cannot.
    if (p.y > head.y && DistanceSq(p, head) < t.head * t.head) {
        vy = -kShowerDropHeadBounce * vy;
        if (vy > kShowerDropFalling) Splash(d, p.x, p.y, p.z, vy, true);
    }
    for (const Vec3& b : t.points) {
        // The sign test on vy allows one bounce a pass: once the head or the first point has
        // turned the drop upward, the remaining points are skipped.
        if (!(vy < 0.0f) || !(b.y < p.y) || !(DistanceSq(p, b) < t.body * t.body)) continue;
        vy = -kShowerDropFloorBounce * vy;
        if (vy > kShowerDropFalling) Splash(d, p.x, p.y, p.z, vy, false);
    }
}

} // namespace

int32_t CreateShowerDrop(const Vec3& position, const Vec3& velocity, float spread, float floor) {
    if (ShowerDropTask == nullptr) {
        ShowerDropTask = CreateTask(kTaskWork, 3, InitShowerDropTask);
        if (ShowerDropTask == nullptr) return 0;
        ShowerDropTask->work->position = position;
        // Freed before its first pass (a stage change), it still frees the list.
        ShowerDropTask->destructor = FreeShowerDrops;
    }
    auto* drop = static_cast<ShowerDrop*>(AllocMemory(sizeof(ShowerDrop)));
    // If the task was made just above, it finds the list empty and ends itself.
    if (drop == nullptr) return 0;
    drop->position = position;
    drop->velocity = {velocity.x + Spread(spread), velocity.y + Spread(spread), velocity.z + Spread(spread)};
    drop->life = kShowerDropLife;
    // Six drops in ten get 300, which outlasts their life of 150, so they have no late splash. For
    // the others a roll of 0.5 gives 0.525 * 150, cut to 78, and the splash comes on the 79th
    // pass.
    drop->splashCountdown = Random01() < kShowerDropLateSplashChance
                                ? kShowerDropLateSplash
                                : static_cast<int16_t>((0.05f + 0.95f * Random01()) * kShowerDropLife);
    drop->spin = 0;
    drop->floor = floor;
    drop->splashed = false;
    PushEffect(ShowerDropList, drop);
    return 1;
}

int32_t CountShowerDrops() { return CountEffects(ShowerDropList); }

void InitShowerDropTask(Task* task) {
    task->exec = ShowerDropsExec;
    task->display = DrawShowerDrops;
    task->destructor = FreeShowerDrops;
}

// Falling fast onto its floor it bounces back at 0.7 of its speed; in the
// way of player 0 it bounces off his head and body.
void StepShowerDrop(ShowerDrop* d) {
    Vec3& v = d->velocity;
    // Drag and fall balance at 0.02 / 0.07, about 0.29 a pass downward, which is still fast enough
    // to bounce off the floor.
    float vx = kShowerDropDrag * v.x, vy = kShowerDropDrag * v.y - kShowerDropFall, vz = kShowerDropDrag * v.z;
    Vec3& p = d->position;
    Target t{};
    // A drop slower than 0.1 is not caught here: it sinks below its floor and ShowerDropsExec
    // unlinks it.
    if (vy < -kShowerDropFalling && p.y + vy <= d->floor) {
        p.y = d->floor;
        vy = -kShowerDropFloorBounce * vy;
        Splash(d, p.x + vx, p.y, p.z + vz, vy, true);
    } else if (vy < 0.0f && TargetOf(t) && p.y >= t.feet && p.y <= t.top) {
        OffThePlayer(d, vy, t);
    }
    v = {vx, vy, vz};
    p = {p.x + vx, p.y + vy, p.z + vz};
    const int32_t c = CameraData.angleY;
    const float across = vx * std::cos(c * (2.0f * kPi / 65536.0f)) + vz * std::sin(c * (2.0f * kPi / 65536.0f));
    // The quarter turn makes a straight rise 0 and a straight fall 32768; the cast wraps negative
    // angles into 0 to 65535.
    d->spin = static_cast<uint16_t>(16384 - static_cast<int32_t>(std::atan2(vy, across) * (65536.0f / (2.0f * kPi))));
}

void ShowerDropsExec(Task* task) {
    // The task outlives its last drop until this check, so a drop made in between keeps the same
    // task.
    if (ShowerDropList == nullptr) {
        DrawShowerDrops(task);
        DestroyTask(task);
        return;
    }
    for (ShowerDrop* d = ShowerDropList; d != nullptr;) {
        // Read before the step, as Unlink may free d.
        ShowerDrop* next = d->next;
        StepShowerDrop(d);
        if (--d->life < 0 || d->position.y < d->floor) {
            Unlink(d);
        } else if (d->splashCountdown-- == 0) {
            SpawnSplashLarge(d->position.x, d->position.y, d->position.z, d->velocity.y);
        }
        d = next;
    }
    DrawShowerDrops(task);
}

// Added onto what lies behind them.
void DrawShowerDrops(Task* task) {
    (void)task;
    // Drawn only on the last logic pass of a frame, and not before BuildShowerDropSprite has set
    // the frames.
    if (LogicPassesLeft != 0 || DropSprite.frames == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    for (const ShowerDrop* d = ShowerDropList; d != nullptr; d = d->next) {
        Sprite s = DropSprite;
        s.angle = d->spin;
        LateDrawWorldSprite(&s, SpriteAtWorld{d->position}, 0, kPrimSpriteAlpha, 0);
    }
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void FreeShowerDrops(Task* task) {
    while (ShowerDropList != nullptr) Unlink(ShowerDropList);
    // Another task's pointer is left alone.
    if (ShowerDropTask == task) ShowerDropTask = nullptr;
}

void BuildShowerDropSprite() {
    DropSprite.texlist = stand_in::NoTextures();
    DropSprite.frames = stand_in::Frames(16, 1);
}
