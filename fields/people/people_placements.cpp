// Where the fields' people stand. The number of people per act is the
// fields' own; their places are stand-ins of this program until the fields'
// data gives them: each act's people stand in a ring 30 to 42 from the act's
// first entrance (the Skarnhold acts: from their first stand-in entrance),
// facing it, so a player who enters meets them on the entrance's floor.
// Hint numbers run from 0; the past's share theirs in pairs, so a pair
// appears or stays away together.
#include "fields/people/people.h"

namespace {

constexpr NpcPlacement kSkarnholdIn3[] = {
    {21.2f, 0.0f, 21.2f, {0, -8192, 0}, 0, 0},
};
// Act 0 around the pier, act 2 around its first entrance.
constexpr NpcPlacement kSkarnhold0[] = {
    {21.2f, 700.0f, -978.8f, {0, -8191, 0}, 0, 0},
    {-21.2f, 700.0f, -978.8f, {0, -24577, 0}, 1, 1},
    {-21.2f, 700.0f, -1021.2f, {0, 24576, 0}, 2, 2},
    {21.2f, 700.0f, -1021.2f, {0, 8193, 0}, 3, 3},
    {15.8f, 700.0f, -961.1f, {0, -12364, 0}, 4, 4},
};
// The two kinds that load their own texture packs come first, so they are
// among the three the field's slots hold.
constexpr NpcPlacement kSkarnhold2[] = {
    {-15.8f, 0.0f, -38.9f, {0, 20403, 0}, 6, 6},
    {-38.9f, 0.0f, 15.8f, {0, -28749, 0}, 5, 7},
    {21.2f, 0.0f, 21.2f, {0, -8192, 0}, 0, 0},
    {-21.2f, 0.0f, 21.2f, {0, -24576, 0}, 1, 1},
    {-21.2f, 0.0f, -21.2f, {0, 24576, 0}, 2, 2},
    {21.2f, 0.0f, -21.2f, {0, 8193, 0}, 3, 3},
    {15.8f, 0.0f, 38.9f, {0, -12364, 0}, 4, 4},
};
constexpr NpcPlacement kOrlumbra0[] = {
    {12.2f, 213.0f, 1221.2f, {0, -8191, 0}, 0, 0},
    {-30.2f, 213.0f, 1221.2f, {0, -24577, 0}, 1, 1},
    {-30.2f, 213.0f, 1178.8f, {0, 24576, 0}, 2, 2},
    {12.2f, 213.0f, 1178.8f, {0, 8192, 0}, 3, 3},
    {6.8f, 213.0f, 1238.9f, {0, -12364, 0}, 4, 4},
    {-47.9f, 213.0f, 1215.8f, {0, -28749, 0}, 5, 5},
    {-24.8f, 213.0f, 1161.1f, {0, 20403, 0}, 6, 6},
    {29.9f, 213.0f, 1184.2f, {0, 4020, 0}, 7, 7},
};
constexpr NpcPlacement kOrlumbra1[] = {
    {6.2f, 7.0f, 10.2f, {0, -8192, 0}, 0, 0},
    {-36.2f, 7.0f, 10.2f, {0, -24576, 0}, 1, 1},
};
constexpr NpcPlacement kOrlumbra2[] = {
    {-1072.8f, 353.0f, 390.2f, {0, -8192, 0}, 0, 0},
    {-1115.2f, 353.0f, 390.2f, {0, -24576, 0}, 1, 1},
};
constexpr NpcPlacement kOrlumbra3[] = {
    {21.2f, 108.0f, 164.2f, {0, -8192, 0}, 0, 0},
    {-21.2f, 108.0f, 164.2f, {0, -24576, 0}, 1, 1},
    {-21.2f, 108.0f, 121.8f, {0, 24576, 0}, 2, 2},
};
// Act 0's stands beside its second entrance (the first is inside the
// elevator box), facing it.
constexpr NpcPlacement kVellgrove0[] = {
    {495.0f, 0.0f, 890.0f, {0, -26635, 0}, 0, 0},
};
constexpr NpcPlacement kVellgrove1[] = {
    {36.2f, 66.0f, 1386.2f, {0, -8191, 0}, 0, 0},
    {-6.2f, 66.0f, 1386.2f, {0, -24577, 0}, 1, 1},
    {-6.2f, 66.0f, 1343.8f, {0, 24576, 0}, 2, 2},
};
// Act 3's keep to the +x and +z side of the first entrance: the street
// the player takes from there runs toward -x and -z.
constexpr NpcPlacement kVellgrove3[] = {
    {92.7f, 0.0f, 1454.3f, {0, 0, 0}, 0, 0},
    {83.9f, 0.0f, 1475.5f, {0, -8191, 0}, 1, 1},
    {62.7f, 0.0f, 1484.3f, {0, -16384, 0}, 2, 2},
    {41.5f, 0.0f, 1475.5f, {0, -24577, 0}, 3, 3},
    {102.2f, 0.0f, 1468.7f, {0, -3640, 0}, 4, 4},
    {77.1f, 0.0f, 1493.8f, {0, -12743, 0}, 5, 5},
};
constexpr NpcPlacement kVellgrove4[] = {
    {-358.8f, 0.0f, 1877.2f, {0, -8191, 0}, 0, 0},
    {-401.2f, 0.0f, 1877.2f, {0, -24577, 0}, 1, 1},
};
constexpr NpcPlacement kPast0[] = {
    {21.2f, 10.0f, 1421.2f, {0, -8191, 0}, 0, 0},
    {-21.2f, 10.0f, 1421.2f, {0, -24577, 0}, 0, 1},
    {-21.2f, 10.0f, 1378.8f, {0, 24576, 0}, 1, 2},
};
constexpr NpcPlacement kPast1[] = {
    {240.2f, -30.0f, 1798.2f, {0, -8191, 0}, 0, 0},
    {197.8f, -30.0f, 1798.2f, {0, -24577, 0}, 0, 1},
    {197.8f, -30.0f, 1755.8f, {0, 24576, 0}, 1, 2},
    {240.2f, -30.0f, 1755.8f, {0, 8192, 0}, 1, 3},
    {234.8f, -30.0f, 1815.9f, {0, -12364, 0}, 2, 4},
    {180.1f, -30.0f, 1792.8f, {0, -28749, 0}, 2, 5},
    {203.2f, -30.0f, 1738.1f, {0, 20403, 0}, 3, 6},
    {257.9f, -30.0f, 1761.2f, {0, 4020, 0}, 3, 7},
};
constexpr NpcPlacement kPast2[] = {
    {240.2f, -30.0f, 1798.2f, {0, -8191, 0}, 0, 0},
    {197.8f, -30.0f, 1798.2f, {0, -24577, 0}, 0, 1},
    {197.8f, -30.0f, 1755.8f, {0, 24576, 0}, 1, 2},
    {240.2f, -30.0f, 1755.8f, {0, 8192, 0}, 1, 3},
    {234.8f, -30.0f, 1815.9f, {0, -12364, 0}, 2, 4},
    {180.1f, -30.0f, 1792.8f, {0, -28749, 0}, 2, 5},
    {203.2f, -30.0f, 1738.1f, {0, 20403, 0}, 3, 6},
    {257.9f, -30.0f, 1761.2f, {0, 4020, 0}, 3, 7},
    {218.2f, -30.0f, 1831.0f, {0, -16537, 0}, 4, 8},
    {165.0f, -30.0f, 1776.2f, {0, 32615, 0}, 4, 0},
    {219.8f, -30.0f, 1723.0f, {0, 16232, 0}, 5, 1},
    {273.0f, -30.0f, 1777.8f, {0, -152, 0}, 5, 2},
    {192.4f, -30.0f, 1837.4f, {0, -20709, 0}, 6, 3},
};

template <size_t N>
constexpr NpcActPlacements Of(const NpcPlacement (&table)[N]) {
    return {table, static_cast<int32_t>(N)};
}
constexpr NpcActPlacements kNobody = {nullptr, 0};

} // namespace

const NpcActPlacements SkarnholdInNpcPlacements[kSkarnholdInActs] = {kNobody, kNobody, kNobody, Of(kSkarnholdIn3),
                                                                     kNobody, kNobody};
const NpcActPlacements SkarnholdNpcPlacements[kSkarnholdOutActs] = {Of(kSkarnhold0), kNobody, Of(kSkarnhold2), kNobody,
                                                                    kNobody,         kNobody, kNobody};
const NpcActPlacements OrlumbraNpcPlacements[kOrlumbraActs] = {Of(kOrlumbra0), Of(kOrlumbra1), Of(kOrlumbra2),
                                                               Of(kOrlumbra3)};
const NpcActPlacements VellgroveNpcPlacements[kVellgroveActs] = {Of(kVellgrove0), Of(kVellgrove1), kNobody,
                                                                 Of(kVellgrove3), Of(kVellgrove4), kNobody};
const NpcActPlacements PastNpcPlacements[kPastActs] = {Of(kPast0), Of(kPast1), Of(kPast2)};
