// Vellgrove's object list: the common kinds up to the item box, in six acts; the field's own come with the field.
#include "core/ids.h"
#include "objects/object_lists.h"

namespace {

constinit const ObjectList kUpToItemBox = {14, CommonObjectKinds};

} // namespace

constinit const LevelObjectLists VellgroveObjectLists = {Level::VellgroveFirst, {&kUpToItemBox, &kUpToItemBox, &kUpToItemBox, &kUpToItemBox, &kUpToItemBox, &kUpToItemBox}};
