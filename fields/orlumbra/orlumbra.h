#pragma once
// Orlumbra, the jungle field (level 33, acts 0-3): its placed objects, one
// object list for all acts. Which file holds what:
//   object_list.cpp    the list: every kind at its index, built or not yet
//   orlumbra_models.*  the field library's objects, actions and texture lists
//                      by entry, with stand-ins where the library has none
//   story_flags.*      the per-character flags that open the field's ways
//   scene_changes.*    coded entrances, updraft tunnels, the whirlwind
//   stage_doors.*      the sliding, volcano and base doors
//   lamp_gate.*        the base's entrance and walkway, the six-lamp gate
//   mine_cart.*        the mine carts and their doors
//   train.*            the train with its cars and announcement, the raft
//   keys.*             the handy keys, the kill switch, the slots where keys,
//                      locks, cages and the switch find each other
//   locks.*            the locks, the master gem and the coloured gems
//   ladders.*          the ladders and the parked aeroplane
//   sand_switch.*      the sand switch and the item stand
//   ambient.*          grass, trees, palms, the floating leaf and board,
//                      butterflies, ambient sounds, the big bed
//   treasure_ways.*    Brakklod's statue, the rock block, the dig places
//   egg_stand.*        the egg stand and the egg it lets go
//   monkey_cage.*      the monkey cages
//   fixed_objects.*    what the level task puts up itself in act 0, and the
//                      wave band
//   rising_pillar.*    the stepping stones, the rising pillar, the sand entry
#include "fields/orlumbra/ambient.h"
#include "fields/orlumbra/egg_stand.h"
#include "fields/orlumbra/fixed_objects.h"
#include "fields/orlumbra/keys.h"
#include "fields/orlumbra/ladders.h"
#include "fields/orlumbra/locks.h"
#include "fields/orlumbra/lamp_gate.h"
#include "fields/orlumbra/mine_cart.h"
#include "fields/orlumbra/monkey_cage.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/rising_pillar.h"
#include "fields/orlumbra/sand_switch.h"
#include "fields/orlumbra/scene_changes.h"
#include "fields/orlumbra/stage_doors.h"
#include "fields/orlumbra/story_flags.h"
#include "fields/orlumbra/train.h"
#include "fields/orlumbra/treasure_ways.h"
