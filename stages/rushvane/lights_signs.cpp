/*
 * Runs the street scenery as tasks that check range, refresh their collision if they have one, and
 * draw once LogicPassesLeft is zero. Some routines stay the task's function and use mode 0 for a
 * setup run; others start in an init function that puts the running one into task->exec. Models
 * come from the shared RushvaneLights table, which must be filled before the tasks set up, while
 * phase counters and kinds live in each task's work. Corner lamps and the mast also share one glow
 * sprite, filled by their setup before a glow is drawn.
 */
#include "stages/rushvane/lights_signs.h"
#include "stages/common/address_word.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/tidemarl/pose.h"

// Pointers start null, and the draw functions test the models they need before using them.
RushvaneLightModels RushvaneLights{};
static Sprite RushvaneGlowSprite{};

namespace {

constexpr uint8_t kKind4 = 4;
constexpr CollisionEntry kLampShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 22, 0}, 3, 22, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kCLightShape = {0, kShapeCapsule, 0x77, 0, 0, {0, 5, 0}, 5, 3, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kNboxShape = {0, kShapeBox, 0x77, 0, 0, {0, 0, 0}, 8, 15.7f, 6, 0, {0, 0, 0}};
constexpr CollisionEntry kKanbanShape = {0, kShapeSphere, 0x77, 0, 0, {0, -5, 0}, 5, 0, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kArcadeShapes[2] = {
    {0, kShapeBox, 0x20, 0xE0, 0, {10, -4, 0}, 10, 2, 28, 0, {0, 0, 0}},
    {0, kShapeBox, 0x27, 0xE0, 0, {10, -6, 0}, 10, 2, 28, 0, {0, 0, 0}},
};
// ArcadeExec clears this flag before acting on it, so one setting gives one bounce request.
constexpr uint16_t kArcadeBounce = 0x0010;
// Posts draw with less-or-equal depth tests, as the stage does after them.
constexpr uint32_t kPostZCompare = 3, kStageZCompare = 3;

// The wrapper stands for the stored word itself, so assigning to it puts the pointer into the work
// and later passes read it back.
AddressWord<ObjectNode> ObjectOf(TaskWork* tw) { return AddressWord<ObjectNode>(tw->objectPtr); }
// Unsigned 16-bit, so it wraps to 0 after 65535. The lamps use it as a phase in degrees, the neon
// signs as a programme frame.
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }

// A radius of 0 keeps whatever InitCollision set up; a positive one replaces it. The collision
// pointer is tested because the object may be left without one.
void InitShapes(Task* task, const CollisionEntry* shapes, uint32_t count, float radius) {
    InitCollision(task, shapes, count, kKind4);
    if (radius > 0.0f && task->work->collision != nullptr) SetCollisionRadius(task->work->collision, radius);
}

// Drops the hit mark of the previous pass before the shapes are registered again, so a mark found
// later belongs to the new registration. Code that needs the old mark has to read it before this
// call.
void RegisterAndClear(Task* task) {
    if (task->work->collision != nullptr) {
        task->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
        RegisterCollision(task->work);
    }
    ClearObjectHitFlags(task->work, task->motionWork);
}

// Draws a tree at the object's place, turned by its yaw alone or by its full pose. Both branches
// leave exactly one pushed matrix, which the single pop at the end removes.
void DrawPosed(const TaskWork* tw, ObjectNode* tree, bool yawOnly) {
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    if (yawOnly) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        // A zero angle turns nothing, so the matrix work is skipped; the same test guards the
        // other rotations.
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    } else {
        PushObjectPose(tw);
    }
    DrawObject(tree);
    kvPopMatrix1();
}

// Pi / 180. Phases are counted in degrees for std::sin, while the matrix rotations take 65536
// units to a full turn.
constexpr float kDegrees = 0.017453292f;
constexpr uint32_t kGlowAttributes = 42;
constexpr BlendFactor kBlendOne = BlendFactor::One, kBlendSource = BlendFactor::SrcAlpha, kBlendInverse = BlendFactor::InvSrcAlpha;
const SpriteFrame kGlowFrame = {32, 32, 16, 16, 0, 0, 255, 255, 0, 0};

