#pragma once
// A character's motion table: its rows copied from the rows the character
// library binds (action, node count, play mode, follow-up, blend step and
// frame step) the first time the table is asked for, and again once it is
// marked stale (a player of the character is made, the library's slots are
// filled again). The character's own code may change a row's follow-up
// afterwards; the next copy puts the bound value back.
#include <cstdint>

#include "player/player_motion.h"

template <uint32_t Rows, auto BoundRows, auto Bound>
class BoundMotionTable {
public:
    // The rows, copied first when they are stale.
    PlayerMotionEntry* Get() {
        if (!ready_) copy();
        return rows_;
    }
    // The rows copied again from the bound ones.
    PlayerMotionEntry* Fresh() {
        MarkStale();
        return Get();
    }
    void MarkStale() { ready_ = false; }

private:
    void copy() {
        for (uint32_t i = 0; i < Rows && i < BoundRows(); ++i) {
            const auto e = Bound(i);
            rows_[i] = {e.action, e.nodeNumber, e.playMode, static_cast<uint8_t>(e.nextMotion), e.blendStep,
                        e.frameStep};
        }
        ready_ = true;
    }

    PlayerMotionEntry rows_[Rows] = {};
    bool ready_ = false;
};
