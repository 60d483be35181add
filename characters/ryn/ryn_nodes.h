#pragma once
// The nodes of Ryn's object table that her code names: one row a part. Her
// code takes its node numbers from these rows (RynNode), and the data kit
// reads the same rows to build a model whose parts stand where her code
// looks for them.
#include <cstdint>
#include <string_view>

namespace ryn {

struct NodeRow {
    const char* part;
    uint32_t node;
};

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

// Never defined: a part missing from the table stops the build.
uint32_t NoSuchRynPart();

consteval uint32_t RynNode(std::string_view part) {
    for (const NodeRow& row : kRynNodes) {
        if (part == row.part) return row.node;
    }
    return NoSuchRynPart();
}

} // namespace ryn
