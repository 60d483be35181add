/*
 * Builds the box and quad models that the mission objects are drawn with. The first call of
 * MissionModels() runs Build(), and later calls hand back the same constant set. Flags and signs
 * are made by Pair(), which hangs a second node under the first.
 */
#include "frontend/missions/mission_models.h"

#include "platform/kv/model.h"
#include "stages/common/box_models.h"

namespace {

using box_models::Box;
using box_models::NodeOf;
using box_models::QuadGrid;
using box_models::StillAction;

constexpr float kPersonHalfHeight = 8.0f;

// A node drawing `first`, then `second` beside it.
ObjectNode* Pair(ObjectNode* first, ObjectNode* second) {
    // Any child `first` already had is lost, so pass it a fresh node.
    first->child = second;
    return first;
}

MissionModelSet Build() {
    MissionModelSet s{};
    s.coin = NodeOf(QuadGrid({-4.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 8.0f}, {8.0f, 0.0f, 0.0f}, 1, 1,
                             MissionPicture::Coin));
    for (uint32_t i = 0; i < kMissionFlagPictures; ++i) {
        const uint32_t picture = MissionPicture::Flag00 + i;
        s.flag[i] = Pair(NodeOf(QuadGrid({0.0f, 12.0f, 0.0f}, {0.0f, -5.0f, 0.0f}, {6.0f, 0.0f, 0.0f}, 1, 1, picture)),
                         NodeOf(Box(0.25f, 12.0f, 0.25f, picture)));
    }
    s.goal = NodeOf(QuadGrid({-5.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 0.0f}, 1, 1,
                             MissionPicture::Target));
    for (uint32_t i = 0; i < kMissionSignPictures; ++i) {
        const uint32_t picture = MissionPicture::Signboard0 + i;
        // The board at z -0.35 lies 0.05 in front of the post's face at -0.3, so the two do not
        // overlap.
        s.sign[i] = Pair(NodeOf(QuadGrid({-5.0f, 12.0f, -0.35f}, {0.0f, -6.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 1, 1, picture)),
                         NodeOf(Box(0.4f, 12.0f, 0.3f, MissionPicture::SignFrame)));
    }
    s.person = NodeOf(Box(3.0f, 2.0f * kPersonHalfHeight, 2.0f, 0));
    // Lowering the 16-tall box by 8 puts the origin at its middle.
    s.person->position.y = -kPersonHalfHeight;
    // The card stands on its position, a tenth thick.
    s.card = StillAction(NodeOf(Box(5.0f, 14.0f, 0.05f, MissionPicture::CardFront)), kMissionCardFrames);
    return s;
}

} // namespace

const MissionModelSet& MissionModels() {
    static const MissionModelSet set = Build();
    return set;
}
