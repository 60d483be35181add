/*
 * Places, animates and draws street signs and lamps that share one exec and one draw routine, told
 * apart by a look byte in the task's work. A start routine stores the look through Start, and
 * SignExec then tests the range, steps the picture of an animated sign, registers the collision
 * and draws. Three of the looks pass through FirstExec once, to set their materials for the time
 * of day. The models live in one static set of trees, so a change to a material shows on every
 * object that uses that model.
 */
#include "fields/vellgrove/signs_and_lamps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "fields/vellgrove/models.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "player/collision/collision_info.h"

namespace {

constexpr uint8_t kSignCollisionKind = 4;
constexpr int32_t kDay = 0, kNight = 2;
constexpr BlendFactor kGlowBlendSource = BlendFactor::SrcAlpha, kGlowBlendOne = BlendFactor::One, kBlendInverse = BlendFactor::InvSrcAlpha;
constexpr uint32_t kGlowAttributes = 50;
constexpr uint32_t kLampHeadBits = 0x84100000;
// The two words differ only in the kSelfLit bit, which the lit word lacks; the draw adds it
// through the OR mask while the lamp glows.
constexpr uint32_t kShopLampDay = 0x97218400, kShopLampLit = 0x95218400;
constexpr uint32_t kSelfLit = 0x2000000;
constexpr uint32_t kSignNightControl = 4;
constexpr uint32_t kLateQueueFlags = 5;
constexpr float kLampGlowLift = 39.0f, kShopGlowDrop = 2.2f, kGlowDepthOffset = -3.0f;
constexpr int32_t kSignZCompare = 3;
// Where the street lamp's pole stands from its place (the head's node sits
// at the pole's top).
constexpr Vec3 kLampPoleOffset = {0.0f, 0.0f, 0.0f};

constexpr CollisionEntry kShopSignShape = {0,     kShapeBox, 0x77, 0, 0, {6.57f, -6.25f, 0.0f}, 6.57f, 4.0f, 1.02f,
                                           0,     {0, 0, 0}};
constexpr CollisionEntry kLampShape = {0,     kShapeUprightCylinder, 0x77, 0xE0, 0x8000, {0.0f, 20.5f, 0.0f}, 1.5f,
                                       20.5f, 0.0f,                  0,    {0, 0, 0}};

enum Look : uint8_t { kSolt, kShopSign, kShopLamp, kLiftSign, kParkSign, kKartSign, kStreetLamp };

// ---- work fields ----

uint8_t& LookOf(TaskWork* tw) { return tw->spareByteB; }
// Doubles as the answer of LampGlows, so it must stay 0 for a dark lamp.
uint8_t& Glows(TaskWork* tw) { return tw->subMode; }
uint16_t& FrameCounter(TaskWork* tw) { return tw->spareWord; }
int32_t& SignFrame(TaskWork* tw) { return tw->workIntA; }

Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// Changes one material in place. A negative texture leaves the number alone, and otherwise only
// the low 16 bits are replaced, so the high half of the word survives. A missing model or too high
// a material index is ignored.
void SetMaterialLook(const ObjectNode* node, int material, int32_t texture, uint32_t attributes, bool setAttributes) {
    Model* m = ModelOf(node);
    if (m == nullptr || m->materialCount <= material) return;
    ModelMaterial& mat = m->materials[material];
    if (texture >= 0) mat.texture = (mat.texture & 0xFFFF0000u) | static_cast<uint32_t>(texture);
    if (setAttributes) mat.attributes = attributes;
}

// An animated sign: a board in its own colour whose face, front and back,
// is a picture of the sign's pack, the one its third material names.
struct SignBoard {
    // Points 0 to 7 are the corners of the box and 8 to 15 those of the two picture faces. The
    // model, meshes and node point into this same struct, so a built board must stay where it is;
    // BuildTrees keeps both boards static for that reason.
    Vec3 points[16];
    int16_t box[24];
    int16_t faces[8];
    int16_t uvs[16];
    ModelMesh meshes[2];
    ModelMaterial materials[3];
    Model model;
    ObjectNode node;
};

ObjectNode* BuildSignBoard(SignBoard& b, Vec3 centre, Vec3 half, uint32_t colour) {
    // The bits of i choose the side on each axis: corner 5 (binary 101) lies at +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        b.points[i] = {centre.x + (i & 1 ? half.x : -half.x), centre.y + (i & 2 ? half.y : -half.y),
                       centre.z + (i & 4 ? half.z : -half.z)};
    }
    // The face, inset from the board's edge and a little proud of it, front
    // (+z) and back.
    constexpr float kInset = 1.0f, kProud = 0.05f;
    // Bit 0 is the right side and bit 1 the bottom; the first four points are the front. Point 13
    // (i = 5) is thus the top right corner of the back, which is the top left one for someone
    // standing behind the board. Being 0.05 proud keeps the picture off the board's own surface.
    for (int i = 0; i < 8; ++i) {
        const float side = i < 4 ? 1.0f : -1.0f;
        b.points[8 + i] = {centre.x + ((i & 1) ? half.x - kInset : -(half.x - kInset)),
                           centre.y + ((i & 2) ? -(half.y - kInset) : half.y - kInset),
                           centre.z + side * (half.z + kProud)};
    }
    // Four indices a side, in the order top, bottom, left, right, back and front.
    constexpr int16_t kBox[24] = {2, 3, 6, 7, 0, 4, 1, 5, 0, 2, 4, 6, 1, 5, 3, 7, 0, 1, 2, 3, 4, 6, 5, 7};
    std::copy(std::begin(kBox), std::end(kBox), b.box);
    // Each quad: the top edge left to right, then the bottom edge (the back
    // face the other way round, so that it reads from behind).
    constexpr int16_t kFaces[8] = {8, 9, 10, 11, 13, 12, 15, 14};
    std::copy(std::begin(kFaces), std::end(kFaces), b.faces);
    constexpr int16_t kUvs[16] = {0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255};
    std::copy(std::begin(kUvs), std::end(kUvs), b.uvs);
    b.meshes[0] = ModelMesh{static_cast<uint16_t>(kMeshQuads << 14), 6, b.box, nullptr, nullptr, nullptr, nullptr,
                            nullptr};
    // The top two bits hold the mesh type and the low bits the material index, so the picture
    // faces use material 2. That is the one DrawSign renumbers, while the board's sides use
    // material 0 and keep their colour.
    b.meshes[1] = ModelMesh{static_cast<uint16_t>(kMeshQuads << 14 | 2), 2, b.faces, nullptr, nullptr, nullptr,
                            b.uvs, nullptr};
    b.materials[0] = b.materials[1] = ModelMaterial{colour, 0, 0.0f, 0, kMatNoLighting};
    b.materials[2] = ModelMaterial{0xFFFFFFFF, 0, 0.0f, 0, kMatNoLighting | kMatTextured};
    b.model = Model{b.points, nullptr, 16, b.meshes, b.materials, 2, 3, centre,
                    std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z), 0};
    b.node = ObjectNode{0, &b.model, {0.0f, 0.0f, 0.0f}, {0, 0, 0}, {1.0f, 1.0f, 1.0f}, nullptr, nullptr};
    return &b.node;
}

