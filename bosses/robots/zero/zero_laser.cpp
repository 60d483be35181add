// ZERO's eye laser: the beam's aim chases the player, leaves a fading fan
// behind it and burns short scorch lines into the floor; a beam that reaches
// the player puts the lock-on marker on her.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "bosses/robots/zero/zero.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "objects/range_out.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

// Drives the beam as a state machine on ZeroLaserMode over one shared Laser record: 1 starts a
// shot and passes to 4, which steers, advances the trail and casts; 2 lets the trail run out and
// leads to the resting mode 3, as does 0. SetupZeroLaser must supply the eye pointers first,
// because casting, drawing and the hit test do nothing without a source. Each cast fills one slot
// of the trail ring, which drawing reads back newest first. The marker runs as a separate task,
// tied to the beam by the hit test and steered by one request word.
int32_t ZeroLaserMode = 0;

namespace {

constexpr uint32_t kTrailColour = 0xFFFF8040;
constexpr uint8_t kTrailAlphas[8] = {175, 150, 125, 100, 75, 50, 25, 0};

struct ZeroLaserTrailPoint {
    Vec3 start;
    Vec3 end;
    // Set when the cast ended on the ground; a scorch joins two neighbouring slots only if both
    // have it.
    uint32_t onGround;
};

struct {
    // These three pointers are borrowed and read afresh at each use, so what they point to has to
    // outlive the shot.
    Vec3* source;
    Vec3* sourceMovement;
    int32_t* yaw;
    Vec3 aim;
    Vec3 aimVelocity;
    // Updates left until the aim heads straight for the player again.
    int32_t reaim;
    float length;
    Vec3 direction;
    uint32_t hitFlags;
    // One slot for the current beam and eight for older ones, hence count stops at 8 and the fan
    // needs at most 9 * 2 = 18 vertices.
    ZeroLaserTrailPoint trail[9];
    int32_t index;
    int32_t count;
} Laser;

constexpr uint32_t kHitPlayer = 0x1;
constexpr uint32_t kNeverHit = 0x2;

// The marker.
enum MarkerRequest : int32_t { kFollow, kRelease, kLock };
Vec3 MarkerPosition{};
// Holds just the latest request, so a release replaces a lock still waiting; a new marker resets
// it.
int32_t MarkerRequestWord = kFollow;

struct MarkerWork {
    int32_t mode;
    int32_t countdown;
    float fade;
    int32_t a, b;
    float size;
    uint32_t colour;
};

struct ScorchWork {
    Vec3 a, b;
    int32_t counter;
};

Vec3 Unit(const Vec3& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0.0f, 0.0f, 0.0f};
}

Vec3 ChestPoint() {
    const TaskWork* p = PlayerTaskWorks[0];
    // With no player the point lies far below the arena, out of the beam's reach, so callers need
    // no null check of their own.
    return p != nullptr ? Vec3{p->position.x, p->position.y + 5.0f, p->position.z} : Vec3{0.0f, -100000.0f, 0.0f};
}

void ZeroScorchExec(Task* task);
void DrawZeroScorch(Task* task);

void CreateZeroScorch(const Vec3& a, const Vec3& b) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 4, ZeroScorchExec);
    if (task == nullptr || task->work == nullptr) return;
    auto* w = static_cast<ScorchWork*>(AllocMemory(sizeof(ScorchWork)));
    if (w == nullptr) {
        FreeTask(task);
        return;
    }
    *w = {a, b, 0};
    task->work->position = a;
    SetSmallWorkRecord(task, w);
    task->display = DrawZeroScorch;
    // The task owns the record from here on. The pointer is cleared before the memory goes, so
    // nothing can reach freed memory through the task.
    task->destructor = [](Task* t) {
        if (ScorchWork* s = SmallWorkRecord<ScorchWork>(t)) {
            SetSmallWorkRecord(t, nullptr);
            FreeMemory(s);
        }
    };
}

void ZeroScorchExec(Task* task) {
    ScorchWork* w = SmallWorkRecord<ScorchWork>(task);
    if (w == nullptr || ++w->counter >= 45) {
        FreeTask(task);
        return;
    }
    DrawZeroScorch(task);
    KillIfOutOfRange(task);
}

uint32_t WithAlpha(uint32_t colour, float alpha) {
    // Clamping keeps the value within 0 to 255 before it becomes unsigned and is shifted; the
    // fraction is dropped, so 0.5 gives 127.
    const auto a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return (colour & 0x00FFFFFF) | a << 24;
}

