/*
 * Runs the hall's neon sign: each pass draws it, turns its two ornaments, steps its light pattern
 * and registers its collision shapes. BuildNeonSignModels has to fill JackorraNeonSign first,
 * since NeonSignMain sets up the pattern entries it finds there. Models and entries live in that
 * one global and are shared by all signs, while angles, pattern and counter sit in each task's
 * work. Drawing therefore shifts the shared meshes' texture pairs just before the models are drawn
 * and restores them right after.
 */
#include "stages/jackorra/neon_sign.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/jackorra.h"

NeonSignModels JackorraNeonSign{};

namespace {

// A squared distance: 640010 lies just above the 640000 (800 squared) of this kind's row in the
// object list, so a sign spawned right at the edge doesn't end on its first pass.
constexpr float kNeonRange = 640010.0f, kSeenRadius = 280.0f;
constexpr uint8_t kKindCollision = 4;
// A full turn is 65536, so this is 90 degrees; it lays the two cylinders on their side along the
// sign's width.
constexpr int32_t kQuarter = 16384;
constexpr uint8_t kLastPattern = 3;
constexpr Vec3 kOrnamentAt[2] = {{175.0f, 75.5f, 19.77f}, {-175.0f, 75.5f, 19.77f}};

// The number of rows has to match the 3 that NeonSignMain gives InitCollision.
constexpr CollisionEntry kNeonShapes[] = {
    {0, kShapeRolledBlock, 0x77, 0, 0, {0.0f, 40.0f, 65.0f}, 220.0f, 40.0f, 75.0f, 0, {0, 0, 0}},
    {0, kShapeOrientedCylinder, 0x77, 0, 0, {0.0f, 80.0f, 65.0f}, 80.0f, 220.0f, 0.0f, 0, {0, 0, kQuarter}},
    {0, kShapeOrientedCylinder, 0x77, 0, 0, {0.0f, 200.0f, 65.0f}, 60.0f, 140.0f, 0.0f, 0, {0, 0, kQuarter}},
};

// The work: the pattern in the sub-mode, its step counter in the spare
// word, the ornaments' angles in the object word's halves.
uint8_t& Pattern(TaskWork* tw) { return tw->subMode; }
uint16_t& StepCounter(TaskWork* tw) { return tw->spareWord; }
uint16_t& RightAngle(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& LeftAngle(TaskWork* tw) { return tw->objectHalves[1]; }

// Degrees to angle units, 65536 to the turn: 90 gives 16384. The detour through int32_t lets a
// negative speed wrap: -1 gives -182, stored as 65354, and adding that in 16 bits turns the
// ornament back by 182.
uint16_t DegreesStep(float degrees) { return static_cast<uint16_t>(static_cast<int32_t>(degrees * 65536.0f / 360.0f)); }

// Pattern 0 has no row: the lamps are drawn unshifted. Pattern 2 starts at entry 13, and pattern
// 3, the highest the table has room for, at 26.
UvFrameEntry* PatternRow(TaskWork* tw) {
    const uint8_t p = Pattern(tw);
    return p == 0 ? nullptr : &JackorraNeonSign.patterns[(p - 1) * kNeonMeshes];
}

// Expects the sign's own matrix on the stack. Turning after the move spins the ornament about its
// own axis, and the push and pop keep its place from carrying over to the other one.
void DrawOrnament(int side, uint16_t angle) {
    ObjectNode* o = JackorraNeonSign.ornaments[side];
    if (o == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, kOrnamentAt[side].x, kOrnamentAt[side].y, kOrnamentAt[side].z);
    if (angle) kvRotateY(nullptr, angle);
    DrawObjectCulled(o, 1.0f);
    kvPopMatrix1();
}

} // namespace

uint8_t NeonPattern(const TaskWork* tw) { return tw->subMode; }
uint16_t NeonOrnamentAngle(const TaskWork* tw, int side) { return tw->objectHalves[side == 0 ? 0 : 1]; }

void NeonSignMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kNeonRange)) return;
    TaskWork* tw = task->work;
    task->display = NeonSignDisplay;
    task->exec = NeonSignExec;
    task->destructor = NeonSignDestructor;
    InitCollision(task, kNeonShapes, 3, kKindCollision);
    RightAngle(tw) = 0;
    // 62351 is about 342.5 degrees, so the two ornaments don't start in step.
    LeftAngle(tw) = kNeonLeftStart;
    StepCounter(tw) = 0;
    Pattern(tw) = 0;
    InitUvFrameEntries(JackorraNeonSign.patterns, kNeonEntries);
}

void NeonSignExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kNeonRange)) return;
    TaskWork* tw = task->work;
    // Drawn before the steps below, so the first pass shows the starting angles and pattern 0.
    NeonSignDisplay(task);
    // The placement's scale holds speeds here, not a size: x turns the -x ornament and y the +x
    // one, in degrees a pass.
    LeftAngle(tw) = static_cast<uint16_t>(LeftAngle(tw) + DegreesStep(tw->scale.x));
    RightAngle(tw) = static_cast<uint16_t>(RightAngle(tw) + DegreesStep(tw->scale.y));
    const FrameStep next = StepFrame({Pattern(tw), StepCounter(tw)}, static_cast<int16_t>(tw->scale.z), kLastPattern);
    Pattern(tw) = next.frame;
    StepCounter(tw) = next.counter;
    RegisterCollision(tw);
}

