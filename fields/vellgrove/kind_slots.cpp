// The slots the city field's kinds read, for the stage start's "unbound"
// line and the drawing checks. Most are the program's own trees, built the
// first time anything asks for them (models.cpp and each kind's file); the
// mannequin is one of the field data's people. The field's three levels
// share one object list, and each has the same rows: several names are
// also other levels' kinds.
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "fields/field_tables.h"
#include "fields/kind_slots.h"
#include "fields/vellgrove/carried_items.h"
#include "fields/vellgrove/fences.h"
#include "fields/vellgrove/fittings.h"
#include "fields/vellgrove/hotel_doors.h"
#include "fields/vellgrove/models.h"
#include "fields/vellgrove/props.h"
#include "fields/vellgrove/signs_and_lamps.h"

namespace {

// The index is a template argument because the lambdas capture nothing: each K gets its own pair
// of functions with the number built in, and its own name string. An ordinary function parameter
// could not be used inside them without a capture.
template <size_t K> ModelSlot PersonSlot() {
    // Static because the slot keeps only the pointer from c_str(); the text of a local string
    // would be gone once the function returned. For K = 12 it reads
    // "VellgrovePeople.models[12].object".
    static const std::string name = "VellgrovePeople.models[" + std::to_string(K) + "].object";
    // Both lambdas look at the table when they are called, not when the slot is made. The slots
    // can therefore be listed before the people are bound, and a later check still sees the object
    // that is there at that moment.
    return {name.c_str(), [] { return VellgrovePeople.models[K].object != nullptr; },
            [] { return SlotAddress(VellgrovePeople.models[K].object); },
            SlotShapeOf<decltype(VellgrovePeople.models[K].object)>(), SlotSource::Library};
}

// Expands to PersonSlot<0>(), PersonSlot<1>() and so on, in that order, so a slot's place in the
// vector is the person's index in the table.
template <size_t... K> std::vector<ModelSlot> PeopleSlots(std::index_sequence<K...>) { return {PersonSlot<K>()...}; }

} // namespace

// The number of slots is taken from the table at compile time, so a longer or shorter table needs
// no change here; one of 20 entries would give slots 0 to 19. The "O PEOPLE" row below takes the
// whole list, while "O MANNEQUIN" names the single entry 12.
std::vector<ModelSlot> PlacedPeopleSlots() {
    return PeopleSlots(std::make_index_sequence<std::size(VellgrovePeople.models)>{});
}

