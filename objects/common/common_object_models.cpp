#include "objects/common/common_object_models.h"
#include "objects/common/level_items.h"

#include <vector>

#include "characters/brakklod/brakklod.h"
#include "core/bind/data_modules.h"
#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/markers.h"
#include "objects/common/bubbles.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/hints.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/ring_line.h"
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/spring_h.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"

ObjectNode* BalloonModel;
ObjectNode* BalloonBasketModel;
ObjectNode* BalloonRopeModel;
ObjectNode* BalloonKnotModel;
ObjectNode* BalloonStringModel;

namespace {

struct SpriteFrames {
    SpriteFrame frames[kCommonSpriteFrames];
};

SpriteFrames makeFrames(int textures, int16_t size) {
    SpriteFrames f{};
    for (int i = 0; i < kCommonSpriteFrames; ++i) {
        f.frames[i] = {size, size, static_cast<int16_t>(size / 2), static_cast<int16_t>(size / 2), 0, 0, 255, 255,
                       static_cast<int16_t>(i % textures), 0};
    }
    return f;
}

// Lengths of the common texture lists the frames cycle through.
constexpr int kRingSparkleTextures = 2, kDigitTextures = 10, kFlareTextures = 1, kSparkleTextures = 2;
const SpriteFrames RingSparkle = makeFrames(kRingSparkleTextures, 16);
const SpriteFrames Digits = makeFrames(kDigitTextures, 16);
const SpriteFrames Flare = makeFrames(kFlareTextures, 32);
const SpriteFrames Sparkle = makeFrames(kSparkleTextures, 16);

// The character library the sprite lists were taken from: they live only as
// long as it stays loaded.
const DataLibrary* SpriteListsLibrary;

ObjectNode* object(CommonObject which) {
    return DataExport<ObjectNode>(DataModule::Chr, kCommonObjectsExport, static_cast<uint32_t>(which));
}

Model* modelOf(CommonObject which) { return static_cast<Model*>(object(which)->model); }

TexList* texlist(CommonTexlist which) {
    return DataExport<TexList>(DataModule::Chr, kCommonTexlistsExport, static_cast<uint32_t>(which));
}

void BindCommonObjects() {
    DataLibrary* chr = DataModules[static_cast<int>(DataModule::Chr)];
    if (chr == nullptr) return;
    if (chr->hasExport(kCommonObjectsExport)) {
        RingModel = object(CommonObject::Ring);
        RingShadowModel = object(CommonObject::RingShadow);
        SavePointModel = object(CommonObject::SavePoint);
        // The two posts are the first two children of the save point's root.
        SavePointPostNodes[0] = SavePointModel->child;
        SavePointPostNodes[1] = SavePointPostNodes[0] != nullptr ? SavePointPostNodes[0]->sibling : nullptr;
        SpringBaseModel = object(CommonObject::SpringBase);
        SpringCoilModel = object(CommonObject::SpringCoil);
        SpringTopModel = object(CommonObject::SpringTop);
        SpringBBaseModel = object(CommonObject::SpringBBase);
        SpringBCoilModel = object(CommonObject::SpringBCoil);
        SpringBTopModel = object(CommonObject::SpringBTop);
        DashRingModel = object(CommonObject::DashRing);
        // The item box draws plain models: those of the kit's one-node objects.
        ItemBoxBodyModels[0] = modelOf(CommonObject::ItemBoxBody);
        ItemBoxBodyModels[1] = modelOf(CommonObject::ItemBoxBody2);
        ItemBoxBodyModels[2] = modelOf(CommonObject::ItemBoxBody3);
        ItemBoxIconModel = modelOf(CommonObject::ItemBoxIcon);
        ShockRingObject = object(CommonObject::ShockRing);
        BurstPieceObjects[0] = object(CommonObject::BurstPiece);
        BurstPieceObjects[1] = object(CommonObject::BurstPiece2);
        BarrierShellObject = object(CommonObject::BarrierShell);
        InvincibleAuraObject = object(CommonObject::InvincibleAura);
        DomeObject = object(CommonObject::Dome);
        BalloonModel = object(CommonObject::BalloonBody);
        BalloonBasketModel = object(CommonObject::BalloonBasket);
        BalloonRopeModel = object(CommonObject::BalloonRope);
        BalloonKnotModel = object(CommonObject::BalloonKnot);
        BalloonStringModel = object(CommonObject::BalloonString);
        // The movable sample blocks and pole share one tree, drawn at each one's scale.
        SampleObjectTree = object(CommonObject::SampleBlock);
        SpringHBaseModel = object(CommonObject::SpringHBase);
        SpringHPlateModel = object(CommonObject::SpringHPlate);
        RingFormationMarkerModel = object(CommonObject::RingFormationMarker);
    }
    if (chr->hasExport(kCommonTexlistsExport)) {
        RingSparkleTexlist = texlist(CommonTexlist::RingSparkle);
        RingSparkleFrames = RingSparkle.frames;
        DigitTexlist = texlist(CommonTexlist::Digits);
        DigitFrames = Digits.frames;
        FlareTexlist = texlist(CommonTexlist::Flare);
        FlareFrames = Flare.frames;
        SparkleTexlist = texlist(CommonTexlist::Sparkle);
        SparkleFrames = Sparkle.frames;
        SpriteListsLibrary = chr;
    }
}

// The bubbles' sprite frame covers the texture and shows the colour the
// bubbles draw it in; the ripple's ring, a flat plate a unit wide that the
// ripple scales, is a pale blue of its own.
constexpr uint32_t kBubbleColour = 0xFFA0D0FFu;

void BindBubbleStandIns() {
    if (BubbleTexlist == nullptr) BubbleTexlist = stand_in::NoTextures();
    if (BubbleSpriteFrames == nullptr) BubbleSpriteFrames = stand_in::Frames(32);
    if (BubbleRippleModel == nullptr) BubbleRippleModel = stand_in::Box({{0, 0, 0}, {1, 0.05f, 1}}, kBubbleColour);
}

// ---- stand-ins for the common objects the stage data models ----
// Each kind's boxes are sized from its collision shapes and painted one
// colour of its own, packed ARGB.

using stand_in::Cylinder;
using stand_in::Extent;
using stand_in::Sphere;

constexpr uint32_t kDashPanelColour = 0xFFFF6010u; // orange red
constexpr uint32_t kSpikesColour = 0xFFA0A0B0u;    // steel
constexpr uint32_t kCapsuleColour = 0xFF70FFB0u;   // mint
constexpr uint32_t kSwitchColour = 0xFFE02020u;    // red
// The switch's plate reaches this far over its origin, which lies on the floor.
constexpr float kSwitchPlateTop = 1.0f;
constexpr uint32_t kDynamiteColour = 0xFFC03070u;  // crimson
constexpr uint32_t kGrassColour = 0xFF60E000u;     // lime
constexpr uint32_t kRocketColour = 0xFFF0F0F0u;    // white
constexpr uint32_t kJumpPanelColour = 0xFFB000FFu; // purple
constexpr uint32_t kAirBoxColour = 0xFF00A0A0u;    // teal
constexpr uint32_t kIronBallColour = 0xFF404060u;  // slate
constexpr uint32_t kHintBoxColour = 0xFFF080C0u;   // pink
constexpr uint32_t kEmeraldColour = 0xFF10E070u;   // emerald

// Frames of the held motions the animated kinds play through.
constexpr uint32_t kPanelFrames = 30;
// The rocket base opens over its motion's frames, a twentieth of a frame a
// pass: four frames open it in 80 passes.
constexpr uint32_t kRocketBaseFrames = 4;
constexpr uint32_t kRocketCarrierFrames = 4;

template <typename T>
void fill(T*& slot, T* standIn) {
    if (slot == nullptr) slot = standIn;
}

// The panel lies flat along its travel: its shape is a capsule 10 long and
// 4.44 round, laid a quarter turn over.
void BindDashPanel() {
    fill(DashPanelAction, stand_in::Held(stand_in::BoxNode({{0, 0.5f, 0}, {4.44f, 0.5f, 14.44f}}, kDashPanelColour),
                                         kPanelFrames));
}

// One cell of the grid (15 square, its plate 3.5 deep each way); the spike
// hides inside the plate when down and stands 4 above it when up, where its
// hurting box lies.
void BindSpikes() {
    fill(SpikeBaseModel, stand_in::BoxNode({{0, 0, 0}, {7.5f, 3.5f, 7.5f}}, kSpikesColour));
    fill(SpikeModel, stand_in::BoxNode({{0, -1.0f, 0}, {6.5f, 2.0f, 6.5f}}, kSpikesColour));
}

// The capsule's cylinders: the stand, the glass body with its rim and top,
// and the button on top (drawn at the button task's height).
void BindGoalCapsule() {
    fill(GoalCapsuleBaseModel, stand_in::BoxNode(Cylinder({0, 0, 0}, 16.0f, 5.0f), kCapsuleColour));
    fill(GoalCapsuleGlassModel, stand_in::Group({stand_in::BoxNode(Cylinder({0, 4.5f, 0}, 13.0f, 17.0f), kCapsuleColour),
                                                 stand_in::BoxNode(Cylinder({0, 21.0f, 0}, 14.0f, 3.0f), kCapsuleColour),
                                                 stand_in::BoxNode(Cylinder({0, 24.0f, 0}, 10.0f, 2.0f), kCapsuleColour)}));
    fill(GoalCapsuleButtonModel, stand_in::BoxNode(Cylinder({0, 26.0f, 0}, 6.0f, 1.0f), kCapsuleColour));
}

// The switch stands on the floor at its origin: a plate 1 high within its
// sphere of 6, the button rising 1 over the plate's top (drawn 0.3 down)
// and sinking to 0.1 over it when pressed (1.2 down). Players stand on a
// ground box of the plate's size, wound as the land's floors, placed 2
// below the switch: its top is 3 over its own origin, the drawn plate's,
// so a walker steps up 1 onto it from the floor. Its underside lies deep
// under the floor: the plate is ground of the kind that moves, which is
// taken as ground at any slope, so an underside within reach of a
// walker's low sweep sphere would hold him inside the plate. The dynamite
// is a stick in its sphere of 5.
constexpr float kSwitchGroundDepth = 10.0f;

void BindSwitches() {
    fill(SwitchBaseModel, stand_in::BoxNode({{0, kSwitchPlateTop / 2, 0}, {6.0f, kSwitchPlateTop / 2, 6.0f}},
                                            kSwitchColour));
    fill(SwitchButtonModel, stand_in::BoxNode({{0, 1.8f, 0}, {3.0f, 0.5f, 3.0f}}, kSwitchColour));
    fill(SwitchBaseCollisionModel,
         stand_in::GroundBoxNode({{0, 2.0f + (kSwitchPlateTop - kSwitchGroundDepth) / 2, 0},
                                  {6.0f, (kSwitchPlateTop + kSwitchGroundDepth) / 2, 6.0f}},
                                 kSwitchColour));
    fill(DynamiteModel, stand_in::BoxNode({{0, 0, 0}, {2.5f, 5.0f, 2.5f}}, kDynamiteColour));
}

// Standing grass fills its sphere of 3.5; cut, a stub; a blade, a sliver.
void BindGrass() {
    fill(GrassModel, stand_in::BoxNode(Cylinder({0, 0, 0}, 3.5f, 7.0f), kGrassColour));
    fill(GrassCutModel, stand_in::BoxNode(Cylinder({0, 0, 0}, 3.5f, 1.0f), kGrassColour));
    fill(GrassPieceModel, stand_in::BoxNode({{0, 0, 0}, {0.3f, 1.5f, 0.1f}}, kGrassColour));
    fill(GrassTexlist, stand_in::NoTextures());
}

// The base is a pad players stand on (its box is also its solid shape);
// a carrier lies along its travel (x), around its capsule of 3.5.
void BindRockets() {
    Model* base = stand_in::Box({{0, 2.0f, 0}, {8.0f, 2.0f, 8.0f}}, kRocketColour);
    fill(RocketBaseAction, stand_in::Held(stand_in::Node(base), kRocketBaseFrames));
    fill(RocketBaseCollisionModel, base);
    fill(RocketCarrierActionH, stand_in::Held(stand_in::BoxNode({{2.0f, 0, 0}, {7.0f, 3.5f, 3.5f}}, kRocketColour),
                                              kRocketCarrierFrames));
    fill(RocketCarrierActionV, stand_in::Held(stand_in::BoxNode({{2.0f, 0, 0}, {7.0f, 3.5f, 3.5f}}, kRocketColour),
                                              kRocketCarrierFrames));
    fill(RocketFlameTexlist, stand_in::NoTextures());
    fill(RocketFlameFrames, stand_in::Frames(8, 3));
}

// The pad fills its radius of 10.3; the number plate lies on it.
void BindJumpPanels() {
    fill(JumpPanelBodyModel, stand_in::BoxNode(Cylinder({0, 0, 0}, 10.3f, 2.0f), kJumpPanelColour));
    fill(JumpPanelPlateModel, stand_in::BoxNode({{0, 2.1f, 0}, {5.0f, 0.1f, 5.0f}}, kJumpPanelColour));
    for (TexList*& list : JumpPanelNumberTexlists) fill(list, stand_in::NoTextures());
    for (TexList*& list : JumpLandFlashTexlists) fill(list, stand_in::NoTextures());
}

// The floating box inside its sphere of 10, with the icon plate that the
// box turns poking out of both sides.
void BindItemBoxAir() {
    if (ItemBoxAirModel != nullptr) return;
    ObjectNode* icon = stand_in::BoxNode({{0, 0, 0}, {7.0f, 3.0f, 0.5f}}, kAirBoxColour);
    icon->position = {0, 5.0f, 0};
    ItemBoxAirIconNode = icon;
    ItemBoxAirModel = stand_in::Group({stand_in::BoxNode({{0, 5.0f, 0}, {5.0f, 5.0f, 5.0f}}, kAirBoxColour), icon});
}

// The ball in its sphere of 8, the pivot block it swings from, a link in
// its sphere of 2.
void BindIronBalls() {
    fill(IronBallModel, stand_in::BoxNode(Sphere({0, 0, 0}, 8.0f), kIronBallColour));
    fill(IronBallPivotModel, stand_in::BoxNode(Sphere({0, 0, 0}, 5.0f), kIronBallColour));
    fill(IronBallChainModel, stand_in::BoxNode(Sphere({0, 2.0f, 0}, 2.0f), kIronBallColour));
}

// The box in its sphere of 7, with as many materials as the screen's
// number needs; the screen on its front face; a flat shadow.
void BindHintBox() {
    constexpr int kMaterials = static_cast<int>(kHintBoxScreenMaterial) + 1;
    fill(HintBoxModel, stand_in::Box(Sphere({-2.5f, -1.5f, 0}, 7.0f), kHintBoxColour, kMaterials));
    fill(HintBoxScreenModel, stand_in::Box({{-2.5f, -1.5f, 7.2f}, {5.0f, 4.0f, 0.2f}}, kHintBoxColour));
    fill(HintBoxShadowModel, stand_in::Box({{0, 0, 0}, {5.0f, 0.1f, 5.0f}}, kHintBoxColour));
}

// The hunt's piece: a gem a little taller than wide, standing on its point.
void BindEmeraldPiece() { fill(EmeraldPieceModel, stand_in::BoxNode({{0, 3.0f, 0}, {2.0f, 3.0f, 2.0f}}, kEmeraldColour)); }

void BindCommonObjectStandIns() {
    BindDashPanel();
    BindSpikes();
    BindGoalCapsule();
    BindSwitches();
    BindGrass();
    BindRockets();
    BindJumpPanels();
    BindItemBoxAir();
    BindIronBalls();
    BindHintBox();
    BindEmeraldPiece();
}

} // namespace

