#pragma once
// The object lists: which kinds each level and act can place, under the kind
// indices its set files use. Every level keeps its own lists beside its code
// (stages/<stage>/object_list.cpp, fields/<field>/object_list.cpp, ...), one
// row per kind: its create flags, spawn range, routine and name. A row whose
// routine is not in the game yet keeps its place (placement records index by
// position) with no routine, so it never spawns. objects/object_lists.cpp
// gathers the levels into ObjectListTable.
#include <cstdint>

#include "objects/common_kinds.h"
#include "objects/set_manager.h"

// A level's lists by act: acts 0-5; acts 6 and 7 have none.
struct LevelObjectLists {
    int level;
    const ObjectList* acts[6];
};

//
// objects/object_lists.cpp
//
// CommonObjectList holds the common kinds of objects/common_kinds.h.

//
// One file per level, below. A new level adds its file here and its row to
// the table of objects/object_lists.cpp.
//
// stages/hammer/object_list.cpp; the hammer game's three kinds also serve the
// act slots that other levels leave unplayed.
extern const ObjectList HammerGameObjectList;
extern const LevelObjectLists HammerGameObjectLists;
// stages/tidemarl/object_list.cpp
extern const LevelObjectLists TidemarlObjectLists;
// stages/gusteryn/object_list.cpp
extern const LevelObjectLists GusterynObjectLists;
// stages/lumifair/object_list.cpp
extern const LevelObjectLists LumifairObjectLists;
// stages/rushvane/object_list.cpp
extern const LevelObjectLists RushvaneObjectLists;
// stages/cindrel/object_list.cpp
extern const LevelObjectLists CindrelObjectLists;
// stages/aerolune/object_list.cpp
extern const LevelObjectLists AeroluneObjectLists;
// stages/vinecrypt/object_list.cpp
extern const LevelObjectLists VinecryptObjectLists;
// stages/glacimor/object_list.cpp
extern const LevelObjectLists GlacimorObjectLists;
// stages/jackorra/object_list.cpp
extern const LevelObjectLists JackorraObjectLists;
// stages/forgemaw/object_list.cpp
extern const LevelObjectLists ForgemawObjectLists;
// stages/steamvault/object_list.cpp
extern const LevelObjectLists SteamvaultObjectLists;
// stages/lumitrack/object_list.cpp
extern const LevelObjectLists LumitrackObjectLists;
// stages/nimbrel/object_list.cpp: one list for both flights
extern const LevelObjectLists NimbrelAObjectLists;
extern const LevelObjectLists NimbrelBObjectLists;
// stages/dunmarro/object_list.cpp
extern const LevelObjectLists DunmarroObjectLists;
// bosses/robots/zero_object_list.cpp
extern const LevelObjectLists ZeroObjectLists;
// bosses/murko/form0/object_list.cpp
extern const LevelObjectLists Murko0ObjectLists;
// bosses/murko/form2/object_list.cpp
extern const LevelObjectLists Murko2ObjectLists;
// bosses/murko/form6/object_list.cpp
extern const LevelObjectLists Murko6ObjectLists;
// bosses/machines/stompax/object_list.cpp
extern const LevelObjectLists StompaxObjectLists;
// bosses/murko/final/object_list.cpp
extern const LevelObjectLists PerfectMurkoObjectLists;
// fields/vellgrove/object_list.cpp
extern const LevelObjectLists VellgroveObjectLists;
extern const LevelObjectLists Vellgrove27ObjectLists, Vellgrove28ObjectLists; // the same list
// fields/skarnhold/object_list.cpp: the outside and the inside of the castle
extern const LevelObjectLists SkarnholdOutObjectLists;
extern const LevelObjectLists SkarnholdInObjectLists;
// fields/orlumbra/object_list.cpp
extern const LevelObjectLists OrlumbraObjectLists;
// fields/past/object_list.cpp
extern const LevelObjectLists PastObjectLists;
// garden/race/object_list.cpp: the race stage's list; the gardens' empty ones
extern const LevelObjectLists GardenRaceObjectLists;
extern const LevelObjectLists Garden1ObjectLists, Garden2ObjectLists, Garden3ObjectLists;