namespace {

// One row for each kind, with the name it is placed under and the slots it can draw with. The list
// is built on the first call and not altered afterwards; RegisterVellgroveKindSlots makes its
// copies for the levels from it. A new kind needs its row here once, not once for each level.
const std::vector<KindModelSlots>& FieldRows() {
    // A kind with no model has an empty slot list and a text saying what it is instead;
    // kEveryLevel is written out in those rows because the text comes after it. Where a kind picks
    // its model while running, all the candidates are listed: the hotel doors give both object
    // trees, since act and entry side decide between them, and the container gives both sizes,
    // since the character decides. "O HIDDENDOOR" names only its root, from which the panels hang
    // as child and sibling.
    static const std::vector<KindModelSlots> rows = {
        {"SCENE CHANGE",
         {},
         KindModelSlots::kEveryLevel,
         "an invisible trigger: it takes the players to another area"},
        {"SCENE CHANGE VG",
         {},
         KindModelSlots::kEveryLevel,
         "an invisible trigger: it takes the players to another area"},
        {"O LIGHTCHANGER",
         {},
         KindModelSlots::kEveryLevel,
         "an invisible trigger: it changes the area's lighting"},
        {"O KARTCHANGER", {}, KindModelSlots::kEveryLevel, "an invisible trigger: it starts the cart ride"},
        {"O TRAIN",
         {ZX_MODEL_SLOT(TrainTrees().car), ZX_MODEL_SLOT(TrainTrees().panel),
          ZX_MODEL_SLOT(TrainTrees().doors)}},
        {"O KARTDOOR", {ZX_MODEL_SLOT(DoorTrees().slidingLeaf), ZX_MODEL_SLOT(DoorTrees().kartLeaf)}},
        {"O LFINDOOR", {ZX_MODEL_SLOT(DoorTrees().slidingLeaf), ZX_MODEL_SLOT(DoorTrees().kartLeaf)}},
        {"O LFADOOR", {ZX_MODEL_SLOT(DoorTrees().slidingLeaf), ZX_MODEL_SLOT(DoorTrees().kartLeaf)}},
        {"O LFBDOOR", {ZX_MODEL_SLOT(DoorTrees().slidingLeaf), ZX_MODEL_SLOT(DoorTrees().kartLeaf)}},
        {"O URADOOR", {ZX_MODEL_SLOT(DoorTrees().backLeaf)}},
        {"O SHOP1DOOR", {ZX_MODEL_SLOT(DoorTrees().shopLeaves[0]), ZX_MODEL_SLOT(DoorTrees().shopLeaves[1])}},
        {"O SHOP2DOOR",
         {ZX_MODEL_SLOT(DoorTrees().shopLeaves[0]), ZX_MODEL_SLOT(DoorTrees().shopLeaves[1]),
          ZX_MODEL_SLOT(DoorTrees().shopFrame)}},
        {"O STDOOR", {ZX_MODEL_SLOT(DoorTrees().stationFrame), ZX_MODEL_SLOT(DoorTrees().stationLeaf)}},
        {"O ELEVATOR", {ZX_MODEL_SLOT(LiftTrees().platform)}},
        {"O ELEBOX IN", {ZX_MODEL_SLOT(LiftTrees().box)}},
        {"O ELEBOX OUT", {ZX_MODEL_SLOT(LiftTrees().box)}},
        {"O HOTEL ELE", {ZX_MODEL_SLOT(LiftTrees().cabin)}},
        {"O TENBOU ELE", {ZX_MODEL_SLOT(LiftTrees().cabin)}},
        {"O RUSHVANE ELE", {ZX_MODEL_SLOT(LiftTrees().box)}},
        {"O EGGSTAND", {ZX_MODEL_SLOT(ItemTrees().eggStand), ZX_MODEL_SLOT(ItemTrees().eggStandTop)}},
        {"O CARD", {ZX_MODEL_SLOT(ItemTrees().employeeCard)}},
        {"O MOPICARD", {ZX_MODEL_SLOT(ItemTrees().card)}},
        {"O REALEGG", {ZX_MODEL_SLOT(ItemTrees().realEgg)}},
        {"O FAKEEGG", {ZX_MODEL_SLOT(ItemTrees().fakeEgg)}},
        {"O KARTPASS", {ZX_MODEL_SLOT(ItemTrees().kartPass)}},
        {"O KEYICE", {ZX_MODEL_SLOT(ItemTrees().iceKey)}},
        {"O KOMONOBIN", {ZX_MODEL_SLOT(PropTree(kPropKomonoBin))}},
        {"O KOMONOEXIT", {ZX_MODEL_SLOT(PropTree(kPropKomonoExit))}},
        {"O KOMONOISUA", {ZX_MODEL_SLOT(PropTree(kPropKomonoIsuA))}},
        {"O KOMONOISUB", {ZX_MODEL_SLOT(PropTree(kPropKomonoIsuB))}},
        {"O KOMONOKEIKOTO", {ZX_MODEL_SLOT(PropTree(kPropKomonoKeikoto))}},
        {"O KOMONORMLT", {ZX_MODEL_SLOT(PropTree(kPropKomonoRmlt))}},
        {"O SIGNAL", {ZX_MODEL_SLOT(PropTree(kPropSignal))}},
        {"O S1 CHAIR", {ZX_MODEL_SLOT(PropTree(kPropS1Chair))}},
        {"O S2 KASEKI", {ZX_MODEL_SLOT(PropTree(kPropS2Kaseki))}},
        {"O S2 RADIO", {ZX_MODEL_SLOT(PropTree(kPropS2Radio))}},
        {"O S2 ROBOT", {ZX_MODEL_SLOT(PropTree(kPropS2Robot))}},
        {"O S2 FRAME", {ZX_MODEL_SLOT(PropTree(kPropS2Frame))}},
        {"O LFTESURI", {ZX_MODEL_SLOT(PropTree(kPropLfTesuri))}},
        {"O S2 AOROBOT", {ZX_MODEL_SLOT(PropTree(kPropS2AoRobot))}},
        {"O S2 BOXFUTA", {ZX_MODEL_SLOT(PropTree(kPropS2BoxFuta))}},
        {"O S2 BOXMI", {ZX_MODEL_SLOT(PropTree(kPropS2BoxMi))}},
        {"O SYOUKAKI", {ZX_MODEL_SLOT(PropTree(kPropSyoukaki))}},
        {"O POOLCHAIR", {ZX_MODEL_SLOT(PropTree(kPropPoolChair))}},
        {"O PARASOL", {ZX_MODEL_SLOT(PropTree(kPropParasol))}},
        {"O POLE", {ZX_MODEL_SLOT(PropTree(kPropPole))}},
        {"O WAKUSEI", {ZX_MODEL_SLOT(PlanetTree())}},
        {"O BCLOCK", {ZX_MODEL_SLOT(ClockTree())}},
        {"O S2SAKU", {ZX_MODEL_SLOT(FenceTrees().stackPart)}},
        {"O M SAKU", {ZX_MODEL_SLOT(FenceTrees().targetFence), ZX_MODEL_SLOT(FenceTrees().target)}},
        {"O RVBSHUTTER", {ZX_MODEL_SLOT(FenceTrees().shutterShut), ZX_MODEL_SLOT(FenceTrees().shutterOpen)}},
        {"O ROTYU", {ZX_MODEL_SLOT(FenceTrees().heavyBlock), ZX_MODEL_SLOT(FenceTrees().heavyBlockLand)}},
        {"O BOAT", {ZX_MODEL_SLOT(FenceTrees().boat)}},
        {"O S1SOLT", {ZX_MODEL_SLOT(SignTrees().solt)}},
        {"O S1KNBN", {ZX_MODEL_SLOT(SignTrees().shopSign)}},
        {"O S1DNTO", {ZX_MODEL_SLOT(SignTrees().shopLamp)}},
        {"O ELEKANBAN", {ZX_MODEL_SLOT(SignTrees().liftSign)}},
        {"O LFKANBAN", {ZX_MODEL_SLOT(SignTrees().parkSign)}},
        {"O KARTKANBAN", {ZX_MODEL_SLOT(SignTrees().kartSign)}},
        {"O GAITOU", {ZX_MODEL_SLOT(SignTrees().lampPole)}},
        {"O HOTEL FRONT", {ZX_MODEL_SLOT(HotelDoorObjectA), ZX_MODEL_SLOT(HotelDoorObjectB)}},
        {"O HOTEL BACK", {ZX_MODEL_SLOT(HotelDoorObjectA), ZX_MODEL_SLOT(HotelDoorObjectB)}},
        {"O HOTEL POOL", {ZX_MODEL_SLOT(HotelDoorObjectA), ZX_MODEL_SLOT(HotelDoorObjectB)}},
        {"O ROUKA", {ZX_MODEL_SLOT(HotelDoorObjectA), ZX_MODEL_SLOT(HotelDoorObjectB)}},
        {"O BARRICADDE",
         {ZX_MODEL_SLOT(GateTrees().streetBarrier), ZX_MODEL_SLOT(GateTrees().streetCarPart),
          ZX_MODEL_SLOT(GateTrees().streetCollision)}},
        {"O STATION BACK", {ZX_MODEL_SLOT(GateTrees().stationWall)}},
        {"O JACKORRA DOOR",
         {ZX_MODEL_SLOT(GateTrees().jackorraFrame), ZX_MODEL_SLOT(GateTrees().jackorraLeaves[0]),
          ZX_MODEL_SLOT(GateTrees().jackorraLeaves[1])}},
        {"O JACKORRA BUTTON", {ZX_MODEL_SLOT(GateTrees().buttonBase), ZX_MODEL_SLOT(GateTrees().buttonCap)}},
        {"O OFFICE BARRICADE",
         {ZX_MODEL_SLOT(GateTrees().barricadeBoards[0]), ZX_MODEL_SLOT(GateTrees().barricadeBoards[1])}},
        {"O OFFICE DOOR",
         {ZX_MODEL_SLOT(GateTrees().officeFrame), ZX_MODEL_SLOT(GateTrees().officeLeaves[0]),
          ZX_MODEL_SLOT(GateTrees().officeLeaves[1])}},
        {"O CONTAINER",
         {ZX_MODEL_SLOT(FittingTrees().containers[0]), ZX_MODEL_SLOT(FittingTrees().containers[1])}},
        {"O KEYBLOCK",
         {ZX_MODEL_SLOT(FittingTrees().keyBlock), ZX_MODEL_SLOT(FittingTrees().keySocket),
          ZX_MODEL_SLOT(FittingTrees().key)}},
        {"O POWERBOX", {ZX_MODEL_SLOT(FittingTrees().powerBox)}},
        {"O HIDDENDOOR", {ZX_MODEL_SLOT(FittingTrees().hiddenDoor)}},
        {"O MANNEQUIN", {ZX_LIBRARY_SLOT(VellgrovePeople.models[12].object)}},
        {"O PEOPLE", PlacedPeopleSlots()},
    };
    // Returned by reference to the static list, so callers that need a changed row must copy it
    // first.
    return rows;
}

} // namespace

