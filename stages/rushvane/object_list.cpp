// Rushvane's object list: the common kinds in acts 0-2; the stage's own come with the stage.
#include "core/ids.h"
#include "objects/object_lists.h"

constinit const LevelObjectLists RushvaneObjectLists = {Level::Rushvane, {&CommonObjectList, &CommonObjectList, &CommonObjectList, &HammerGameObjectList, &HammerGameObjectList, nullptr}};
