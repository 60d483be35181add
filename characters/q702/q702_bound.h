#pragma once
// Q-702's rows of the character library's bound tables (q702_bound.cpp).
#include <cstdint>

struct Action;
struct ModelMaterial;
struct ObjectNode;

namespace q702 {

struct BoundMotionRow {
    Action* action;
    uint8_t nodeNumber;
    int8_t playMode;
    uint16_t nextMotion;
    float blendStep;
    float frameStep;
};

uint32_t BoundMotionRows();
BoundMotionRow BoundMotion(uint32_t row);
// His six gun actions, by aiming direction.
Action* BoundGunAction(int32_t index);
// The gun nodes of his body (his part list), ended by a null.
ObjectNode* const* BoundGunNodes();

// The objects and materials of his library tables that his code reads by
// number: objects 2 (booster), 4 (shot ring), 6 (trail piece), 12 (turret
// node), 13 (jet flame) and 28 (gun node), materials 1 to 5. Filled from the
// character library when it is loaded (BindQ702Data); without it they stay
// as they are (null, or what a test put there).
constexpr int kBoundObjects = 29;
constexpr int kBoundMaterials = 6;
struct Q702Data {
    ObjectNode* objects[kBoundObjects];
    ModelMaterial* materials[kBoundMaterials];
};
extern Q702Data BoundData;
void BindQ702Data();

} // namespace q702
