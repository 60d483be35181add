#pragma once
// The act-1 collapse: once player 0 is past the breaking point a front
// sweeps the deck; the marked pieces of the act's land fall as copies, and
// every object behind the front slides away (CollapseFrontReached).
#include <cstdint>

struct LandTable;
struct Task;

// Land group bits of the act-1 table: pieces that fall, pieces that hide.
constexpr uint32_t kCollapsePieceGroup = 0x2;
constexpr uint32_t kCollapseHiddenGroup = 0x4;
constexpr float kCollapseFrontIdle = -9999.0f;

extern float CollapseFrontX, CollapseFrontY;
// The act-1 land table the collapse edits; the stage data points it at
// its own table (null: nothing to collapse).
extern LandTable* CollapseLandTable;

void PrepareDeckCollapse();
void HideCollapseGroup();
int32_t CollapseFrontReached(float x, float y, float z);
void DeckCollapseTask(Task* task);
void CreateCollapsePieces(Task* task);
void CollapsePieceMain(Task* task);
void DrawCollapsePiece(Task* task);
// Puts back what the collapse changed in the act-1 land (the group masks
// and the pieces' node flags), so the next visit starts whole.
void RestoreCollapseLand();
