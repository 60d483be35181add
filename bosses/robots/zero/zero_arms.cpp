// ZERO's chained hands: hand 0 flies at the lock-on marker and comes back;
// in the spinning attack both hands swing out on their chains. The chains
// are springs of 16 points; their links collide through a task of their own
// and carry lightning while the spin lasts.
#include <algorithm>
#include <cmath>

#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

// Steps ZERO's two hands through one state machine, run by UpdateZeroArms and held in
// ZeroArmState. A request of 1 fires hand 0, which flies (4), returns (5) and ends at 0. A request
// of 2 starts the swing: the chains lengthen (6), hold (7) until a request of 3, wind down (8),
// and both hands come home (9). A flying or returning hand drags its chain as a spring simulation,
// while a swing lays the points directly. CreateZeroArms must come first, since it resets this
// state and makes the tasks for hits and lightning.
static int32_t ZeroArmState = 0;
static SpriteAnimState ZeroChainSparkStates[2][kZeroChainPoints];

namespace {

constexpr float kLowest = kZeroArenaFloor;
constexpr float kNoFloor = -9999.9f;
// Sixteen full links (16 * 14.375 = 230), though only the direction to that point is used: the 15
// links of a laid chain reach about 215.6.
constexpr float kSwingReach = 230.0f;
constexpr float kLinkLength = 14.375f;

struct Hand {
    Vec3 position;
    Vec3 velocity;
    int32_t yaw, roll, spare;
    // Nonzero once the hand is home in state 9; ReturnZeroHands then stops moving it and
    // DrawZeroArms stops drawing it. StartZeroArmSwing clears it for the next swing.
    int32_t back;
    // Height found under the hand plus 5, written while drawing and read by KeepAboveFloor in
    // later passes. Until the first draw it holds kNoFloor, which leaves the arena floor as the
    // only limit.
    float floor;
    ZeroChainPoint chain[kZeroChainPoints];
};

Hand Hands[2];
float LinkLength = 0.0f;
// Passes left in the timed swing states: 60 while the chains lengthen, 30 while they wind down.
int32_t SwingTimer = 0;
Task* ChainHits = nullptr;
int32_t ChainHitsOn = 0;
Task* ChainSparks = nullptr;
int32_t ChainSparksOn = 0;
int32_t ChainSparkCount = 0;
uint32_t ChainSparkPass = 0;
Vec3 SparkPoints[2][kZeroChainPoints];
// The two hands' positions side by side: the glow reads the pair.
Vec3 HandPair[2];

// Point k from 1 to 14 of chain i uses entry 2 * (k - 1) + i, and the hand's point 0 uses 30 + i.
// Entries 28 and 29 are left at the arms by ClearZeroChainSpheres.
CollisionEntry ChainShapes[32];

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The fallback answers a zero-length vector, so callers can normalise a stopped velocity or a
// reached target without dividing by zero.
Vec3 Unit(const Vec3& v, const Vec3& fallback) {
    const float l = Length(v);
    return l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : fallback;
}
Vec3 Anchor(int32_t i) {
    Vec3 a{0.0f, kZeroArenaFloor, kZeroCentreZ};
    GetZeroHandPoint(i, &a);
    return a;
}
// Directions here are angles with x as cosine and z as sine; the sign flips to give the yaw that
// kvRotateY takes.
int32_t YawOf(const Vec3& d) { return -ZeroAngleOf(d.z, d.x); }

void KeepAboveFloor(Hand& h) {
    h.position.y = std::max(h.position.y, kLowest);
    h.position.y = std::max(h.position.y, h.floor);
}

// A chain laid straight on the hand.
void ResetZeroChain(int32_t i, const Vec3& at) {
    for (ZeroChainPoint& p : Hands[i].chain) p = {at, 0, 0, 0, {0, 0, 0}, {0, 0, 0}};
}

// The sphere of link k of chain i (even entries chain 0, odd chain 1), 5 below its point.
void PlaceChainSphere(int32_t entry, const Vec3& point) {
    if (entry < 0 || entry >= 32) return;
    ChainShapes[entry].centre = {point.x, point.y - 5.0f, point.z};
}

void ZeroChainHitsExec(Task* task) {
    // Registers on the frame's last logic pass alone, so a frame that runs several passes enters
    // the spheres once, at their final places.
    if (ChainHitsOn != 0 && LogicPassesLeft == 0 && task->work != nullptr && task->work->collision != nullptr)
        RegisterCollision(task->work);
}
void ZeroChainHitsDestructor(Task*) { ChainHits = nullptr; }

void CreateZeroChainHits() {
    Task* task = CreateTask(kTaskWork, 4, ZeroChainHitsExec);
    if (task == nullptr || task->work == nullptr) return;
    task->work->position = {0.0f, kZeroArenaFloor, kZeroCentreZ};
    // The centres are world positions, which is why PlaceChainSphere can write chain points into
    // them without regard to the task's own position.
    for (CollisionEntry& e : ChainShapes)
        e = {0, kShapeSphere, 0x70, 0x20 | 0x01, kEntryWorldCentre, {0.0f, kZeroArenaFloor, kZeroCentreZ}, 7.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
    InitCollisionShared(task, ChainShapes, 32, 4);
    if (task->work->collision != nullptr) SetCollisionRadius(task->work->collision, 1000.0f);
    task->destructor = ZeroChainHitsDestructor;
    ChainHits = task;
}

void MoveZeroChainSparks() {
    ++ChainSparkPass;
    if (ChainSparksOn != 0) {
        // Sparks spread one slot every third pass, so all 16 are lit after about 48 passes; once
        // switched off they die one every fourth pass, taking about 64. The count runs from the
        // hand's end toward the arm.
        if (ChainSparkPass % 3 == 0) ChainSparkCount = std::min(ChainSparkCount + 1, kZeroChainPoints);
    } else if (ChainSparkPass % 4 == 0 && ChainSparkCount > 0) {
        --ChainSparkCount;
    }
    if (ChainSparkCount < 1) return;
    for (int c = 0; c < 2; ++c) {
        for (int k = 2; k < kZeroChainPoints; ++k) {
            const Vec3& p = Hands[c].chain[k].position;
            // Slots 0 to 13 take points 2 to 15, each shifted afresh by up to 5 on each axis,
            // which makes the lightning jitter from pass to pass.
            SparkPoints[c][k - 2] = {p.x + Random01() * 10.0f - 5.0f, p.y + Random01() * 10.0f - 5.0f,
                                     p.z + Random01() * 10.0f - 5.0f};
        }
        SparkPoints[c][14] = Hands[c].chain[14].position;
        SparkPoints[c][15] = Hands[c].chain[15].position;
        for (int k = 0; k < ChainSparkCount; ++k) SetSpriteAnimBlend(&ZeroChainSparkStates[c][k], ZeroSparkFrames);
    }
}

void DrawZeroChainSparks(Task*) {
    if (LogicPassesLeft != 0 || ChainSparkCount < 1) return;
    for (int c = 0; c < 2; ++c) {
        // A bolt needs two lit slots, so n sparks give n - 1 bolts and a lone spark gives none.
        for (int k = 0; k + 1 < ChainSparkCount && k + 1 < kZeroChainPoints; ++k)
            DrawZeroLightning(&SparkPoints[c][k], &SparkPoints[c][k + 1], ChainSparkPass + k);
        ParticleMotion size{};
        size.size = 1.0f;
        for (int k = 0; k < ChainSparkCount; ++k)
            DrawParticleSprite(&SparkPoints[c][k], &size, &ZeroChainSparkStates[c][k], ZeroSparkFrames);
    }
}

// The sparks move along the chains each pass and are drawn on the frame's
// last one.
void UpdateZeroChainSparks(Task* task) {
    MoveZeroChainSparks();
    DrawZeroChainSparks(task);
}

void ZeroChainSparksDestructor(Task*) {
    ChainSparkCount = 0;
    ChainSparks = nullptr;
}

void CreateZeroChainSparks() {
    Task* task = CreateTask(kTaskWork, 4, UpdateZeroChainSparks);
    if (task == nullptr) return;
    task->display = DrawZeroChainSparks;
    task->destructor = ZeroChainSparksDestructor;
    ChainSparks = task;
    InitZeroSparkFrames();
    for (auto& chain : ZeroChainSparkStates)
        for (SpriteAnimState& s : chain) ResetSpriteAnimState(&s);
}

// Every chain sphere back at its arm until the chains are laid.
void ClearZeroChainSpheres() {
    // Entry parity picks the arm, matching the even and odd layout that LayZeroChain uses.
    for (int e = 0; e < 32; ++e) PlaceChainSphere(e, Anchor(e & 1));
}

void StartZeroArmSwing(int32_t i, int32_t offset) {
    Hand& h = Hands[i];
    const Vec3 anchor = Anchor(i);
    h.position = anchor;
    const int32_t a = GetZeroYaw() + offset;
    const Vec3 reach{anchor.x + kSwingReach * kvCos(a), anchor.y, anchor.z + kSwingReach * kvSin(a)};
    h.yaw = YawOf(Sub(reach, h.position));
    h.roll = 0;
    // The whole chain starts folded into the anchor, in line with a LinkLength of 0; it only gains
    // extent as SwingZeroArmsOut lengthens the links.
    ResetZeroChain(i, h.position);
    const int32_t toAnchor = ZeroAngleOf(anchor.z - h.chain[0].position.z, anchor.x - h.chain[0].position.x);
    for (int k = 1; k < kZeroChainPoints; ++k) h.chain[k].angle = toAnchor;
    h.back = 0;
    h.floor = kNoFloor;
}

void AimZeroChainRoot(ZeroChainPoint& root, const Vec3& swing) {
    root.angle = ZeroAngleOf(swing.z - root.position.z, swing.x - root.position.x);
}

// Works from the arm outward, because each point is placed from the one before it. The root turns
// to the swing direction at once and each further link closes a quarter of its angle to its
// neighbour, so the chain trails behind the spin in a curve.
void LayZeroChain(const Vec3& anchor, int32_t i, const Vec3& swing) {
    ZeroChainPoint* c = Hands[i].chain;
    c[15].position = anchor;
    AimZeroChainRoot(c[15], swing);
    const float e = LinkLength / kLinkLength;
    float y = anchor.y;
    for (int k = 14; k >= 0; --k) {
        // Each link sags in proportion to its current length: nothing at length 0, and 0.8125 at
        // full length, which puts the hand 15 * 0.8125 = 12.1875 below the anchor.
        y -= e * 0.8125f;
        // The 16-bit cast takes the shorter way round the circle. From 61440 to 4096 the raw
        // difference is -57344, which becomes 8192, so the link turns forward by 2048 instead of
        // nearly a full turn back.
        c[k].angle += static_cast<int32_t>(static_cast<float>(static_cast<int16_t>(c[k + 1].angle - c[k].angle)) * 0.25f);
        c[k].position = {c[k + 1].position.x + LinkLength * kvCos(c[k].angle), y,
                         c[k + 1].position.z + LinkLength * kvSin(c[k].angle)};
        if (k >= 1) PlaceChainSphere(2 * (k - 1) + i, c[k].position);
    }
    PlaceChainSphere(30 + i, c[0].position);
    Hands[i].position = c[0].position;
}

void SwingZeroArm(int32_t i, int32_t offset) {
    const Vec3 anchor = Anchor(i);
    const int32_t a = GetZeroYaw() + offset;
    const Vec3 swing{anchor.x + kSwingReach * kvCos(a), anchor.y, anchor.z + kSwingReach * kvSin(a)};
    LayZeroChain(anchor, i, swing);
    Hands[i].yaw = -Hands[i].chain[1].angle;
}

// The shadow under a hand; returns the ground height found (or none).
float DrawZeroHandShadow(const Hand& h) {
    TaskWork probe{};
    probe.position = {h.position.x, h.position.y + 4.0f, h.position.z};
    // The shadow shrinks with height above the arena floor: full size at 0, and 1 / (100 * 0.03 +
    // 1) = 0.25 at 100 above.
    const float scale = 1.0f / (std::fabs(h.position.y - kZeroArenaFloor) * 0.03f + 1.0f);
    return DrawDropShadow(&probe, scale);
}

void DrawZeroHand(int32_t i) {
    Hand& h = Hands[i];
    h.floor = DrawZeroHandShadow(h) + 5.0f;
    SetTexlist(&ZeroTexList);
    // The hand's nodes stay hidden while it is detached, so they are shown for this one draw and
    // hidden again straight after; otherwise the hand could also appear on the body.
    ShowZeroHandNodes(i);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, h.position.x, h.position.y, h.position.z);
    kvRotateY(nullptr, h.yaw);
    kvRotateZ(nullptr, h.roll);
    kvRotateX(nullptr, 16384);
    if (ZeroRootNode[i].child != nullptr) DrawObjectCulled(&ZeroRootNode[i], 1.0f);
    kvPopMatrix1();
    HideZeroHandNodes(i);
    if (ZeroArmState == 4) {
        const float speed = Length(h.velocity);
        const Vec3 back = Unit(h.velocity, {0.0f, 0.0f, 0.0f});
        // Fills the path covered in one pass with a sprite every 2 units; at the flying speed of 4
        // that is two, at 0 and 2 behind the hand.
        for (float d = 0.0f; d < speed; d += 2.0f) {
            const Vec3 at{h.position.x - back.x * d, h.position.y - back.y * d, h.position.z - back.z * d};
            const Vec3 still{0.0f, 0.0f, 0.0f};
            SpawnSpriteFxSpin(&at, &still, 1.0f);
        }
    }
}

void DrawZeroChainLink(ObjectNode* link, const Vec3& a, const Vec3& b);

void DrawZeroChain(int32_t i) {
    ObjectNode* link = ZeroFileNode(kZeroChainLinkNode);
    if (link == nullptr) return;
    const ZeroChainPoint* c = Hands[i].chain;
    for (int k = 0; k + 1 < kZeroChainPoints; ++k) DrawZeroChainLink(link, c[k].position, c[k + 1].position);
}

void DrawZeroChainLink(ObjectNode* link, const Vec3& a, const Vec3& b) {
    const Vec3 d = Sub(b, a);
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    const float length = Length(d);
    // A nearly vertical link has no usable horizontal length, so it gets a quarter turn up or down
    // directly.
    const int32_t pitch = flat < 0.01f ? (d.y >= 0.0f ? 16384 : -16384) : ZeroAngleOf(d.y, flat);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, a.x, a.y, a.z);
    kvRotateY(nullptr, YawOf(d));
    kvRotateZ(nullptr, pitch);
    // Stretches the link along its own x to span the two points, with a length of 10 as scale 1; a
    // full swing link of 14.375 is drawn at 1.4375. The cull scale below never drops under 1,
    // since y and z are not shrunk.
    kvScale(nullptr, length * 0.1f, 1.0f, 1.0f);
    DrawObjectCulled(link, std::max(length * 0.1f, 1.0f));
    kvPopMatrix1();
}