void NeonSignDisplay(Task* task) {
    if (KillIfOutOfRangeSq(task, kNeonRange)) return;
    TaskWork* tw = task->work;
    // Draws only once no logic passes are left. Leaving here, before the shift and the matrix
    // push, means there is nothing to undo.
    if (LogicPassesLeft != 0 || CheckObjectVisible(&tw->position, kSeenRadius) == 0) return;
    NeonSignModels& m = JackorraNeonSign;
    UvFrameEntry* row = PatternRow(tw);
    if (row != nullptr) ApplyUvFrameEntries(row, kNeonMeshes);
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (m.base != nullptr) DrawObjectCulled(m.base, 1.0f);
    if (m.panel != nullptr) DrawObjectCulled(m.panel, 1.0f);
    DrawOrnament(0, RightAngle(tw));
    DrawOrnament(1, LeftAngle(tw));
    kvPopMatrix1();
    if (row != nullptr) RestoreUvFrameEntries(m.patterns, kNeonEntries);
}

void NeonSignDestructor(Task*) { ReleaseUvFrameEntries(JackorraNeonSign.patterns, kNeonEntries); }

namespace {

// The boxes of a stand-in in a chain, each the next one's parent (their
// nodes stand at the origin, so each box stays where its extent puts it),
// and their meshes in order.
ObjectNode* BoxChain(const stand_in::Extent* boxes, int count, uint32_t texture, ModelMesh** meshes) {
    // Stays null for a count of 0. The caller's mesh array needs room for count pointers.
    ObjectNode* root = nullptr;
    ObjectNode* last = nullptr;
    for (int i = 0; i < count; ++i) {
        ObjectNode* n = stand_in::TexturedBoxNode(boxes[i], texture);
        // These point into the models themselves; the pattern entries later shift the texture
        // pairs through them.
        meshes[i] = &static_cast<Model*>(n->model)->meshes[0];
        if (last != nullptr) last->child = n;
        else root = n;
        last = n;
    }
    return root;
}

// Each mesh's shift in the three patterns (u, or v for the panel's
// seventh lamp).
struct PatternShift {
    bool onV;
    uint16_t shift[kNeonPatternRows];
};
// Row order is the order of the meshes array in BuildNeonSignModels: the two ornament meshes
// first, then the lamps from -x to +x. Row 8 is thus lamp index 6, the one shifted in v.
constexpr PatternShift kShifts[kNeonMeshes] = {
    {false, {0, 128, 128}},   {false, {0, 128, 128}},   {false, {128, 256, 384}}, {false, {192, 128, 64}},
    {false, {384, 256, 128}}, {false, {128, 256, 384}}, {false, {192, 128, 64}},  {false, {192, 128, 64}},
    {true, {64, 128, 192}},   {false, {192, 128, 64}},  {false, {192, 128, 64}},  {false, {192, 128, 64}},
    {false, {192, 128, 64}},
};

} // namespace

// The base a long low block, the panel eleven lamps in a row above it, each
// ornament three boxes stacked about its own axis.
void BuildNeonSignModels() {
    NeonSignModels& m = JackorraNeonSign;
    m.base = stand_in::TexturedBoxNode(stand_in::Extent{{0.0f, 40.0f, 65.0f}, {220.0f, 40.0f, 75.0f}}, 46);
    stand_in::Extent lamps[kNeonPanelMeshes];
    // Lamp centres run from x = -150 to 150 in steps of 30.
    for (int i = 0; i < kNeonPanelMeshes; ++i)
        lamps[i] = {{-150.0f + 30.0f * static_cast<float>(i), 200.0f, 65.0f}, {12.0f, 40.0f, 8.0f}};
    m.panel = BoxChain(lamps, kNeonPanelMeshes, 47, m.panelMeshes);
    const stand_in::Extent parts[kNeonOrnamentMeshes] = {
        {{0.0f, 10.0f, 0.0f}, {20.0f, 10.0f, 4.0f}}, {{0.0f, 30.0f, 0.0f}, {14.0f, 10.0f, 4.0f}},
        {{0.0f, 50.0f, 0.0f}, {8.0f, 10.0f, 4.0f}}};
    for (int side = 0; side < 2; ++side) m.ornaments[side] = BoxChain(parts, kNeonOrnamentMeshes, 48, m.ornamentMeshes[side]);
    // Mesh 1 is the +x ornament's second, mesh 2 the -x ornament's first,
    // then the panel's lamps.
    ModelMesh* meshes[kNeonMeshes] = {m.ornamentMeshes[0][1], m.ornamentMeshes[1][0]};
    for (int i = 0; i < kNeonPanelMeshes; ++i) meshes[2 + i] = m.panelMeshes[i];
    // Entries lie row after row, as PatternRow expects: row 1, mesh 8 lands in entry 21 with u 0
    // and v 128.
    for (int row = 0; row < kNeonPatternRows; ++row) {
        for (int k = 0; k < kNeonMeshes; ++k) {
            const PatternShift& s = kShifts[k];
            const uint16_t shift = s.shift[row];
            // The count is four pairs a polygon, so a mesh of 6 polygons gives 24.
            m.patterns[row * kNeonMeshes + k] = {meshes[k], static_cast<int16_t>(meshes[k]->polygonCount * 4),
                                                 s.onV ? uint16_t{0} : shift, s.onV ? shift : uint16_t{0}, 0,
                                                 nullptr, nullptr};
        }
    }
}