void DrawZeroScorch(Task* task) {
    const ScorchWork* w = SmallWorkRecord<ScorchWork>(task);
    if (w == nullptr || LogicPassesLeft != 0) return;
    const float f = static_cast<float>(45 - w->counter) / 45.0f;
    const float points[6] = {w->a.x, w->a.y, w->a.z, w->b.x, w->b.y, w->b.z};
    // The second end is one step further faded: at counter 15 the alphas are 170 and 164, and at
    // 44 the second end has reached 0.
    const uint32_t colours[2] = {WithAlpha(kTrailColour, f), WithAlpha(kTrailColour, f - 1.0f / 45.0f)};
    const PolygonRecord line{points, colours, nullptr, 2};
    LateDrawLines3D(&line, 1, 64, 4);
}

void StartZeroLaser() {
    Laser.aim = Laser.source != nullptr ? *Laser.source : Vec3{0.0f, 0.0f, 0.0f};
    Laser.aimVelocity = {0.0f, 0.0f, 0.0f};
    Laser.index = Laser.count = 0;
    Laser.length = 1.0f;
    Laser.reaim = -1;
    Laser.hitFlags = 0;
    // A quarter turn back from the negated yaw: at yaw 0 the aim starts 2 units from the eye
    // towards -x. Without an offset the first cast would have a zero direction.
    const int32_t a = -16384 - (Laser.yaw != nullptr ? *Laser.yaw : 0);
    Laser.aim.x += 2.0f * kvSin(a);
    Laser.aim.z += 2.0f * kvCos(a);
    for (ZeroLaserTrailPoint& t : Laser.trail) t.onGround = 0;
}

// The aim moves by velocity and never jumps to the player. A re-aim sets a step of one unit
// towards her chest; until the next one the velocity is only nudged, so the beam lags behind
// sudden turns.
void SteerZeroLaserAim() {
    const Vec3 chest = ChestPoint();
    --Laser.reaim;
    if (Laser.reaim > 0) {
        const TaskWork* p = PlayerTaskWorks[0];
        if (p != nullptr) {
            float* v[3] = {&Laser.aimVelocity.x, &Laser.aimVelocity.y, &Laser.aimVelocity.z};
            const float at[3] = {Laser.aim.x, Laser.aim.y, Laser.aim.z};
            const float goal[3] = {p->position.x, p->position.y, p->position.z};
            // Turning an axis from 1 to -1 at this rate would take 200 updates, far longer than
            // the gap between re-aims, so the nudges only bend the path. They pull towards her
            // position, 5 units below the chest.
            for (int i = 0; i < 3; ++i) *v[i] = std::clamp(*v[i] + (at[i] < goal[i] ? 0.01f : -0.01f), -1.0f, 1.0f);
        }
    } else {
        // At 0 (and at once after the start's -1) the aim turns to her.
        Laser.reaim = 18 + static_cast<int32_t>(Random01() * 18.0f);
        const Vec3 d{chest.x - Laser.aim.x, chest.y - Laser.aim.y, chest.z - Laser.aim.z};
        // Within 0.1 units of the chest (0.01 squared) the aim stops, as a full unit step would
        // overshoot.
        Laser.aimVelocity = d.x * d.x + d.y * d.y + d.z * d.z <= 0.01f ? Vec3{0.0f, 0.0f, 0.0f} : Unit(d);
    }
    // Adding the eye's own movement carries the aim along, so the beam does not swing merely
    // because the boss moves.
    const Vec3 m = Laser.sourceMovement != nullptr ? *Laser.sourceMovement : Vec3{0.0f, 0.0f, 0.0f};
    Laser.aim = {Laser.aim.x + m.x + Laser.aimVelocity.x, Laser.aim.y + m.y + Laser.aimVelocity.y,
                 Laser.aim.z + m.z + Laser.aimVelocity.z};
}

// Has to run before the cast, which overwrites the slot at index; the last end then stays one slot
// back for the scorch.
void AdvanceZeroLaserTrail() {
    Laser.index = Laser.index >= 8 ? 0 : Laser.index + 1;
    Laser.count = std::min(Laser.count + 1, 8);
}

// The aim gives only the direction; the reach is Laser.length. With the aim 2 units away and a
// length of 20, an unobstructed beam ends 20 units out.
void CastZeroLaser() {
    if (Laser.source == nullptr) return;
    const Vec3 eye = *Laser.source;
    Laser.direction = Unit({Laser.aim.x - eye.x, Laser.aim.y - eye.y, Laser.aim.z - eye.z});
    ZeroLaserTrailPoint& t = Laser.trail[Laser.index];
    t.start = eye;
    RayProbe ray{};
    ray.maxDistance = Laser.length;
    ray.origin = eye;
    ray.direction = Laser.direction;
    if (ProbeGroundBelow(&ray)) {
        t.end = ray.hitPoint;
        t.onGround = 1;
        const ZeroLaserTrailPoint& previous = Laser.trail[Laser.index == 0 ? 8 : Laser.index - 1];
        // Ground hits above the floor's height leave no mark. On a shot's first cast count is 0,
        // and the slot before index 0 is slot 8, which is not part of this shot.
        if (t.end.y <= kZeroArenaFloor && Laser.count > 0 && previous.onGround) CreateZeroScorch(previous.end, t.end);
    } else {
        t.end = {eye.x + Laser.direction.x * Laser.length, eye.y + Laser.direction.y * Laser.length,
                 eye.z + Laser.direction.z * Laser.length};
        t.onGround = 0;
    }
}

