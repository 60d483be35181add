#pragma once
// The nodes of Q-702's object table that his code names (see node_rows.h),
// and the objects of the same table that are not nodes of his body.
#include "characters/frame/node_rows.h"

namespace q702 {

inline constexpr NodeRow kQ702Nodes[] = {
    {"turret mount", 54}, // on top
    {"booster mount", 30}, // on his back
    {"gun arm", 39},
    {"chest", 2},
    {"beam hand", 37},
    // Objects of their own: the booster, his homing shots' ring and trail
    // piece, the turret and gun nodes his display turns, and the jet flame.
    {"booster", 2},
    {"shot ring", 4},
    {"shot trail", 6},
    {"turret", 12},
    {"jet flame", 13},
    {"gun", 28},
};

consteval uint32_t Q702Node(std::string_view part) { return NodeOf(kQ702Nodes, part); }

} // namespace q702
