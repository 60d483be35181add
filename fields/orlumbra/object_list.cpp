// Orlumbra's object list, one for all acts: rings and springs, the field's
// own kinds in their places as they are built, and the field emblem.
#include "core/ids.h"
#include "frontend/progress/emblem_displays.h"
#include "objects/common/rings.h"
#include "objects/common/springs.h"
#include "objects/object_lists.h"

#include <iterator>

namespace {

// The emblem's place is this program's choice, past the field's own kinds.
constexpr size_t kEmblemIndex = 128;

constinit const ObjectListEntry kOrlumbraKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "}, // 0
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "}, // 1
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"}, // 2
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 3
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
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 64
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 65
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 66
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 67
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 68
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 69
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 70
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 71
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 72
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 73
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 74
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 75
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 76
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 77
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 78
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 79
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 80
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 81
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 82
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 83
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 84
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 85
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 86
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 87
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 88
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 89
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 90
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 91
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 92
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 93
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 94
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 95
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 96
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 97
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 98
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 99
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 100
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 101
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 102
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 103
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 104
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 105
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 106
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 107
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 108
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 109
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 110
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 111
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 112
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 113
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 114
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 115
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 116
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 117
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 118
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 119
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 120
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 121
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 122
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 123
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 124
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 125
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 126
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, nullptr}, // 127
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}, // 128
};
static_assert(std::size(kOrlumbraKinds) == kEmblemIndex + 1);
constinit const ObjectList kOrlumbra = {std::size(kOrlumbraKinds), kOrlumbraKinds};

} // namespace

constinit const LevelObjectLists OrlumbraObjectLists = {Level::Orlumbra, {&kOrlumbra, &kOrlumbra, &kOrlumbra, &kOrlumbra, &kOrlumbra, nullptr}};
