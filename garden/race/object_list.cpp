// The garden's object lists. Only the race stage (level 42) places objects
// through one: its course's decoration, spectators, toys and crackers, acts
// 0-4 alike. The three gardens build what they hold themselves, so levels
// 39-41 have empty lists.
#include <iterator>

#include "core/ids.h"
#include "garden/objects/race_effects.h"
#include "garden/objects/race_set_objects.h"
#include "objects/common/hints.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"

namespace {

// Rows the manager never ranges out (the zone and the toys, which the race
// counts on while it runs).
constexpr uint8_t kNeverOut = kSpawnNoRangeTest;

constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, 0, 0.0f, 0, RingMain, "RING   "},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, EntryButtonMain, "ENTRY BUTTON"},
    {kTaskWork, 3, kNeverOut, 0.0f, 0, ZoneMain, "ZONE"},
    {kTaskWork, 3, 0, 0.0f, 0, PalmMain, "PALM"},
    {kTaskWork, 3, 0, 0.0f, 0, CoconutMain, "COCONUT"},
    {kTaskWork, 3, 0, 0.0f, 0, FlagMain, "FLAG"},
    {kTaskWork, 3, 0, 0.0f, 0, WhiteFlowerMain, "WHITE FLOWER"},
    {kTaskWork, 3, 0, 0.0f, 0, PurpleFlowerMain, "PURPLE FLOWER"},
    {kTaskWork, 3, 0, 0.0f, 0, StartMarkMain, "START MARK"},
    {kTaskWork, 3, kNeverOut, 0.0f, 0, WateringCanMain, "WATERING CAN"},
    {kTaskWork, 3, kNeverOut, 0.0f, 0, BugleMain, "BUGLE"},
    {kTaskWork, 3, kNeverOut, 0.0f, 0, ScoopMain, "SCOOP"},
    {kTaskWork, 3, 0, 0.0f, 0, SmallScreenMain, "SMALL SCREEN"},
    {kTaskWork, 3, 0, 0.0f, 0, IsletMain, "ISLET"},
    {kTaskWork, 3, 0, 0.0f, 0, InitHintBox, "HINT BOX"},
    {kTaskWork, 3, 0, 0.0f, 0, CheerMopiMain, "CHEER MOPI"},
    {kTaskWork, 3, 0, 0.0f, 0, BowMopiMain, "BOW MOPI"},
    {kTaskWork, 3, 0, 0.0f, 0, CrackerMain, "CRACKER"},
    {kTaskWork, 3, 0, 0.0f, 0, race_course::ButterflyMain, "BUTTERFLY"},
};
static_assert(std::size(kKinds) == 19);
constinit const ObjectList kList = {std::size(kKinds), kKinds};
constinit const ObjectList kEmpty = {0, nullptr};

} // namespace

constinit const LevelObjectLists GardenRaceObjectLists = {Level::GardenRace,
                                                          {&kList, &kList, &kList, &kList, &kList, nullptr}};
constinit const LevelObjectLists Garden1ObjectLists = {Level::GardenFirst,
                                                       {&kEmpty, &kEmpty, &kEmpty, &kEmpty, &kEmpty, nullptr}};
constinit const LevelObjectLists Garden2ObjectLists = {Level::GardenFirst + 1,
                                                       {&kEmpty, &kEmpty, &kEmpty, &kEmpty, &kEmpty, nullptr}};
constinit const LevelObjectLists Garden3ObjectLists = {Level::GardenFirst + 2,
                                                       {&kEmpty, &kEmpty, &kEmpty, &kEmpty, &kEmpty, nullptr}};
