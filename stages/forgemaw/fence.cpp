/*
 * Runs a rubber band between two posts as a simple spring. FenceMain reads the recorded hits and
 * lets FenceContact turn the player's position into a stretch and a side offset, then moves the
 * band's collision shape there and registers it. A held band goes to HeldStep, which draws the
 * player back through Pull and may send him out through Throw; a band let go swings in FreeStep.
 * The timer picks the path: 0 within a pass means held, 1 a contact one pass ago, 2 or more a free
 * band. Numbered fences share the chain list, where Throw looks for its target.
 */
#include "stages/forgemaw/fence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/tidemarl/band_launcher.h"

FenceModelSet FenceModels{};

namespace {

constexpr uint8_t kFenceKind = 4;
constexpr uint32_t kBandEntry = 2;
// The order matters: BandHitter and FenceMain reach the band as entry kBandEntry, the third here.
// Its centre is the rest place, which FenceMain overwrites as the band moves.
constexpr CollisionEntry kFenceShapes[3] = {
    {0, kShapeCapsule, 0x77, 0, 0, {0.0f, 3.0f, -8.0f}, 1.5f, 2.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0.0f, 3.0f, 8.0f}, 1.5f, 2.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x70, 0, 0x2000, {0.0f, kFenceBandHeight, 0.0f}, kFenceBandRadius, 2.0f, 0.0f, 0,
     {0, 0, 0}},
};
constexpr float kReachPerBody = 0.9f;
constexpr float kBandScale = 2.7f, kBandShift = -7.498397f;
constexpr float kMiddleFrom = 1.57f, kMiddleTo = 3.99f, kSidePerUnit = 10.0f / 27.0f;

// The count takes in unnumbered fences too, while the slots hold numbered ones, so it can exceed
// the number of filled slots.
struct FenceChainList {
    Task* slots[kFenceChainSlots];
    int live;
};
FenceChainList chain{};

// These name the shared work fields as the fence uses them. Speed lies in scale.z, which also
// brings in the chain number, so StartFence must read the number before it clears the speed.
uint8_t& Followed(TaskWork* tw) { return tw->subMode; }
uint8_t& ChainNumber(TaskWork* tw) { return tw->spareByteB; }
uint16_t& Timer(TaskWork* tw) { return tw->spareWord; }
uint16_t& ThrowAngle(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& Modes(Task* task) { return BandModeWord(task); }
float& Stretch(TaskWork* tw) { return tw->workFloatA; }
float& Side(TaskWork* tw) { return tw->workFloatB; }
float& Speed(TaskWork* tw) { return tw->scale.z; }

// A world offset in the fence's frame (its yaw undone).
Vec3 ToFence(const TaskWork* tw, const Vec3& v) {
    // Dot products with the two level axes give the local x and z. FromFence sums the axes back
    // up, so the two undo each other for the same yaw.
    const ObjectYaw yaw(tw->rotation.y);
    const Vec3 x = yaw.XDirection(), z = yaw.ZDirection();
    return {v.x * x.x + v.z * x.z, v.y, v.x * z.x + v.z * z.z};
}
// Takes a yaw rather than the work so that Throw can add its angle to the fence's own.
Vec3 FromFence(int32_t yaw, const Vec3& v) {
    const ObjectYaw y(yaw);
    const Vec3 x = y.XDirection(), z = y.ZDirection();
    return {v.x * x.x + v.z * z.x, v.y, v.x * x.z + v.z * z.z};
}

float BodyReach(int slot) {
    const PlayerWork* pw = PlayerWorks[slot];
    return kReachPerBody * (pw != nullptr ? pw->physics[PhysParam::BodyRadius] : 0.0f);
}

Vec3 PlayerVelocity(int slot) {
    const Task* p = PlayerTasks[slot];
    const PlayerMotionWork* m = p != nullptr ? PlayerMotion(p->motionWork) : nullptr;
    return m != nullptr ? m->velocity : Vec3{};
}

// Runs as the fence's destructor. A fence without a slot lowers the count as well, because
// StartFence raised it.
void FreeChainSlot(Task* task) {
    for (Task*& s : chain.slots)
        if (s == task) s = nullptr;
    if (chain.live > 0) --chain.live;
}

void StartFence(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kFenceShapes, 3, kFenceKind);
    SetCollisionAttrFromScale(task, tw->scale.x, tw->scale.y);
    ChainNumber(tw) = static_cast<uint8_t>(tw->scale.z);
    // Above 1 from the start, so the first touch counts as a new contact.
    Timer(tw) = 2;
    Stretch(tw) = Side(tw) = Speed(tw) = 0.0f;
    if (chain.live == 0) chain = {};
    ++chain.live;
    // Number 0 stands outside the chain. With the slots full, a numbered fence still works but
    // cannot be found as a target.
    if (ChainNumber(tw) != 0) {
        Task** free = std::find(std::begin(chain.slots), std::end(chain.slots), nullptr);
        if (free != std::end(chain.slots)) *free = task;
    }
    task->destructor = FreeChainSlot;
    tw->mode = 1;
}

