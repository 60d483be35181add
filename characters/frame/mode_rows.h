#pragma once
// A character's modes as a table: one row per mode, in mode order, each
// naming what the mode runs (its movement, its decisions). The table's order
// is checked when it is compiled, and a mode finds its row by number; a mode
// past the table (a frozen or scripted mode) has none and runs nothing. A
// table of some of the modes (those one file handles) is searched instead.
// The movements several characters' tables share are here too
// (mode_rows.cpp).
#include <cstddef>
#include <cstdint>

#include "core/work.h"
#include "player/player_chains.h"
#include "player/player_slots.h"

namespace character {

template <typename Row, std::size_t N>
constexpr bool RowsInModeOrder(const Row (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].mode) != i) return false;
    }
    return true;
}

template <typename Row, std::size_t N>
const Row* RowOfMode(const Row (&rows)[N], int32_t mode) {
    return mode >= 0 && static_cast<std::size_t>(mode) < N ? &rows[mode] : nullptr;
}

// The row of a mode in a table that lists only some modes, or null.
template <typename Row, std::size_t N>
const Row* FindModeRow(const Row (&rows)[N], int32_t mode) {
    for (const Row& row : rows) {
        if (static_cast<int32_t>(row.mode) == mode) return &row;
    }
    return nullptr;
}

// A row of a movement table: the chain (or the mode's own step) that the
// mode's movement runs, null for a mode that does not move.
template <typename Mode>
struct MoveRow {
    Mode mode;
    PlayerChain move;
};

// Runs the movement of the player's mode.
template <typename Row, std::size_t N>
void RunModeMove(const Row (&rows)[N], TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (const Row* row = RowOfMode(rows, tw->mode); row && row->move) row->move(tw, mw, pw);
}

// Led along the control path of an event.
void ControlPathMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Flown about by the debug free move.
void FreeMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Flying from one jump panel to the next.
void PanelJumpMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Swinging a held object: its size follows the motion's frame.
void HeldScaleMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// The miss: tilting back upright and standing, in the miss motion `Landed`
// once on the ground.
template <uint16_t Landed>
void MissMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (tw->flags & kPlayerGroundAny) pw->motion.requested = Landed;
    PlayerChainTiltStand(tw, mw, pw);
}

} // namespace character
