#pragma once
// The garden's debug pages: 26 task functions, each showing one side of a
// chosen creature (its numbers, skills, type, shape, affection, parts,
// flags, medal, colour, behaviours, motion) or trying out a sound, in the
// debug text, and changing it from the third controller port. Every garden
// stage start builds the table anew; nothing in the game lists it or starts
// a page, so the pages serve whoever runs one from the table.
#include <cstdint>

struct Task;
using DebugPageFunc = void (*)(Task*);

enum DebugPageKind : uint32_t { kDebugPageCreature = 0, kDebugPageSound = 1 };

struct DebugPageEntry {
    uint32_t kind;  // DebugPageKind
    DebugPageFunc page;
    const char* label;
};

constexpr int32_t kDebugPageSlots = 256;
constexpr int32_t kDebugPageCount = 26;
struct DebugPageTable {
    DebugPageEntry entries[kDebugPageSlots];
    int32_t count;
};
extern DebugPageTable DebugPages;

// The debug port (the third: its pad id is 6 a port) and its buttons.
constexpr int32_t kDebugPort = 2, kDebugPadId = 6 * kDebugPort;
constexpr uint32_t kDebugBack = 0x02, kDebugApply = 0x04, kDebugUp = 0x10, kDebugDown = 0x20;
constexpr uint32_t kDebugLeft = 0x40, kDebugRight = 0x80, kDebugAll = 0x400;
// The page task's main work: mode 1 is back in the list; the cursor is the
// sub-mode byte and the chosen creature's index among the world's creatures
// is the signed spare half-word.
constexpr int8_t kDebugPageBackInList = 1;

void AL_BuildDebugPageTable();
void AL_ReturnFromDebugMenu(Task* page);
// The page of a label, or null.
const DebugPageEntry* AL_FindDebugPage(const char* label);

// The affection page ("LIKE"); the others are reached through the table.
void AL_DebugAffectionScreen(Task* page);