// The player slot whose body hit the band this pass, or -1.
int BandHitter(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || (c->flags & kCollisionHit) == 0) return -1;
    for (const CollisionHitSlot& h : c->hits) {
        if (h.otherEntry < 0) break;
        if (h.ownEntry != static_cast<int8_t>(kBandEntry)) continue;
        // The null test keeps a hit without an owner from matching an empty player slot.
        for (int slot = 0; slot < kPlayerSlotCount; ++slot)
            if (h.other != nullptr && PlayerTaskWorks[slot] == h.other) return slot;
    }
    return -1;
}

// Needs a player in the slot; FenceMain has checked that before the timer can be 0.
void Pull(Task* task, int slot) {
    TaskWork* tw = task->work;
    const float x = Stretch(tw), s = Side(tw);
    // How much longer the band is when bent through the player than when straight. At stretch 3
    // and side 0 it is 2 * sqrt(6.75 * 6.75 + 9) - 13.5, about 1.27: a pull of 0.025, or 0.032
    // when squared for a string.
    const float e = std::sqrt((kFenceBandRadius - s) * (kFenceBandRadius - s) + x * x) +
                    std::sqrt((-kFenceBandRadius - s) * (-kFenceBandRadius - s) + x * x) - 2.0f * kFenceBandRadius;
    const float pull = (Modes(task) & kBandString) != 0 ? 0.02f * e * e : 0.02f * e;
    const float reach = BodyReach(slot);
    // The spot where his stretch would be 0, level with the band's middle, so the pull also draws
    // him in from the side.
    const Vec3 point = FromFence(tw->rotation.y, {x > 0.0f ? -reach : reach, 0.0f, 0.0f});
    const Vec3& p = PlayerTaskWorks[slot]->position;
    float dx = tw->position.x + point.x - p.x, dz = tw->position.z + point.z - p.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len <= 0.0f) return;
    SetPlayerMotionVectorScaled(static_cast<uint8_t>(slot), pull * dx / len, 0.0f, pull * dz / len);
}

void Throw(Task* task, int slot, float speed) {
    TaskWork* tw = task->work;
    int32_t angle = ThrowAngle(tw);
    // The mask rounds down, not to the nearest step: 16000 becomes 8192.
    if ((Modes(task) & kBandSnapped) != 0) angle &= kFenceSnapMask;
    if (ChainNumber(tw) != 0) {
        if (const Task* next = FindChainedFence(ChainNumber(tw) + 1); next != nullptr) {
            const Vec3& p = PlayerTaskWorks[slot]->position;
            const Vec3 d{next->work->position.x - p.x, 0.0f, next->work->position.z - p.z};
            const int32_t aimed = 32768 - AngleOfAtan2(d.z, d.x) - tw->rotation.y;
            // Wrapping to 16 bits measures the short way round: aimed -1000 against angle 64000
            // differs by 536, not -65000. An aim within the limit replaces the angle, snapped or
            // not; otherwise the throw keeps its own.
            const int32_t off = static_cast<int16_t>(static_cast<uint16_t>(aimed - angle));
            if (off > -kFenceChainAim && off < kFenceChainAim) angle = aimed;
        }
    }
    // The speed is negative, so a player who ran in straight along the fence's x, at angle 0,
    // leaves along -x.
    const Vec3 v = FromFence(tw->rotation.y + angle, {FenceThrowSpeed(speed), 0.0f, 0.0f});
    const TaskWork* p = PlayerTaskWorks[slot];
    SetPlayerAngle(static_cast<uint8_t>(slot), p->rotation.x, PlayerYaw::FromDirection(v.x, v.z), p->rotation.z);
    RequestPlayerBounce(static_cast<uint8_t>(slot), v.x, v.y, v.z);
}

void HeldStep(Task* task, float before) {
    TaskWork* tw = task->work;
    const int slot = Followed(tw);
    if (std::fabs(Stretch(tw)) > kFenceRest) Pull(task, slot);
    const float last = Speed(tw), now = Stretch(tw);
    // Speed still holds the last pass's change. Stretches of -2, -3 and -3 give a change of -1 and
    // then none, so the push has stopped on the third pass. The change of 0 stored after that
    // keeps the throw from repeating on the next.
    const bool stopped = (last < 0.0f && now >= before) || (last > 0.0f && now <= before);
    const Vec3 v = PlayerVelocity(slot);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if ((Modes(task) & kBandSpring) != 0 && std::fabs(now) > kFenceThrowStretch && stopped &&
        speed > kFenceThrowMinSpeed)
        Throw(task, slot, speed);
    Speed(tw) = now - before;
}

