#include "core/bind/character_tables.h"

#include <cstdint>
#include <iterator>

#include "core/bind/data_modules.h"

NodeTriple ZibexNodeTriple;
NodeTriple TorvyNodeTriples[2];
NodeTriple BrakklodNodeTriple;
NodeTriple RynNodeTriple;
NodeTriple GubNodeTriple;
Model* ZibexModelLists[3][4];
Model* BrakklodModelList[3];
Model* GubModelPair[2];
Action* ZibexBoardActions[23];
Action* TorvyBoardActions[21];
ObjectNode* GubLureTrees[5];
ObjectNode* Q702PartList[10];

namespace {

constexpr int kNone = -1; // a null entry of a list

template <class T, size_t N>
void bind(T* (&out)[N], const char* exportName, const int (&elements)[N]) {
    for (size_t i = 0; i < N; ++i) {
        out[i] = elements[i] == kNone ? nullptr
                                      : DataExport<T>(DataModule::Chr, exportName, static_cast<uint32_t>(elements[i]));
    }
}

} // namespace

void BindCharacterTables() {
    bind(ZibexNodeTriple.nodes, "___ZIBEX_OBJECTS", {50, 52, 51});
    bind(TorvyNodeTriples[0].nodes, "___FENNO_OBJECTS", {6, 9, 8});
    bind(TorvyNodeTriples[1].nodes, "___FENNO_OBJECTS", {7, 10, 11});
    bind(BrakklodNodeTriple.nodes, "___BRAKKLOD_OBJECTS", {51, 53, 52});
    bind(RynNodeTriple.nodes, "___RYN_OBJECTS", {26, 28, 27});
    bind(GubNodeTriple.nodes, "___GUB_OBJECTS", {22, 23, 24});
    bind(ZibexModelLists[0], "___ZIBEX_MODELS", {2, 4, 3, 0});
    bind(ZibexModelLists[1], "___ZIBEX_MODELS", {5, 7, 6, 1});
    bind(ZibexModelLists[2], "___ZIBEX_MODELS", {9, 8, 9, 8});
    bind(BrakklodModelList, "___BRAKKLOD_MODELS", {6, 4, 5});
    bind(GubModelPair, "___GUB_MODELS", {1, 0});
    bind(ZibexBoardActions, "___ZIBEX_ACTIONS",
         {kNone, 77, 78, 80, 79, 73, 74, 75, 76, 81, 82, kNone, kNone, kNone, 83, 84, 112, 112, 85, 110, 111, 86,
          kNone});
    bind(TorvyBoardActions, "___FENNO_ACTIONS",
         {kNone, 107, 107, 102, 101, 106, 103, 105, 104, kNone, 100, kNone, kNone, kNone, 108, 109, 107, 107, 107, 107,
          kNone});
    bind(GubLureTrees, "___GUB_OBJECTS", {37, 39, 38, 40, 41});
    bind(Q702PartList, "___Q702_OBJECTS", {7, 8, 9, 10, 11, 14, 15, 16, 17, kNone});
}
