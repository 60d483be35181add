// The entrance's widgets: the backdrop, the message bar, the race-group
// list, the title and side panels, the course list and its back entry, and
// the course panels with the best-time panel. Each is a child of the
// manager, slides or grows in, reports busy while it moves, follows the
// manager's cursor while idle and closes itself on the manager's result.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/objects/entrance.h"
#include "garden/objects/entrance_widget_work.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/text.h"
#include "host/trace.h"
#include "platform/kv/device.h"
#include "platform/kv/display.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "objects/small_work_block.h"

// ---- shared widget steps ----

EntranceWidgetWork* AL_WidgetWork(Task* task) { return SmallWorkRecord<EntranceWidgetWork>(task); }

// Makes the task first and then its work, and hands back a task only when both exist. The zeroed
// work starts in the delay mode, so a widget waits before it does anything else.
Task* AL_CreateWidget(Task* parent, void (*exec)(Task*), int32_t delay) {
    if (parent == nullptr) return nullptr;
    Task* task = CreateChildTask(kTaskSmallWork, exec, parent);
    if (task == nullptr) return nullptr;
    auto* w = static_cast<EntranceWidgetWork*>(AllocMemoryZero(1, sizeof(EntranceWidgetWork)));
    // A widget without its work shows nothing and goes at once.
    if (w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    // The delay is kept in one byte, so it is clamped rather than wrapped: 300 becomes 255.
    w->delay = static_cast<uint8_t>(delay < 0 ? 0 : delay > 255 ? 255 : delay);
    w->scale = 1.0f;
    // No real key is negative, so the first comparison with a key finds a change.
    w->lastKey = -1;
    // The result standing at creation counts as seen, so a widget opened after an accept does not
    // close on that same accept.
    w->seenResult = EntranceManager != nullptr ? EntranceManager->result : 0;
    SetSmallWorkRecord(task, w);
    // A default that callers may replace. Their own destructors clear a manager pointer or other
    // state and then call this one.
    task->destructor = AL_WidgetDestructor;
    return task;
}

void AL_WidgetDestructor(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr) return;
    // A display creature goes when its widget closes; a widget destroyed
    // with the stage leaves it to the stage's end, which takes every task.
    FreeMemory(w);
    // With the pointer cleared, a second call finds no work and returns.
    SetSmallWorkRecord(task, nullptr);
}

void AL_WidgetReportBusy() {
    // A plain flag, not a count: one moving widget is enough to mark the manager busy.
    if (EntranceManager != nullptr) EntranceManager->busy = 1;
}

// Hands out each change of the result once. The change is used up even when the widget's mode
// ignores it, and a return to 0 is noted too, so the same result can be answered again later.
int32_t AL_WidgetNewResult(EntranceWidgetWork& w) {
    const int32_t now = EntranceManager != nullptr ? EntranceManager->result : 0;
    if (now == w.seenResult) return 0;
    w.seenResult = now;
    return now;
}

void AL_WidgetSpring(EntranceWidgetWork& w) {
    // The scale moves by the old velocity before the velocity is pulled toward 1. From 0.3 at rest
    // it goes 0.3, 0.5975, 0.895 and about 1.07, so it overshoots before it settles.
    w.scale += w.velocity;
    w.velocity = w.velocity * 0.85f + (1.0f - (w.scale + w.velocity)) * 0.425f;
}

void AL_WidgetWobble(EntranceWidgetWork& w, bool focused) {
    if (focused) {
        // Angles are 16 bits to the turn, and the mask wraps them. A step of 0x800 makes a full
        // turn in 32 passes, while 0x500 needs a little over 51.
        w.wobble[0] = (w.wobble[0] + 0x800) & 0xFFFF;
        w.wobble[1] = (w.wobble[1] + 0x500) & 0xFFFF;
        return;
    }
    // The mask brings the returned angle back into 0 to 0xFFFF, the range the focused branch
    // keeps.
    w.wobble[0] = static_cast<int32_t>(AngleApproach(w.wobble[0], 0, 0x800) & 0xFFFF);
    w.wobble[1] = static_cast<int32_t>(AngleApproach(w.wobble[1], 0, 0x500) & 0xFFFF);
}

uint32_t AL_EntrancePanelColour(int32_t screen, float alpha) {
    // Each row is alpha, red, green, blue for one screen.
    static constexpr float kColours[3][4] = {
        {1.0f, 0.745f, 0.376f, 1.0f}, {1.0f, 0.710f, 0.894f, 0.447f}, {1.0f, 0.972f, 0.788f, 0.227f}};
    // A screen number outside the table takes the colour of screen 0.
    const float* c = kColours[screen >= 0 && screen < 3 ? screen : 0];
    // Clamps to 0 to 1 and rounds to a byte. Screen 0 at full alpha gives 0xFFBE60FF, as 0.745
    // becomes 190 and 0.376 becomes 96.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f)); };
    return byte(c[0] * alpha) << 24 | byte(c[1]) << 16 | byte(c[2]) << 8 | byte(c[3]);
}