// Applies the camera's yaw and then its pitch, so a flat model or sprite drawn next faces the
// viewer. This holds only when the current matrix carries no rotation yet, so callers first undo
// or pop the object's own. With no camera the matrix stays as it is.
void TurnToCamera() {
    if (CameraView == nullptr) return;
    if (CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
    if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
}

// The glow at the current matrix, additive, without fog, in the late queue.
void DrawGlow(float a, float r, float g, float b, uint32_t queueFlags) {
    const ColorF c{a, r, g, b};
    ApplyMaterialColor(&c);
    // One plus One adds the glow to what is behind it, so a brightness of 0 leaves the picture
    // unchanged.
    SetBlendMode(BlendSlot::Source, kBlendOne);
    SetBlendMode(BlendSlot::Destination, kBlendOne);
    FogOff();
    LateDrawWorldSprite(&RushvaneGlowSprite, SpriteInModel{}, 0, kGlowAttributes, queueFlags);
    FogOn();
    ResetMaterial();
    // Put back ordinary alpha blending, or whatever is drawn next would be added to the picture as
    // well.
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendInverse);
}

} // namespace

// Reads glowTexlist at the time of the call, so the table must already hold it. Corner lamps and
// the mast each call this, and repeating it just writes the same values.
void InitGlowSprite() {
    RushvaneGlowSprite = {{0.0f, 0.0f, 0.0f}, 0.4f, 0.4f, 0, RushvaneLights.glowTexlist, &kGlowFrame};
}

// Taking the absolute value makes the glow pulse twice per 360 degrees, between 0 and 0.8. Phase
// 30 gives 0.4, and both 90 and 270 give 0.8.
float CLightGlow(uint16_t phaseDegrees) { return std::fabs(0.8f * std::sin(static_cast<float>(phaseDegrees) * kDegrees)); }

// ---- lamps ----

void LampMain(Task* task) {
    // True means the task has been given up, so nothing below may go on working with it.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The setup run returns without registering or drawing; as exec is not changed, the next run
    // comes back here with mode 1.
    if (tw->mode == 0) {
        ObjectOf(tw) = RushvaneLights.lamp;
        InitShapes(task, &kLampShape, 1, 0.0f);
        task->destructor = NullFunction;
        task->display = DrawLamp;
        tw->mode = 1;
        return;
    }
    RegisterAndClear(task);
    DrawLamp(task);
}

// The post, then its two glows, one each side of the head, each turned to
// the camera and queued late without fog.
void DrawLamp(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    DrawPosed(tw, ObjectOf(task->work), true);
    const ObjectNode* glow = RushvaneLights.lampGlow;
    if (glow == nullptr || glow->model == nullptr) return;
    // Offsets in the lamp's own axes, applied after its yaw, so the pair turns with the head.
    constexpr Vec3 kGlowPoints[2] = {{3.5f, 35.0f, 0.0f}, {-3.5f, 35.0f, 0.0f}};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    FogOff();
    for (const Vec3& point : kGlowPoints) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, point.x, point.y, point.z);
        // Take the lamp's yaw out again once the offset is applied: the glow keeps its place on
        // the head, but the camera turn starts from the world's axes. Otherwise the glow would be
        // turned away from the viewer by the lamp's yaw.
        if (tw->rotation.y) kvRotateY(nullptr, -tw->rotation.y);
        TurnToCamera();
        LateDrawModelCulled(static_cast<Model*>(glow->model), 4, 1.0f);
        kvPopMatrix1();
    }
    FogOn();
    kvPopMatrix1();
}

void CLightMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        ObjectOf(tw) = RushvaneLights.cornerLamp;
        InitShapes(task, &kCLightShape, 1, 11.0f);
        InitGlowSprite();
        task->destructor = NullFunction;
        task->display = DrawCLight;
        tw->mode = 1;
        return;
    }
    // Passes that do not draw stop here, so the pulse moves once per drawn frame and does not
    // speed up when several logic passes run.
    if (LogicPassesLeft != 0) return;
    // Four degrees a step: one pulse of 180 degrees takes 45 drawn frames.
    Counter(tw) = static_cast<uint16_t>(Counter(tw) + 4);
    RegisterAndClear(task);
    DrawCLight(task);
}

void DrawCLight(Task* task) {
    const TaskWork* tw = task->work;
    // Objects outside the view are skipped before any matrix or texture work, tested as a sphere
    // of radius 14.
    if (LogicPassesLeft != 0 || ObjectOf(task->work) == nullptr || !CheckObjectVisible(&tw->position, 14.0f)) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    LateDrawObjectCulledDefault(ObjectOf(task->work), 1);
    kvPopMatrix1();
    const float c = CLightGlow(tw->spareWord);
    // The glow sits 10 above the base along the lamp's own up axis. Turning the offset by the
    // object's angles lets a tilted lamp carry its glow along, while the matrix below gets a
    // translation alone, as TurnToCamera needs.
    Vec3 glow{0.0f, 10.0f, 0.0f};
    RotateVectorByObjectAngles(tw, &glow);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x + glow.x, tw->position.y + glow.y, tw->position.z + glow.z);
    TurnToCamera();
    DrawGlow(1.0f, c, c, c, 4);
    kvPopMatrix1();
}

