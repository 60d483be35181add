/*
 * Runs a band between two posts that a player pushes in and that pulls or throws him back.
 * BandExec finds a player near it with BandContact, has BandPush work out the stretch, then passes
 * on to HeldStep, which may Pull and Launch, or to SwingBack when the band is free. The stretch
 * lives in the task's scale, so BandMain reads the placement parameters out of it before zeroing
 * it. The bands share two tables, chainSlots for aiming at the next band and attached for the band
 * that has hold of each player, and BandDestroy takes the task out of both.
 */
#include "stages/tidemarl/band_launcher.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "player/step_helpers.h"

BandModels BandData;

namespace {

constexpr uint8_t kBandCollisionKind = 4;
// Index of the upright cylinder in kBandShapes; it is entered as disabled, and BandContact tests
// it by hand.
constexpr int kContactShape = 2;
constexpr CollisionEntry kBandShapes[3] = {
    {0, kShapeCapsule, 0x77, 0, 0, {1.25f, 6.0f, 35.25f}, 3.0f, 4.0f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {1.25f, 6.0f, -35.25f}, 3.0f, 4.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x70, 0, kEntryDisabled, {kBandX, kBandY, 0}, 34.0f, 4.0f, 0, 0, {0, 0, 0}},
};
// Stretch, slide and speed below this count as nought, which lets the damped swing come to a stop.
constexpr float kRest = 0.1f;
constexpr float kRadiusMargin = 39.0f;
constexpr uint16_t kCounterLimit = 32767;
constexpr int32_t kSnapSound = 46;
constexpr int32_t kChainAimLimit = 0x3000;
constexpr uint16_t kLaunchNoControl = 30;
// Minus one over 4.95: at d = -4.95 the blend reaches 1 and the band takes the stretched model's
// shape.
constexpr float kBlendFactor = -0.2020202f;
constexpr float kMiddleZ = 3.5f;

// Holds numbered bands only; chain number 0 means the band is in no chain.
Task* chainSlots[kBandChainSlots];
Task* attached[2];
int32_t liveBands;

// Work: slot in contact in the sub-mode byte, chain number in spare byte A,
// contact counter in the spare word, incoming angle and mode word in the
// object word, the band state in the scale.
uint16_t& Counter(Task* t) { return t->work->spareWord; }
uint16_t& Incoming(Task* t) { return t->work->objectHalves[0]; }

Matrix Turn(Angle yaw) {
    Matrix m;
    kvLoadIdentity(&m);
    if (yaw) kvRotateY(&m, yaw);
    return m;
}

Vec3 ToWorld(const TaskWork* tw, const Vec3& local) {
    const Matrix m = Turn(tw->rotation.y);
    Vec3 out;
    kvTransformVector(&m, &local, &out);
    return {tw->position.x + out.x, tw->position.y + out.y, tw->position.z + out.z};
}

bool Resting(float x) { return std::fabs(x) < kRest; }

// After 255 the byte wraps to 0, which no entered band has, so nothing is found. Of two bands with
// the same number, the one in the earlier slot is taken.
Task* NextInChain(const Task* band) {
    const uint8_t next = static_cast<uint8_t>(band->work->spareByteA + 1);
    for (Task* t : chainSlots) {
        if (t != nullptr && t->work != nullptr && t->work->spareByteA == next) return t;
    }
    return nullptr;
}

// True when the stretch was moving one way on the last step and now stands still or goes back: v =
// -0.5, previous = -2, d = -1.8 is a turn. With v = 0 there is none.
bool StretchTurns(float v, float previous, float d) { return (v < 0.0f && previous <= d) || (v > 0.0f && previous >= d); }

float Speed(const Vec3& u) { return std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z); }

void Launch(Task* task, int32_t slot, const Vec3& u) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[slot];
    int32_t a = BandLaunchAngle(BandModeWord(task), Incoming(task));
    if (tw->spareByteA != 0) {
        if (const Task* next = NextInChain(task)) {
            const float dx = next->work->position.x - p->position.x, dz = next->work->position.z - p->position.z;
            const int32_t g = steps::Atan2Angle(dz, dx);
            // Turn adds the yaw back, leaving 32768 - g; the half turn makes up for the launch
            // speed being negative.
            const int32_t aimed = 32768 - g - tw->rotation.y;
            // The 16-bit cast wraps the difference to the short way round: 0xF000 counts as
            // -0x1000 and is within the 67.5 degree limit. A next band further off the launch
            // angle is ignored.
            const auto off = static_cast<int16_t>(static_cast<uint16_t>(aimed - a));
            if (off > -kChainAimLimit && off < kChainAimLimit) a = aimed;
        }
    }
    const Matrix m = Turn(tw->rotation.y + a);
    const Vec3 out{BandLaunchSpeed(Speed(u)), 0.0f, 0.0f};
    Vec3 v;
    kvTransformVector(&m, &out, &v);
    // He faces along the launch.
    SetPlayerAngle(static_cast<uint8_t>(slot), p->rotation.x, PlayerYaw(steps::Atan2Angle(v.z, v.x)),
                   p->rotation.z);
    RequestPlayerBounce(static_cast<uint8_t>(slot), v.x, v.y, v.z);
    if (PlayerWorks[slot] != nullptr) PlayerWorks[slot]->noControlFrames = kLaunchNoControl;
    // Holds off a second launch until SwingBack clears the bit.
    BandModeWord(task) |= kBandLaunched;
}

