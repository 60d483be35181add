// Vinecrypt's object list: the common kinds but the item box; the stage's own come with the stage.
#include "core/ids.h"
#include "objects/object_lists.h"

namespace {

constinit const ObjectList kNoItemBox = {13, CommonObjectKinds};

} // namespace

constinit const LevelObjectLists VinecryptObjectLists = {Level::Vinecrypt, {&kNoItemBox, &kNoItemBox, &kNoItemBox, &kNoItemBox, &kNoItemBox, nullptr}};
