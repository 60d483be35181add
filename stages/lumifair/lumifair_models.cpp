#include "stages/lumifair/lumifair_models.h"

#include <vector>

#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "platform/kv/model.h"
#include "stages/lumifair/buyon.h"
#include "stages/lumifair/cart/cart.h"
#include "stages/lumifair/space_zone.h"

namespace {

using stand_in::Cylinder;
using stand_in::Sphere;

// One colour per kind, packed ARGB.
constexpr uint32_t kBuyonColour = 0xFF90F050u; // lime jelly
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

// ---- the space tunnel ----
//
// The tunnel's members have no collision but the satellite's, so each is
// sized to stand over the cart track its placing serves: the arches span a
// cart (the second's spot lights hang 18 either side of its middle, 17.5
// up), the lamps and the pole stand beside it, the bodies float round it.
// One colour per kind; every part of a kind is drawn in its colour.
constexpr uint32_t kArch1Colour = 0xFF9B59FFu;     // violet
constexpr uint32_t kArch2Colour = 0xFF5A3CC8u;     // indigo
constexpr uint32_t kLamp1Colour = 0xFFFFE066u;     // pale yellow
constexpr uint32_t kLamp2Colour = 0xFFFFA94Du;     // amber
constexpr uint32_t kPoleColour = 0xFF9AA5B1u;      // steel
constexpr uint32_t kPanelColour = 0xFF33D17Au;     // green
constexpr uint32_t kBodyColours[6] = {
    0xFF8B5A2Bu, 0xFFA0522Cu, 0xFF6B4226u, // the meteorites: browns
    0xFF3F88FFu, 0xFFE04F5Fu, 0xFF2EC4B6u, // the planets: blue, rose, teal
};
constexpr float kBodyRadii[6] = {12, 18, 25, 40, 60, 80};
constexpr uint32_t kShipColour = 0xFFE8E8F0u;      // white
constexpr uint32_t kSatelliteColour = 0xFFFFD700u; // gold
constexpr uint32_t kRocketColour = 0xFFFF4FC8u;    // magenta
constexpr uint32_t kSatelliteTurnFrames = 119;

// A node the display places itself: its own offset is not applied again.
ObjectNode* placedByDisplay(ObjectNode* node, Vec3 at) {
    node->position = at;
    node->flags |= kNodeNoTranslate;
    return node;
}

// An arch over the track: two posts and the bar across their tops.
ObjectNode* archNode(float halfWidth, float height, uint32_t colour) {
    const float post = 3;
    return stand_in::Group({stand_in::BoxNode({{-halfWidth + post, height / 2, 0}, {post, height / 2, post}}, colour),
                            stand_in::BoxNode({{halfWidth - post, height / 2, 0}, {post, height / 2, post}}, colour),
                            stand_in::BoxNode({{0, height, 0}, {halfWidth, post, post}}, colour)});
}

void bindSpaceZone() {
    SpaceZoneModels& m = SpaceModels;
    if (m.arch1 == nullptr) m.arch1 = archNode(35, 45, kArch1Colour);
    if (m.arch2 == nullptr) m.arch2 = archNode(30, 20, kArch2Colour);
    if (m.subArch == nullptr) {
        // The body hangs from the arch's bar; its spot light below it is
        // drawn apart, turned by the swing, so the body draws alone.
        m.subArch = stand_in::BoxNode({{0, 0, 0}, {4, 2, 4}}, kArch2Colour);
        m.subArch->flags |= kNodeNoChildren;
        m.subArch->child = stand_in::BoxNode({{0, -8, 0}, {2, 6, 2}}, kArch2Colour);
    }
    if (m.lamp1 == nullptr) m.lamp1 = stand_in::BoxNode(stand_in::Cylinder({0, 0, 0}, 4, 30), kLamp1Colour);
    if (m.lamp2 == nullptr) m.lamp2 = stand_in::BoxNode(stand_in::Cylinder({0, 0, 0}, 6, 20), kLamp2Colour);
    if (m.pole == nullptr) {
        // The post, and the beam at its top that the display turns.
        m.pole = stand_in::BoxNode(stand_in::Cylinder({0, 0, 0}, 3, 60), kPoleColour);
        m.pole->flags |= kNodeNoChildren;
        m.pole->child = placedByDisplay(stand_in::BoxNode({{0, 0, 20}, {2, 2, 20}}, kPoleColour), {0, 60, 0});
    }
    if (m.panel == nullptr) m.panel = stand_in::BoxNode({{0, 15, 0}, {20, 15, 1}}, kPanelColour);
    for (int k = 0; k < 6; ++k)
        if (m.bodies[k] == nullptr) m.bodies[k] = stand_in::BoxNode(Sphere({0, 0, 0}, kBodyRadii[k]), kBodyColours[k]);
    if (m.ship == nullptr) {
        // A hull along its heading (x) and the lights under it.
        m.ship = stand_in::BoxNode({{0, 0, 0}, {40, 8, 15}}, kShipColour);
        m.ship->child = stand_in::BoxNode({{0, 0, 0}, {10, 3, 10}}, kShipColour);
        m.ship->child->position = {0, -10, 0};
    }
    if (m.satellite == nullptr) {
        // Its two shapes: the body's sphere (radius 45) and the mast through
        // it (radius 15, 140 long), turning as one.
        ObjectNode* body = stand_in::BoxNode(Sphere({0, 0, 0}, 45), kSatelliteColour);
        body->child = stand_in::BoxNode({{0, 0, 0}, {15, 70, 15}}, kSatelliteColour);
        m.satellite = stand_in::Held(body, kSatelliteTurnFrames);
    }
    if (m.rocket == nullptr) {
        // The base alone, then its seven parts stacked above it and the arm
        // piece that the display draws eight times round the top.
        m.rocket = stand_in::BoxNode(stand_in::Cylinder({0, 0, 0}, 12, 6), kRocketColour);
        m.rocket->flags |= kNodeNoChildren;
        ObjectNode* last = nullptr;
        for (int k = 0; k < 7; ++k) {
            ObjectNode* part = stand_in::BoxNode(stand_in::Cylinder({0, 0, 0}, 9.0f - k, 8), kRocketColour);
            part->position = {0, 6.0f + 8.0f * k, 0};
            (last ? last->sibling : m.rocket->child) = part;
            last = part;
        }
        last->sibling = stand_in::BoxNode({{14, 62, 0}, {12, 1, 2}}, kRocketColour);
    }
    if (m.texlist == nullptr) m.texlist = stand_in::NoTextures();
}

void BindLumifairStandIns() {
    bindBuyon();
    bindCart();
    bindSpaceZone();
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
        // The panels and the stopper take their shapes from the stage data
        // (the race's and the park's), where their pictures are.
        {"O JUMP PANEL 4 CART", {ZX_MODEL_SLOT(CartPanelModels.jump), ZX_MODEL_SLOT(CartPanelModels.texlist)}},
        {"O Jump Cart", {ZX_MODEL_SLOT(CartPanelModels.jump), ZX_MODEL_SLOT(CartPanelModels.texlist)}},
        {"O DASH PANEL 4 CART", {ZX_MODEL_SLOT(CartPanelModels.dash), ZX_MODEL_SLOT(CartPanelModels.texlist)}},
        {"O Dash Cart", {ZX_MODEL_SLOT(CartPanelModels.dash), ZX_MODEL_SLOT(CartPanelModels.texlist)}},
        {"O CART STOPPER", {ZX_MODEL_SLOT(CartStopperData.action.object), ZX_MODEL_SLOT(CartStopperData.action.motion),
                            ZX_MODEL_SLOT(CartStopperData.collisionTemplate)}},
        // The space tunnel, in the park's act 0 and the race alike.
        {"O ARCH 1", {ZX_MODEL_SLOT(SpaceModels.arch1), ZX_MODEL_SLOT(SpaceModels.texlist)}},
        {"O ARCH 2", {ZX_MODEL_SLOT(SpaceModels.arch2), ZX_MODEL_SLOT(SpaceModels.subArch)}},
        {"O LIGHT 1", {ZX_MODEL_SLOT(SpaceModels.lamp1)}},
        {"O LIGHT 2", {ZX_MODEL_SLOT(SpaceModels.lamp2)}},
        {"O POLE", {ZX_MODEL_SLOT(SpaceModels.pole)}},
        {"O PANEL", {ZX_MODEL_SLOT(SpaceModels.panel)}},
        {"ARROW", {ZX_MODEL_SLOT(SpaceModels.panel)}},
        {"O METEORITE 1", {ZX_MODEL_SLOT(SpaceModels.bodies[0])}},
        {"O METEORITE 2", {ZX_MODEL_SLOT(SpaceModels.bodies[1])}},
        {"O METEORITE 3", {ZX_MODEL_SLOT(SpaceModels.bodies[2])}},
        {"O PLANET 1", {ZX_MODEL_SLOT(SpaceModels.bodies[3])}},
        {"O PLANET 2", {ZX_MODEL_SLOT(SpaceModels.bodies[4])}},
        {"O PLANET 3", {ZX_MODEL_SLOT(SpaceModels.bodies[5])}},
        {"O SHIP", {ZX_MODEL_SLOT(SpaceModels.ship)}},
        {"O SATELLITE", {ZX_MODEL_SLOT(SpaceModels.satellite)}},
        {"O ROCKET", {ZX_MODEL_SLOT(SpaceModels.rocket)}},
    };
    RegisterKindModelSlots(rows);
}