// The pull towards the band's rest line while the player hangs in it.
void Pull(Task* task, int32_t slot, float bodyRadius) {
    const BandState& b = GetBandState(task);
    const float f = BandPullForce(BandModeWord(task), b.d, b.s);
    // The target is on the side he came from: a negative d means he pushed from the positive side.
    const float x = b.d < 0.0f ? kBandX + 0.9f * bodyRadius : kBandX - 0.9f * bodyRadius;
    const Vec3 target = ToWorld(task->work, {x, kBandY, 0.8f * b.s});
    const Vec3& p = PlayerTaskWorks[slot]->position;
    float dx = target.x - p.x, dz = target.z - p.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // If he is exactly on the target, dx and dz stay 0, so there is neither a pull nor a division
    // by zero.
    if (len > 0.0f) {
        dx /= len;
        dz /= len;
    }
    SetPlayerMotionVectorScaled(static_cast<uint8_t>(slot), f * dx, 0.0f, f * dz);
    attached[slot] = task;
}

// BandPush has already overwritten d, so the caller passes the old value as previous. Until the
// last line b.v is still the change of the step before, which is what shows the turn.
void HeldStep(Task* task, int32_t slot, const Vec3& u, float previous) {
    BandState b = GetBandState(task);
    uint16_t& mode = BandModeWord(task);
    const float bodyRadius = PlayerWorks[slot] != nullptr ? PlayerWorks[slot]->physics[PhysParam::BodyRadius] : 0.0f;
    if (!Resting(b.d) || !Resting(b.s)) Pull(task, slot, bodyRadius);
    const bool turns = StretchTurns(b.v, previous, b.d);
    if (std::fabs(b.d) > 0.8f && !(mode & kBandSnapSounded) && turns) {
        PlaySound(kSnapSound, nullptr, 0, 0);
        StartRumbleTimed(0, 0);
        mode |= kBandSnapSounded;
    }
    if (std::fabs(b.d) > 1.0f && !(mode & kBandLaunched) && (mode & kBandSpring) && turns && Speed(u) > 0.2f)
        Launch(task, slot, u);
    b.v = b.d - previous;
}

// One step of the damped spring. From d = 2 and v = 0, v becomes -0.95 and d 1.05; the next step
// carries d to about -0.35, past the rest line. It also lets go of the player and rearms the sound
// and the launch.
void SwingBack(Task* task) {
    for (Task*& a : attached) {
        if (a == task) a = nullptr;
    }
    BandState b = GetBandState(task);
    if (Resting(b.s)) b.s = 0.0f;
    if (Resting(b.v)) b.v = 0.0f;
    if (b.s == 0.0f && b.v == 0.0f && Resting(b.d)) {
        b.d = 0.0f;
    } else {
        b.s *= 0.92f;
        b.v = (b.v - 0.5f * b.d) * 0.95f;
        b.d += b.v;
    }
    BandModeWord(task) &= static_cast<uint16_t>(~(kBandSnapSounded | kBandLaunched));
}

