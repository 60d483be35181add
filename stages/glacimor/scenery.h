#pragma once
// The fixed scenery the ice stage's object list places: boxes, posts,
// fences, trees, logs and boards on the common exec (one table row each),
// houses drawn without collision, smoke-like and dry plants through the
// sorted drawer, the giant bone stood on through its land node, and the
// pillars: a plain one, one with a land node, and one that breaks apart
// when struck.
#include <cstdint>

struct Task;
struct ObjectNode;

// The kinds of the common exec, in the table's order.
enum GlacimorSceneryKind : uint8_t {
    kSceneryHako, kSceneryEle, kSceneryFiw4m, kSceneryFiw5m, kSceneryFiw6m,
    kScenerySaku01, kScenerySaku01b, kScenerySaku02, kScenerySaku02b,
    kSceneryHouseA, kSceneryHouseB, kSceneryHouseC, kSceneryHouseD,
    kSceneryKi01, kSceneryKareki01, kSceneryKareki02, kSceneryKareki03,
    kSceneryBigIta, kSceneryMaruta, kSceneryCommonCount
};
constexpr int kSortedDecorations = 5; // "O MOKU A" .. "O DRY B"
constexpr int kPillarPieces = 8;

struct GlacimorSceneryModelSet {
    ObjectNode* common[kSceneryCommonCount];
    ObjectNode* decorations[kSortedDecorations];
    ObjectNode* bone;
    ObjectNode* pillarBase;   // the breakable pillar's base, stays
    ObjectNode* pillarTop;    // its whole top, until struck
    ObjectNode* pillarPieces[kPillarPieces];
    ObjectNode* pillar;       // "O_Hashra_C"
    ObjectNode* pillarDyn;    // "O_Hashra10C"
};
extern GlacimorSceneryModelSet GlacimorSceneryModels;

constexpr float kPillarSinkStep = 0.2f, kPillarSinkEnd = -10.0f;
constexpr int32_t kPillarSpinStep = 2048;
constexpr uint16_t kPillarStruck = 0x0100, kPillarPiecesGone = 0x0200;

// One main routine per common kind.
template <GlacimorSceneryKind Kind>
void SceneryMain(Task* task);

void SortedDecorationMain0(Task* task);
void SortedDecorationMain1(Task* task);
void SortedDecorationMain2(Task* task);
void SortedDecorationMain3(Task* task);
void SortedDecorationMain4(Task* task);
void SortedDecorationExec(Task* task);
void DrawSortedDecoration(Task* task);

void GiantBoneMain(Task* task);
void GiantBoneExec(Task* task);

void PillarBreakMain(Task* task);
void PillarBreakExec(Task* task);
void DrawPillarPiece(int32_t spin, float sink, float x, float y, float z, ObjectNode* model);
void PillarMain(Task* task);
// Other stages have their own of this name.
namespace glacimor {
void PillarExec(Task* task);
}
void PillarDynMain(Task* task);
void PillarDynExec(Task* task);
void PillarDestructor(Task* task);
