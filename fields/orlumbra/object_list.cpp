// Orlumbra's object list, one for all acts: rings and springs, the field's
// own kinds in their places as they are built, and the field emblem.
#include "core/ids.h"
#include "frontend/progress/emblem_displays.h"
#include "objects/common/rings.h"
#include "objects/common/springs.h"
#include "objects/object_lists.h"


namespace {

// The emblem's place is this program's choice, past the field's own kinds.
constexpr size_t kEmblemIndex = 128;

constexpr auto kOrlumbraKinds = KindsAt<kEmblemIndex + 1>({
    {0, kRingKind},
    {1, kSpringKind},
    {2, kSpringBKind},
    {kEmblemIndex, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}},
});
constinit const ObjectList kOrlumbra = {kOrlumbraKinds.size(), kOrlumbraKinds.data()};

} // namespace

constinit const LevelObjectLists OrlumbraObjectLists = {Level::Orlumbra, {&kOrlumbra, &kOrlumbra, &kOrlumbra, &kOrlumbra, &kOrlumbra, nullptr}};
