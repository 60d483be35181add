// The attractions' models, built into the program as boxes in the stage's
// object texture list, and the small helpers the attractions share.
#include <cmath>
#include <numbers>

#include "core/math/game_math.h"
#include "core/task.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/common/box_models.h"
#include "stages/lumifair/attractions/attractions.h"

// The pointers start out null, and the drawing code in games.cpp takes null to mean nothing to
// draw, so tasks may run before the models are bound.
LumifairAttractionModelSet LumifairAttractionModels{};

bool Player0Within(const TaskWork* tw, float reach) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    // Comparing squares avoids the root. Height counts, and a player at exactly the reach is
    // outside.
    return dx * dx + dy * dy + dz * dz < reach * reach;
}

// Heading 0 is +z and 0x4000 is +x. Towards -x the angle is -16384, which the mask turns into
// 0xC000. Two equal points give 0.
int32_t HeadingTo(const Vec3& from, const Vec3& to) {
    const float a = std::atan2(to.x - from.x, to.z - from.z);
    return static_cast<int32_t>(a * 32768.0f / std::numbers::pi_v<float>) & 0xFFFF;
}

void TurnAboutY(float& x, float& z, int32_t a) {
    const float c = kvCos(a), s = kvSin(a);
    // Both results are worked out before either reference is written, as each needs the old x and
    // z. A turn of 0x4000 takes (0, 1) to (1, 0), and the same turn negated undoes it.
    const float nx = x * c + z * s, nz = -x * s + z * c;
    x = nx;
    z = nz;
}

namespace {

using namespace box_models;

// This overwrites the parent's child link, so a second call on the same parent would drop the
// first child. Further children are chained through sibling instead. The child is returned so that
// deeper levels can be built on it.
ObjectNode* Child(ObjectNode* parent, ObjectNode* child, Vec3 at) {
    child->position = at;
    parent->child = child;
    return child;
}

} // namespace