void DrawBlendedBand(const BandState& b) {
    Model* band = BandData.band;
    if (band == nullptr) return;
    // The count check also protects the fixed-size copy below.
    if ((b.d == 0.0f && b.s == 0.0f) || BandData.stretched == nullptr || band->vertexCount != kBandVertices ||
        BandData.stretched->vertexCount != kBandVertices) {
        kvTranslate(nullptr, kBandX, kBandY, 0.0f);
        DrawModel(band);
        return;
    }
    Vec3 rest[kBandVertices];
    std::memcpy(rest, band->points, sizeof rest);
    // A positive d makes k negative, so the same two models give the bulge to the other side.
    const float k = b.d * kBlendFactor;
    for (uint32_t i = 0; i < kBandVertices; ++i) {
        const Vec3& r = rest[i];
        const Vec3& t = BandData.stretched->points[i];
        Vec3& p = band->points[i];
        p = {r.x + (t.x - r.x) * k, r.y + (t.y - r.y) * k, r.z + (t.z - r.z) * k};
        // Only the points around the middle follow the player along the band.
        if (std::fabs(p.z) < kMiddleZ) p.z += b.s;
    }
    kvTranslate(nullptr, kBandX, kBandY, 0.0f);
    DrawModel(band);
    // The model is shared by the bands, so its rest points must be back before the next one blends
    // from them.
    std::memcpy(band->points, rest, sizeof rest);
}

} // namespace

// The result refers into the task's scale: writing to its fields changes the band itself.
BandState GetBandState(Task* task) {
    Vec3& scale = task->work->scale;
    return {scale.x, scale.y, scale.z};
}
uint16_t& BandModeWord(Task* task) { return task->work->objectHalves[1]; }
Task* BandAttachedTo(int32_t slot) { return slot >= 0 && slot < 2 ? attached[slot] : nullptr; }

// With x = 1 and y = 4 both remainders are 1, so the mode is spring, snapped and string, 0x1A, and
// the result is 1. An x remainder of 2 gives a band that pulls but does not launch.
int32_t SetCollisionAttrFromScale(Task* task, float x, float y) {
    const int32_t reflect = static_cast<int32_t>(x) % 3, stretch = static_cast<int32_t>(y) % 3;
    uint16_t mode = 0;
    if (reflect == 0 || reflect == 1) mode |= kBandSpring;
    if (reflect == 1) mode |= kBandSnapped;
    if (stretch == 1) mode |= kBandString;
    if (stretch == 0) mode |= kBandRubberY;
    BandModeWord(task) = mode;
    return static_cast<int32_t>(y) / 3;
}

// Speed 2 gives -5.9; from about 2.92 upwards the result stays at -7.
float BandLaunchSpeed(float speed) {
    const float l = -1.2f * speed - 3.5f;
    return l < -7.0f ? -7.0f : l;
}

// Snapping 0x3456 gives 0x2000.
int32_t BandLaunchAngle(uint16_t mode, int32_t incoming) { return (mode & kBandSnapped) ? (incoming & 0x6000) : incoming; }

// t is how much longer the two straight halves are than the band at rest. For d = 10 and s = 0 it
// is about 2.88, so rubber pulls with 0.058 and a string, which goes by the square, with 0.166.
float BandPullForce(uint16_t mode, float d, float s) {
    const float t = std::sqrt((-kBandHalfLength - s) * (-kBandHalfLength - s) + d * d) +
                    std::sqrt((kBandHalfLength - s) * (kBandHalfLength - s) + d * d) - 2.0f * kBandHalfLength;
    return (mode & kBandString) ? 0.02f * t * t : 0.02f * t;
}

void BandMain(Task* task) {
    // Leaves before the destructor is set and liveBands is raised, so the count stays matched.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    InitCollision(task, kBandShapes, 3, kBandCollisionKind);
    task->display = DrawBand;
    task->exec = BandExec;
    task->destructor = BandDestroy;
    SetCollisionAttrFromScale(task, tw->scale.x, tw->scale.y);
    tw->spareByteA = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.z));
    // Above 1, so that the first step does not take the band for one already held.
    Counter(task) = 2;
    GetBandState(task) = {0.0f, 0.0f, 0.0f};
    // The first live band starts with an empty table. A numbered band that finds no free slot
    // still works, but others cannot aim at it.
    if (liveBands++ == 0) std::fill(std::begin(chainSlots), std::end(chainSlots), nullptr);
    if (tw->spareByteA != 0) {
        for (Task*& slot : chainSlots) {
            if (slot == nullptr) {
                slot = task;
                break;
            }
        }
    }
}

void BandDestroy(Task* task) {
    --liveBands;
    for (Task*& slot : chainSlots) {
        if (slot == task) slot = nullptr;
    }
    for (Task*& a : attached) {
        if (a == task) a = nullptr;
    }
}

