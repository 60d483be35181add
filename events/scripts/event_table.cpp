// The event table, filled from one constant table per story: each scene
// compiled into the program has its row at its event.
#include "events/scripts/event_table.h"

#include "events/event_runtime.h"
#include "core/bind/bound_exports.h"
#include "core/bind/slot_binding.h"
#include "events/scripts/stand_in_scenes.h"
#include "events/scripts/torvy/ev0031.h"
#include "events/scripts/torvy/ev0032.h"
#include "events/scripts/zibex/ev0001.h"
#include "events/scripts/zibex/ev0002.h"
#include "events/scripts/zibex/ev0003.h"
#include "events/scripts/zibex/ev0006.h"
#include "events/scripts/zibex/ev0007.h"
#include "events/scripts/zibex/ev0008.h"
#include "events/scripts/zibex/ev0009.h"
#include "events/scripts/zibex/ev000C.h"
#include "events/scripts/zibex/ev000D.h"
#include "events/scripts/zibex/ev0011.h"
#include "events/scripts/zibex/ev0012.h"
#include "events/scripts/zibex/ev0013.h"
#include "events/scripts/zibex/ev0014.h"
#include "events/scripts/zibex/ev0015.h"
#include "events/scripts/zibex/ev0016.h"
#include "events/scripts/zibex/ev0028.h"
#include "events/scripts/zibex/ev002A.h"
#include "events/scripts/zibex/ev002B.h"

const EventHeader* EventTable[kEventCount];

namespace {

// Zibex's story: his opening and his second visit to Vellgrove play the
// stand-in scenes until the story's recorded walks from where their own
// leave him are laid; Graxol's scenes in Orlumbra play their own.
// Graxol's beam on the square plays its own: it ends the scene that sends
// him on to the city's act 1, so no later walk starts where it leaves him.
// The villain flying off after the fourth form plays its own: the story's
// next steps wait for Zibex where it leaves him; so does the aircraft's
// take-off, after which the story goes straight on to the sky stage.
// Zibex's fall into Vellgrove, Ryn catching up with him, heading for the
// park, lost, carried off and lifted away, Brakklod's blow in Orlumbra and
// the talk in Vellgrove after the fourth form play their own: no recorded
// walk of the story starts after any of them.
constexpr EventTableRow kZibexStoryEvents[] = {
    {EventId::ZibexOpening, &KitActorsEventHeader},
    {EventId::TorvysPlaneOverTheBeach, &StoryWalkEventHeader},
    {EventId::ZibexAndTorvyAfterTidemarl, &StoryLineEventHeader},
    {EventId::GraxolArrivesInOrlumbra, &Ev0007Header},
    {EventId::GraxolSnatchesTheGem, &Ev0008Header},
    {EventId::GraxolsBeamInVellgrove, &Ev0009Header},
    {EventId::VillainFliesOffAfterMurko4, &Ev000CHeader},
    {EventId::TorvysAircraftTakesOffWithZibex, &Ev000DHeader},
    {EventId::ZibexFallsIntoVellgrove, &Ev0011Header},
    {EventId::RynCatchesUpWithZibex, &Ev0012Header},
    {EventId::RynHeadsForLumifair, &Ev0013Header},
    {EventId::ZibexHasLostRyn, &Ev0014Header},
    {EventId::RynIsCarriedOff, &Ev0015Header},
    {EventId::RynIsLiftedToSkarnhold, &Ev0016Header},
    {EventId::BrakklodBlocksTheWay, &Ev0028Header},
    {EventId::TorvyAndZibexTakeStock, &Ev002AHeader},
};

// Torvy's story: Zibex finding him on the beach and their talk in Vellgrove.
constexpr EventTableRow kTorvyStoryEvents[] = {
    {EventId::ZibexFindsTorvyOnTheBeach, &Ev0031Header},
    {EventId::TorvyAndZibexSetOff, &Ev0032Header},
};

// The program's own scenes, which the data kit's story steps start.
constexpr EventTableRow kProgramEvents[] = {
    {EventId::KitEffects, &KitEffectsEventHeader},
    {EventId::KitActors, &KitActorsEventHeader},
    {EventId::KitWalk, &KitEventHeader},
};

constexpr std::span<const EventTableRow> kStoryEventTables[] = {kZibexStoryEvents, kTorvyStoryEvents, kProgramEvents};

static_assert(!FirstRepeatedEvent(kStoryEventTables), "an event has two rows in the stories' event tables");

} // namespace

constinit const std::span<const std::span<const EventTableRow>> StoryEventTables = kStoryEventTables;

void FillEventTable() {
    for (std::span<const EventTableRow> table : StoryEventTables) {
        for (const EventTableRow& row : table) EventTable[EventNumber(row.event)] = row.header;
    }
}

// The scene modules written so far. The story's rows above still play the
// stand-in at a module's number until the story's recorded walk from where
// the module leaves the player is laid; the scene harness plays them here.
constexpr EventTableRow kSceneModules[] = {
    {EventId::ZibexOpening, &Ev0001Header},
    {EventId::GraxolAfterFirstMurkoFight, &Ev0002Header},
    {EventId::TorvysPlaneOverTheBeach, &Ev0003Header},
    {EventId::ZibexAndTorvyAfterTidemarl, &Ev0006Header},
    {EventId::GraxolArrivesInOrlumbra, &Ev0007Header},
    {EventId::GraxolSnatchesTheGem, &Ev0008Header},
    {EventId::GraxolsBeamInVellgrove, &Ev0009Header},
    {EventId::VillainFliesOffAfterMurko4, &Ev000CHeader},
    {EventId::TorvysAircraftTakesOffWithZibex, &Ev000DHeader},
    {EventId::ZibexFallsIntoVellgrove, &Ev0011Header},
    {EventId::RynCatchesUpWithZibex, &Ev0012Header},
    {EventId::RynHeadsForLumifair, &Ev0013Header},
    {EventId::ZibexHasLostRyn, &Ev0014Header},
    {EventId::RynIsCarriedOff, &Ev0015Header},
    {EventId::RynIsLiftedToSkarnhold, &Ev0016Header},
    {EventId::BrakklodBlocksTheWay, &Ev0028Header},
    {EventId::TorvyAndZibexTakeStock, &Ev002AHeader},
    {EventId::PoliceSurroundTheCreature, &Ev002BHeader},
    {EventId::ZibexFindsTorvyOnTheBeach, &Ev0031Header},
    {EventId::TorvyAndZibexSetOff, &Ev0032Header},
};

const EventHeader* SceneModuleHeader(EventId event) {
    for (const EventTableRow& row : kSceneModules) {
        if (row.event == event) return row.header;
    }
    return nullptr;
}

void RegisterSceneModuleBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0001>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0002>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0003>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0006>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0007>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0008>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0009>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv000C>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv000D>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0011>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0012>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0013>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0015>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0016>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0028>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv002A>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv002B>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0031>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0032>);
}