// Registers two things: the binder that gives the hotel's doors their trees, and the rows for all
// the city's levels. StartDoor calls the same binder when a door is set up, so the binder has to
// stand being run more than once.
void RegisterVellgroveKindSlots() {
    // The hotel's doors take their trees at start-up like the field's
    // other stand-ins, so the stage start's line sees them bound.
    RegisterSlotBinder(SlotSource::StandIn, BindHotelDoorTrees);
    // Filled by the lambda on the first call only and kept for the rest of the program, so the
    // rows, and the slots within them, outlive this function. A later call would pass on the same
    // rows without building them again.
    static const std::vector<KindModelSlots> rows = [] {
        std::vector<KindModelSlots> all;
        // The last level is included, hence the <= in the test. With three levels "O CARD" ends up
        // in the result three times, alike but for the level number.
        for (int level = Level::VellgroveFirst; level <= Level::VellgroveLast; ++level) {
            // Taken by value on purpose: the shared list is const, and each level needs its own
            // copy to put its number in.
            for (KindModelSlots row : FieldRows()) {
                // Replaces whatever level the row had, kEveryLevel included, so each registered
                // row belongs to one of the city's levels and says nothing about other fields.
                row.level = level;
                all.push_back(row);
            }
        }
        return all;
    }();
    RegisterKindModelSlots(rows);
}