// ---- radio mast ----

namespace {
// Two groups of three, the upper at height 65 and the lower at height 15. Each group is an upright
// cylinder with two boxes.
constexpr CollisionEntry kMastShapes[6] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {-6, 65, -5}, 14, 40, 0, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-6, 65, 0}, 16, 40, 4, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-6, 65, -4}, 14, 40, 4, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {-6, 15, -5}, 11, 15, 0, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-6, 15, 0}, 12, 15, 4, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-6, 15, -4}, 10, 15, 4, 0, {0, 0, 0}},
};
constexpr CollisionEntry kSLightShape = {0, kShapeCapsule, 0x77, 0, 0, {0, 15, 0}, 7, 7, 0, 0, {0, 0, 0}};
// Squared distance, 5000 * 5000.
constexpr float kSLightRangeSq = 25000000.0f;
} // namespace

// Runs once, since it hands exec to AntenaExec; registering and drawing begin with that function's
// first pass.
void InitAntena(Task* task) {
    InitShapes(task, kMastShapes, 6, 0.0f);
    InitGlowSprite();
    task->destructor = NullFunction;
    task->exec = AntenaExec;
    task->display = DrawAntena;
}

void AntenaExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    RegisterAndClear(task);
    // Counted on each logic pass, unlike the corner lamp's phase, which waits for a drawn frame.
    task->work->spareWord = static_cast<uint16_t>(task->work->spareWord + 4);
    DrawAntena(task);
}

void DrawAntena(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // This inner matrix holds the mast's rotation and is popped before the glow. The glow
    // therefore stays 170 straight above the base, even for a mast that leans, and TurnToCamera
    // starts without a rotation.
    kvPushMatrix(nullptr);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    SetStageObjectTexlist();
    if (RushvaneLights.mast != nullptr) DrawObject(RushvaneLights.mast);
    kvPopMatrix1();
    // Swings between -0.5 and 0.5 over 90 steps of 4 degrees; phase 30 gives 0.25.
    const float b = 0.5f * std::sin(static_cast<float>(tw->spareWord) * kDegrees);
    kvTranslate(nullptr, 0.0f, 170.0f, 0.0f);
    TurnToCamera();
    DrawGlow(-1.0f, b, b, b, 0);
    kvPopMatrix1();
}

// ---- search light ----

void InitSLight(Task* task) {
    if (KillIfOutOfRangeSq(task, kSLightRangeSq)) return;
    InitShapes(task, &kSLightShape, 1, 25.0f);
    task->display = DrawSLight;
    task->exec = SLightExec;
}

void SLightExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kSLightRangeSq)) return;
    RegisterAndClear(task);
    DrawSLight(task);
    // Stepped after drawing, one degree a pass, so a full swing to both sides takes 360 passes.
    task->work->spareWord = static_cast<uint16_t>(task->work->spareWord + 1);
}

