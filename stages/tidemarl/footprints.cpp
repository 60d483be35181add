/*
 * Turns the motion of a player's two feet into prints kept in a ring of kMaxFootprints entries.
 * FootprintMain waits for the player, allocates the block and hands over to UpdateFootprints,
 * which draws the ring, finds the feet in the world and goes one of three ways: off the ground,
 * hovering or stepping. Steps and hover marks both end in LayFootprint, which probes the ground
 * and writes the ring. The frame's foot points are saved last, because both ways compare against
 * the previous frame.
 */
#include "stages/tidemarl/footprints.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/event_props.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

// Rows are indexed by the print kind in the mode byte. The two numbers are the spacing and the
// set-down height, the latter in the body frame: a foot of the last kind counts as down only below
// -8.3.
FootprintKind FootprintKinds[3] = {
    {{nullptr, nullptr}, nullptr, 4.0f, 5.0f, {0.0f, 0.0f, 0.0f}},
    {{nullptr, nullptr}, nullptr, 5.0f, 7.0f, {0.0f, 0.0f, 0.0f}},
    {{nullptr, nullptr}, nullptr, 6.0f, -8.3f, {-7.0f, 0.0f, 0.0f}},
};

namespace {

constexpr int8_t kHoverMode = 31;            // the player's mode byte while hovering
constexpr float kHoverPairLimit = 16.0f;     // two marks only for a gap shorter than this
constexpr float kPrintDepthBias = -37952.0f; // behind the sea sheets' queue
constexpr uint32_t kPrintLateFlags = 4;
constexpr Angle kHalfTurn = 32768;

// Work: print kind in the mode byte, player slot in the sub-mode byte, the
// stage word and the foot flags in word A, the block in word B.
uint16_t& StageWord(Task* task) { return task->work->workHalvesA[0]; }
uint16_t CurrentStageWord() { return static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct); }

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

const Footprint* NewestPrint(const FootprintBlock* b) {
    return b->count > 0 ? &b->prints[(b->oldest + b->count - 1) % kMaxFootprints] : nullptr;
}

// The feet's world points: each body-frame point dropped to the depth of the
// body's first collision shape below the player's position, turned with the
// body and moved by the kind's foot offset.
void WorldFootPoints(const TaskWork* p, const FootprintKind& kind, const Vec3 body[2], Vec3 world[2]) {
    Vec3 centre = p->position;
    if (p->collision != nullptr && p->collision->entryCount > 0)
        centre = CollisionEntryWorldCentre(p, &p->collision->entries[0]);
    // The matrix starts at the shape's centre, so a local y of -h leads back to the player's
    // height: a centre 5 above gives h = 5. The feet's own body height is ignored here; without a
    // shape h is 0.
    const float h = Distance(p->position, centre);
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, centre.x, centre.y, centre.z);
    if (p->rotation.z) kvRotateZ(&m, p->rotation.z);
    if (p->rotation.x) kvRotateX(&m, p->rotation.x);
    if (p->rotation.y != kHalfTurn) kvRotateY(&m, kHalfTurn - p->rotation.y);
    kvTranslate(&m, kind.footOffset.x, kind.footOffset.y, kind.footOffset.z);
    for (int f = 0; f < 2; ++f) {
        const Vec3 q{body[f].x, -h, body[f].z};
        kvTransformPoint(&m, &q, &world[f]);
    }
}

// One foot of an ordinary step: f 0 is foot B, 1 foot A. True when the
// set-down of foot A ends the step.
bool StepFoot(Task* task, int f, const Vec3 body[2], const Vec3 world[2], const Angle rotation[3], bool onPrintGround) {
    FootprintBlock* b = GetFootprintBlock(task);
    const FootprintKind& kind = FootprintKinds[task->work->mode];
    uint16_t& flags = FootFlags(task);
    const uint16_t own = f == 0 ? kFootBDown : kFootADown, other = f == 0 ? kFootADown : kFootBDown;
    const float y = body[f].y, otherY = body[1 - f].y;
    const float previous = f == 0 ? b->previousB.y : b->previousA.y;
    const bool lowest = f == 0 ? y <= otherY : otherY >= y;
    // A set-down needs the foot low, still sinking and no higher than the other one. It just
    // raises the flag; the print waits for the lift.
    if (y < kind.setDownHeight && y < previous && lowest) {
        flags |= own;
        if (f == 1) {
            flags &= static_cast<uint16_t>(~kFootAirborne);
            return true;
        }
        return false;
    }
    // A rising foot on print ground, with the other foot's flag clear, gives up its own flag
    // whether or not a print is laid, so one set-down yields at most one print. Within the spacing
    // of the newest print none is laid.
    if (y > previous && onPrintGround && (flags & own) && !(flags & other)) {
        const Footprint* last = NewestPrint(b);
        if (last == nullptr || Distance(last->position, world[f]) > kind.spacing) {
            LayFootprint(task, kind.prints[f], world[f], rotation);
            b->playerAtLastPrint = PlayerTaskWorks[task->work->subMode]->position;
        }
        flags &= static_cast<uint16_t>(~own);
    }
    return false;
}