void SetNodeHidden(int32_t i, bool hidden) {
    if (i < 0 || i > 1) return;
    for (uint32_t offset : kZeroHandNodes[i]) {
        if (ObjectNode* n = ZeroFileNode(offset))
            n->flags = hidden ? n->flags | kNodeNoDraw : n->flags & ~kNodeNoDraw;
    }
}

} // namespace

void CreateZeroArms() {
    ZeroArmState = 0;
    LinkLength = 0.0f;
    for (Hand& h : Hands) h = {};
    CreateZeroChainHits();
    CreateZeroChainSparks();
}

// The task destructors clear ChainHits and ChainSparks, so a task that has already ended is not
// freed again here.
void FreeZeroArms() {
    if (ChainHits != nullptr) FreeTask(ChainHits);
    if (ChainSparks != nullptr) FreeTask(ChainSparks);
    ChainHitsOn = ChainSparksOn = 0;
}

void SetZeroArmState(int32_t state) { ZeroArmState = state; }
int32_t GetZeroArmState() { return ZeroArmState; }
void HideZeroHandNodes(int32_t i) { SetNodeHidden(i, true); }
void ShowZeroHandNodes(int32_t i) { SetNodeHidden(i, false); }
const Vec3* ZeroHandPosition(int32_t i) { return &Hands[i & 1].position; }
const ZeroChainPoint* ZeroChain(int32_t i) { return Hands[i & 1].chain; }

