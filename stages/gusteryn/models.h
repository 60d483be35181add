#pragma once
// The valley's object models, built into the program as boxes sized after
// the objects' collision: props, plants, bridges, rocks and their pieces,
// and the goal gems.

struct TexList;

// Fills GusterynProps, GusterynPlants, GusterynBridges and GusterynPieces
// (once; later calls do nothing). The hanging bridges draw from `objects`.
void BuildGusterynObjectModels(TexList* objects);
