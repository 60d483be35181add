#pragma once
// The nodes of Zibex's object table that his code names (see node_rows.h).
#include "characters/frame/node_rows.h"

namespace zibex {

inline constexpr NodeRow kZibexNodes[] = {
    {"body", 0},              // his tree, and the two other forms of his body
    {"ball body", 66},
    {"third body", 67},
    {"robot body", 68},       // the robot double's trees in their place
    {"robot ball body", 69},
    {"robot third body", 70},
    {"face", 6},              // its sibling is the face part shown
    {"left wrist", 45},       // the helper's anchor
    {"left hand", 46},        // shown by default
    {"left posed hand", 47},
    {"right wrist", 62},      // followed by the right hand or its second form
    {"right hand", 3},
    {"right second hand", 63},
    {"left ankle", 19},       // each followed by the foot or its shoe
    {"left foot", 20},
    {"left shoe", 58},
    {"right ankle", 14},
    {"right foot", 15},
    {"right shoe", 60},
    {"left shin", 16},        // the two shins the top run morphs
    {"right shin", 21},
    {"swinging part", 49},    // on his back, bent by its own task
    {"second head", 55},      // the head of the ball body
    {"board", 71},
};

consteval uint32_t ZibexNode(std::string_view part) { return NodeOf(kZibexNodes, part); }

} // namespace zibex
