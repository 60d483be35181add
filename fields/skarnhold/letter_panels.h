#pragma once
// The castle interior's floor puzzle: six letter panels to be stepped on in
// one order. A wrong panel drops a washbasin on the player's head and deals
// the letters anew; six right panels in a row set flag 40, which opens the
// villain's doors of variant 3.
#include <cstdint>

struct Task;

void ObjTaraiMain(Task* task); // "O TARAI"

constexpr int32_t kLetterPanelsSolvedFlag = 40;
constexpr int32_t kLetterPanelCount = 6;

// The order to press, by symbol; symbol 1 stands on two panels.
extern const uint8_t kLetterPanelSequence[kLetterPanelCount];
// The symbol each panel shows, dealt anew by each shuffle.
extern uint8_t LetterPanelSymbols[kLetterPanelCount];
// Deals the sequence's symbols to the panels in a random order.
void ShuffleLetterPanels();

// The washbasins a miss drops, chosen by one random value.
enum class BasinKind : uint8_t { Tumbling = 0, Rocking = 1, Large = 2 };
BasinKind BasinKindFor(float r);
// Where a basin lands: the player's recorded height plus how far above the
// feet the head of `character` is.
float BasinHeadHeight(float feetY, uint32_t character, float bodyHeight);