void AL_DrawWidgetPlate(float x, float y, float width, float height, float alpha, int32_t sprite) {
    if (LogicPassesLeft != 0 || alpha <= 0.0f) return;
    const int32_t screen = EntranceManager != nullptr ? EntranceManager->screen : 0;
    // Stand-in frames: a see-through plate of the screen's colour (the
    // display creatures stand behind the card and the grid) under a label
    // band with the sprite's numbered frame of the entrance pack.
    const uint32_t rgba = AL_ArgbToRgba(AL_EntrancePanelColour(screen, alpha * 0.45f));
    // The given point is the plate's centre, so a plate that changes size grows evenly to all
    // sides.
    const float l = x - width / 2, r = x + width / 2, t = y - height / 2, b = y + height / 2;
    // Seen through, and no depth of its own: the creature drawn after it
    // shows on it.
    kvSetZWrite(0);
    // The two triangles share the edge from the top right to the bottom left corner and together
    // fill the rectangle.
    AL_DrawFlatTriangle(l, t, r, t, l, b, -2.0f, rgba);
    AL_DrawFlatTriangle(r, t, r, b, l, b, -2.0f, rgba);
    // Depth writing is turned on again at once, before the early return below, so what is drawn
    // later is not affected.
    kvSetZWrite(1);
    // A negative sprite number asks for a bare plate, as the course frame does.
    if (sprite < 0) return;
    // The label keeps to the top 40 units of a tall plate. On a plate 32 high it runs from 3 below
    // the top to 3 above the bottom.
    const float band = std::min(height, 40.0f);
    const GardenSpriteRect label{static_cast<int16_t>(x - width / 2 + 4), static_cast<int16_t>(x + width / 2 - 4),
                                 static_cast<int16_t>(y - height / 2 + 3), static_cast<int16_t>(y - height / 2 + band - 3),
                                 0, 4096, 0, 4096};
    AL_DrawEntranceSprite(&label, sprite, -1.0f);
}

void AL_WidgetDropCreature(EntranceWidgetWork& w) {
    if (w.creature != nullptr) {
        FreeTask(w.creature);
        // Cleared after freeing, so dropping twice does nothing the second time.
        w.creature = nullptr;
    }
}

// Undoes the projection to get a view-space point, carries it through the inverse of the saved
// view matrix, and then adds a fixed shift that depends on the screen width.
Vec3 AL_EntranceScreenToWorld(float x, float y, float depth, int32_t kind) {
    // Per horizontal resolution: the best-time panel's x and y, the card's
    // and the grid's y.
    struct Correction {
        int32_t width;
        // One vertical shift per widget kind, in the order of the kind numbers. The sideways shift
        // belongs to kind 0 alone.
        float dx, dy[3];
    };
    static constexpr Correction kCorrections[4] = {{800, 4.5f, {-5.5f, -1.0f, -1.3f}},
                                                   {1024, 8.5f, {-9.5f, -1.5f, -1.7f}},
                                                   {1152, 10.0f, {-11.0f, -2.0f, -2.0f}},
                                                   {1280, 11.0f, {-13.5f, -2.0f, -2.1f}}};
    // The garden's depths are negative in front of the camera; the view
    // space the projection divides by looks along +z.
    const float ahead = -depth;
    // The reverse of dividing by depth: a point 100 pixels right of the centre at depth -31 lies
    // 3100 / scale to the side. The centre itself gives 0.
    const Vec3 view{(x - kvProjection.centreX) * ahead / kvProjection.scale,
                    (y - kvProjection.centreY) * ahead / kvProjection.scale, ahead};
    // Inverted in a copy, because the saved view matrix must stay as it is.
    Matrix toWorld = kvSavedViewMatrix;
    kvInvertMatrix(&toWorld);
    Vec3 world{};
    kvTransformPoint(&toWorld, &view, &world);
    for (const Correction& c : kCorrections) {
        // A width not in the table, such as 640, gets no shift.
        if (kvDisplay.screenWidth != c.width || kind < 0 || kind > 2) continue;
        if (kind == 0) world.x += c.dx;
        world.y += c.dy[kind];
    }
    return world;
}

// The returned task belongs to the caller, who must free it before losing the pointer. The common
// widget destructor does not do so.
Task* AL_MakeDisplayCreature(void* record, float x, float y, float depth, int32_t kind, int32_t yaw) {
    // Empty places in the creature table arrive here as null and simply show nothing.
    if (record == nullptr) return nullptr;
    const Vec3 at = AL_EntranceScreenToWorld(x, y, depth, kind);
    // A copy of the record: the creature on show neither lives on in the
    // record nor takes it with it when it goes.
    Task* creature = CreateMopi(static_cast<MopiSaveRecord*>(record), 1, nullptr, &at, yaw);
    if (MopiWork* mw = AL_GetMopiWork(creature)) {
        // It only shows itself: it neither wanders, reacts nor falls.
        mw->flags &= ~(kMopiBehaviorRuns | kMopiMovement | kMopiCollision);
    }
    return creature;
}

