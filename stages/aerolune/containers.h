#pragma once
// The hold's containers: "O CON" slides to and fro in its slot as the deck
// tilts; "O D CON" stands until the act-1 collapse front reaches it, then
// drifts off the falling deck.
#include <cstdint>

struct ObjectNode;
struct Task;

// Where a container may slide, from where it was placed, and how far it
// goes a pass for a whole unit of gravity along z.
struct ContainerSlot {
    float minimum, maximum, factor;
};
constexpr ContainerSlot kContainerSlots[3] = {{0.0f, 210.0f, 15.0f}, {-210.0f, 0.0f, 5.0f}, {-245.0f, 245.0f, 10.0f}};
constexpr float kContainerRangeSq = 4040100.0f;

// Filled by the stage data.
extern ObjectNode* ContainerObject;

// The slot row of a placed first parameter: below 10 the first, below 20
// the second, else the third.
const ContainerSlot& ContainerSlotOf(float parameter);
void ContainerMain(Task* task);
void DriftingContainerMain(Task* task);