void LoadCommonTexlists() {
    if (DataModules[static_cast<int>(DataModule::Chr)] != SpriteListsLibrary) return; // its library was let go
    for (TexList* list : {RingSparkleTexlist, DigitTexlist, FlareTexlist, SparkleTexlist}) {
        if (list != nullptr) LoadTexlistFiles(list);
    }
}

void RegisterCommonObjectBinding() {
    RegisterSlotBinder(SlotSource::Library, BindCommonObjects);
    RegisterSlotBinder(SlotSource::StandIn, BindBubbleStandIns);
    RegisterSlotBinder(SlotSource::StandIn, BindCommonObjectStandIns);
    RegisterLevelItemBinding();
    const std::vector<ModelSlot> dashPanel = {ZX_MODEL_SLOT(DashPanelAction)};
    const std::vector<ModelSlot> spikes = {ZX_MODEL_SLOT(SpikeBaseModel), ZX_MODEL_SLOT(SpikeModel)};
    const std::vector<ModelSlot> capsule = {ZX_MODEL_SLOT(GoalCapsuleGlassModel), ZX_MODEL_SLOT(GoalCapsuleBaseModel),
                                            ZX_MODEL_SLOT(GoalCapsuleButtonModel)};
    const std::vector<ModelSlot> switches = {ZX_MODEL_SLOT(SwitchBaseModel), ZX_MODEL_SLOT(SwitchButtonModel),
                                             ZX_MODEL_SLOT(SwitchBaseCollisionModel)};
    const std::vector<ModelSlot> rocket = {ZX_MODEL_SLOT(RocketBaseAction), ZX_MODEL_SLOT(RocketBaseCollisionModel),
                                           ZX_MODEL_SLOT(RocketCarrierActionH), ZX_MODEL_SLOT(RocketCarrierActionV),
                                           ZX_MODEL_SLOT(RocketFlameTexlist), ZX_MODEL_SLOT(RocketFlameFrames)};
    const std::vector<ModelSlot> jumpPanel = {ZX_MODEL_SLOT(JumpPanelBodyModel), ZX_MODEL_SLOT(JumpPanelPlateModel)};
    const std::vector<ModelSlot> airBox = {ZX_MODEL_SLOT(ItemBoxAirModel), ZX_MODEL_SLOT(ItemBoxAirIconNode)};
    const std::vector<ModelSlot> ironBall = {ZX_MODEL_SLOT(IronBallModel), ZX_MODEL_SLOT(IronBallPivotModel),
                                             ZX_MODEL_SLOT(IronBallChainModel)};
    const std::vector<ModelSlot> hintBox = {ZX_MODEL_SLOT(HintBoxModel), ZX_MODEL_SLOT(HintBoxScreenModel),
                                            ZX_MODEL_SLOT(HintBoxShadowModel)};
    static const std::vector<KindModelSlots> rows = {
        {"O BUBBLE", {ZX_MODEL_SLOT(BubbleTexlist), ZX_MODEL_SLOT(BubbleSpriteFrames), ZX_MODEL_SLOT(BubbleRippleModel)}},
        {"O BUBBLES", {ZX_MODEL_SLOT(BubbleTexlist), ZX_MODEL_SLOT(BubbleSpriteFrames)}},
        {"O AXPNL", dashPanel},
        {"O DUSH PANEL", dashPanel},
        {"O TOGE", spikes},
        {"O RELEASE", capsule},
        {"O RELEASE BOX", capsule},
        // The clear marker sets the capsule down once its level's flag is up.
        {"O CLROBJ", capsule},
        {"O SWITCH", switches},
        {"O DYNAMITE", {ZX_MODEL_SLOT(DynamiteModel)}},
        {"O EME P", {ZX_MODEL_SLOT(EmeraldPieceModel)}},
        {"CMN KUSA", {ZX_MODEL_SLOT(GrassModel), ZX_MODEL_SLOT(GrassCutModel), ZX_MODEL_SLOT(GrassPieceModel),
                      ZX_MODEL_SLOT(GrassTexlist)}},
        {"Rocket H", rocket},
        {"Rocket HS", rocket},
        {"Rocket V", rocket},
        {"Rocket VS", rocket},
        {"O ROCKET H", rocket},
        {"O ROCKET HS", rocket},
        {"O ROCKET V", rocket},
        {"O ROCKET VS", rocket},
        {"O JPanel", jumpPanel},
        {"O JUMP PANEL", jumpPanel},
        {"O ItemBoxAir", airBox},
        {"O ITEMBOX AIR", airBox},
        {"O IRONB", ironBall},
        {"O IRON BALL", ironBall},
        {"O HINT", hintBox},
        {"HINT BOX", hintBox},
        {"WALL", {}, KindModelSlots::kEveryLevel, "an invisible wall: collision only"},
    };
    RegisterKindModelSlots(rows);
}