Angle HalfwayAngle(Angle from, Angle to) {
    // The 16-bit difference takes the short way round: from 65000 to 1000 it is 1536, so the
    // result lies 768 further on and not back near 33000.
    const auto diff = static_cast<int16_t>(static_cast<uint16_t>(to - from));
    return from + diff / 2;
}

void HoverMarks(Task* task, const Vec3 body[2], const Vec3 world[2], const Angle rotation[3], bool onPrintGround) {
    FootprintBlock* b = GetFootprintBlock(task);
    const FootprintKind& kind = FootprintKinds[task->work->mode];
    const Vec3& player = PlayerTaskWorks[task->work->subMode]->position;
    const Vec3 previous[2] = {b->worldB, b->worldA};
    for (int f = 0; f < 2; ++f) {
        const float d = Distance(world[f], previous[f]);
        if (!(body[f].y < kind.setDownHeight && onPrintGround && d > kind.spacing &&
              Distance(player, b->playerAtLastPrint) > kind.spacing))
            continue;
        const Footprint* last = NewestPrint(b);
        // With spacing 6, a foot that moved 8 since the last frame also gets a mark halfway, as 8
        // is below both 12 and 16; one that moved 14 gets a single mark.
        if (last != nullptr && d < 2.0f * kind.spacing && d < kHoverPairLimit) {
            const Vec3 mid{(previous[f].x + world[f].x) / 2, (previous[f].y + world[f].y) / 2,
                           (previous[f].z + world[f].z) / 2};
            Angle between[3];
            for (int i = 0; i < 3; ++i) between[i] = HalfwayAngle(last->rotation[i], rotation[i]);
            LayFootprint(task, kind.hover, mid, between);
        }
        LayFootprint(task, kind.hover, world[f], rotation);
        // From here the player's distance to the last print is 0, so the second foot fails its
        // test and a frame marks for one foot at most.
        b->playerAtLastPrint = player;
        // Set-downs from before the hover are dropped, so no step print follows from them when it
        // ends.
        FootFlags(task) &= static_cast<uint16_t>(~(kFootBDown | kFootADown));
    }
}

} // namespace

FootprintBlock* GetFootprintBlock(const Task* task) { return static_cast<FootprintBlock*>(task->work->workPtrB); }
uint16_t& FootFlags(Task* task) { return task->work->workHalvesA[1]; }

void FootprintMain(Task* task) {
    TaskWork* tw = task->work;
    const int slot = static_cast<int>(tw->scale.x);
    if (slot < 0 || slot >= kPlayerSlotCount) return;
    const TaskWork* p = PlayerTaskWorks[slot];
    if (p == nullptr) return; // tried again next frame
    auto* block = static_cast<FootprintBlock*>(AllocMemoryZero(1, sizeof(FootprintBlock)));
    // Without a block there is nowhere to keep prints: the task goes.
    if (block == nullptr) {
        FreeTask(task);
        return;
    }
    tw->subMode = static_cast<uint8_t>(slot);
    tw->spareWord = 0;
    StageWord(task) = CurrentStageWord();
    FootFlags(task) = 0;
    tw->workPtrB = block;
    const uint32_t character = PlayerCharacterOf(p);
    tw->mode = character == Character::Q702 ? kPrintQ702 : character == Character::Gub ? kPrintGub : kPrintOrdinary;
    task->display = DrawFootprints;
    task->exec = UpdateFootprints;
    task->destructor = EV_FreeTaskWorkBlock;
}