void FireZeroHand(int32_t i) {
    Hand& h = Hands[i];
    h.position = Anchor(i);
    Vec3 marker{};
    GetZeroMarkerPoint(&marker);
    const Vec3 d = Sub(marker, h.position);
    // A marker on top of the hand gives no direction to fly in. The shot is dropped by setting
    // state 0, which UpdateZeroArms checks for before it hides the hand.
    if (Length(d) <= 0.01f) {
        ReleaseZeroMarker();
        ZeroArmState = 0;
        return;
    }
    const Vec3 u = Unit(d, {1.0f, 0.0f, 0.0f});
    h.velocity = {u.x * 4.0f, u.y * 4.0f, u.z * 4.0f};
    h.yaw = YawOf(d);
    h.roll = 0;
    ResetZeroChain(i, h.position);
    h.floor = kNoFloor;
}

int32_t FlyZeroHand(int32_t i) {
    Hand& h = Hands[i];
    Vec3 marker{};
    GetZeroMarkerPoint(&marker);
    const Vec3 c = Unit(h.velocity, {1.0f, 0.0f, 0.0f});
    const Vec3 t = Unit(Sub(marker, h.position), c);
    // Homing by blending: 17.5% of the direction to the marker and 82.5% of the current course,
    // normalised again, so the hand curves toward a moving marker at a constant speed of 4.
    const Vec3 d = Unit({t.x * 0.175f + c.x * 0.825f, t.y * 0.175f + c.y * 0.825f, t.z * 0.175f + c.z * 0.825f}, t);
    h.velocity = {d.x * 4.0f, d.y * 4.0f, d.z * 4.0f};
    h.position = {h.position.x + h.velocity.x, h.position.y + h.velocity.y, h.position.z + h.velocity.z};
    KeepAboveFloor(h);
    const Vec3 anchor = Anchor(i);
    const Vec3 away = Sub(h.position, anchor);
    const float mx = marker.x - h.position.x, mz = marker.z - h.position.z;
    // The flight ends 200 from the arm (200 squared is 40000) or within 5 of the marker on x and
    // z; height is ignored for the marker.
    if (away.x * away.x + away.y * away.y + away.z * away.z > 40000.0f || mx * mx + mz * mz < 25.0f) return 1;
    h.yaw = YawOf(d);
    h.roll = 0;
    StepZeroChain(i, &anchor);
    return 0;
}

