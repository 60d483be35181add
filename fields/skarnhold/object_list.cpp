// The object lists of the castle's two fields; the fields' own kinds come
// with the fields.
#include "core/ids.h"
#include "fields/skarnhold/decor.h"
#include "fields/skarnhold/exits.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/springs.h"
#include "frontend/progress/emblem_displays.h"
#include "objects/object_lists.h"
#include "stages/hammer/hammer.h"

namespace {

// Outside: its first three kinds are the common ones and the standing item
// box of its numbered placements is kind 5.
// The list runs to 59 entries; the emblem's place after them is this
// program's choice.
constexpr size_t kOutsideEmblemIndex = 59;
constexpr auto kOutsideKinds = KindsAt<kOutsideEmblemIndex + 1>({
    {0, kRingKind},
    {1, kSpringKind},
    {2, kSpringBKind},
    {5, kItemBoxKind},
    // The field's own kinds from 8 on; only the scene changer's place is the
    // field's, the order of the others is this program's.
    {8, {kTaskWork, 2, 0, 0.0f, 0, ObjSkarnholdSceneChange, "SCENE CHANGE"}},
    {9, {kTaskWork, 3, 0, 0.0f, 0, ObjBoatMain, "O BOAT"}},
    {10, {kTaskWork, 3, 0, 0.0f, 0, ObjRaftMain, "O IKADA"}},
    {11, {kTaskWork, 3, 0, 0.0f, 0, ObjPierMain, "O PIER"}},
    {12, {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ObjDeckHatchMain, "O AEROLUNE"}},
    {13, {kTaskWork, 3, 0, 0.0f, 0, ObjPalmMain, "O PALM"}},
    {14, {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, nullptr, "O PALMBASE"}},
    {15, {kTaskWork, 3, 0, 0.0f, 0, ObjParasolMain, "O PARASOL"}},
    {16, {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ObjBeachChairMain, "O BCHAIR"}},
    {17, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, nullptr, "O POOLWATER"}},
    {18, {kTaskWork, 3, 0, 0.0f, 0, ObjPoolDoorMain, "O POOL DOOR"}},
    {19, {kTaskWork, 3, 0, 0.0f, 0, ObjPropellerMain, "O PROPELLER"}},
    {20, {kTaskWork, 3, 0, 0.0f, 0, ObjBook1Main, "O BOOK1"}},
    {21, {kTaskWork, 3, 0, 0.0f, 0, ObjBook2Main, "O BOOK2"}},
    {22, {kTaskWork, 3, 0, 0.0f, 0, ObjBook3Main, "O BOOK3"}},
    {23, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjMastMain, "O MAST"}},
    {24, {kTaskWork, 3, 0, 0.0f, 0, ObjLivingLightMain, "O LIVINGLIGHT"}},
    {25, {kTaskWork, 3, 0, 0.0f, 0, ObjDoseiMain, "O DOSEI"}},
    {kOutsideEmblemIndex, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}},
});
constinit const ObjectList kOutside = {kOutsideKinds.size(), kOutsideKinds.data()};

// Inside: rings and springs, then the hammer game's machine in its field
// form (its own high score and rewards), which stands for as long as the
// field is played.
// The emblem's place, past the interior's own kinds, is this program's choice.
constexpr size_t kInsideEmblemIndex = 64;
constexpr auto kInsideKinds = KindsAt<kInsideEmblemIndex + 1>({
    {0, kRingKind},
    {1, kSpringKind},
    {2, kSpringBKind},
    {3, {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnNoRangeTest, 0.0f, 0, MinigameMoguraFieldMain, "Minigame Mogura"}},
    {kInsideEmblemIndex, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}},
});
constinit const ObjectList kInside = {kInsideKinds.size(), kInsideKinds.data()};

} // namespace

constinit const LevelObjectLists SkarnholdOutObjectLists = {
    Level::SkarnholdOut, {&kOutside, &kOutside, &kOutside, &kOutside, &kOutside, &kOutside}};
constinit const LevelObjectLists SkarnholdInObjectLists = {
    Level::SkarnholdIn, {&kInside, &kInside, &kInside, &kInside, &kInside, &kInside}};
