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
//                      butterflies
#include "fields/orlumbra/ambient.h"
#include "fields/orlumbra/keys.h"
#include "fields/orlumbra/ladders.h"
#include "fields/orlumbra/locks.h"
#include "fields/orlumbra/lamp_gate.h"
#include "fields/orlumbra/mine_cart.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/sand_switch.h"
#include "fields/orlumbra/scene_changes.h"
#include "fields/orlumbra/stage_doors.h"
#include "fields/orlumbra/story_flags.h"
#include "fields/orlumbra/train.h"
