/*
 * Moves a list cursor through its visible rows before it scrolls the list, and builds a task that
 * shifts texture coordinates on each run. The scroller keeps only the array's address in its small
 * work, so the array must outlive the task.
 */
#include "garden/ui/menu_widgets.h"

#include "core/bind/data_library.h"
#include "core/task.h"
#include "core/work.h"

namespace {

// The scroller's small work: the coordinates it runs and how many.
struct UvScrollerWork {
    UvPair* uvs;
    int32_t count;
};

constexpr int16_t kUvStep = -6;
constexpr int16_t kUvWrap = 250;

} // namespace

int32_t AL_ListCursorUp(GardenListCursor& cursor) {
    if (cursor.row > 0) {
        --cursor.row;
        return 1;
    }
    if (cursor.scroll > 0) {
        --cursor.scroll;
        return 1;
    }
    return 0;
}

int32_t AL_ListCursorDown(GardenListCursor& cursor) {
    if (cursor.row < kListCursorRows - 1) {
        ++cursor.row;
        return 1;
    }
    if (cursor.scroll < kListCursorMaxScroll) {
        ++cursor.scroll;
        return 1;
    }
    return 0;
}

Task* AL_CreateUvScroller(UvPair* uvs, int32_t count) {
    Task* task = CreateTask(kTaskSmallWork, 3, AL_UvScrollerExec);
    if (task == nullptr) return nullptr;
    *task->smallWork->As<UvScrollerWork>() = {uvs, count};
    return task;
}

void AL_UvScrollerExec(Task* task) {
    const UvScrollerWork* w = ViewOf<UvScrollerWork>(task->smallWork);
    if (w == nullptr || w->uvs == nullptr || w->count <= 0) return;
    // The first v decides for the whole array, which keeps the distances between coordinates: 4
    // steps to -2, and the next run adds 250 to give 248.
    const int16_t step = w->uvs[0].v < 0 ? kUvWrap : kUvStep;
    for (int32_t i = 0; i < w->count; ++i) w->uvs[i].v = static_cast<int16_t>(w->uvs[i].v + step);
}