void DrawSLight(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* head = RushvaneLights.lightHead;
    if (LogicPassesLeft != 0 || RushvaneLights.lightBase == nullptr || head == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(RushvaneLights.lightBase, 1.0f);
    FogOff();
    // The head's offset is applied inside the base's yaw, so the head stays on its mount whichever
    // way the base faces.
    kvTranslate(nullptr, head->position.x, head->position.y, head->position.z);
    // A swing of up to 23 degrees to either side, converted to 65536 units per turn. Phase 90
    // gives 23 * 65536 / 360, cut to 4187; phase 0 gives 0 and skips the rotation.
    if (const int32_t swing = static_cast<int32_t>(23.0f * std::sin(static_cast<float>(tw->spareWord) * kDegrees) * 65536.0f / 360.0f))
        kvRotateZ(nullptr, swing);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (head->model != nullptr) DrawModel(static_cast<Model*>(head->model));
    // The beam hangs off the head, so its offset is taken after the swing and it sweeps along. It
    // goes to the late queue while fog is still off.
    if (ObjectNode* beam = head->child) {
        kvTranslate(nullptr, beam->position.x, beam->position.y, beam->position.z);
        if (beam->model != nullptr) LateDrawModelCulled(static_cast<Model*>(beam->model), 4, 1.0f);
    }
    FogOn();
    kvPopMatrix1();
}

// ---- neon signs ----

uint16_t SetNeonProgramme(int kind, uint16_t n, uint32_t m[kNeonMaterials]) {
    // These two frames change no panel, so the textures already in m stay for one more frame.
    if (n == 0 || n == 120) return n;
    // The frames fall into four stretches: 1 to 59, 60 to 119, 121 to 180 and 181 to 241. One
    // group of panels changes at 60 and 181, the other between the halves, so they flash out of
    // step. For kind 0, entries 1 and 2 run 6, 1, 1, 6 while entry 3 runs 5, 5, 3, 3.
    const bool first = n < 120;
    const bool early = n < 60;     // first half
    const bool lit = n >= 181;     // second half
    switch (kind) {
    case 0:
        if (first) {
            m[1] = m[2] = early ? 6 : 1;
            m[3] = 5;
            m[4] = 4;
        } else {
            m[3] = 3;
            m[4] = 2;
            m[1] = m[2] = lit ? 6 : 1;
        }
        break;
    case 1:
        if (first) {
            m[0] = early ? 3 : 1;
            m[2] = 4;
        } else {
            m[0] = lit ? 3 : 1;
            m[2] = 2;
        }
        break;
    case 2:
        if (first) {
            m[0] = early ? 4 : 2;
            m[3] = 3;
        } else {
            m[0] = lit ? 4 : 2;
            m[3] = 5;
        }
        break;
    // Kind 3, the fourth sign, lands here.
    default:
        if (first) {
            m[1] = early ? 4 : 1;
            m[2] = 5;
        } else {
            m[1] = lit ? 4 : 1;
            m[2] = 2;
        }
        break;
    }
    // Frame 241 still sets its panels above and then returns 0. NeonExec adds 1 to that, so the
    // next pass starts again at frame 1.
    if (!first && n > kNeonProgrammeEnd) return 0;
    return n;
}

namespace {

uint8_t& NeonKind(TaskWork* tw) { return tw->spareByteB; }
AddressWord<TexList> NeonTexlist(TaskWork* tw) { return AddressWord<TexList>(tw->workPtrA); }

// The kind, 0 to 3, picks the model and texture list here and later the programme. Signs get no
// collision.
void InitNeon(Task* task, uint8_t kind) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    task->destructor = NullFunction;
    task->display = DrawNeon;
    task->exec = NeonExec;
    ObjectOf(tw) = RushvaneLights.neon[kind];
    NeonTexlist(tw) = RushvaneLights.neonTexlists[kind];
    NeonKind(tw) = kind;
}

} // namespace

void InitNeon1(Task* task) { InitNeon(task, 0); }
void InitNeon2(Task* task) { InitNeon(task, 1); }
void InitNeon3(Task* task) { InitNeon(task, 2); }
void InitNeon4(Task* task) { InitNeon(task, 3); }

void NeonExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    DrawNeon(task);
    // Added after DrawNeon, because DrawNeon stores the wrapped counter; the sum must build on
    // that value.
    Counter(task->work) = static_cast<uint16_t>(Counter(task->work) + 1);
}

void DrawNeon(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* sign = ObjectOf(tw);
    Model* model = sign != nullptr ? static_cast<Model*>(sign->model) : nullptr;
    uint32_t m[kNeonMaterials] = {};
    // Models with fewer than five materials are read and written only as far as they go. The array
    // m has all five entries regardless, so the programme can write any of its panels.
    const int count = model != nullptr && model->materials != nullptr
                          ? static_cast<int>(model->materialCount < kNeonMaterials ? model->materialCount : kNeonMaterials)
                          : 0;
    for (int i = 0; i < count; ++i) m[i] = model->materials[i].texture;
    // Done before the draw test below, so the programme keeps time on passes that draw nothing and
    // even when the model is absent.
    Counter(tw) = SetNeonProgramme(NeonKind(tw), Counter(tw), m);
    // The materials belong to the model, which signs of the same kind share, so the last sign to
    // run decides the textures left in it.
    for (int i = 0; i < count; ++i) model->materials[i].texture = m[i];
    if (LogicPassesLeft != 0 || model == nullptr) return;
    if (NeonTexlist(tw) != nullptr) SetTexlist(NeonTexlist(tw));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    LateDrawModelCulled(model, 4, 1.0f);
    kvPopMatrix1();
}

// ---- boxes, posts, sign boards ----

