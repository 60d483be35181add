#pragma once
// The nodes of Torvy's object table that his code names (see node_rows.h),
// and the models of his model table it names. A node's own model has the
// node's number.
#include "characters/frame/node_rows.h"

namespace torvy {

inline constexpr NodeRow kTorvyNodes[] = {
    {"first ground rotor", 60},  // each tail: the turn on the ground, the turn
    {"first flight rotor", 61},  // in flight and the rotor mesh they carry
    {"first rotor", 62},
    {"second ground rotor", 64},
    {"second flight rotor", 65},
    {"second rotor", 66},
    {"upgrade parts", 24},       // the first of the four his upgrade dresses
    {"upgrade meshes", 28},      // the first of the two
    {"sway", 30},                // the swaying part of each model variant
    {"second sway", 31},
    {"left forearm", 13},        // each helper pair: its anchor, the hand
    {"left hand", 14},           // shown by default and the posed part, an
    {"left posed hand", 81},     // object of its own
    {"right forearm", 16},
    {"right hand", 17},
    {"right posed hand", 83},
};

inline constexpr NodeRow kTorvyModels[] = {
    {"first rotor reshaped", 68},  // each rotor's reshaped, bend and blend
    {"first rotor bend", 69},      // models beside its own
    {"first rotor blend", 70},
    {"second rotor reshaped", 71},
    {"second rotor bend", 72},
    {"second rotor blend", 73},
    {"upgraded parts", 74},        // the first of four, then the two meshes
    {"upgraded meshes", 78},
    {"sway output", 80},
    {"left hand alternate", 82},
    {"right hand alternate", 84},
    {"board", 85},
};

consteval uint32_t TorvyNode(std::string_view part) { return NodeOf(kTorvyNodes, part); }
consteval uint32_t TorvyModel(std::string_view part) { return NodeOf(kTorvyModels, part); }

} // namespace torvy