int32_t ReturnZeroHand(int32_t i) {
    Hand& h = Hands[i];
    const Vec3 anchor = Anchor(i);
    const Vec3 toAnchor = Sub(anchor, h.position);
    const float dist = toAnchor.x * toAnchor.x + toAnchor.y * toAnchor.y + toAnchor.z * toAnchor.z;
    Vec3 c = Unit(h.velocity, {1.0f, 0.0f, 0.0f});
    const Vec3 t = Unit(toAnchor, c);
    // Coming straight back: a lift keeps the blend from vanishing.
    if (t.x <= -c.x && t.y <= -c.y && t.z <= -c.z) c.y += 0.1f;
    // With t exactly opposite c the blend would be 0.65 of c, the same course again, and the hand
    // would fly on away from the arm. The lift makes c = (1, 0, 0) blend to (0.65, 0.0825, 0),
    // which starts the turn.
    const Vec3 d = Unit({t.x * 0.175f + c.x * 0.825f, t.y * 0.175f + c.y * 0.825f, t.z * 0.175f + c.z * 0.825f}, t);
    // Distances here are squared: the hand slows from 4 to 1 within 30 of the arm, so it does not
    // overshoot the 1.5 radius that counts as home.
    const float speed = dist > 900.0f ? 4.0f : 1.0f;
    h.velocity = {d.x * speed, d.y * speed, d.z * speed};
    h.position = {h.position.x + h.velocity.x, h.position.y + h.velocity.y, h.position.z + h.velocity.z};
    KeepAboveFloor(h);
    if (dist < 2.25f) {
        h.velocity = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    StepZeroChain(i, &anchor);
    // Yaw points from the arm to the hand, so the hand comes back facing outward whatever its
    // course.
    h.yaw = -ZeroAngleOf(h.position.z - anchor.z, h.position.x - anchor.x);
    return 0;
}

// One pass of springs without a rest length: each point is pulled toward both neighbours by 0.7 of
// the gap, so evenly spaced points balance out. All forces are summed before any point moves,
// which keeps the result independent of the order along the chain.
void StepZeroChain(int32_t i, const Vec3* anchor) {
    ZeroChainPoint* c = Hands[i].chain;
    for (int k = 1; k < kZeroChainPoints; ++k) {
        const Vec3 d = Sub(c[k - 1].position, c[k].position);
        c[k].force = {c[k].force.x + d.x * 0.7f, c[k].force.y + d.y * 0.7f, c[k].force.z + d.z * 0.7f};
    }
    for (int k = 0; k < kZeroChainPoints - 1; ++k) {
        const Vec3 d = Sub(c[k + 1].position, c[k].position);
        c[k].force = {c[k].force.x + d.x * 0.7f, c[k].force.y + d.y * 0.7f, c[k].force.z + d.z * 0.7f};
    }
    for (int k = 0; k < kZeroChainPoints - 1; ++k) {
        ZeroChainPoint& p = c[k];
        // Keeps 85% of the old velocity and adds the force; without that loss the chain would go
        // on oscillating.
        p.velocity = {p.velocity.x - p.velocity.x * 0.15f + p.force.x, p.velocity.y - p.velocity.y * 0.15f + p.force.y,
                      p.velocity.z - p.velocity.z * 0.15f + p.force.z};
        p.force = {0.0f, 0.0f, 0.0f};
        p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
    }
    // The ends are pinned last, overriding what the springs did to them: point 15 to the arm,
    // point 0 to the hand. The hand must therefore be moved before this is called.
    c[15].position = *anchor;
    c[0].position = Hands[i].position;
}

void StartZeroArmSwings() {
    StartZeroArmSwing(0, -16384);
    StartZeroArmSwing(1, 16384);
    SwingTimer = 60;
    LinkLength = 0.0f;
}

int32_t SwingZeroArmsOut() {
    // The step is a full link over 60 passes (14.375 / 60), matching the SwingTimer set at the
    // start, so the chains reach full length as state 6 ends.
    LinkLength = std::clamp(LinkLength + 0.23958333f, 0.0f, kLinkLength);
    SwingZeroArm(0, -16384);
    SwingZeroArm(1, 16384);
    return --SwingTimer < 1 ? 1 : 0;
}

void SwingZeroArms() {
    SwingZeroArm(0, -16384);
    SwingZeroArm(1, 16384);
    LinkLength = std::clamp(LinkLength + 0.23958333f, 0.0f, kLinkLength);
}

int32_t ReturnZeroHands() {
    for (int i = 0; i < 2; ++i) {
        if (Hands[i].back != 0) continue;
        Hands[i].back = ReturnZeroHand(i);
        if (Hands[i].back != 0) ShowZeroHandNodes(i);
    }
    return Hands[0].back != 0 && Hands[1].back != 0 ? 1 : 0;
}

void UpdateZeroArms() {
    switch (ZeroArmState) {
    case 1:
        FireZeroHand(0);
        // FireZeroHand has cancelled the shot; leaving now keeps the hand visible on the body.
        if (ZeroArmState == 0) break;
        HideZeroHandNodes(0);
        ZeroArmState = 4;
        break;
    case 2:
        StartZeroArmSwings();
        HideZeroHandNodes(0);
        HideZeroHandNodes(1);
        // The spheres go to the arms before hits are switched on, so none can register where an
        // earlier swing left it.
        ClearZeroChainSpheres();
        ChainHitsOn = 1;
        ChainSparksOn = 1;
        // Only the address is handed over, once; the copies at the end of this function keep the
        // pair current.
        SetZeroGlowPoint(HandPair);
        ZeroArmState = 6;
        break;
    case 3:
        // The laid swing of state 8 ignores velocity. This upward one is the starting course that
        // ReturnZeroHand blends from in state 9, so the hands rise a little before turning home.
        Hands[0].velocity = Hands[1].velocity = {0.0f, 1.0f, 0.0f};
        SwingTimer = 30;
        ZeroArmState = 8;
        break;
    case 4:
        SetZeroHandSphere(0, &Hands[0].position);
        if (FlyZeroHand(0) == 1) ZeroArmState = 5;
        break;
    case 5:
        SetZeroHandSphere(0, &Hands[0].position);
        if (ReturnZeroHand(0) == 1) {
            ShowZeroHandNodes(0);
            const Vec3& p = Hands[0].position;
            PlaySoundAtPos(807, nullptr, 1, 0, p.x, p.y, p.z);
            ZeroArmState = 0;
        }
        break;
    case 6:
        SetZeroHandSphere(0, &Hands[0].position);
        SetZeroHandSphere(1, &Hands[1].position);
        if (SwingZeroArmsOut() == 1) ZeroArmState = 7;
        break;
    case 7: SwingZeroArms(); break;
    case 8:
        SwingZeroArms();
        // Hits and lightning stop together when the wind-down ends; the chains then pass from
        // being laid to the spring simulation, starting from where they lie.
        if (--SwingTimer < 1) {
            ChainHitsOn = 0;
            ChainSparksOn = 0;
            ZeroArmState = 9;
        }
        break;
    case 9:
        // The hands may arrive on different passes; the sound and the return to state 0 wait for
        // the later one.
        if (ReturnZeroHands() == 1) {
            PlaySound(807, nullptr, 0, 0);
            ZeroArmState = 0;
        }
        break;
    default:
        break;
    }
    HandPair[0] = Hands[0].position;
    HandPair[1] = Hands[1].position;
    if (ZeroArmState == 4 || ZeroArmState == 5 || ZeroArmState == 9) {
        const Vec3& p = Hands[0].position;
        PlaySoundAt(805, &Hands[0], 1, 0, 2, p.x, p.y, p.z);
    }
}

void DrawZeroArms() {
    if (LogicPassesLeft != 0) return;
    ApplyLightSet(6);
    if (ZeroArmState == 4 || ZeroArmState == 5) {
        DrawZeroHand(0);
        DrawZeroChain(0);
    } else if (ZeroArmState >= 6 && ZeroArmState <= 9) {
        for (int i = 0; i < 2; ++i) {
            // A hand that is home has its nodes shown on the body again, and drawing it here would
            // hide them.
            if (Hands[i].back != 0) continue;
            DrawZeroHand(i);
            DrawZeroChain(i);
        }
    }
    ApplyLightSet(0);
}
