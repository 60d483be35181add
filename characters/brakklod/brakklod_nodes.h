#pragma once
// The nodes of Brakklod's object table that his code names (see
// node_rows.h), and the models of his model table it names.
#include "characters/frame/node_rows.h"

namespace brakklod {

inline constexpr NodeRow kBrakklodNodes[] = {
    {"claws", 8},         // the first of the two ranges of eight his upgrades dress
    {"second claws", 16},
    {"shell", 24},        // the first of the eight shell meshes
    {"sway", 60},         // the swaying mesh and its tip
    {"sway tip", 61},
    {"helper anchor", 14}, // the claw before the last
    {"helper part", 15},   // the part the helper shows by default
    {"helper posed part", 72},
};

// The first models of his model table are not his nodes' own.
inline constexpr NodeRow kBrakklodModels[] = {
    {"dig claws", 0},           // the dig upgrade's two claws, each plain and charged
    {"claws", 7},               // the eight plain claws
    {"charge claws", 15},       // the eight claws of the charge upgrade
    {"shell material", 23},     // the shell's material records, plain and dug
    {"dug shell material", 24},
};

consteval uint32_t BrakklodNode(std::string_view part) { return NodeOf(kBrakklodNodes, part); }
consteval uint32_t BrakklodModel(std::string_view part) { return NodeOf(kBrakklodModels, part); }

} // namespace brakklod