void AL_DrawEntranceMessage(int32_t n, float x, float y, float alpha) {
    if (LogicPassesLeft != 0 || alpha <= 0.0f || EntranceManager == nullptr) return;
    const char* s = AL_GetMessage(EntranceManager->messages, n);
    if (s == nullptr) return;
    GardenText text{};
    if (!AL_MakeTextFromString(&text, s, static_cast<int32_t>(std::strlen(s)), 9999)) return;
    AL_DrawText(&text, x, y, -1.0f);
    // The text is built anew for each draw, so it is freed each time as well.
    AL_FreeText(&text);
}

namespace {

// Where the entrance sprite set keeps its labels.
constexpr int32_t kSpriteGroup = 0;      // + group (0-2)
constexpr int32_t kSpriteBack = 3;
// The five courses take sprites 4 to 8, which is why the title follows at 9.
constexpr int32_t kSpriteCourse = 4;     // + course (0-4)
constexpr int32_t kSpriteTitle = 9;      // screen 0's title
// Chosen group 1, for example, shows sprite 11.
constexpr int32_t kSpriteGroupTitle = 10;  // + group: screens 1 and 2
constexpr int32_t kSpriteSidePanel = 13;
constexpr int32_t kSpriteBestTime = 14;

int32_t Result() { return EntranceManager != nullptr ? EntranceManager->result : 0; }
int32_t Screen() { return EntranceManager != nullptr ? EntranceManager->screen : 0; }
// Without a manager or its work this gives 0, the start state, so tests for a later state fail.
int32_t ManagerState() {
    return EntranceManager != nullptr && EntranceManager->managerTask != nullptr &&
                   EntranceManager->managerTask->work != nullptr
               ? EntranceManager->managerTask->work->mode
               : 0;
}

// Counts the delay down; true once it has run out.
bool Waited(EntranceWidgetWork& w) {
    // A delay of n gives false n times and true on the next call. A delay of 0 is over at once.
    if (w.delay == 0) return true;
    --w.delay;
    return false;
}

// The delay before a widget opens, reported as busy.
void DelayStep(EntranceWidgetWork& w) {
    // Busy is reported even on the pass that ends the delay, so no quiet pass falls between
    // waiting and opening.
    AL_WidgetReportBusy();
    if (Waited(w)) w.mode = kWidgetOpening;
}

// A focused entry's help texts go into the bar once per focus.
void ShowHelpOnce(EntranceWidgetWork& w, bool focused, int32_t help, int32_t second) {
    if (!focused) {
        // Losing the focus only forgets the mark. The entry that gains the focus clears the bar,
        // so the old text stays until then.
        w.flags &= ~kWidgetHelpShown;
        return;
    }
    if (w.flags & kWidgetHelpShown) return;
    w.flags |= kWidgetHelpShown;
    AL_ClearMessageBar();
    // The general text goes in first and scrolls by before the entry's own help.
    AL_ShowMessage(second);
    AL_ShowMessage(help);
}

// ---- backdrop ----

void BackdropExec(Task* task) {
    // Alpha runs from 0 to 104 here, in byte units rather than 0 to 1. It rises in fifteen passes,
    // and from 104 the fade frees the task on the thirteenth.
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr) return;
    // Reads the standing result instead of a new one, because the fade must go on every pass and
    // not only when the result changes.
    if (Result() == kEntranceLeaving) {
        w->alpha -= 8.0f;
        if (w->alpha < 8.0f) {
            FreeTask(task);
            return;
        }
    } else if (w->alpha < 104.0f) {
        w->alpha = std::min(w->alpha + 7.0f, 104.0f);
    }
    if (LogicPassesLeft != 0) return;
    const uint32_t a = static_cast<uint32_t>(w->alpha);
    // The colour carries nothing but its lowest byte, the alpha, so both bands are black. Each
    // covers 100 of the 480 lines, one at the top and one at the bottom.
    AL_DrawFlatRect(0.0f, 640.0f * ScreenScaleX, 0.0f, 100.0f * ScreenScaleY, -3.0f, a);
    AL_DrawFlatRect(0.0f, 640.0f * ScreenScaleX, 380.0f * ScreenScaleY, 480.0f * ScreenScaleY, -3.0f, a);
}

void BackdropDestructor(Task* task) {
    // The pointer is cleared only if it names this task. AL_OpenBackdrop refuses to open while it
    // is set.
    if (EntranceManager != nullptr && EntranceManager->backdrop == task) EntranceManager->backdrop = nullptr;
    AL_WidgetDestructor(task);
}

// ---- message bar ----

struct MessageBar {
    // The first count entries of both arrays are in use, and the same index in each belongs to one
    // message.
    int32_t count;
    int32_t numbers[4];
    GardenText texts[4];
    // Stays below count while there are messages, since MessageBarExec wraps it.
    int32_t current;
    float scroll;
};
MessageBar Bar;