void UpdateFootprints(Task* task) {
    if (StageWord(task) != CurrentStageWord()) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[tw->subMode];
    const PlayerWork* pw = PlayerWorks[tw->subMode];
    FootprintBlock* b = GetFootprintBlock(task);
    if (p == nullptr || pw == nullptr || b == nullptr) return;
    // Drawn before the update, so a print laid in this frame shows from the next draw on.
    DrawFootprints(task);
    const Vec3 body[2] = {pw->pointPositions[kFootPointB], pw->pointPositions[kFootPointA]};
    const FootprintKind& kind = FootprintKinds[tw->mode];
    // The feet's world points of every frame, off the ground too: the hover
    // marks measure from the last frame's, not from where the feet left it.
    Vec3 world[2];
    WorldFootPoints(p, kind, body, world);
    if ((p->flags & kPlayerGroundAny) == 0) {
        // Plain assignment also clears both down flags, so a foot lifted by a jump leaves no print
        // until it has been set down again.
        FootFlags(task) = kFootAirborne;
    } else {
        const Angle rotation[3] = {p->rotation.x, kHalfTurn - p->rotation.y, p->rotation.z};
        const bool onPrintGround = (pw->surfaceBits & kFootprintGround) != 0;
        if (p->mode == kHoverMode && kind.hover != nullptr) {
            HoverMarks(task, body, world, rotation, onPrintGround);
        } else if (!StepFoot(task, 0, body, world, rotation, onPrintGround) &&
                   !StepFoot(task, 1, body, world, rotation, onPrintGround)) {
            FootFlags(task) &= static_cast<uint16_t>(~kFootAirborne);
        }
    }
    b->worldB = world[0];
    b->worldA = world[1];
    b->previousB = body[0];
    b->previousA = body[1];
}

void LayFootprint(Task* task, Model* model, const Vec3& point, const Angle rotation[3]) {
    FootprintBlock* b = GetFootprintBlock(task);
    if (b == nullptr) return;
    AxisProbe probe{point.x, point.y + 1.0f, point.z, {}};
    QueryGroundAndWalls(&probe);
    const LandHit& floor = probe.hits[kAxisYBelow];
    if (!floor.found || !(floor.flags & kFootprintGround)) return;
    // With 7 prints starting at 0 this is slot 7; in a full ring with oldest 3 it is slot 3,
    // overwritten before oldest moves to 4.
    Footprint& f = b->prints[(b->oldest + b->count) % kMaxFootprints];
    // Raised just off the floor so that the two surfaces do not flicker through each other; the
    // random part keeps overlapping prints from sharing one height.
    f.position = {point.x, floor.coordinate + 0.05f + Random01() * 0.01f, point.z};
    // The tilt comes from the floor; of the caller's rotation only the yaw is used.
    f.rotation[0] = floor.angleX;
    f.rotation[1] = rotation[1];
    f.rotation[2] = floor.angleZ;
    f.model = model;
    if (b->count < kMaxFootprints) ++b->count;
    else b->oldest = (b->oldest + 1) % kMaxFootprints;
}

void DrawFootprints(Task* task) {
    const FootprintBlock* b = GetFootprintBlock(task);
    if (b == nullptr || b->count == 0) return;
    SetStageObjectTexlist();
    for (int k = 0; k < b->count; ++k) {
        const Footprint& f = b->prints[(b->oldest + b->count - 1 - k) % kMaxFootprints];
        if (f.model == nullptr) continue;
        // k counts back from the newest print, so the value goes from -0.05 to about -0.99 for the
        // hundredth and older prints look fainter.
        SetMaterial(-0.05f - 0.0095f * static_cast<float>(k), 0.0f, 0.0f, 0.0f);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, f.position.x, f.position.y, f.position.z);
        if (f.rotation[2]) kvRotateZ(nullptr, f.rotation[2]);
        if (f.rotation[0]) kvRotateX(nullptr, f.rotation[0]);
        // A step print stores half a turn minus the player's yaw, so this gives that yaw negated:
        // 1000 is stored as 31768 and drawn as 64536.
        const Angle yaw = static_cast<Angle>(static_cast<uint16_t>(f.rotation[1] + kHalfTurn));
        if (yaw) kvRotateY(nullptr, yaw);
        SetLateDepthBias(kPrintDepthBias);
        LateDrawModelCulledDefault(f.model, kPrintLateFlags);
        SetLateDepthBias(0.0f);
        kvPopMatrix1();
    }
    ResetMaterial();
}