// The animated signs' pictures: a pack of their own, loaded while a sign
// stands in the act and released with the last of them.
TexList signPictures;
// Counts the animated signs that hold the pack. It is loaded when the count leaves 0 and released
// when it returns to 0, so each start that adds one needs exactly one run of ReleaseSignPictures.
int signPictureUsers = 0;

void ReleaseSignPictures(Task*) {
    if (signPictureUsers > 0 && --signPictureUsers == 0) ReleaseTexlistSafe(&signPictures);
}

VellgroveSignTrees BuildTrees() {
    VellgroveSignTrees t{};
    t.solt = stand_in::BoxNode({{0.0f, 6.0f, 0.0f}, {2.0f, 6.0f, 2.0f}}, 0xFF60A0A0);
    t.shopSign = stand_in::Node(stand_in::Box({{6.57f, -6.25f, 0.0f}, {6.57f, 4.0f, 1.02f}}, 0xFFE0A040, 3));
    t.shopLamp = stand_in::Node(stand_in::Box({{0.0f, -3.0f, 0.0f}, {1.5f, 3.0f, 1.5f}}, 0xFFF0E0A0, 2));
    t.liftSign = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {8.0f, 3.0f, 0.5f}}, 0xFF40C0F0);
    static SignBoard park, kart;
    t.parkSign = BuildSignBoard(park, {0.0f, 10.0f, 0.0f}, {16.0f, 6.0f, 1.0f}, 0xFFE040A0);
    t.kartSign = BuildSignBoard(kart, {0.0f, 10.0f, 0.0f}, {16.0f, 6.0f, 1.0f}, 0xFF40E0A0);
    t.lampPole = stand_in::BoxNode({{0.0f, 19.0f, 0.0f}, {0.8f, 19.0f, 0.8f}}, 0xFF404850);
    ObjectNode* head = stand_in::BoxNode({{0.0f, 1.5f, 0.0f}, {2.5f, 1.5f, 2.5f}}, 0xFFF0F0C0);
    // The pole is centred at 19 with a half height of 19, so its top is at 38, where the head is
    // hung. The head then reaches to 41, and the glow at 39 falls inside it.
    head->position = {0.0f, 38.0f, 0.0f};
    t.lampPole->child = head;
    return t;
}

const SpriteFrame* GlowFrame() {
    static const SpriteFrame* frame = stand_in::Frames(32);
    return frame;
}

