// The past field's object list: rings, springs and dash panels; the field's own come with the field.
#include "core/ids.h"
#include "objects/object_lists.h"

namespace {

constinit const ObjectList kRingsToDashPanel = {4, CommonObjectKinds};

} // namespace

constinit const LevelObjectLists PastObjectLists = {Level::Past, {&kRingsToDashPanel, &kRingsToDashPanel, &kRingsToDashPanel, &kRingsToDashPanel, &kRingsToDashPanel, nullptr}};