namespace {
// One function serves as both exec and display, so it has to do the range check, the collision and
// the drawing itself.
void InitNbox(Task* task, uint32_t kind) {
    task->work->objectWord = kind;
    InitShapes(task, &kNboxShape, 1, 11.5f);
    task->exec = NboxExec;
    task->display = NboxExec;
    task->destructor = NullFunction;
}
} // namespace

void InitNbox1(Task* task) { InitNbox(task, 0); }
void InitNbox2(Task* task) { InitNbox(task, 1); }
void InitNbox3(Task* task) { InitNbox(task, 2); }
void InitNbox4(Task* task) { InitNbox(task, 3); }

void NboxExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (LogicPassesLeft == 0) RegisterAndClear(task);
    // The mask keeps the index inside the four-entry table.
    ObjectNode* box = RushvaneLights.nbox[tw->objectWord & 3];
    if (LogicPassesLeft != 0 || box == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulledMesh(box, 1, 1.0f);
    kvPopMatrix1();
}

void InitPost1(Task* task) {
    task->work->objectWord = 0;
    task->exec = task->display = DrawPost;
    task->destructor = NullFunction;
}

void InitPost4(Task* task) {
    task->work->objectWord = 3;
    task->exec = task->display = DrawPost;
    task->destructor = NullFunction;
}

void DrawPost(Task* task) {
    if (KillIfOutOfRange(task)) return;
    const TaskWork* tw = task->work;
    // The stored numbers are 0 and 3, but the table has just two entries, so 3 maps to the second.
    // Another number would draw nothing.
    ObjectNode* post = tw->objectWord == 0 ? RushvaneLights.posts[0] : tw->objectWord == 3 ? RushvaneLights.posts[1] : nullptr;
    if (LogicPassesLeft != 0 || post == nullptr) return;
    kvSetZCompare(kPostZCompare);
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObject(post);
    kvPopMatrix1();
    kvSetZCompare(kStageZCompare);
}

namespace {
// The board is picked by which during setup and kept in the work, while display is used on each
// later run as well. A task must therefore keep calling with the same pair.
void KanbanMain(Task* task, int which, TaskFunc display) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        ObjectOf(tw) = RushvaneLights.kanban[which];
        InitShapes(task, &kKanbanShape, 1, 10.0f);
        task->destructor = NullFunction;
        task->display = display;
        tw->mode = 1;
        return;
    }
    RegisterAndClear(task);
    display(task);
}
} // namespace

void KanbanAMain(Task* task) { KanbanMain(task, 0, DrawKanbanA); }
void KanbanBMain(Task* task) { KanbanMain(task, 1, DrawKanbanB); }
void DrawKanbanA(Task* task) { DrawPosed(task->work, ObjectOf(task->work), true); }
void DrawKanbanB(Task* task) { DrawPosed(task->work, ObjectOf(task->work), true); }

// ---- arcade awnings ----

void InitArcade01(Task* task) { ArcadeExec(task, 0); }
// ArcadeExec leaves exec alone, so these wrappers are entered again on later passes, and the kind
// matters for the setup run.
void InitArcade02(Task* task) { ArcadeExec(task, 1); }
void InitArcade03(Task* task) { ArcadeExec(task, 2); }

void ArcadeExec(Task* task, int kind) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Unlike the lamps, setup does not return: the same run goes on to draw and register.
    if (tw->mode == 0) {
        ObjectOf(tw) = RushvaneLights.arcade[kind];
        InitShapes(task, kArcadeShapes, 2, 0.0f);
        task->destructor = NullFunction;
        task->display = DrawArcade;
        tw->mode = 1;
    }
    if (tw->flags & kArcadeBounce) {
        tw->flags &= static_cast<uint16_t>(~kArcadeBounce);
        const CollisionInfo* ci = tw->collision;
        // The last object touched leads to its owning task. Null is ruled out first, so an empty
        // player slot cannot match a missing owner.
        const Task* other = ci != nullptr && ci->lastOther != nullptr ? ci->lastOther->owner : nullptr;
        for (int slot = 0; slot < 2; ++slot) {
            // A request of 3 straight up, made for the player slot whose task touched the awning.
            if (other != nullptr && other == GetPlayerTask(slot)) RequestPlayerBounce(static_cast<uint8_t>(slot), 0.0f, 3.0f, 0.0f);
        }
    }
    DrawArcade(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawArcade(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* tree = ObjectOf(task->work);
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    LateDrawObjectCulledDefault(tree, 1);
    kvPopMatrix1();
}
