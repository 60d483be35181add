// Orlumbra's object list: rings and springs; the field's own come with the field.
#include "core/ids.h"
#include "objects/object_lists.h"

namespace {

constinit const ObjectList kRingsAndSprings = {3, CommonObjectKinds};

} // namespace

constinit const LevelObjectLists OrlumbraObjectLists = {Level::Orlumbra, {&kRingsAndSprings, &kRingsAndSprings, &kRingsAndSprings, &kRingsAndSprings, &kRingsAndSprings, nullptr}};