// A damped spring. From stretch -3 at speed 0 the speed becomes 1.425 and the stretch -1.575, then
// 2.10 and 0.53, so the band swings through its rest line before it settles.
void FreeStep(TaskWork* tw) {
    if (std::fabs(Side(tw)) <= kFenceRest) Side(tw) = 0.0f;
    if (std::fabs(Speed(tw)) <= kFenceRest) Speed(tw) = 0.0f;
    Side(tw) *= 0.92f;
    Speed(tw) = (Speed(tw) - Stretch(tw) * 0.5f) * 0.95f;
    Stretch(tw) += Speed(tw);
}

void DrawBand(const TaskWork* tw) {
    Model* rest = FenceModels.rest;
    if (rest == nullptr) return;
    // The model runs from x 0 to 5.554; 2.7 times that is about 15, and the shift centres it on
    // the fence.
    kvTranslate(nullptr, kBandShift, 0.0f, 0.0f);
    kvScale(nullptr, kBandScale, 1.0f, -1.0f);
    const float x = tw->workFloatA, s = tw->workFloatB;
    const Model* pulled = FenceModels.pulled;
    if ((x == 0.0f && s == 0.0f) || pulled == nullptr || rest->vertexCount != kFenceBandVertices ||
        pulled->vertexCount != kFenceBandVertices) {
        DrawModelCulled(rest, kBandScale);
        return;
    }
    // The blended copy lives in this frame's queue memory; without it the
    // band shows at rest rather than from memory the queue outlives.
    auto* model = static_cast<Model*>(late_alloca(sizeof(Model)));
    auto* points = static_cast<Vec3*>(late_alloca(kFenceBandVertices * sizeof(Vec3)));
    if (model == nullptr || points == nullptr) {
        DrawModelCulled(rest, kBandScale);
        return;
    }
    // Stretch -3 gives 1, the fully pulled shape; a positive stretch gives a negative factor,
    // which bends the band the other way.
    const float k = -x / 3.0f;
    for (uint32_t i = 0; i < kFenceBandVertices; ++i) {
        const Vec3& r = rest->points[i];
        const Vec3& t = pulled->points[i];
        Vec3 p{r.x + (t.x - r.x) * k, r.y + (t.y - r.y) * k, r.z + (t.z - r.z) * k};
        // Moves the three middle columns and leaves the ends at the posts. The factor is 1 / 2.7,
        // so the drawing scale brings the shift back to the true side offset.
        if (p.x > kMiddleFrom && p.x < kMiddleTo) p.x += s * kSidePerUnit;
        points[i] = p;
    }
    // A shallow copy: apart from the points, the blended model goes on using what the rest model
    // points to.
    std::memcpy(model, rest, sizeof(Model));
    model->points = points;
    DrawModelCulled(model, kBandScale);
}

void DrawFence(Task* task) {
    if (LogicPassesLeft != 0 || FenceModels.posts == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The models lie along x but the collision posts along z, hence the quarter turn.
    kvRotateY(nullptr, tw->rotation.y - 16384);
    DrawObject(FenceModels.posts);
    DrawBand(tw);
    kvPopMatrix1();
}

} // namespace

FenceBand FenceBandOf(const TaskWork* fence) { return {fence->workFloatA, fence->workFloatB, fence->scale.z}; }
uint16_t FenceContactTimer(const TaskWork* fence) { return fence->spareWord; }

// The lower bound caps the throw: speed 2 gives -3.7, while speed 5 would give -7 and is held at
// -6.
float FenceThrowSpeed(float playerSpeed) { return std::max(-(1.1f * playerSpeed) - 1.5f, kFenceThrowMost); }

Task* FindChainedFence(int number) {
    for (Task* t : chain.slots)
        if (t != nullptr && t->work != nullptr && t->work->spareByteB == number) return t;
    return nullptr;
}

