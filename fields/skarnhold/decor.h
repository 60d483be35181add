#pragma once
// The outside deck's decor: things that stand still or turn on their own
// with no part in the story (palms, parasols, deck chairs, the books, the
// pool door, the propeller, the ringed planet, the mast, the living-room
// light).
struct Task;

void ObjPalmMain(Task* task);        // "O PALM"
void ObjParasolMain(Task* task);     // "O PARASOL"
void ObjBeachChairMain(Task* task);  // "O BCHAIR"
void ObjLivingLightMain(Task* task); // "O LIVINGLIGHT"
void ObjBook1Main(Task* task);       // "O BOOK1"
void ObjBook2Main(Task* task);       // "O BOOK2"
void ObjBook3Main(Task* task);       // "O BOOK3"
void ObjPoolDoorMain(Task* task);    // "O POOL DOOR"
void ObjPropellerMain(Task* task);   // "O PROPELLER"
void ObjDoseiMain(Task* task);       // "O DOSEI"
void ObjMastMain(Task* task);        // "O MAST"
void ObjPalmBaseMain(Task* task);    // "O PALMBASE"
void ObjPoolWaterMain(Task* task);   // "O POOLWATER"

// The pool door stands this far open for Brakklod once his pool flag is set.
float PoolDoorOpening();
// The mast turns this much per frame.
constexpr int kMastTurnRate = 128;