// A coarse test with the cylinder, whose centre BandExec moves along with the stretch; BandPush
// decides whether the band is really touched.
int32_t BandContact(Task* task, int32_t slot) {
    const TaskWork* p = PlayerTaskWorks[slot];
    TaskWork* tw = task->work;
    if (p == nullptr || p->collision == nullptr || p->collision->entryCount == 0 || tw->collision == nullptr) return 0;
    const CollisionEntry* shape = GetCollisionEntry(tw, kContactShape);
    if (shape == nullptr) return 0;
    const Vec3 contact = ToWorld(tw, shape->centre);
    const CollisionEntry& body = p->collision->entries[0];
    const Vec3 c = CollisionEntryWorldCentre(p, &body);
    if (std::fabs(c.y - contact.y) > shape->b + body.a) return 0;
    const float dx = c.x - contact.x, dz = c.z - contact.z, reach = shape->a + body.a;
    return dx * dx + dz * dz < reach * reach ? 1 : 0;
}

int32_t BandPush(Task* task, const Vec3& position, float r, const Vec3& velocity) {
    TaskWork* tw = task->work;
    const Matrix m = Turn(-tw->rotation.y);
    const Vec3 rel{position.x - tw->position.x, position.y - tw->position.y, position.z - tw->position.z};
    Vec3 p, u;
    kvTransformVector(&m, &rel, &p);
    kvTransformVector(&m, &velocity, &u);
    p = {p.x - kBandX, p.y - kBandY, p.z};
    BandState b = GetBandState(task);
    // Held on the last step: the side stays the one d already shows, until he has moved a radius
    // clear of the rest line.
    if (Counter(task) <= 1) {
        if (b.d < 0.0f) {
            if (p.x > r) return 0;
            b.d = p.x - r;
        } else {
            if (p.x < -r) return 0;
            b.d = p.x + r;
        }
    } else if (p.x <= r && p.x > u.x) {
        // p.x > u.x means that one step back he was on the positive side, so he pushes towards
        // negative x. With r = 2, p.x = 1 and u.x = -3, d becomes -1.
        b.d = p.x - r;
    } else if (p.x >= -r && p.x < u.x) {
        b.d = p.x + r;
    } else {
        return 0;
    }
    b.s = p.z;
    Incoming(task) = static_cast<uint16_t>(steps::Atan2Angle(u.z, u.x));
    return 1;
}

void BandExec(Task* task) {
    TaskWork* tw = task->work;
    BandState b = GetBandState(task);
    // Copied now, because b refers to the live state and BandPush changes it.
    const float previous = b.d;
    int32_t slot = -1;
    // When slot 0 was in contact on the last step only it is tested; otherwise the first slot that
    // touches is taken.
    if (Counter(task) <= 1 && tw->subMode != 1) {
        if (BandContact(task, tw->subMode)) slot = tw->subMode;
    } else {
        for (int32_t i = 0; i < 2 && slot < 0; ++i) {
            if (BandContact(task, i)) slot = i;
        }
    }
    Vec3 u{0.0f, 0.0f, 0.0f};
    if (slot >= 0) {
        if (PlayerMotionWorks[slot] != nullptr) u = PlayerMotion(PlayerMotionWorks[slot])->velocity;
        const float bodyRadius = PlayerWorks[slot] != nullptr ? PlayerWorks[slot]->physics[PhysParam::BodyRadius] : 0.0f;
        if (BandPush(task, PlayerTaskWorks[slot]->position, 0.9f * bodyRadius, u)) Counter(task) = 0;
    }
    // The counter is 0 only if BandPush succeeded in this step, so slot is a valid index wherever
    // contact is true.
    const bool contact = Counter(task) == 0;
    if (contact || !Resting(b.d) || !Resting(b.s)) {
        if (CollisionEntry* shape = GetCollisionEntry(tw, kContactShape)) {
            shape->centre = {kBandX + b.d, kBandY, b.s};
            // The overall radius grows with the shifted centre so that it still takes in the
            // cylinder.
            if (tw->collision != nullptr)
                tw->collision->radius = std::sqrt(shape->centre.x * shape->centre.x + shape->centre.z * shape->centre.z) +
                                        kRadiusMargin;
        }
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    // A player already held by another band does not stretch this one, which swings back instead.
    if (contact && (attached[slot] == nullptr || attached[slot] == task)) HeldStep(task, slot, u, previous);
    else SwingBack(task);
    // Stops short of wrapping, since a return to 0 would read as contact.
    if (Counter(task) < kCounterLimit) ++Counter(task);
    if (slot >= 0) tw->subMode = static_cast<uint8_t>(slot);
    // Comes last because DrawBand does the range check and may end the task.
    DrawBand(task);
}

void DrawBand(Task* task) {
    // The range check is made first, so it also runs on passes that draw nothing.
    if (KillIfOutOfRange(task) || LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (BandData.posts != nullptr) DrawObject(BandData.posts);
    DrawBlendedBand(GetBandState(task));
    kvPopMatrix1();
}
