#pragma once
// The ruin's grass: three tufts that sway when the player runs through them
// ("KusaA", "KusaB", "KusaC"), undergrowth that throws up a leaf on every
// pass the player runs through it ("Shitakusa"), and grass on the cliff
// faces that only stands there ("GakeKusa").
//
// Grass (TaskWork): workIntA its kind (0-3), objectFloat the sway frame,
// workFloatB the sway speed. Leaf: objectFloat the floor of its fall,
// workFloatA its upward speed, workIntB its spin. Cliff grass: objectPtr its
// tree, workPtrB a texture list to load (null when none).
#include <cstdint>

struct Action;
struct Model;
struct ObjectNode;
struct Task;

enum RuinGrassKind : int32_t { kGrassKusaA = 0, kGrassKusaB = 1, kGrassKusaC = 2, kGrassShitakusa = 3 };
constexpr float kGrassSwaySpeeds[3] = {0.5f, 0.8f, 1.0f};
constexpr float kGrassSwaySlow = 0.02f, kGrassFrames = 8.0f, kGrassWrapAt = 7.0f;
constexpr float kLeafMinSpeed = 0.1f, kLeafThrow = 3.0f, kLeafFlutter = -0.25f;

void GrassAMain(Task* task);
void GrassBMain(Task* task);
void GrassCMain(Task* task);
void UnderGrassMain(Task* task);
void InitGrass(Task* task);
// The garden has grass of its own under the same names.
namespace vinecrypt {
void GrassExec(Task* task);
void DrawGrass(Task* task);
} // namespace vinecrypt
void GrassLeafExec(Task* task);
void DrawGrassLeaf(Task* task);
void CliffGrassMain(Task* task);

struct RuinGrassModels {
    Action* tufts[3];     // 8-frame sways
    ObjectNode* under;
    ObjectNode* cliff;
    Model* leaf;
};
extern RuinGrassModels RuinGrass;
