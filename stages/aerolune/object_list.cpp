// Aerolune's object list: the common kinds; the stage's own come with the stage.
#include "core/ids.h"
#include "objects/object_lists.h"

constinit const LevelObjectLists AeroluneObjectLists = {Level::Aerolune, {&CommonObjectList, &CommonObjectList, &CommonObjectList, &CommonObjectList, &CommonObjectList, nullptr}};
