// Glacimor's object list: the common kinds up to the item box; the stage's own come with the stage.
#include "core/ids.h"
#include "objects/object_lists.h"

namespace {

constinit const ObjectList kUpToItemBox = {14, CommonObjectKinds};

} // namespace

constinit const LevelObjectLists GlacimorObjectLists = {Level::Glacimor, {&kUpToItemBox, &kUpToItemBox, &kUpToItemBox, &kUpToItemBox, &kUpToItemBox, nullptr}};
