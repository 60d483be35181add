// The object lists of the castle's two fields; the fields' own kinds come
// with the fields.
#include "core/ids.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/springs.h"
#include "frontend/progress/emblem_displays.h"
#include "objects/object_lists.h"
#include "stages/hammer/hammer.h"

#include <iterator>

namespace {

// Outside: its first three kinds are the common ones and the standing item
// box of its numbered placements is kind 5.
// The list runs to 59 entries; the emblem's place after them is this
// program's choice.
constexpr size_t kOutsideEmblemIndex = 59;
constinit const ObjectListEntry kOutsideKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "}, // 0
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "}, // 1
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"}, // 2
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 3
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 4
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"}, // 5
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 6
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 7
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 8
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 9
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 10
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 11
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 12
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 13
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 14
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 15
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 16
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 17
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 18
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 19
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 20
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 21
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 22
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 23
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 24
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 25
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 26
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 27
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 28
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 29
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 30
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 31
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 32
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 33
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 34
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 35
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 37
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 38
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 39
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 40
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 41
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 42
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 46
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 47
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 48
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 49
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 50
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 51
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 52
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 53
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 54
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 55
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 56
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 57
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 58
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}, // 59
};
static_assert(std::size(kOutsideKinds) == kOutsideEmblemIndex + 1);
constinit const ObjectList kOutside = {std::size(kOutsideKinds), kOutsideKinds};

// Inside: rings and springs, then the hammer game's machine in its field
// form (its own high score and rewards), which stands for as long as the
// field is played.
// The emblem's place, past the interior's own kinds, is this program's choice.
constexpr size_t kInsideEmblemIndex = 64;
constinit const ObjectListEntry kInsideKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "}, // 0
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "}, // 1
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"}, // 2
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnNoRangeTest, 0.0f, 0, MinigameMoguraFieldMain, "Minigame Mogura"}, // 3
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 4
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 5
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 6
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 7
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 8
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 9
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 10
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 11
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 12
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 13
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 14
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 15
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 16
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 17
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 18
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 19
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 20
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 21
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 22
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 23
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 24
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 25
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 26
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 27
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 28
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 29
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 30
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 31
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 32
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 33
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 34
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 35
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 37
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 38
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 39
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 40
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 41
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 42
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 46
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 47
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 48
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 49
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 50
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 51
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 52
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 53
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 54
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 55
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 56
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 57
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 58
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 59
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 60
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 61
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 62
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 63
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}, // 64
};
static_assert(std::size(kInsideKinds) == kInsideEmblemIndex + 1);
constinit const ObjectList kInside = {std::size(kInsideKinds), kInsideKinds};

} // namespace

constinit const LevelObjectLists SkarnholdOutObjectLists = {
    Level::SkarnholdOut, {&kOutside, &kOutside, &kOutside, &kOutside, &kOutside, &kOutside}};
constinit const LevelObjectLists SkarnholdInObjectLists = {
    Level::SkarnholdIn, {&kInside, &kInside, &kInside, &kInside, &kInside, &kInside}};
