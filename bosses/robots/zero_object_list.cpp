// The object list of ZERO's arena: the common kinds.
#include "core/ids.h"
#include "objects/object_lists.h"

constinit const LevelObjectLists ZeroObjectLists = {Level::Zero, {&CommonObjectList, &CommonObjectList, &CommonObjectList, &CommonObjectList, &CommonObjectList, nullptr}};
