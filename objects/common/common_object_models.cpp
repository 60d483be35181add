#include "objects/common/common_object_models.h"

#include <vector>

#include "core/bind/data_modules.h"
#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "enemies/misc/markers.h"
#include "objects/common/bubbles.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/common/springs.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/effect_tasks.h"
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

} // namespace

void RegisterCommonObjectBinding() {
    RegisterSlotBinder(SlotSource::Library, BindCommonObjects);
    RegisterSlotBinder(SlotSource::StandIn, BindBubbleStandIns);
    static const std::vector<KindModelSlots> rows = {
        {"O BUBBLE", {ZX_MODEL_SLOT(BubbleTexlist), ZX_MODEL_SLOT(BubbleSpriteFrames), ZX_MODEL_SLOT(BubbleRippleModel)}},
        {"O BUBBLES", {ZX_MODEL_SLOT(BubbleTexlist), ZX_MODEL_SLOT(BubbleSpriteFrames)}},
    };
    RegisterKindModelSlots(rows);
}
