/*
 * Keeps four task pointers and sets them all to null on request.
 */
#include "fields/skarnhold/npcs.h"

struct Task;

namespace {
Task* SkarnholdNpcTable[4];
}

void ClearSkarnholdNpcTable() {
    for (Task*& t : SkarnholdNpcTable) t = nullptr;
}
