// The slots the castle's field kinds read, outside and in, for the stage
// start's "unbound" line and the drawing checks: entries of the two fields'
// model libraries (named while no library is loaded), the boat's hull and
// the booster's bar, which are the program's own.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "fields/kind_slots.h"
#include "fields/skarnhold/exits.h"
#include "fields/skarnhold/field_objects.h"
#include "objects/common/marker_bar.h"

// Hands the registry one table for both of the castle's fields. A row gives a kind's name, the
// model slots it reads, the level it belongs to and, for some rows, a note. A name alone doesn't
// pick out a row: "SCENE CHANGE", "O STATION" and "O GRAXLIFT" stand in both fields, and the last
// two read different entries in each. Look a kind up by name and level together, and when changing
// one of these kinds check both rows, since nothing here ties them to each other.
void RegisterSkarnholdKindSlots() {
    // Short names for the two levels, so that each row states its field plainly. The level must
    // agree with the accessor family in the same row: the SkOutside entries go with outside and
    // the SkInside entries with inside. The compiler accepts a mixed row, so a slip here shows up
    // only when the table is used.
    constexpr int outside = Level::SkarnholdOut, inside = Level::SkarnholdIn;
    // Static, so the table is built on the first call and then lives until the program ends, and a
    // second call passes the same rows again. Library entries go through ZX_LIBRARY_SLOT, while
    // the boat's hull and the booster's bar go through ZX_MODEL_SLOT because no library holds
    // them. An empty slot list is deliberate for the scene changes and the batten, which draw
    // nothing, and their note gives the reason. Two kinds may share entries, as "O SK DOOR" and "O
    // SK DOORS" both read objects 27 and 28. The numbers are positions in a library, so they must
    // follow it if its entries move.
    static const std::vector<KindModelSlots> rows = {
        {"SCENE CHANGE", {}, outside, "an invisible trigger: it takes the players to another area"},
        {"O BOAT", {ZX_MODEL_SLOT(SkarnholdBoatHull())}, outside},
        {"O IKADA", {ZX_LIBRARY_SLOT(SkOutsideObject(31))}, outside},
        {"O PIER", {ZX_LIBRARY_SLOT(SkOutsideObject(47)), ZX_LIBRARY_SLOT(SkOutsideObject(49))}, outside},
        {"O AEROLUNE", {ZX_LIBRARY_SLOT(SkOutsideAction(6)), ZX_LIBRARY_SLOT(SkOutsideObject(59))}, outside},
        {"O PALM", {ZX_LIBRARY_SLOT(SkOutsideObject(45))}, outside},
        {"O PALMBASE", {ZX_LIBRARY_SLOT(SkOutsideObject(46))}, outside},
        {"O PARASOL", {ZX_LIBRARY_SLOT(SkOutsideObject(13))}, outside},
        {"O BCHAIR", {ZX_LIBRARY_SLOT(SkOutsideObject(6)), ZX_LIBRARY_SLOT(SkOutsideObject(7))}, outside},
        {"O POOLWATER",
         {ZX_LIBRARY_SLOT(SkOutsideObject(51)), ZX_LIBRARY_SLOT(SkOutsideObject(52))},
         outside},
        {"O POOL DOOR", {ZX_LIBRARY_SLOT(SkOutsideModel(7))}, outside},
        {"O PROPELLER", {ZX_LIBRARY_SLOT(SkOutsideModel(8))}, outside},
        {"O BOOK1", {ZX_LIBRARY_SLOT(SkOutsideObject(10))}, outside},
        {"O BOOK2", {ZX_LIBRARY_SLOT(SkOutsideObject(11))}, outside},
        {"O BOOK3", {ZX_LIBRARY_SLOT(SkOutsideObject(12))}, outside},
        {"O MAST", {ZX_LIBRARY_SLOT(SkOutsideObject(34)), ZX_LIBRARY_SLOT(SkOutsideObject(35))}, outside},
        {"O LIVINGLIGHT", {ZX_LIBRARY_SLOT(SkOutsideObject(33))}, outside},
        {"O DOSEI", {ZX_LIBRARY_SLOT(SkOutsideModel(3)), ZX_LIBRARY_SLOT(SkOutsideModel(4))}, outside},
        {"O MONORAIL", {ZX_LIBRARY_SLOT(SkOutsideObject(69)), ZX_LIBRARY_SLOT(SkOutsideObject(70))}, outside},
        {"O STATION",
         {ZX_LIBRARY_SLOT(SkOutsideObject(36)), ZX_LIBRARY_SLOT(SkOutsideObject(37)),
          ZX_LIBRARY_SLOT(SkOutsideObject(38))},
         outside},
        {"O GRAXOLBED", {ZX_LIBRARY_SLOT(SkOutsideObject(8))}, outside},
        {"O MOVESEAT", {ZX_LIBRARY_SLOT(SkOutsideObject(42))}, outside},
        {"O ELEVATOR", {ZX_LIBRARY_SLOT(SkOutsideObject(26))}, outside},
        {"O SLOT",
         {ZX_LIBRARY_SLOT(SkOutsideModel(13)), ZX_LIBRARY_SLOT(SkOutsideModel(14)),
          ZX_LIBRARY_SLOT(SkOutsideModel(15))},
         outside},
        {"O SK DOOR", {ZX_LIBRARY_SLOT(SkOutsideObject(27)), ZX_LIBRARY_SLOT(SkOutsideObject(28))}, outside},
        {"O SK DOORS", {ZX_LIBRARY_SLOT(SkOutsideObject(27)), ZX_LIBRARY_SLOT(SkOutsideObject(28))}, outside},
        {"O SIDELIFT",
         {ZX_LIBRARY_SLOT(SkOutsideObject(0)), ZX_LIBRARY_SLOT(SkOutsideObject(1)),
          ZX_LIBRARY_SLOT(SkOutsideObject(2)), ZX_LIBRARY_SLOT(SkOutsideObject(3))},
         outside},
        {"O VORTALK2", {ZX_LIBRARY_SLOT(SkOutsideObject(61)), ZX_LIBRARY_SLOT(SkOutsideObject(62))}, outside},
        {"O TAIHOU", {ZX_LIBRARY_SLOT(SkOutsideObject(14))}, outside},
        {"O S LIGHT",
         {ZX_LIBRARY_SLOT(SkOutsideModel(9)), ZX_LIBRARY_SLOT(SkOutsideObject(56)),
          ZX_LIBRARY_SLOT(SkOutsideObject(57)), ZX_LIBRARY_SLOT(SkOutsideObject(58))},
         outside},
        {"O HBOX", {ZX_LIBRARY_SLOT(SkOutsideObject(32))}, outside},
        {"O GRAXLIFT", {ZX_LIBRARY_SLOT(SkOutsideObject(19)), ZX_LIBRARY_SLOT(SkOutsideObject(20))}, outside},
        {"O A GATE", {ZX_LIBRARY_SLOT(SkOutsideAction(0))}, outside},
        {"O GRAXCAP", {ZX_LIBRARY_SLOT(SkOutsideObject(18))}, outside},
        {"O GRAXSEAT", {ZX_LIBRARY_SLOT(SkOutsideAction(2)), ZX_LIBRARY_SLOT(SkOutsideObject(25))}, outside},
        {"O WASHER", {ZX_LIBRARY_SLOT(SkOutsideObject(63))}, outside},
        {"O GUNSIGHT", {ZX_LIBRARY_SLOT(SkOutsideAction(3)), ZX_LIBRARY_SLOT(SkOutsideObject(29))}, outside},
        {"O LIGHTNING", {ZX_LIBRARY_SLOT(SkOutsideModel(5)), ZX_LIBRARY_SLOT(SkOutsideModel(6))}, outside},
        {"SCENE CHANGE", {}, inside, "an invisible trigger: it takes the players to another area"},
        {"O OSOUJI", {ZX_LIBRARY_SLOT(SkInsideAction(9))}, inside},
        {"O TARAI", {ZX_LIBRARY_SLOT(SkInsideObject(9)), ZX_LIBRARY_SLOT(SkInsideObject(6))}, inside},
        {"O GRAXDOOR", {ZX_LIBRARY_SLOT(SkInsideAction(6))}, inside},
        {"O BATTEN", {}, inside, "an invisible bar: it only stops a player who may not pass yet"},
        {"O W ROBO", {ZX_LIBRARY_SLOT(SkInsideAction(10)), ZX_LIBRARY_SLOT(SkInsideObject(39))}, inside},
        {"O HALLDUCT", {ZX_LIBRARY_SLOT(SkInsideAction(8))}, inside},
        {"O ROTARY", {ZX_LIBRARY_SLOT(SkInsideObject(37))}, inside},
        {"O HAMMERSW", {ZX_LIBRARY_SLOT(SkInsideModel(30)), ZX_LIBRARY_SLOT(SkInsideModel(31))}, inside},
        {"O JDOOR", {ZX_LIBRARY_SLOT(SkInsideObject(28))}, inside},
        {"O JSWITCH", {ZX_LIBRARY_SLOT(SkInsideObject(26)), ZX_LIBRARY_SLOT(SkInsideObject(27))}, inside},
        {"O RESERVOIR", {ZX_LIBRARY_SLOT(SkInsideObject(35)), ZX_LIBRARY_SLOT(SkInsideObject(36))}, inside},
        {"O BLIFT", {ZX_LIBRARY_SLOT(SkInsideObject(4)), ZX_LIBRARY_SLOT(SkInsideObject(5))}, inside},
        {"O CONTAINER", {ZX_LIBRARY_SLOT(SkInsideObject(20))}, inside},
        {"O BOOSTER", {ZX_MODEL_SLOT(MarkerBarObject())}, inside},
        {"O GRAXWARP", {ZX_LIBRARY_SLOT(SkInsideObject(38))}, inside},
        {"O KUROTAMA", {ZX_LIBRARY_SLOT(SkInsideObject(22))}, inside},
        {"MONORAIL", {ZX_LIBRARY_SLOT(SkInsideObject(43)), ZX_LIBRARY_SLOT(SkInsideObject(44))}, inside},
        {"O STATION",
         {ZX_LIBRARY_SLOT(SkInsideObject(29)), ZX_LIBRARY_SLOT(SkInsideObject(30)),
          ZX_LIBRARY_SLOT(SkInsideObject(31))},
         inside},
        {"O BRIDGE", {ZX_LIBRARY_SLOT(SkInsideObject(14))}, inside},
        {"O GRAXLIFT", {ZX_LIBRARY_SLOT(SkInsideAction(7)), ZX_LIBRARY_SLOT(SkInsideObject(24))}, inside},
    };
    // Everything goes over in a single call, outside rows first and inside rows after them. A new
    // kind needs only a row above, with its name spelled exactly as the field's object uses it:
    // the monorail is "O MONORAIL" outside but plain "MONORAIL" inside.
    RegisterKindModelSlots(rows);
}
