#pragma once
// A character's node table: the nodes of his object table that his code
// names, one row a part. His code takes its node numbers from the rows
// (NodeOf, at compile time), and the data kit reads the same rows to build a
// model whose parts stand where the code looks for them.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct NodeRow {
    const char* part;
    uint32_t node;
};

// Never defined: asking a table for a part it lacks stops the build.
uint32_t NoSuchNodePart();

template <std::size_t N>
consteval uint32_t NodeOf(const NodeRow (&rows)[N], std::string_view part) {
    for (const NodeRow& row : rows) {
        if (part == row.part) return row.node;
    }
    return NoSuchNodePart();
}
