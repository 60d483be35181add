// The object lists of the castle's two fields; the fields' own kinds come
// with the fields.
#include "core/ids.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/springs.h"
#include "objects/object_lists.h"
#include "stages/hammer/hammer.h"

#include <iterator>

namespace {

// Outside: its first three kinds are the common ones and the standing item
// box of its numbered placements is kind 5.
constinit const ObjectListEntry kOutsideKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"},
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr},
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
};
constinit const ObjectList kOutside = {std::size(kOutsideKinds), kOutsideKinds};

// Inside: rings and springs, then the hammer game's machine in its field
// form (its own high score and rewards), which stands for as long as the
// field is played.
constinit const ObjectListEntry kInsideKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnNoRangeTest, 0.0f, 0, MinigameMoguraFieldMain, "Minigame Mogura"},
};
constinit const ObjectList kInside = {std::size(kInsideKinds), kInsideKinds};

} // namespace

constinit const LevelObjectLists SkarnholdOutObjectLists = {
    Level::SkarnholdOut, {&kOutside, &kOutside, &kOutside, &kOutside, &kOutside, &kOutside}};
constinit const LevelObjectLists SkarnholdInObjectLists = {
    Level::SkarnholdIn, {&kInside, &kInside, &kInside, &kInside, &kInside, &kInside}};
