// Forgemaw's object list: the common kinds, in six acts; the stage's own come with the stage.
#include "core/ids.h"
#include "objects/object_lists.h"

constinit const LevelObjectLists ForgemawObjectLists = {Level::Forgemaw, {&CommonObjectList, &CommonObjectList, &CommonObjectList, &CommonObjectList, &CommonObjectList, &CommonObjectList}};
