// Steamvault's object list: the common kinds, act 0 without the item box; the stage's own come with the stage.
#include "core/ids.h"
#include "objects/object_lists.h"

namespace {

constinit const ObjectList kNoItemBox = {13, CommonObjectKinds};

} // namespace

constinit const LevelObjectLists SteamvaultObjectLists = {Level::Steamvault, {&kNoItemBox, &CommonObjectList, &CommonObjectList, &CommonObjectList, &CommonObjectList, nullptr}};
