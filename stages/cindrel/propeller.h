#pragma once
// "O PROPELLER": a disc held up by a spinning propeller that bobs and turns,
// carrying its rider round and up and down with it.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;

// The platform's parts; null until the stage data binds them.
struct CindrelPropellerModels {
    ObjectNode* platform; // the template node: model, child, sibling
    Model* base;
    Model* blades;
    Model* baseFar;
    Model* bladesFar;
};
extern CindrelPropellerModels CindrelPropeller;

// The fan speed rounded down to a multiple of 20.
int32_t PropellerSpinSpeed(float fanSpeed);

void PropellerMain(Task* task);
void DrawPropeller(Task* task);