void ClearBar() {
    // The texts must be freed before the reset below wipes the structure that holds them.
    for (int32_t i = 0; i < Bar.count; ++i) AL_FreeText(&Bar.texts[i]);
    Bar = MessageBar{};
}

void MessageBarExec(Task*) {
    if (Bar.count == 0) return;
    const float barWidth = 640.0f * ScreenScaleX;
    Bar.scroll += 2.0f;
    // A text enters at the right edge and has left once it has moved by its own width plus the
    // bar's. One 200 wide on a 640 bar has to pass 840, which takes 421 passes at 2 each.
    if (Bar.scroll > static_cast<float>(Bar.texts[Bar.current].width) + barWidth) {
        Bar.scroll = 0.0f;
        // Wraps round, so a single message scrolls again and again.
        Bar.current = (Bar.current + 1) % Bar.count;
    }
    if (LogicPassesLeft != 0) return;
    const float top = 413.0f * ScreenScaleY, bottom = 445.0f * ScreenScaleY;
    AL_DrawFlatRect(0.0f, barWidth, top, bottom, -2.5f, 0x000000A0);
    AL_DrawText(&Bar.texts[Bar.current], barWidth - Bar.scroll, top + 4.0f, -1.0f);
}

void MessageBarDestructor(Task*) {
    // The bar's task has no widget work, so it empties the shared bar here and does not call the
    // common destructor.
    ClearBar();
    if (EntranceManager != nullptr) EntranceManager->messageBar = nullptr;
}

// ---- group list ----

void GroupEntryExec(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr || EntranceManager == nullptr) return;
    EntranceManagerRecord& m = *EntranceManager;
    // Entries come to rest in steps, at 376, 392 and 408.
    const float rest = 376.0f + 16.0f * static_cast<float>(w->index);
    const bool focused = m.cursor == w->index;
    // Fetched on every pass, whatever the mode, so a result that comes while the entry is still
    // moving is not answered late.
    const int32_t result = AL_WidgetNewResult(*w);
    switch (w->mode) {
    case kWidgetDelay:
        DelayStep(*w);
        break;
    case kWidgetOpening:
        AL_WidgetReportBusy();
        // From -10 the first entry needs 23 passes to reach 376, and the minimum stops it exactly
        // there.
        w->x = std::min(w->x + 17.0f, rest);
        if (w->x >= rest) {
            w->mode = kWidgetIdle;
            // Shrinks the entry as it arrives, so the spring makes it pop back to full size during
            // the next 60 passes.
            w->scale = 0.6f;
            w->frames = 0;
        }
        break;
    case kWidgetIdle:
        if (w->frames < 60) {
            ++w->frames;
            AL_WidgetSpring(*w);
        }
        // Until the manager takes input, the entry neither wobbles nor replaces the texts
        // AL_OpenGroupList put in the bar.
        if (ManagerState() >= kEntranceGroupChoice) {
            AL_WidgetWobble(*w, focused);
            // The back entry has group -1 and uses message 10. A race group's help has the group's
            // own number.
            const int32_t help = w->group < 0 ? 10 : w->group;
            ShowHelpOnce(*w, focused, help, 9);
        }
        if (result == kEntranceAccepted || result == kEntranceBack) {
            // Every entry sees the same result, but only the one under the cursor stores its
            // group. The back entry's -1 never gets into chosenGroup.
            if (focused && w->group >= 0) {
                m.chosenGroup = w->group;
                // Race groups 0, 1 and 2 run race modes 0, 1 and 2.
                AL_SetRaceMode(w->group);
            }
            // Entries leave one after another: indices 0 and 1 get no wait and index 2 waits 5.
            w->closeDelay = std::max((w->index + 3) * 5 - 20, 0);
            w->mode = kWidgetCloseDelay;
        }
        break;
    case kWidgetCloseDelay:
        AL_WidgetReportBusy();
        if (w->closeDelay-- <= 0) w->mode = kWidgetClosing;
        break;
    default:
        AL_WidgetReportBusy();
        w->x -= 17.0f;
        if (w->x < -10.0f) {
            // The task and its work are gone after this, so the drawing below must be skipped.
            FreeTask(task);
            return;
        }
        break;
    }
    if (LogicPassesLeft != 0) return;
    // At rest the cosine is 1 and the factor equals the scale. Half a turn on, at scale 1, it is
    // 1.1 and the plate is 220 by 28.8, wider as it gets flatter.
    const float breathe = w->scale * (1.05f - kvCos(w->wobble[1]) * 0.05f);
    AL_DrawWidgetPlate(w->x * ScreenScaleX, w->y * ScreenScaleY, 200.0f * breathe, 32.0f * (2.0f - breathe), 1.0f,
                       w->sprite);
}

