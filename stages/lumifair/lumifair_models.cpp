#include "stages/lumifair/lumifair_models.h"

#include <vector>

#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "platform/kv/model.h"
#include "stages/lumifair/buyon.h"
#include "stages/lumifair/cart/cart.h"

namespace {

using stand_in::Cylinder;
using stand_in::Sphere;

// One colour per kind, packed ARGB.
constexpr uint32_t kBuyonColour = 0xFF40E0A0u; // jelly mint
constexpr uint32_t kBuyonEyeColour = 0xFF104030u;
constexpr uint32_t kCartColour = 0xFFE02020u;  // red
constexpr uint32_t kWheelColour = 0xFF202020u;

// Long enough for every frame the parts play.
constexpr uint32_t kHeldFrames = 60;

// The blob's parts: the body around its small collision (radius 5, about
// 9.5 high) while it hops, around its inflated one (10.61 round, 32.8 high)
// while it inflates, chases and deflates; two eyes and a mouth on its front.
void bindBuyon() {
    BuyonModelSet& m = BuyonModels;
    ObjectNode* small = stand_in::BoxNode(Cylinder({0, 0, 0}, 5, 9.5f), kBuyonColour);
    ObjectNode* inflated = stand_in::BoxNode(Cylinder({0, 0, 0}, 10.61f, 32.8f), kBuyonColour);
    const stand_in::Extent faces[3] = {Sphere({-4, 7, -2}, 1), Sphere({-4, 7, 2}, 1), {{-4.5f, 4, 0}, {0.5f, 0.5f, 1.5f}}};
    for (int group = 0; group < kBuyonGroups; ++group) {
        if (m.parts[0][group] == nullptr) m.parts[0][group] = stand_in::Held(group == 0 ? small : inflated, kHeldFrames);
        for (int part = 1; part < kBuyonParts; ++part) {
            if (m.parts[part][group] != nullptr) continue;
            stand_in::Extent at = faces[part - 1];
            if (group != 0) at.centre = {at.centre.x * 2.1f, at.centre.y * 3.4f, at.centre.z * 2.1f};
            m.parts[part][group] = stand_in::Held(stand_in::BoxNode(at, kBuyonEyeColour), kHeldFrames);
        }
    }
    if (m.texlist == nullptr) m.texlist = stand_in::NoTextures();
    if (m.jelly == nullptr) {
        // The rest shape's rings, joined ring to ring by quads.
        Vec3 rest[kBuyonBodyVerts];
        BuyonRestBody(rest);
        std::vector<int16_t> quads;
        for (int r = 0; r + 1 < kBuyonRings; ++r) {
            for (int k = 0; k < kBuyonRingSize; ++k) {
                const int next = (k + 1) % kBuyonRingSize;
                for (int v : {r * kBuyonRingSize + k, r * kBuyonRingSize + next, (r + 1) * kBuyonRingSize + k,
                              (r + 1) * kBuyonRingSize + next})
                    quads.push_back(static_cast<int16_t>(v));
            }
        }
        m.jelly = stand_in::Quads(rest, quads, kBuyonColour);
    }
}

// The carts around their collision sphere (radius 10; 16 for the larger
// drivers), each variant raised by its ride height, with two wheels the
// cart turns, ten wreck pieces and a marker over an empty cart.
void bindCart() {
    CartModelSet& m = CartModels;
    for (int v = 0; v < 3; ++v) {
        if (m.body[v] != nullptr) continue;
        const float size = v == 0 ? 10 : 16;
        ObjectNode* wheels[2] = {stand_in::BoxNode({{0, -size * 0.4f, size * 0.6f}, {3, 3, 1}}, kWheelColour),
                                 stand_in::BoxNode({{0, -size * 0.4f, -size * 0.6f}, {3, 3, 1}}, kWheelColour)};
        m.body[v] = stand_in::Group({stand_in::BoxNode({{0, 0, 0}, {size, size * 0.4f, size * 0.6f}}, kCartColour),
                                     wheels[0], wheels[1]});
        m.wheels[v][0] = wheels[0];
        m.wheels[v][1] = wheels[1];
    }
    for (ObjectNode*& piece : m.pieces)
        if (piece == nullptr) piece = stand_in::BoxNode(Sphere({0, 0, 0}, 2), kCartColour);
    if (m.emptyMarker == nullptr) m.emptyMarker = stand_in::BoxNode({{0, 12, 0}, {1, 2, 1}}, kCartColour);
    if (m.texlist == nullptr) m.texlist = stand_in::NoTextures();
}

void BindLumifairStandIns() {
    bindBuyon();
    bindCart();
}

bool allBuyonPartsBound() {
    for (const auto& part : BuyonModels.parts)
        for (const Action* a : part)
            if (a == nullptr) return false;
    return true;
}

} // namespace

void RegisterLumifairModelBinding() {
    RegisterSlotBinder(SlotSource::StandIn, BindLumifairStandIns);
    const std::vector<ModelSlot> cart = {
        ZX_MODEL_SLOT(CartModels.body[0]),     ZX_MODEL_SLOT(CartModels.body[1]),   ZX_MODEL_SLOT(CartModels.body[2]),
        ZX_MODEL_SLOT(CartModels.wheels[0][0]), ZX_MODEL_SLOT(CartModels.pieces[0]), ZX_MODEL_SLOT(CartModels.emptyMarker),
        ZX_MODEL_SLOT(CartModels.texlist)};
    // The race's list writes the cart's name in small letters.
    const std::vector<KindModelSlots> rows = {
        {"E BUYON", {{"BuyonModels.parts", allBuyonPartsBound}, ZX_MODEL_SLOT(BuyonModels.texlist),
                     ZX_MODEL_SLOT(BuyonModels.jelly)}},
        {"E CART", cart},
        {"E Cart", cart},
    };
    RegisterKindModelSlots(rows);
}
