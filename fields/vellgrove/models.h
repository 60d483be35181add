#pragma once
// Vellgrove's object trees that its data libraries do not carry, built into
// the program as stand-ins: boxes sized after each kind's collision, one
// colour per kind, so a frame tells them apart. Built on first use.
#include "core/draw/stand_in_models.h"

struct ObjectNode;
struct TaskWork;
struct TexList;

struct VellgroveLiftTrees {
    // The cabin: its frame (back wall, sides, roof; open at the front, z 0,
    // the cabin lying toward -z) as the root, then one door side's inner leaf
    // as its child with the outer leaf as that leaf's sibling. Each leaf is
    // drawn from its place at the middle of the doorway.
    ObjectNode* cabin;
    // The elevator box: floor, back wall, sides and roof as the root (its
    // floor is what a player stands on), and one door leaf of half width 5
    // as its child.
    ObjectNode* box;
    // The shaft platform: a slab of two materials, both recoloured by the
    // out-of-service look.
    ObjectNode* platform;
};
const VellgroveLiftTrees& LiftTrees();

// Fills HotelDoorObjectA and HotelDoorObjectB (once): each a leaf of half
// size (6.25, 12.5, 1) about its own centre, drawn four times, with the jambs
// and posts as its sibling. Tree A is the lighter one.
void BindHotelDoorTrees();

// The big clock: its face as the root, the minute hand as its child and the
// hour hand as that hand's sibling, each hand's node placed at its pivot.
ObjectNode* ClockTree();

// Makes the common stage objects' texture list current and pushes a matrix
// at the object's place, turned by its yaw: the start of every draw here.
void PushPlacedFrame(const TaskWork* tw);

// The loaded texture list of one of the field's packs, by name: the act
// groups first, then the field's object packs; null when none is loaded.
TexList* VellgroveFieldPack(const char* name);
// Makes that list current, or the common stage objects' list without it.
void UseVellgroveFieldPack(const char* name);

// A model of solid boxes, one mesh of quads, in one colour.
Model* BoxesModel(std::initializer_list<stand_in::Extent> boxes, uint32_t colour);

// A car of kind 0-3 in colour 0-5 (the colour shows on kinds 0 and 3 only):
// the body, its front toward -x, centred on its middle; the collision model
// is the same body 13 along +x, where the car's box stands.
struct CarTrees {
    ObjectNode* body;
    ObjectNode* collision;
};
CarTrees CarTree(int kind, int colour);

// The story gates' trees: each a root with parts as its child chain, in the
// order the gate draws them.
struct VellgroveGateTrees {
    ObjectNode* officeFrame;        // posts and lintel of the double door
    ObjectNode* officeLeaves[2];    // right and left halves, from their hinges at x +20 and -20
    ObjectNode* barricadeBoards[2]; // lower and upper boards of one section
    ObjectNode* buttonBase;         // its lamp is material 0
    ObjectNode* buttonCap;
    ObjectNode* jackorraFrame;
    ObjectNode* jackorraLeaves[2]; // from their hinges
    ObjectNode* stationWall;
    ObjectNode* streetBarrier;
    ObjectNode* streetCarPart;
    ObjectNode* streetCollision; // the barricade's land, about its place
};
const VellgroveGateTrees& GateTrees();

// The station's train car: floor, back wall, roof and the front between
// and beside its two doorways (x +-40, 18 wide) as the root, standing on
// its floor one unit up; its door panels (half size 4.25 x 9 x 1, centred
// at height 20.5 on the front line z 14) as one model drawn four times.
struct VellgroveTrainTrees {
    ObjectNode* car;
    ObjectNode* panel;
    Action* doors; // the car held still over the doors' 8 frames
};
const VellgroveTrainTrees& TrainTrees();

// The city doors' leaves, each about its own centre, and the frames drawn
// about the door's place.
struct VellgroveDoorTrees {
    ObjectNode* slidingLeaf; // thin along x, wide along z
    ObjectNode* kartLeaf;    // wide along x
    ObjectNode* backLeaf;
    ObjectNode* shopLeaves[2];
    ObjectNode* shopFrame; // the second shop's frame, also its land
    ObjectNode* stationFrame;
    ObjectNode* stationLeaf;
};
const VellgroveDoorTrees& DoorTrees();