// Positions are given in 640 by 480 units, and the entries scale them when drawing. Without a
// manager the parent is null and so is the returned task.
Task* OpenListEntry(void (*exec)(Task*), int32_t index, int32_t group, int32_t sprite, float x, float y,
                    int32_t delay) {
    Task* t = AL_CreateWidget(EntranceManager != nullptr ? EntranceManager->managerTask : nullptr, exec, delay);
    if (EntranceWidgetWork* w = AL_WidgetWork(t)) {
        w->index = index;
        w->group = group;
        w->sprite = sprite;
        w->x = x;
        w->y = y;
    }
    return t;
}

// ---- title and side panels ----

bool PanelCloses(int32_t r) {
    const int32_t s = Screen();
    // The panels close when the player leaves the pair of screens they belong to: by accepting a
    // group, by going back from the choice, or by leaving. Accepting a creature or going back from
    // the courses keeps them up.
    return (r == kEntranceAccepted && s == kEntranceScreenGroup) || (r == kEntranceBack && s == kEntranceScreenChoice) ||
           r == kEntranceLeaving;
}

void PanelExec(Task* task, bool title) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr) return;
    // The title waits on the right and the side panel on the left. Multiplying by the sign lets
    // one set of comparisons serve both.
    const float sign = title ? 1.0f : -1.0f;
    const int32_t result = AL_WidgetNewResult(*w);
    switch (w->mode) {
    case kWidgetDelay:
        DelayStep(*w);
        break;
    case kWidgetOpening:
        AL_WidgetReportBusy();
        if (w->offset * sign > 0.0f) {
            // The fixed part carries the offset over zero, where the next line stops it. Shrinking
            // by a factor alone would only creep closer. The first step takes 600 to 568.
            w->offset = w->offset * 0.95f - 2.0f * sign;
            if (w->offset * sign <= 0.0f) w->offset = 0.0f;
        } else if (w->scale < 1.0f) {
            w->scale = std::min(w->scale + 0.015f, 1.0f);
        } else if (w->alpha < 1.0f) {
            w->alpha = std::min(w->alpha + 0.04f, 1.0f);
        } else {
            w->mode = kWidgetIdle;
        }
        break;
    case kWidgetIdle:
        if (PanelCloses(result)) w->mode = kWidgetClosing;
        break;
    default:
        AL_WidgetReportBusy();
        if (w->alpha > 0.0f) {
            w->alpha = std::max(w->alpha - 0.08f, 0.0f);
            // The scale stops at 0.75, the size the panel was opened with.
            w->scale = std::max(w->scale - 0.02f, 0.75f);
        } else if (std::fabs(w->offset) <= 600.0f) {
            // The offset is 0 when this begins, so the fixed part is needed to start the slide: 5,
            // then 10.25, and faster until it is past 600.
            w->offset = w->offset * 1.05f + 5.0f * sign;
        } else {
            FreeTask(task);
            return;
        }
        break;
    }
    if (LogicPassesLeft != 0) return;
    // Alpha is 0 during both slides, so this lower limit keeps the panel visible while it moves.
    const float alpha = std::max(w->alpha, 0.35f);
    if (title) {
        const int32_t group = EntranceManager != nullptr ? EntranceManager->chosenGroup : 0;
        // The group screen has its own title, and the later screens show that of the chosen group.
        const int32_t sprite = Screen() == kEntranceScreenGroup ? kSpriteTitle : kSpriteGroupTitle + group;
        AL_DrawWidgetPlate((320.0f + w->offset) * ScreenScaleX, 60.0f * ScreenScaleY, 360.0f * w->scale,
                           48.0f * w->scale, alpha, sprite);
    } else {
        const float x = Screen() == kEntranceScreenCourse ? 345.0f : 584.0f;
        AL_DrawWidgetPlate((x + w->offset) * ScreenScaleX, 240.0f * ScreenScaleY, 96.0f * w->scale,
                           200.0f * w->scale, alpha, kSpriteSidePanel);
    }
}

void TitlePanelExec(Task* task) { PanelExec(task, true); }
void SidePanelExec(Task* task) { PanelExec(task, false); }

void TitlePanelDestructor(Task* task) {
    if (EntranceManager != nullptr && EntranceManager->titlePanel == task) EntranceManager->titlePanel = nullptr;
    AL_WidgetDestructor(task);
}
void SidePanelDestructor(Task* task) {
    if (EntranceManager != nullptr && EntranceManager->sidePanel == task) EntranceManager->sidePanel = nullptr;
    AL_WidgetDestructor(task);
}

// The slot is the manager's own pointer to the panel. It is filled only when the widget is
// complete, and while it is filled a second panel is refused. The given destructor must clear it.
Task* OpenPanel(Task*& slot, void (*exec)(Task*), void (*destructor)(Task*), int32_t delay, float offset) {
    if (EntranceManager == nullptr || slot != nullptr) return nullptr;
    Task* t = AL_CreateWidget(EntranceManager->managerTask, exec, delay);
    EntranceWidgetWork* w = AL_WidgetWork(t);
    if (w == nullptr) return nullptr;
    t->destructor = destructor;
    w->offset = offset;
    w->scale = 0.75f;
    slot = t;
    return t;
}

