#pragma once
// Vellgrove, the city field (levels 26-28, acts 0-5): its placed kinds and
// the program's own trees for them. One object list serves every act.
//
//   object_list.cpp   the field's object list, kinds by index
//   scene_change.*    the invisible box triggers: exits, kart gate, light changer
//   city_doors.*      the streets' sliding, shop, back and station doors
//   hotel_doors.*     the hotel's bi-fold doors and the corridor marker
//   lifts.*           the cabin elevators, the elevator box and the shaft platform
//   props.*           the still props: shop interiors, chairs, pole, signal, rails
//   clock.*           the big clock
//   signs_and_lamps.* the signs and lamps that light up at night, the park's animated signs
//   traffic.*         the street traffic: cars on two looping roads, the light
//   train.*           the station's train to Orlumbra and its announcer
//   story_gates.*     doors, walls and barricades the story keeps shut
//   carried_items.*   what a player picks up and puts down, the egg stand
//   fittings.*        the hidden door, key blocks, container, power box
//   fences.*          the target and stacked fences, shutter, heavy block, boat
//   city_scenery.*    what each act's start adds: materials by time of day,
//                     texture assignments, the sea and pool, neon, sign lamps
//   models.*          stand-in trees for the kinds whose models the data leaves out
#include "fields/vellgrove/carried_items.h"
#include "fields/vellgrove/city_doors.h"
#include "fields/vellgrove/fences.h"
#include "fields/vellgrove/fittings.h"
#include "fields/vellgrove/clock.h"
#include "fields/vellgrove/hotel_doors.h"
#include "fields/vellgrove/lifts.h"
#include "fields/vellgrove/models.h"
#include "fields/vellgrove/props.h"
#include "fields/vellgrove/scene_change.h"
#include "fields/vellgrove/signs_and_lamps.h"
#include "fields/vellgrove/city_scenery.h"
#include "fields/vellgrove/story_gates.h"
#include "fields/vellgrove/train.h"
#include "fields/vellgrove/traffic.h"