// Returning 0 leaves stretch and side as they were, so a band let go swings on from its last
// shape.
int32_t FenceContact(Task* fence, const Vec3& at, float reach, const Vec3& velocity) {
    TaskWork* tw = fence->work;
    const Vec3 p = ToFence(tw, {at.x - tw->position.x, at.y - tw->position.y, at.z - tw->position.z});
    const Vec3 v = ToFence(tw, velocity);
    if (Timer(tw) > 1) {
        // On a new contact p.x - v.x is where he was one velocity step back, and its sign tells
        // the side he came from. With reach 2, p.x 1 and v.x -3 he came from 4, so the stretch is
        // -1.
        if (p.x <= reach && p.x > v.x)
            Stretch(tw) = p.x - reach;
        else if (p.x >= -reach && p.x < v.x)
            Stretch(tw) = p.x + reach;
        else
            return 0;
        // Taken on a new contact alone, since the pull changes his velocity while he is held.
        ThrowAngle(tw) = static_cast<uint16_t>(AngleOfAtan2(v.z, v.x));
    } else if (Stretch(tw) < 0.0f) {
        // While held, the sign of the stretch keeps his side, and he lets go once he is more than
        // his reach back out on it.
        if (p.x > reach) return 0;
        Stretch(tw) = p.x - reach;
    } else {
        if (p.x < -reach) return 0;
        Stretch(tw) = p.x + reach;
    }
    Side(tw) = p.z;
    return 1;
}

void FenceMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        StartFence(task);
        task->display = DrawFence;
    }
    DrawFence(task);
    // Saved before FenceContact overwrites the stretch, so HeldStep can measure this pass's
    // change.
    const float before = Stretch(tw);
    const int hitter = BandHitter(tw);
    // A held band listens to the player it follows and ignores others. A free one takes any
    // player's hit but then follows whoever is nearest.
    if (hitter >= 0 && (Timer(tw) > 1 || hitter == Followed(tw))) {
        if (Timer(tw) > 1) Followed(tw) = static_cast<uint8_t>(std::max(0, FindNearestPlayer(&tw->position)));
        const int slot = Followed(tw);
        if (PlayerTaskWorks[slot] != nullptr &&
            FenceContact(task, PlayerTaskWorks[slot]->position, BodyReach(slot), PlayerVelocity(slot)) != 0)
            Timer(tw) = 0;
    }
    if (Timer(tw) == 0 || std::fabs(Stretch(tw)) > kFenceRest || std::fabs(Side(tw)) > kFenceRest) {
        if (CollisionEntry* band = GetCollisionEntry(tw, kBandEntry); band != nullptr)
            band->centre = {Stretch(tw), kFenceBandHeight, Side(tw)};
    }
    // Widens the radius with the band's shift: stretch 3 and side 4 give 5 + 9.25 = 14.25.
    if (tw->collision != nullptr)
        tw->collision->radius = std::sqrt(Stretch(tw) * Stretch(tw) + Side(tw) * Side(tw)) + kFenceRadiusMargin;
    RegisterCollision(tw);
    if (Timer(tw) > 0)
        FreeStep(tw);
    else
        HeldStep(task, before);
    // Stops at the top instead of wrapping to 0, which would read as a held band.
    if (Timer(tw) < 0xFFFF) ++Timer(tw);
}

// Stand-ins: two dark posts 16 apart and the band between them, 15 points
// in five columns of three, drawn 2.7 times as long; pulled, its three
// middle columns lie 2 to 3 in.
void BuildFenceModels() {
    using stand_in::Extent;
    ObjectNode* a = stand_in::BoxNode(Extent{{0.0f, 3.0f, 0.0f}, {1.5f, 3.0f, 1.5f}}, 0xFF404448);
    ObjectNode* b = stand_in::BoxNode(Extent{{0.0f, 3.0f, 0.0f}, {1.5f, 3.0f, 1.5f}}, 0xFF404448);
    a->position = {-8.0f, 0.0f, 0.0f};
    b->position = {8.0f, 0.0f, 0.0f};
    a->sibling = b;
    FenceModels.posts = a;
    static constexpr float kColumns[5] = {0.0f, 1.6f, 2.78f, 3.95f, 5.554f};
    static constexpr float kIn[5] = {0.0f, 2.0f, 3.0f, 2.0f, 0.0f};
    Vec3 rest[kFenceBandVertices], pulled[kFenceBandVertices];
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 3; ++r) {
            rest[c * 3 + r] = {kColumns[c], kFenceBandHeight - 1.0f + static_cast<float>(r), 0.0f};
            pulled[c * 3 + r] = {kColumns[c], kFenceBandHeight - 1.0f + static_cast<float>(r), -kIn[c]};
        }
    // Both models use the same faces and point order, which lets DrawBand blend them point by
    // point. The first quad is 0, 1, 4, 3.
    std::vector<int16_t> quads;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r)
            for (int v : {c * 3 + r, c * 3 + r + 1, c * 3 + r + 4, c * 3 + r + 3})
                quads.push_back(static_cast<int16_t>(v));
    FenceModels.rest = stand_in::Quads(rest, quads, 0xFFE0C040);
    FenceModels.pulled = stand_in::Quads(pulled, quads, 0xFFE0C040);
}