// ---- course list ----

void CourseEntryExec(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr || EntranceManager == nullptr) return;
    // The course screen has its own cursor, apart from the one the group list follows.
    const bool focused = EntranceManager->listCursor == w->index;
    const int32_t result = AL_WidgetNewResult(*w);
    switch (w->mode) {
    case kWidgetDelay:
        DelayStep(*w);
        break;
    case kWidgetOpening:
        AL_WidgetReportBusy();
        // The added 1 takes the offset over zero, where it is stopped. From -380 the first step
        // gives -341.
        w->offset = w->offset * 0.9f + 1.0f;
        if (w->offset >= 0.0f) {
            w->offset = 0.0f;
            w->mode = kWidgetIdle;
        }
        break;
    case kWidgetIdle:
        AL_WidgetWobble(*w, focused);
        // Courses 0 to 4 have their help in messages 3 to 7, and message 15 scrolls by first.
        ShowHelpOnce(*w, focused, 3 + w->index, 15);
        if (result == kEntranceAccepted || result == kEntranceBack) w->mode = kWidgetClosing;
        break;
    default:
        AL_WidgetReportBusy();
        // The subtracted 1 gets the entry moving from 0: -1.1, then -2.31, and faster until it is
        // beyond its starting place at -380.
        w->offset = (w->offset - 1.0f) * 1.1f;
        if (w->offset < -380.0f) {
            FreeTask(task);
            return;
        }
        break;
    }
    if (LogicPassesLeft != 0) return;
    AL_DrawWidgetPlate((w->x + w->offset) * ScreenScaleX, w->y * ScreenScaleY, 220.0f, 32.0f, 1.0f,
                       kSpriteCourse + w->index);
}

void CourseBackExec(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr || EntranceManager == nullptr) return;
    // The focus counts only once the manager takes input on the course screen, although the cursor
    // may match sooner.
    const bool focused = EntranceManager->listCursor == w->index && ManagerState() >= kEntranceCourseChoice;
    const int32_t result = AL_WidgetNewResult(*w);
    switch (w->mode) {
    case kWidgetDelay:
        DelayStep(*w);
        break;
    case kWidgetOpening:
        AL_WidgetReportBusy();
        AL_WidgetSpring(*w);
        // Both must be small, because the scale also passes through 1 at speed while it
        // overshoots.
        if (std::fabs(w->scale - 1.0f) < 0.01f && std::fabs(w->velocity) < 0.01f) w->mode = kWidgetIdle;
        break;
    case kWidgetIdle:
        AL_WidgetSpring(*w);
        if (focused && !(w->flags & kWidgetHelpShown)) {
            w->flags |= kWidgetHelpShown;
            AL_ClearMessageBar();
            AL_ShowMessage(ManagerState() < kEntranceOpenCourses ? 13 : 16);
        } else if (!focused && (w->flags & kWidgetHelpShown)) {
            w->flags &= ~kWidgetHelpShown;
            AL_ClearMessageBar();
            AL_ShowMessage(ManagerState() < kEntranceOpenCourses ? 11 : 15);
        }
        if (result == kEntranceAccepted || result == kEntranceBack) w->mode = kWidgetClosing;
        break;
    default:
        AL_WidgetReportBusy();
        // Shrinks from full size in about ten passes, and the task goes when nothing is left to
        // draw.
        w->scale -= 0.1f;
        if (w->scale <= 0.0f) {
            FreeTask(task);
            return;
        }
        break;
    }
    if (LogicPassesLeft != 0) return;
    AL_DrawWidgetPlate(w->x * ScreenScaleX, w->y * ScreenScaleY, 160.0f * w->scale, 32.0f * w->scale, 1.0f,
                       kSpriteBack);
}

void CourseBackDestructor(Task* task) {
    if (EntranceManager != nullptr && EntranceManager->courseBackEntry == task)
        EntranceManager->courseBackEntry = nullptr;
    AL_WidgetDestructor(task);
}

// ---- course panels ----