void ZeroMarkerExec(Task* task);
void DrawZeroMarker(Task* task);

} // namespace

void SetupZeroLaser(Vec3* eyePoint, Vec3* eyeMovement, int32_t* yaw) {
    Laser = {};
    Laser.source = eyePoint;
    Laser.sourceMovement = eyeMovement;
    Laser.yaw = yaw;
    ZeroLaserMode = 0;
}

void ClearZeroLaserSource() { Laser.source = nullptr; }
void SetZeroLaserMode(int32_t mode) { ZeroLaserMode = mode; }
const Vec3* ZeroLaserAimPoint() { return &Laser.aim; }

// Samples the line every 4 units from the eye for a chest within 4 units (16 squared). It goes as
// far as the aim point, not Laser.length: an aim 10 units away gives samples at 0, 4 and 8. The
// direction comes from the last cast.
int32_t TestZeroBeamOnPlayer() {
    if (Laser.source == nullptr) return 0;
    const Vec3 eye = *Laser.source;
    const Vec3 chest = ChestPoint();
    const Vec3 d{Laser.aim.x - eye.x, Laser.aim.y - eye.y, Laser.aim.z - eye.z};
    float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    Vec3 at = eye;
    while (l > 0.0f) {
        const float dx = at.x - chest.x, dy = at.y - chest.y, dz = at.z - chest.z;
        if (dx * dx + dy * dy + dz * dz < 16.0f) return 1;
        at = {at.x + Laser.direction.x * 4.0f, at.y + Laser.direction.y * 4.0f, at.z + Laser.direction.z * 4.0f};
        l -= 4.0f;
    }
    return 0;
}

// A hit is latched: it stays true after the player leaves the beam, until a new start or setup
// clears the flags.
int32_t ZeroLaserHasHit() {
    if (Laser.hitFlags & kHitPlayer) return 1;
    if (Laser.hitFlags & kNeverHit) return 0;
    if (!TestZeroBeamOnPlayer()) return 0;
    Laser.hitFlags |= kHitPlayer;
    return 1;
}

void UpdateZeroLaser() {
    switch (ZeroLaserMode) {
    case 1:
        StartZeroLaser();
        CastZeroLaser();
        ZeroLaserMode = 4;
        break;
    case 4:
        Laser.length = std::min(Laser.length + 1.0f, 150.0f);
        SteerZeroLaserAim();
        AdvanceZeroLaserTrail();
        CastZeroLaser();
        break;
    case 2:
        // The oldest beam drops out at each update. A full trail takes eight updates to reach 0
        // and a ninth to enter mode 3.
        if (--Laser.count < 0) {
            Laser.count = 0;
            ZeroLaserMode = 3;
        }
        break;
    case 0: ZeroLaserMode = 3; break;
    default: break;
    }
}

