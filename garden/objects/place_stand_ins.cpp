// The program's own models of the gardens' shared places: each is a box or
// a few, sized from the object's collision and painted a colour of its own,
// so a frame tells them apart. Bound where the garden's object data would go.
#include "core/draw/stand_in_models.h"
#include "garden/objects/garden_places.h"

namespace {

using stand_in::Cylinder;
using stand_in::Extent;
using stand_in::PrelitBoxNode;
namespace colour = garden_place_colour;

GardenPlaceModels Build() {
    GardenPlaceModels m{};
    // Pads: a flat disc of radius 8 and a glowing core above it; the three
    // destinations differ in the core's height.
    for (int k = 0; k < 3; ++k) {
        m.pad[k] = PrelitBoxNode(Cylinder({0, 0, 0}, 8.0f, 1.5f), colour::kPad);
        m.padGlow[k] = PrelitBoxNode(Cylinder({0, 1.5f, 0}, 3.0f, 1.0f + static_cast<float>(k)), colour::kPadGlow);
    }
    m.ring = PrelitBoxNode(Extent{{0, 0, 0}, {1.0f, 0.1f, 1.0f}}, colour::kRing);
    // The machine: a body of 12 across, its plate on top, the lid hinged at
    // the back.
    m.machineBody = PrelitBoxNode(Cylinder({0, 0, 0}, 6.0f, 4.0f), colour::kMachine);
    m.machinePlate = PrelitBoxNode(Cylinder({0, 4.0f, 0}, 4.5f, 0.5f), colour::kMachinePlate);
    m.machineLid = PrelitBoxNode(Extent{{0, 0.25f, 4.5f}, {4.5f, 0.25f, 4.5f}}, colour::kMachineLid);
    // A door leaf is 40 wide: shut, the pair meets at the door's centre.
    m.doorLeaf = PrelitBoxNode(Extent{{0, 15.0f, 0}, {20.0f, 15.0f, 1.0f}}, colour::kDoor);
    m.marketDoor = PrelitBoxNode(Extent{{0, 12.0f, 0}, {8.0f, 12.0f, 1.0f}}, colour::kMarketDoor);
    m.sign = PrelitBoxNode(Extent{{0, -10.0f, 0}, {6.0f, 10.0f, 0.5f}}, colour::kSign);
    // The market's decorations: a crate, a tall jar and a hanging lamp.
    m.marketDeco[0] = PrelitBoxNode(Extent{{0, 1.0f, 0}, {1.2f, 1.0f, 1.2f}}, colour::kMarketDeco[0]);
    m.marketDeco[1] = PrelitBoxNode(Cylinder({0, 0, 0}, 1.0f, 2.5f), colour::kMarketDeco[1]);
    m.marketDeco[2] = PrelitBoxNode(Extent{{0, -0.5f, 0}, {0.5f, 0.5f, 0.5f}}, colour::kMarketDeco[2]);
    return m;
}

} // namespace

const GardenPlaceModels& AL_GardenPlaceModels() {
    static const GardenPlaceModels models = Build();
    return models;
}