void BestTimeExec(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr || EntranceManager == nullptr) return;
    const int32_t result = AL_WidgetNewResult(*w);
    // This panel does not use the mode. A target of 0 means open and 1 means closing.
    if (result == kEntranceAccepted || result == kEntranceBack) w->target = 1.0f;  // closing
    // Holds the panel back for 50 passes after the screen opens. A close request cuts the wait
    // short.
    if (w->frames < 50 && w->target == 0.0f) {
        ++w->frames;
        return;
    }
    if (w->target != 0.0f) {
        // The creature must go before the task, since the work holds the panel's pointer to it.
        // The manager's copy is cleared too, so that it does not name a freed task.
        AL_WidgetDropCreature(*w);
        EntranceManager->shownCreature = nullptr;
        FreeTask(task);
        return;
    }
    if (w->alpha < 1.0f) {
        w->alpha = std::min(w->alpha + 0.1f, 1.0f);
        // Reached on the pass where alpha becomes 1, which happens once, so the creature appears
        // only when the panel is fully visible.
        if (w->alpha >= 1.0f && w->creature == nullptr) {
            w->creature = AL_MakeDisplayCreature(AL_GetRecordSlot(0), (w->x + 80.0f) * ScreenScaleX,
                                                 (w->y + 60.0f) * ScreenScaleY, -31.0f, 0, 0xE000);
            EntranceManager->shownCreature = w->creature;
            char shown[12];
            AL_FormatBestTime(AL_GetRecordSlot(0), EntranceManager->listCursor, shown);
            host::trace::event("garden", "entrance best time " + std::to_string(EntranceManager->listCursor) + " " +
                                             shown);
            if (const MopiSaveRecord* shownRecord = AL_GetRecordSlot(0))
                host::trace::event("garden", "entrance card name " + AL_NameCodes(*shownRecord));
        }
    }
    if (LogicPassesLeft != 0) return;
    AL_DrawWidgetPlate(w->x * ScreenScaleX, w->y * ScreenScaleY, 220.0f, 80.0f, w->alpha, kSpriteBestTime);
    const MopiSaveRecord* record = AL_GetRecordSlot(0);
    if (record == nullptr) return;
    char name[9] = {};
    std::memcpy(name, record->name, 7);
    // A record without a name is shown with question marks.
    if (name[0] == '\0') std::memcpy(name, "????", 4);
    const uint32_t white = static_cast<uint32_t>(w->alpha * 255.0f) << 24 | 0xFFFFFF;
    AL_Draw2DSpriteSimple(name, (w->x - 100.0f) * ScreenScaleX, (w->y - 30.0f) * ScreenScaleY, 12.0f, 16.0f, -1,
                          -1, white);
    // The last index is one past the final course, so there is no best time to show there.
    if (EntranceManager->listCursor == EntranceManager->courseLastIndex) return;
    char time[12];
    AL_FormatBestTime(record, EntranceManager->listCursor, time);
    AL_Draw2DSpriteSimple(time, (w->x - 100.0f) * ScreenScaleX, (w->y + 10.0f) * ScreenScaleY, 12.0f, 16.0f, -1,
                          -1, white);
}

void CourseFrameExec(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr) return;
    ++w->frames;
    const int32_t result = AL_WidgetNewResult(*w);
    if (w->mode != kWidgetClosing && (result == kEntranceAccepted || result == kEntranceBack)) {
        w->mode = kWidgetClosing;
        // One counter serves two waits, 39 passes before growing and 20 before shrinking, so it
        // starts again here.
        w->frames = 0;
    }
    if (w->mode == kWidgetClosing) {
        AL_WidgetReportBusy();
        if (w->frames > 20) w->height -= 20.0f;
        // 16 is the height the frame opens with. A frame told to close before it has grown
        // therefore goes at once.
        if (w->height <= 16.0f) {
            FreeTask(task);
            return;
        }
    } else if (w->frames > 39 && w->height < w->target) {
        AL_WidgetReportBusy();
        // From 16, a target of 280 is reached in 14 passes and one of 208 in 10.
        w->height = std::min(w->height + 20.0f, w->target);
    }
    if (LogicPassesLeft != 0) return;
    AL_DrawWidgetPlate(w->x * ScreenScaleX, w->y * ScreenScaleY, 240.0f, w->height, 0.8f, -1);
}

} // namespace

// ---- constructors ----

void AL_OpenBackdrop() {
    if (EntranceManager == nullptr || EntranceManager->backdrop != nullptr) return;
    Task* t = AL_CreateWidget(EntranceManager->managerTask, BackdropExec, 0);
    if (t == nullptr) return;
    t->destructor = BackdropDestructor;
    EntranceManager->backdrop = t;
}

void AL_OpenMessageBar() {
    if (EntranceManager == nullptr || EntranceManager->messageBar != nullptr) return;
    // The bar's contents are shared and outlive the task, so any texts left in it are freed first.
    ClearBar();
    Task* t = CreateChildTask(0, MessageBarExec, EntranceManager->managerTask);
    if (t == nullptr) return;
    t->destructor = MessageBarDestructor;
    EntranceManager->messageBar = t;
}

void AL_ClearMessageBar() { ClearBar(); }

void AL_ShowMessage(int32_t n) {
    // The bar holds four messages, and further ones are dropped without notice.
    if (Bar.count >= 4 || EntranceManager == nullptr) return;
    const char* s = AL_GetMessage(EntranceManager->messages, n);
    GardenText& text = Bar.texts[Bar.count];
    text = GardenText{};
    if (s != nullptr) AL_MakeTextFromString(&text, s, static_cast<int32_t>(std::strlen(s)), 9999);
    // The number is counted even when the message has no string, and its text then stays empty.
    Bar.numbers[Bar.count++] = n;
}

