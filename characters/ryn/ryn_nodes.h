#pragma once
// The nodes of Ryn's object table that her code names (see node_rows.h).
#include "characters/frame/node_rows.h"

namespace ryn {

inline constexpr NodeRow kRynNodes[] = {
    {"attachment", 22},  // on her back, drawn with her upgrade
    {"weapon hand", 36}, // the hand her attack follows
    {"weapon", 37},
    {"scaled part", 38},
    {"left thigh", 51},  // the legs her skirt keeps clear of
    {"left shin", 52},
    {"right thigh", 61},
    {"right shin", 62},
    {"sway", 70},
    {"skirt", 71},
};

consteval uint32_t RynNode(std::string_view part) { return NodeOf(kRynNodes, part); }

} // namespace ryn