void DrawZeroLaser() {
    if (LogicPassesLeft != 0 || Laser.source == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    const ZeroLaserTrailPoint& now = Laser.trail[Laser.index];
    if (ZeroLaserMode == 4) {
        const float points[6] = {now.start.x, now.start.y, now.start.z, now.end.x, now.end.y, now.end.z};
        const uint32_t colours[2] = {0xFFFFFFFF, 0xFFFFFFFF};
        const PolygonRecord line{points, colours, nullptr, 2};
        LateDrawLines3D(&line, 1, 64, 4);
    }
    const int32_t c = Laser.count;
    if (c >= 1) {
        float points[18 * 3];
        uint32_t colours[18];
        for (int k = 0; k <= c; ++k) {
            // Adding 9 keeps the remainder from going negative: index 2 with k 5 gives slot 6.
            const ZeroLaserTrailPoint& t = Laser.trail[(Laser.index - k + 9) % 9];
            // Alpha also depends on how full the trail is: the newest beam gets 175 at c 8 but 75
            // at c 4, so the whole fan brightens while filling and dims while emptying. At c 8 the
            // oldest beam would ask for entry 8, past the table, hence the min.
            const uint32_t colour = (kTrailColour & 0x00FFFFFF) | static_cast<uint32_t>(kTrailAlphas[std::min(8 - c + k, 7)]) << 24;
            const Vec3 ends[2] = {t.start, t.end};
            for (int e = 0; e < 2; ++e) {
                points[(2 * k + e) * 3] = ends[e].x;
                points[(2 * k + e) * 3 + 1] = ends[e].y;
                points[(2 * k + e) * 3 + 2] = ends[e].z;
                colours[2 * k + e] = colour;
            }
        }
        const PolygonRecord fan{points, colours, nullptr, 2 * (c + 1)};
        LateDrawPolygon3D(&fan, 2 * (c + 1), 98, 4);
    }
    // Otherwise the additive factor would carry over into later drawing.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// ---- the marker ----

void CreateZeroMarker() {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 4, ZeroMarkerExec);
    if (task == nullptr || task->work == nullptr) return;
    auto* w = static_cast<MarkerWork*>(AllocMemory(sizeof(MarkerWork)));
    if (w == nullptr) {
        FreeTask(task);
        return;
    }
    *w = {};
    SetSmallWorkRecord(task, w);
    MarkerRequestWord = kFollow;
    MarkerPosition = ChestPoint();
    task->display = DrawZeroMarker;
    task->destructor = [](Task* t) {
        if (MarkerWork* m = SmallWorkRecord<MarkerWork>(t)) {
            SetSmallWorkRecord(t, nullptr);
            FreeMemory(m);
        }
    };
}

void GetZeroMarkerPoint(Vec3* out) { *out = MarkerPosition; }
// Acted on only while the marker still follows the player; one that is already ending ignores it.
void LockZeroMarker() { MarkerRequestWord = kLock; }
void ReleaseZeroMarker() { MarkerRequestWord = kRelease; }

namespace {

void ZeroMarkerExec(Task* task) {
    MarkerWork* w = SmallWorkRecord<MarkerWork>(task);
    if (w == nullptr) return;
    switch (w->mode) {
    case 0:
        w->size = 100.0f;
        w->a = 0;
        w->b = 21845;
        w->mode = 1;
        break;
    case 1:
        MarkerPosition = ChestPoint();
        // The size goes 100, 80, 64 and so on, and holds at 8 from the twelfth update in this
        // mode.
        w->size = std::max(w->size * 0.8f, 8.0f);
        w->a += 512;
        w->b += 512;
        // Green rises by 8 at each update, so the colour runs from red towards yellow and starts
        // over after 32 updates.
        w->colour = 0xA0FF0000 | static_cast<uint32_t>((w->a >> 6) & 255) << 8;
        if (MarkerRequestWord == kLock) {
            w->size = 10.0f;
            w->mode = 2;
        } else if (MarkerRequestWord == kRelease || !ZeroLaserHasHit()) {
            w->size = 8.0f;
            w->countdown = 30;
            w->mode = 3;
        }
        break;
    case 2:
        // MarkerPosition is no longer refreshed from here on, so the marker stays where the lock
        // caught it and spins three times as fast.
        w->a += 1536;
        w->b += 1536;
        w->colour = 0xA0FF0000;
        if (MarkerRequestWord == kRelease || !ZeroLaserHasHit()) {
            w->countdown = 30;
            w->mode = 3;
        }
        break;
    case 3:
        w->colour = 0xA04040FF;
        if (--w->countdown <= 0) {
            w->fade = 1.0f;
            w->mode = 4;
        }
        break;
    default:
        w->colour = 0xA04040FF;
        w->fade -= 0.1f;
        // The fade works as a growth speed that turns negative: from 8 the size swells to about
        // 12.5, then shrinks, and the task ends on the 26th update.
        w->size += w->fade;
        if (w->size < 0.01f) {
            FreeTask(task);
            return;
        }
        break;
    }
    task->work->position = MarkerPosition;
    DrawZeroMarker(task);
}

// A cross of three lines through the centre, each of two segments.
void DrawZeroMarker(Task* task) {
    const MarkerWork* w = SmallWorkRecord<MarkerWork>(task);
    if (w == nullptr || LogicPassesLeft != 0) return;
    static const float kLines[12 * 3] = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 0,
                                         0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    uint32_t colours[12];
    std::fill(std::begin(colours), std::end(colours), w->colour);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPushMatrix(nullptr);
    // Vertices are scaled first, then turned, then moved, so the unit cross spins about its own
    // centre.
    kvTranslate(nullptr, MarkerPosition.x, MarkerPosition.y, MarkerPosition.z);
    kvRotateX(nullptr, w->a);
    kvRotateY(nullptr, w->b);
    kvScale(nullptr, w->size, w->size, w->size);
    const PolygonRecord lines{kLines, colours, nullptr, 12};
    LateDrawLines3D(&lines, 6, 0, 1);
    kvPopMatrix1();
}

} // namespace
