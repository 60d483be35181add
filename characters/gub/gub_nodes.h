#pragma once
// The nodes of Gub's object table that his code names (see node_rows.h).
#include "characters/frame/node_rows.h"

namespace gub {

inline constexpr NodeRow kGubNodes[] = {
    {"helper wrist", 26},      // the helper's anchor
    {"helper hand", 27},       // shown by default
    {"helper posed hand", 28},
    {"water anchor", 33},      // followed by the water part or its upgrade
    {"water part", 32},
    {"water upgrade", 31},
    {"rod", 34},               // holding the rod part or its upgrade
    {"rod part", 35},
    {"rod upgrade", 36},
    {"fishing marker", 42},
};

consteval uint32_t GubNode(std::string_view part) { return NodeOf(kGubNodes, part); }

} // namespace gub
