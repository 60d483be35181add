#pragma once
// The past, the village field (level 34, acts 0-2): its placed objects, one
// object list for all acts, and its story visits. Which file holds what:
//   object_list.cpp  the list: every kind at its index, built or not yet
//   past_models.*    the field library's objects and actions by entry, with
//                    stand-ins where the library has none; the effect sprites
//   scenery.*        plants, snake, well, stairways, doors, the falling tree,
//                    the gems and the scene changes between the acts
//   fire.*           fires, flames, smoke and sparks, torch lamps, ambient sounds
//   story_steps.*    the step scripts of the story's visits to the past
#include "fields/past/fire.h"
#include "fields/past/past_models.h"
#include "fields/past/scenery.h"
