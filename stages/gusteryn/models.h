#pragma once
// The valley's object models, built into the program as boxes sized after
// the objects' collision: props, plants, bridges, rocks and their pieces,
// the goal gems, and stand-ins for the whirlwind's debris and rubble.

struct TexList;

// Fills GusterynProps, GusterynPlants, GusterynBridges and GusterynPieces
// (once; later calls do nothing). The hanging bridges draw from `objects`.
void BuildGusterynObjectModels(TexList* objects);