void BindLumifairAttractionModels() {
    LumifairAttractionModelSet& m = LumifairAttractionModels;
    // The first slat is the first model made, so it doubles as the mark that binding is done;
    // later calls keep the existing nodes.
    if (m.doorSlats[0] != nullptr) return;
    m.doorSlats[0] = BoxNode(1.0f, 39.0f, 23.0f, 70);
    m.doorSlats[1] = BoxNode(1.0f, 40.0f, 20.0f, 71);
    m.doubleDoor = BoxNode(40.0f, 80.0f, 3.75f, 72);
    ObjectNode* leafA = Child(m.doubleDoor, BoxNode(20.0f, 80.0f, 1.5f, 73), {-40.0f, 0.0f, 0.0f});
    leafA->sibling = BoxNode(20.0f, 80.0f, 1.5f, 73);
    leafA->sibling->position = {40.0f, 0.0f, 0.0f};
    m.carouselPlatform = BoxNode(170.0f, 5.0f, 170.0f, 74);
    m.carouselColumn = BoxNode(20.0f, 120.0f, 20.0f, 75);
    m.carouselHorse = BoxNode(6.0f, 20.0f, 14.0f, 76);
    m.pirateShip = BoxNode(10.0f, 340.0f, 10.0f, 77);
    ObjectNode* arm = Child(m.pirateShip, BoxNode(4.0f, 115.0f, 4.0f, 78), {0.0f, 335.0f, 0.0f});
    ObjectNode* seat = Child(arm, BoxNode(60.0f, 10.0f, 25.0f, 79), {0.0f, -115.0f, 0.0f});
    seat->sibling = BoxNode(60.0f, 4.0f, 25.0f, 80);
    m.roof = BoxNode(186.0f, 6.0f, 186.0f, 81);
    m.floatBody = BoxNode(20.0f, 6.0f, 20.0f, 82);
    m.flyer = BoxNode(30.0f, 6.0f, 30.0f, 83);
    m.foothold = BoxNode(38.0f, 6.0f, 38.0f, 84);
    m.pitFrame = BoxNode(45.0f, 4.0f, 30.0f, 85);
    m.pitLid = BoxNode(22.5f, 2.0f, 30.0f, 86);
    m.pitLid->position = {-22.5f, 4.0f, 0.0f};
    ObjectNode* catapult = BoxNode(60.0f, 6.0f, 22.0f, 87);
    // DisplayCatapult finds the parts by this order: seat A first, seat B as its sibling, an arrow
    // under each. It overwrites the x values of 18 and -18 when drawing.
    ObjectNode* seatA = Child(catapult, BoxNode(9.0f, 4.0f, 20.0f, 88), {18.0f, 6.0f, 0.0f});
    Child(seatA, BoxNode(2.0f, 1.0f, 12.0f, 89), {0.0f, 4.0f, 0.0f});
    seatA->sibling = BoxNode(9.0f, 4.0f, 20.0f, 88);
    seatA->sibling->position = {-18.0f, 6.0f, 0.0f};
    Child(seatA->sibling, BoxNode(2.0f, 1.0f, 12.0f, 89), {0.0f, 4.0f, 0.0f});
    // The catapult is an action rather than a bare node, because LumifairCatapultMain steps its
    // frame and takes the wrap from its motion's frame count.
    m.catapult = StillAction(catapult, 60);
    m.pin = BoxNode(3.0f, 20.0f, 3.0f, 90);
    // The height of 85 goes with kGateShape and with kGateRise times kGateRiseFrames in games.cpp;
    // change them together.
    m.gate = BoxNode(80.0f, 85.0f, 3.9f, 91);
    m.board = BoxNode(31.0f, 40.0f, 31.0f, 92);
    m.ball = BoxNode(6.0f, 12.0f, 6.0f, 93);
    // The task's position is the ball's centre, one radius above the ground, so the 12 high box is
    // lowered by 6.
    m.ball->position = {0.0f, -6.0f, 0.0f};
    m.barrel = BoxNode(2.5f, 6.0f, 2.5f, 94);
    for (int k = 0; k < 5; ++k) m.debris[k] = BoxNode(1.0f, 1.0f, 0.5f, 94);
    m.shutter = BoxNode(68.0f, 64.56f, 1.9f, 96);
    m.monitor = BoxNode(15.0f, -36.0f, 4.0f, 97);
    Child(m.monitor, BoxNode(5.0f, 10.0f, 5.0f, 98), {18.0f, -10.0f, 0.0f});
    const float plants[8][3] = {{2.125f, 47.4f, 50.0f}, {3.625f, 47.4f, 9.0f}, {8, 8, 8}, {8, 8, 8},
                                {6, 6, 6},              {6, 6, 6},            {10, 8, 4}, {10, 8, 4}};
    // The eight plants take textures 100 to 107, right up to the bow window's 108.
    for (int k = 0; k < 8; ++k) m.plants[k] = BoxNode(plants[k][0], plants[k][1], plants[k][2], 100 + static_cast<uint32_t>(k));
    m.bowWindow = BoxNode(40.0f, 60.0f, 10.0f, 108);
    m.girder = BoxNode(60.0f, 8.0f, 6.0f, 109);
    m.lamp = BoxNode(2.0f, 60.0f, 2.0f, 110);
    ObjectNode* light = Child(m.lamp, BoxNode(0.1f, 0.1f, 0.1f, 111), {-8.0f, 58.0f, 0.0f});
    light->sibling = BoxNode(0.1f, 0.1f, 0.1f, 111);
    light->sibling->position = {8.0f, 58.0f, 0.0f};
    m.lampGlow = BoxNode(4.0f, 8.0f, 0.5f, 112);
    m.candles[0] = BoxNode(6.0f, 18.0f, 6.0f, 113);
    m.candles[1] = BoxNode(5.0f, 13.0f, 5.0f, 113);
    m.candleGlow = BoxNode(2.0f, 4.0f, 0.5f, 114);
    // Each flag has its own node because the textures differ, 115 to 117.
    for (int k = 0; k < 3; ++k) m.flags[k] = StillAction(BoxNode(1.0f, 60.0f, 1.0f, 115 + static_cast<uint32_t>(k)), 60);
    m.flagLamp = BoxNode(2.0f, 4.0f, 2.0f, 118);
}