int32_t AL_GetMessageBarCount() { return Bar.count; }
int32_t AL_GetMessageBarText(int32_t i) { return i >= 0 && i < Bar.count ? Bar.numbers[i] : -1; }

void AL_OpenGroupList() {
    if (EntranceManager == nullptr) return;
    // Counts the entries shown, not the groups. If group 0 is locked, group 1 takes index 0, the
    // top place and the shortest delay.
    int32_t n = 0;
    for (int32_t group = 0; group < 2; ++group) {
        const int32_t unlock = AL_GetRaceUnlock(group);
        if (unlock < 1 || unlock > 3) continue;
        OpenListEntry(GroupEntryExec, n, group, kSpriteGroup + group, -10.0f, 120.0f + 40.0f * static_cast<float>(n),
                      (n + 3) * 10);
        ++n;
    }
    // The back entry comes last, so its index is the number of groups shown. The delays run 30,
    // 40, 50, which makes the entries come in one after another.
    OpenListEntry(GroupEntryExec, n, -1, kSpriteBack, -10.0f, 390.0f, (n + 3) * 10);
    EntranceManager->groupLastIndex = n;
    AL_ClearMessageBar();
    AL_ShowMessage(9);
    // Puts up the help of the first entry before any entry has the focus, or the back entry's when
    // no group is open.
    AL_ShowMessage(n > 0 ? AL_GetRaceUnlock(0) >= 1 ? 0 : 1 : 10);
}

void AL_OpenTitlePanel(int32_t delay) {
    if (EntranceManager != nullptr) OpenPanel(EntranceManager->titlePanel, TitlePanelExec, TitlePanelDestructor, delay, 600.0f);
}

void AL_OpenSidePanel(int32_t delay) {
    if (EntranceManager != nullptr) OpenPanel(EntranceManager->sidePanel, SidePanelExec, SidePanelDestructor, delay, -600.0f);
}

void AL_OpenCourseList() {
    if (EntranceManager == nullptr) return;
    bool fifth = true;
    // The fifth course is listed only when none of the four others has a negative level.
    for (int32_t i = 0; i < 4; ++i) fifth = fifth && AL_GetCourseLevel(i) >= 0;
    const int32_t courses = fifth ? 5 : 4;
    EntranceManager->courseLastIndex = 0;
    for (int32_t i = 0; i < courses; ++i) {
        // Each course comes 4 passes after the one above it, so the fifth waits 61 and rests at y
        // 328.
        if (Task* t = OpenListEntry(CourseEntryExec, i, i, kSpriteCourse + i, 192.0f,
                                    168.0f + 40.0f * static_cast<float>(i), 45 + 4 * i)) {
            AL_WidgetWork(t)->offset = -380.0f;
        }
        // Ends at the number of courses, 4 or 5, the index right after the last one. It counts a
        // course even if its entry could not be made.
        ++EntranceManager->courseLastIndex;
    }
}

void AL_OpenCourseBackEntry(float x, float y, int32_t index) {
    if (EntranceManager == nullptr || EntranceManager->courseBackEntry != nullptr) return;
    Task* t = OpenListEntry(CourseBackExec, index, -1, kSpriteBack, x, y, 120);
    if (EntranceWidgetWork* w = AL_WidgetWork(t)) {
        // A small start for the spring, which is how this entry opens once its delay of 120 is
        // over.
        w->scale = 0.3f;
        t->destructor = CourseBackDestructor;
        EntranceManager->courseBackEntry = t;
    }
}

void AL_OpenCoursePanels() {
    if (EntranceManager == nullptr) return;
    const int32_t group = EntranceManager->chosenGroup;
    if (Task* t = OpenListEntry(CourseFrameExec, 0, group, -1, 496.0f, 336.0f, 0)) {
        AL_WidgetWork(t)->height = 16.0f;
        // Group 2 gets the lower frame and no best-time panel, while groups 0 and 1 get both.
        AL_WidgetWork(t)->target = group == 2 ? 208.0f : 280.0f;
    }
    if (group == 0 || group == 1) OpenListEntry(BestTimeExec, 0, group, kSpriteBestTime, 496.0f, 238.0f, 0);
}

void AL_FormatBestTime(const MopiRecord* record, int32_t course, char (&out)[12]) {
    // Written first, so each early return below leaves the empty time in place.
    std::snprintf(out, sizeof out, "--:--:--");
    if (record == nullptr || course < 0 || course >= kRaceCourseCount) return;
    const MopiRaceTime& t = record->raceTimes[course];
    // A time of all zeros stands for no time yet.
    if (t.minutes == 0 && t.seconds == 0 && t.frames == 0) return;
    // Frames become hundredths at 60 a second: 30 gives 50 and 45 gives 75. Minutes and seconds
    // are cut to two digits.
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", t.minutes % 100, t.seconds % 100, t.frames * 100 / 60);
}