// The glow of a lit lamp: a sprite added over what is behind it.
void DrawGlow(Vec3 at, float a, float r, float g, float b) {
    SetBlendMode(BlendSlot::Source, kGlowBlendSource);
    SetBlendMode(BlendSlot::Destination, kGlowBlendOne);
    SetMaterial(a, r, g, b);
    const Sprite glow{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, stand_in::NoTextures(), GlowFrame()};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    SetSpriteDepthOffset(kGlowDepthOffset);
    LateDrawWorldSpriteOffset(&glow, SpriteInModel{}, 0, kGlowAttributes);
    SetSpriteDepthOffset(0.0f);
    kvPopMatrix1();
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, kGlowBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendInverse);
}

// Leaves a matrix pushed, which the caller has to pop. Without turned the yaw is ignored and the
// model keeps the world's axes.
void PushPlaced(const TaskWork* tw, bool turned) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (turned && tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Serves both as the display routine and as the last step of SignExec. It does nothing while logic
// passes are still left, so the exec may run several times for one picture.
void DrawSign(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveSignTrees& t = SignTrees();
    switch (LookOf(tw)) {
    case kSolt:
        SetStageObjectTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        DrawObjectCulled(t.solt, 1.0f);
        kvPopMatrix1();
        break;
    case kShopSign:
        UseVellgroveFieldPack("VG_KANBAN");
        PushPlaced(tw, true);
        DrawObjectCulled(t.shopSign, 1.0f);
        kvPopMatrix1();
        break;
    case kShopLamp: {
        UseVellgroveFieldPack("VG_DENTOU");
        // The masks and the control word are global draw state. They are saved before the glowing
        // case changes them and put back after the draw, whether or not they were changed.
        const uint32_t andMask = kvAttrAndMask, orMask = kvAttrOrMask, control = kvDrawControl;
        if (Glows(tw) != 0) {
            DrawGlow({tw->position.x, tw->position.y - kShopGlowDrop, tw->position.z}, 0.7f, 0.8f, 0.65f, 0.3f);
            kvSetDrawControl(control | kDrawControlAttrMasks);
            kvSetAttrMasks(andMask, orMask | kSelfLit);
        }
        // Selected again because the glow sprite names a texture list of its own.
        UseVellgroveFieldPack("VG_DENTOU");
        PushPlaced(tw, true);
        DrawObjectCulled(t.shopLamp, 1.0f);
        kvPopMatrix1();
        kvSetAttrMasks(andMask, orMask);
        kvSetDrawControl(control);
        break;
    }
    case kLiftSign: {
        SetStageObjectTexlist();
        const uint32_t andMask = kvAttrAndMask, orMask = kvAttrOrMask, control = kvDrawControl;
        // The lift's sign asks for the time at each draw, unlike the lamps, which keep the look
        // they started with.
        if (GetFieldTimeOfDay() == kNight) {
            // At night the sign lights itself.
            SetDrawControlBits(kSignNightControl | kDrawControlAttrMasks);
            kvSetAttrMasks(andMask & ~kSelfLit, orMask | kSelfLit);
        }
        kvSetZCompare(kSignZCompare);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        DrawObjectCulled(t.liftSign, 1.0f);
        kvPopMatrix1();
        RestoreZCompare();
        kvSetAttrMasks(andMask, orMask);
        kvSetDrawControl(control);
        break;
    }
    case kParkSign:
    case kKartSign: {
        ObjectNode* sign = LookOf(tw) == kParkSign ? t.parkSign : t.kartSign;
        // The tree is shared by the signs of this kind, so each one writes its own picture number
        // just before it draws.
        SetMaterialLook(sign, 2, SignFrame(tw), 0, false);
        if (kvIsTexlistLoaded(&signPictures))
            SetTexlist(&signPictures);
        else
            UseVellgroveFieldPack("VG_LFINS");
        PushPlaced(tw, false);
        DrawObjectCulled(sign, 1.0f);
        kvPopMatrix1();
        break;
    }
    case kStreetLamp: {
        if (Glows(tw) != 0)
            DrawGlow({tw->position.x, tw->position.y + kLampGlowLift, tw->position.z}, 0.7f, 0.8f, 0.8f, 0.8f);
        SetStageObjectTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x + kLampPoleOffset.x, tw->position.y + kLampPoleOffset.y,
                    tw->position.z + kLampPoleOffset.z);
        DrawModelCulled(ModelOf(t.lampPole), 1.0f);
        // The pole is drawn without a turn, and only the head takes the yaw, after the move to its
        // place on the pole. The head's model is drawn by itself through the late queue, so its
        // node's place and scale are applied by hand, and the largest scale goes to the culling
        // test.
        if (const ObjectNode* head = t.lampPole->child; head != nullptr && head->model != nullptr) {
            kvTranslate(nullptr, head->position.x, head->position.y, head->position.z);
            if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
            kvScale(nullptr, head->scale.x, head->scale.y, head->scale.z);
            const float scale = std::max({head->scale.x, head->scale.y, head->scale.z});
            LateDrawModelCulled(static_cast<Model*>(head->model), kLateQueueFlags, scale);
        }
        kvPopMatrix1();
        break;
    }
    default:
        break;
    }
}

void SignExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (LookOf(tw) == kParkSign || LookOf(tw) == kKartSign) {
        const int32_t first = LookOf(tw) == kParkSign ? kParkSignFirst : kKartSignFirst;
        // Three pictures in a loop, each held for 3 logic frames: the park sign shows 7, 8, 9 and
        // then 7 again, the kart sign 4, 5, 6 and then 4.
        if (++FrameCounter(tw) >= kSignFrameTime) {
            FrameCounter(tw) = 0;
            SignFrame(tw) = SignFrame(tw) + 1 > first + 2 ? first : SignFrame(tw) + 1;
        }
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawSign(task);
}

// The shop street's three take their pack, model and look on their first
// exec.
void FirstExec(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 1;
    task->destructor = FreeTaskThunk;
    // Anything but day counts as lit here, so the shop street is lit in the evening too, while the
    // street lamps wait for night.
    const bool lit = GetFieldTimeOfDay() != kDay;
    const VellgroveSignTrees& t = SignTrees();
    if (LookOf(tw) == kShopSign) SetMaterialLook(t.shopSign, 2, lit ? 3 : 2, 0, false);
    if (LookOf(tw) == kShopLamp) {
        SetMaterialLook(t.shopLamp, 1, lit ? 2 : 1, lit ? kShopLampLit : kShopLampDay, true);
        Glows(tw) = lit ? 1 : 0;
    }
    task->exec = SignExec;
    // Runs the normal exec at once, so that the first frame is also range tested and drawn.
    SignExec(task);
}

// Clears the tilt unless keepTurn is set, as it is for the two looks whose draw applies rotation
// z. Looks that skip FirstExec also keep the destructor set after this call, which the animated
// signs need to release their pictures.
void Start(Task* task, Look look, bool keepTurn = false) {
    TaskWork* tw = task->work;
    if (!keepTurn) tw->rotation.x = tw->rotation.z = 0;
    LookOf(tw) = look;
    tw->mode = 0;
    task->display = DrawSign;
    task->exec = look == kSolt || look == kShopSign || look == kShopLamp ? FirstExec : SignExec;
}

void StartAnimatedSign(Task* task, Look look, int32_t first) {
    if (CurrentAct != 5) return; // asked again each frame, never shown
    Start(task, look);
    FrameCounter(task->work) = 0;
    SignFrame(task->work) = first;
    if (signPictureUsers++ == 0) LoadPvm("VG_LFINS", &signPictures);
    task->destructor = ReleaseSignPictures;
}

} // namespace

// Built on the first call and kept from then on. The struct is const, but the nodes it points to
// are not, and the routines above do change their materials.
const VellgroveSignTrees& SignTrees() {
    static const VellgroveSignTrees trees = BuildTrees();
    return trees;
}

int32_t AnimatedSignFrame(const TaskWork* tw) { return tw->workIntA; }
bool LampGlows(const TaskWork* tw) { return tw->subMode != 0; }

// Reads the shared model, so after a shop sign's first exec this is 3 when lit or 2 by day.
// Without a third material the answer is -1.
int32_t ShopSignTexture() {
    const Model* m = ModelOf(SignTrees().shopSign);
    return m != nullptr && m->materialCount > 2 ? static_cast<int32_t>(m->materials[2].texture & 0xFFFF) : -1;
}

void InitS1Solt(Task* task) { Start(task, kSolt, true); }

void InitS1Knbn(Task* task) {
    Start(task, kShopSign);
    InitCollision(task, &kShopSignShape, 1, kSignCollisionKind);
}

void InitS1Dnto(Task* task) { Start(task, kShopLamp); }

void InitEleKanban(Task* task) { Start(task, kLiftSign, true); }

void InitLfKanban(Task* task) { StartAnimatedSign(task, kParkSign, kParkSignFirst); }
void InitKartKanban(Task* task) { StartAnimatedSign(task, kKartSign, kKartSignFirst); }

void InitGaitou(Task* task) {
    Start(task, kStreetLamp);
    InitCollision(task, &kLampShape, 1, kSignCollisionKind);
    // The head is shared by the street lamps, and OR-ing the same bits in again for another lamp
    // changes nothing.
    if (Model* head = ModelOf(SignTrees().lampPole->child); head != nullptr && head->materialCount > 0)
        head->materials[0].attributes |= kLampHeadBits;
    Glows(task->work) = GetFieldTimeOfDay() == kNight ? 1 : 0;
}
