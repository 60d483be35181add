#pragma once
// Small widgets the garden's menu screens share: the two-level list cursor
// of a fourteen-entry list shown six rows at a time, and the scroller that
// runs a water mesh's texture coordinates on.
#include <cstdint>

struct Task;
struct UvPair;

constexpr int32_t kListCursorRows = 6;
constexpr int32_t kListCursorMaxScroll = 8;

// The entry shown at `row` is row + scroll.
struct GardenListCursor {
    int8_t row;     // 0..5
    int8_t scroll;  // 0..8
};

// Each returns 1 when the cursor moved.
int32_t AL_ListCursorUp(GardenListCursor& cursor);
int32_t AL_ListCursorDown(GardenListCursor& cursor);

// A task (level 3) that every frame moves each v of the `count` coordinates
// by -6, or by +250 once the first one's v has gone below 0, so that the
// texture runs on and wraps after 256 units. Null when no task is free.
Task* AL_CreateUvScroller(UvPair* uvs, int32_t count);
void AL_UvScrollerExec(Task* task);
