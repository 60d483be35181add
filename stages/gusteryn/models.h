#pragma once
// The valley's object models, built into the program as boxes sized after
// the objects' collision: props, plants, bridges, rocks and their pieces,
// and the goal gems.

// Fills GusterynProps, GusterynPlants, GusterynBridges and GusterynPieces
// (once; later calls do nothing).
void BuildGusterynObjectModels();
