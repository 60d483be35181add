#pragma once
// The stand-ins of Ryn's scenes. Her shopping bag in Vellgrove, one action
// for each of her event actions it follows (drawn from "FPACK"), and the
// robot figure that chases her and Zibex in her daydream (from
// "EV_Z_MZBODY"). The small bird's three models (from "VER1_WING" to
// "VER3_WING"): a body under two raised wings of 28 thin boxes each, 57
// nodes, so the joined actor's seams (nodes 47/48 and 55/56, both in the
// second wing) close between real boxes; and the actions the bird plays
// while Ryn holds it, each as long as the action of hers it goes with. The
// bird's pendant, a locket on a chain (from "LOCKET").
#include <cstdint>

struct Action;
struct ObjectNode;

// The bag's actions follow Ryn's A-E and G-K, each of the length of hers.
constexpr int kDaydreamBagActions = 10;
constexpr uint32_t kDaydreamBagFrames[kDaydreamBagActions] = {32, 13, 5, 81, 5, 33, 20, 5, 55, 30};

constexpr int kBirdModels = 3;
constexpr int kBirdNodes = 57;
// The bird's actions as the bird falls to Ryn: B1-B8 of its second model,
// B9 of its third.
constexpr int kFallenBirdActions = 9;
constexpr uint32_t kFallenBirdFrames[kFallenBirdActions] = {30, 5, 60, 70, 32, 5, 45, 5, 32};

// The bird's actions in Ryn's arms on Skarnhold, A to G of its first model.
constexpr int kSkarnholdBirdActions = 7;
constexpr uint32_t kSkarnholdBirdFrames[kSkarnholdBirdActions] = {40, 30, 21, 5, 31, 5, 32};

// The bird on Skarnhold's deck: B30 and B33 of its second model, B31 and
// B32 of its first.
constexpr int kDeckBirdActions = 4;
constexpr uint32_t kDeckBirdFrames[kDeckBirdActions] = {32, 30, 31, 32};

// The bird as Ryn finds its pendant back in Vellgrove: W41 to W43 of its
// first model.
constexpr int kPendantBirdActions = 3;
constexpr uint32_t kPendantBirdFrames[kPendantBirdActions] = {32, 30, 30};
// The pendant's motion, whose first pose the close-up holds.
constexpr uint32_t kPendantFrames = 11;

// The bird's family on Skarnhold's deck, the pink bird (from "WING_P") and
// the grey one (from "WING_T"): one shape, a body under two wings of 22
// thin boxes each, 45 nodes, so the joined actors' seams (nodes 35/36 and
// 43/44, in the second wing) close between real boxes.
constexpr int kFamilyBirdNodes = 45;
// The blue bird as its family is found: W1 flying (30 frames), W2 struck
// by the robot's shot (50) and W3 falling (30), of its second model.
constexpr int kFamilyDayBirdActions = 3;
constexpr uint32_t kFamilyDayBirdFrames[kFamilyDayBirdActions] = {30, 50, 30};
// The blue bird's fourth model (from "VER4_WING"), of the first's shape, as
// it lies stunned after the robot's fall and comes to: V1 lying (30
// frames), V2 coming to (60) and V3 flying (60).
constexpr int kWakingBirdActions = 3;
constexpr uint32_t kWakingBirdFrames[kWakingBirdActions] = {30, 60, 60};

struct RynSceneFigures {
    Action* bag[kDaydreamBagActions];
    Action* robotFigure;
    ObjectNode* bird[kBirdModels]; // versions 1 to 3
    Action* fallenBird[kFallenBirdActions];
    Action* birdFollows; // its second model, 30 frames: flying at Ryn's shoulder
    Action* birdShown;   // its first model, 31 frames: held out on her hand
    Action* skarnholdBird[kSkarnholdBirdActions];
    Action* deckBird[kDeckBirdActions]; // B30 to B33
    Action* skyGem;                     // the sky gem Graxol keeps, 32 frames, from "GEM_SKY"
    ObjectNode* zibexPart;              // the part Zibex's model takes as he challenges Q-702
    Action* pendantBird[kPendantBirdActions];
    Action* pendant; // on its chain, from "LOCKET"
    Action* familyDayBird[kFamilyDayBirdActions]; // W1 to W3
    Action* pinkBirdFlies;                         // WP, 30 frames
    Action* greyBirdFlies;                         // WG, 30 frames
    ObjectNode* fourthBird;                        // version 4
    Action* wakingBird[kWakingBirdActions];        // V1 to V3
};
extern RynSceneFigures RynSceneFigureSlots;
