// Steamvault's object lists: the common kinds, act 0 without the item box;
// act 2's list of 92 rows, the common kinds first (the common enemies' rows
// 21-35 keep their places), then the stage's kinds and the act's own, whose
// routines come with the stage, and last the robot Q-705 (row 91).
#include "bosses/robots/q705/q705.h"
#include "core/ids.h"
#include "objects/object_lists.h"

#include <iterator>

namespace {

constinit const ObjectList kNoItemBox = {13, CommonObjectKinds};

constexpr auto kAct2Kinds = CommonKindsThen({
    kUnplacedKind, // 21
    kUnplacedKind, // 22
    kUnplacedKind, // 23
    kUnplacedKind, // 24
    kUnplacedKind, // 25
    kUnplacedKind, // 26
    kUnplacedKind, // 27
    kUnplacedKind, // 28
    kUnplacedKind, // 29
    kUnplacedKind, // 30
    kUnplacedKind, // 31
    kUnplacedKind, // 32
    kUnplacedKind, // 33
    kUnplacedKind, // 34
    kUnplacedKind, // 35
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ENTOTSU"}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LIGHT1"}, // 37
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LIGHT2"}, // 38
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LIGHT3"}, // 39
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CONTAINER"}, // 40
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KAITENKEY"}, // 41
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KAITENMETER"}, // 42
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BIRIBIRI"}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O GATE1"}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ELEVATOR"}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BRIDGE"}, // 46
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SASAE1A"}, // 47
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SASAE1B"}, // 48
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SASAE1C"}, // 49
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SASAE1D"}, // 50
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAGURUMA1"}, // 51
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAGURUMA2"}, // 52
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAGURUMA3"}, // 53
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAGURUMA4"}, // 54
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAGURUMA5"}, // 55
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAGURUMA6"}, // 56
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O GATE2"}, // 57
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TUKIKOU"}, // 58
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O PROPELLER"}, // 59
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KAIDAN"}, // 60
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O DRUMCAN"}, // 61
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KAZARI1"}, // 62
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KAZARI2"}, // 63
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SYOUMEI"}, // 64
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O COMPUTER"}, // 65
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KAITENDAI"}, // 66
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TOILE_DOOR"}, // 67
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O DARUMA"}, // 68
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAKO"}, // 69
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O UKIJIMA"}, // 70
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HASIGO"}, // 71
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O GATESIDE"}, // 72
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BLUELIGHT"}, // 73
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LIGHT4"}, // 74
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HIKARI"}, // 75
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O FENS"}, // 76
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KANSO"}, // 77
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O WCMARK1"}, // 78
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O WCMARK2"}, // 79
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O KAITENASHIBA"}, // 80
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "GATE13"}, // 81
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O GATE SW"}, // 82
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CRANE"}, // 83
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CARGO"}, // 84
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CARGOTOP"}, // 85
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CARGOCONTAINER"}, // 86
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ENEMYCONTAINER"}, // 87
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CONNECTION"}, // 88
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CARGOSTART"}, // 89
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CARGOSTART"}, // 90
    {kTaskWork | kTaskSmallWork, 3, 0, 0.0f, 0, Q705Main, "E Q705"}, // 91
});
static_assert(std::size(kAct2Kinds) == 92);
constinit const ObjectList kAct2 = {kAct2Kinds.size(), kAct2Kinds.data()};

} // namespace

constinit const LevelObjectLists SteamvaultObjectLists = {Level::Steamvault, {&kNoItemBox, &CommonObjectList, &kAct2, &CommonObjectList, &CommonObjectList, nullptr}};
