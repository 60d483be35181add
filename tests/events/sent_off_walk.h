#pragma once
// A character a scene makes and sends off to a point, from four headings:
// made at `from` facing the heading, then sent `distance` a quarter turn to
// its left. While it closes on the point, from its tenth closing pass on,
// its forward (its stored yaw through the named conversions) keeps within
// 0x1000 of the way there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/math/angles.h"
#include "events/event_api.h"
#include "events/player_control.h"

namespace evtest {

struct SentOffWalk {
    uint8_t slot;
    EventCharacterMain main;
    Vec3 from;
    float distance;
    float speed, acceleration; // EV_MoveToPointEx's limits (0: the walk's own)
    int32_t waitFrames;
};

inline SentOffWalk SentOff{};
inline int32_t SentOffHeading = 0;

inline Vec3 SentOffGoal() {
    const Vec3 d = Heading(SentOffHeading).Turned(0x4000).Direction();
    return {SentOff.from.x + SentOff.distance * d.x, SentOff.from.y, SentOff.from.z + SentOff.distance * d.z};
}

inline void SentOffMain(int32_t mode) {
    if (mode != EventMode::Play) {
        if (mode == EventMode::CleanUp) EV_RemovePlayer(SentOff.slot);
        return;
    }
    EV_CreatePlayer(SentOff.slot, SentOff.main, SentOff.from.x, SentOff.from.y, SentOff.from.z, 0, SentOffHeading, 0);
    EV_Wait(2);
    const Vec3 goal = SentOffGoal();
    EV_MoveToPointEx(EV_GetPlayer(SentOff.slot), goal.x, goal.y, goal.z, SentOff.speed, SentOff.acceleration);
    EV_Wait(SentOff.waitFrames);
}
inline const EventHeader SentOffHeader = {SentOffMain, nullptr};

// Plays `walk` from each of four headings through `play` (the fixture's
// PlaySkippingFrom with the header and a per-pass check) and checks the
// walk's facing against its way; each heading's walk must come within
// `reach` of its point.
inline void ExpectSentOffWalksOntoTheirWay(
    const SentOffWalk& walk, float reach,
    const std::function<void(const EventHeader*, const std::function<void()>&)>& play) {
    SentOff = walk;
    for (int32_t heading : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(heading);
        SentOffHeading = heading;
        const Vec3 goal = SentOffGoal();
        int closing = 0, checked = 0;
        float last = 1e9f, nearest = 1e9f;
        play(&SentOffHeader, [&] {
            Task* t = EV_GetPlayer(walk.slot);
            const PlayerControlWork* c = t && t->work ? t->work->control : nullptr;
            if (c == nullptr || c->autoMoveMode != 2) return;
            const Vec3 p = t->work->position;
            const float d = std::hypot(goal.x - p.x, goal.z - p.z);
            nearest = std::min(nearest, d);
            // Its first frames turn it; from the tenth closing frame on it
            // keeps to the way.
            if (d < last && ++closing > 10 && d > 1.0f) {
                ++checked;
                const Heading forward = Heading::FromPlayerYaw(PlayerYaw(t->work->rotation.y));
                const Heading way = Heading::FromDirection(goal.x - p.x, goal.z - p.z);
                EXPECT_LE(std::abs(TurnBetween(forward, way)), 0x1000) << "at " << d;
            }
            last = d;
        });
        EXPECT_GT(checked, 20);
        EXPECT_LT(nearest, reach) << "it never came near its point";
    }
}

} // namespace evtest
