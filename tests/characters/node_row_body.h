#pragma once
// A body of many nodes standing in for a character's model, bound into every
// row of his motion table while it lives: a root whose children are the
// other nodes in turn, so node n of the body is node n of the model. The
// nodes a test names are placed (and turned) where it wants them; the table
// is put back as it was.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/motion_modes.h"
#include "platform/kv/model.h"

template <size_t Rows, int Nodes>
class NodeRowBody {
public:
    explicit NodeRowBody(MotionTableEntry (&table)[Rows]) : table_(table) {
        std::copy(std::begin(table), std::end(table), saved_.begin());
        for (ObjectNode& n : nodes_) n.scale = {1.0f, 1.0f, 1.0f};
        nodes_[0].child = &nodes_[1];
        for (int i = 1; i < Nodes - 1; ++i) nodes_[i].sibling = &nodes_[i + 1];
        for (size_t r = 0; r < Rows; ++r) {
            table[r] = {&action_, Nodes - 1, kMotionLoop, static_cast<uint16_t>(r), 1.0f, 1.0f};
        }
    }
    ~NodeRowBody() { std::copy(saved_.begin(), saved_.end(), table_); }
    NodeRowBody(const NodeRowBody&) = delete;
    NodeRowBody& operator=(const NodeRowBody&) = delete;

    ObjectNode& Node(int n) { return nodes_[n]; }

private:
    MotionTableEntry (&table_)[Rows];
    ObjectNode nodes_[Nodes]{};
    MotionKeyEntry keys_[Nodes * 4]{};
    Motion motion_{keys_, 40, kKeyPosition | kKeyAngles, 2};
    Action action_{&nodes_[0], &motion_};
    std::array<MotionTableEntry, Rows> saved_{};
};
