/*
 * Builds, moves and draws the pieces of the going-out screens, nearly all of them small tasks that
 * live as long as the menu record. The creation calls fill a zeroed record; each frame WidgetExec
 * steps it through its states in Live and then draws it. The shared menu record steers the widgets
 * through its row, column, step and closing flag, and they answer by raising busy. Once that
 * record is gone the tasks free themselves. The help texts sit in a file-wide list, and the name
 * screen has no task: it is drawn by a direct call.
 */
#include "garden/ui/odekake_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "garden/core/card.h"
#include "garden/core/save_file.h"
#include "garden/objects/entrance_widget_work.h"
#include "garden/objects/garden_places.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/odekake_menu.h"
#include "garden/ui/text.h"
#include "objects/small_work_block.h"
#include "platform/kv/device.h"

namespace {

// The title rests at 88 and counts as gone at 650, just past the right edge of the 640-wide
// layout.
constexpr float kTitleHome = 88.0f, kTitleAway = 650.0f;
constexpr float kDepth = -1.0f;
constexpr int32_t kHelpTexts = 4;

// These pointers allow one frame, one creature window and one help strip at a time. The
// destructors clear them, so a new one can be made after the old one ends.
Task* FrameOwner = nullptr;
Task* CreatureWindow = nullptr;
// Stops Rest from making a creature. Setting it does not free one already on show; that happens
// when the window fades out or is destroyed.
bool CreatureHidden = false;
Task* HelpStrip = nullptr;
// Filled from the front, with -1 for a free slot, so the first negative entry also marks the end
// of the list.
int32_t HelpTexts[kHelpTexts] = {-1, -1, -1, -1};

OdekakeWidget* WidgetOf(const Task* task) { return SmallWorkRecord<OdekakeWidget>(task); }

// Positions are given for a 640x480 layout and keep their distance from the screen's centre. With
// ScreenScaleX at 1.5, x = 88 becomes 88 - 320 + 480 = 248; sizes are not scaled.
float ScreenX(float x) { return x - 320.0f + 320.0f * ScreenScaleX; }
float ScreenY(float y) { return y - 240.0f + 240.0f * ScreenScaleY; }

// Packs red into the top byte and alpha into the lowest, clamping each channel first so that none
// spills into its neighbour. Rgba(1, 0.5, 0, 1) gives 0xFF8000FF.
uint32_t Rgba(float r, float g, float b, float a) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | byte(a);
}

uint32_t WithAlpha(uint32_t rgb, float alpha) {
    return rgb << 8 | static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

// Stand-in for the going-out sprite table: every bar is a flat band in
// three pieces (caps a shade darker than the middle).
void DrawBar(float x, float y, float width, float height, uint32_t rgba) {
    // Also keeps the fixed 6-unit caps from showing on a bar that has not opened yet.
    if (width <= 0.0f) return;
    const float l = x - width / 2, r = x + width / 2, t = y - height / 2, b = y + height / 2;
    // Halves the three colour channels with one shift; the mask drops the bit each channel passes
    // to the one below, and alpha is kept. 0x4DB3FFFF becomes 0x26597FFF.
    const uint32_t cap = (rgba & 0xFF) | ((rgba >> 1) & 0x7F7F7F00);
    AL_DrawFlatRect(l - 6, l, t, b, kDepth, cap);
    AL_DrawFlatRect(l, r, t, b, kDepth, rgba);
    AL_DrawFlatRect(r, r + 6, t, b, kDepth, cap);
}

void DrawWords(const char* s, float x, float y, float scale) {
    if (s == nullptr || *s == 0) return;
    GardenText text{};
    // The text is built and freed on every call, so nothing is kept between frames; a failed build
    // draws nothing.
    if (!AL_MakeTextFromString(&text, s, static_cast<int32_t>(std::strlen(s)), 9999)) return;
    AL_DrawTextScaled(&text, x, y, kDepth, scale);
    AL_FreeText(&text);
}

bool Highlighted(const OdekakeWidget& w, const OdekakeMenu& m) {
    switch (w.kind) {
    case kOdekakeOptionWidget: return m.row == w.index;
    case kOdekakeReceivePortWidget:
    // Ports count from 1 and menu rows from 0, so port 1 lights on row 0.
    case kOdekakeSendPortWidget: return m.row == w.index - 1;
    case kOdekakePromptWidget:
        if (m.row != w.row) return false;
        // Two prompts can share a row and a limit. With a limit of 3, column 3 lights button 0 and
        // column 4 lights the other.
        return w.index == 0 ? w.columnLimit >= m.column : w.columnLimit < m.column;
    default: return false;
    }
}

// Frames leave in the state that follows the leave wait; the title and the
// options wait as their kinds say.
int32_t LeaveWait(const OdekakeWidget& w) {
    switch (w.kind) {
    case kOdekakeFrameWidget:
    case kOdekakeCreatureWidget:
    case kOdekakeReceivePortWidget:
    case kOdekakeSendPortWidget:
    // Widgets that opened later start to leave sooner: a delay of 20 waits 60 frames and fades
    // after the 61st, while a delay above 80 gives a negative wait and fades at once.
    case kOdekakeOptionWidget: return 80 - w.delay;
    case kOdekakeTitleWidget: return 5;
    default: return 30;
    }
}

// Clearing the pointer makes repeat calls harmless: every fade-out frame calls this, and so does
// the destructor.
void DropCreature(OdekakeWidget& w) {
    if (w.creature == nullptr) return;
    FreeTask(w.creature);
    w.creature = nullptr;
}

// The kinds that open in two steps, first in height by rows and then in width.
bool Rows(const OdekakeWidget& w) { return w.kind == kOdekakeFrameWidget || w.kind == kOdekakeCreatureWidget; }

void Open(OdekakeWidget& w) {
    if (w.kind == kOdekakeTitleWidget) {
        if (w.phase == 0) {
            // Covers a tenth of the remaining way plus 2 units, so the slide slows down yet still
            // arrives. From 650 the first step is 56.2 + 2, to 591.8.
            w.x += (kTitleHome - w.x) * 0.1f - 2.0f;
            if (w.x <= kTitleHome) {
                w.x = kTitleHome;
                w.phase = 1;
            }
            return;
        }
        w.size = std::min(1.0f, w.size + 0.1f);
        if (w.size >= 1.0f) w.state = kOdekakeFadeIn;
        return;
    }
    // Height comes first, one row a frame up to 9; the width starts to grow on the frame after.
    if (Rows(w) && w.rows < 9) {
        ++w.rows;
        return;
    }
    // A full width of 184 takes 10 frames, the last one cut short by the min. A full width of 0 is
    // reached at once and goes straight on to the fade.
    w.width = std::min(w.fullWidth, w.width + 20.0f);
    if (w.width >= w.fullWidth) w.state = kOdekakeFadeIn;
}

void Shut(OdekakeWidget& w) {
    if (w.kind == kOdekakeTitleWidget) {
        if (w.size > 0.0f) {
            w.size = std::max(0.0f, w.size - 0.1f);
            return;
        }
        // The opposite of the way in: the step grows with the distance from home, so the title
        // speeds up. From 88 it moves to 91, then to 94.24, until it passes 650.
        w.x = w.x - (kTitleHome - w.x) * 0.08f + 3.0f;
        if (w.x >= kTitleAway) w.state = kOdekakeEnd;
        return;
    }
    if (w.width > 0.0f) {
        w.width = std::max(0.0f, w.width - 20.0f);
        // Bars end as soon as their width is gone. A frame or creature window falls through
        // instead and loses its first row in the same frame.
        if (w.width > 0.0f || !Rows(w)) {
            if (w.width <= 0.0f) w.state = kOdekakeEnd;
            return;
        }
    }
    // Widgets that never had a width, such as the icons, arrive here with no rows and end on their
    // first shut frame.
    if (w.rows > 0) --w.rows;
    if (w.rows <= 0) w.state = kOdekakeEnd;
}

void Rest(OdekakeWidget& w, const OdekakeMenu& m) {
    const bool lit = Highlighted(w, m);
    if (w.state == kOdekakeIdle && lit) w.state = kOdekakeLit;
    else if (w.state == kOdekakeLit && !lit) w.state = kOdekakeIdle;
    // A lit option the player confirmed stays chosen while the screen goes.
    if (w.kind == kOdekakeOptionWidget && w.state == kOdekakeLit && m.step == 4 && w.flag) {
        // The state is lost when the option leaves, but the chosen field stays set, keeping the
        // colour, the glow and the busy mark until the widget ends.
        w.state = kOdekakeChosen;
        w.chosen = 1;
    }
    if (w.kind == kOdekakeFrameWidget) {
        // The emblem turns 1280 of 65536 units a frame while row 0 is selected. On other rows it
        // goes back to 0 by the shorter way and snaps there within one step: 12288 counts down and
        // 60000 counts up through 65536.
        if (m.row == 0) w.emblemAngle = (w.emblemAngle + 1280) & 0xFFFF;
        else if (w.emblemAngle != 0) w.emblemAngle = w.emblemAngle <= 1280 || w.emblemAngle >= 0x10000 - 1280 ? 0
                                                   : w.emblemAngle + (w.emblemAngle < 0x8000 ? -1280 : 1280);
    }
    // Made once the window is at rest, and tried again each frame for as long as there is no lent
    // record or no creature came back.
    if (w.kind == kOdekakeCreatureWidget && !CreatureHidden && w.creature == nullptr) {
        if (MopiSaveRecord* lent = AL_GetLentRecord()) {
            w.creature = AL_MakeDisplayCreature(lent, w.x + 76.0f, w.y - 56.0f, -30.0f, 0, -1820);
        }
    }
}

// One frame of a widget's life; false when it has ended.
bool Live(OdekakeWidget& w, OdekakeMenu& m) {
    const bool port = w.kind == kOdekakeReceivePortWidget || w.kind == kOdekakeSendPortWidget;
    const int8_t leaveBelow = w.kind == kOdekakeTitleWidget ? kOdekakeFadeOut : port ? kOdekakeChosen : kOdekakeLeave;
    // Closing can interrupt a widget in any earlier state, even one still waiting to open. The
    // title's limit lies above the leave state, so without the last test its counter would be
    // reset every frame and it would never finish leaving.
    if (m.closing && w.state < leaveBelow && w.state != kOdekakeLeave) {
        w.state = kOdekakeLeave;
        w.counter = 0;
    }
    const int8_t before = w.state;
    switch (w.state) {
    case kOdekakeWait:
        if (++w.counter > w.delay) w.state = kOdekakeOpen;
        // The count is raised before the test, so a delay of 0 opens on the first frame and a
        // delay of 10 on the eleventh.
        break;
    case kOdekakeOpen: Open(w); break;
    case kOdekakeFadeIn:
        w.alpha = std::min(1.0f, w.alpha + 0.05f);
        if (w.alpha >= 1.0f) w.state = kOdekakeIdle;
        break;
    case kOdekakeIdle:
    case kOdekakeLit:
    case kOdekakeChosen: Rest(w, m); break;
    case kOdekakeLeave:
        if (++w.counter > LeaveWait(w)) w.state = kOdekakeFadeOut;
        break;
    case kOdekakeFadeOut:
        w.alpha = std::max(0.0f, w.alpha - 0.08f);
        // The creature goes on the first fade-out frame, as it is a task of its own and does not
        // follow the window's alpha.
        DropCreature(w);
        if (w.alpha <= 0.0f) w.state = kOdekakeShut;
        break;
    case kOdekakeShut: Shut(w); break;
    // Reached on the frame after a widget was set to its end state; the false result makes
    // WidgetExec free the task.
    default: return false;
    }
    // The wait and the leave share this counter, so each state has to start it from zero.
    if (w.state != before) w.counter = 0;
    const bool resting = w.state == kOdekakeIdle || w.state == kOdekakeLit;
    // Widgets raise the flag and do not lower it here, so one moving widget is enough to keep the
    // menu busy. A chosen option counts as busy in every state.
    if ((!resting && w.state != kOdekakeEnd) || w.chosen) m.busy = 1;
    // A full swing takes about 37 frames (65536 / 1792). The strength below rises or falls over 20
    // frames, so the swing does not start or stop with a jump.
    w.pulseAngle = (w.pulseAngle + 1792) & 0xFFFF;
    const bool glow = w.state == kOdekakeLit || w.chosen;
    w.pulse = std::clamp(w.pulse + (glow ? 0.05f : -0.05f), 0.0f, 1.0f);
    return true;
}

void WidgetDisplay(Task* task);

// Widgets draw themselves in play; the display also serves paused frames.
void WidgetExec(Task* task) {
    OdekakeWidget* w = WidgetOf(task);
    // The order matters: Live needs both the record and the menu. After FreeTask the record must
    // not be touched, hence the return before drawing.
    if (w == nullptr || OdekakeMenuRecord == nullptr || !Live(*w, *OdekakeMenuRecord)) {
        FreeTask(task);
        return;
    }
    WidgetDisplay(task);
}

// Gives an offset between -amount and +amount that callers add to a scale of 1; it is 0 once the
// glow has died down.
float Pulse(const OdekakeWidget& w, float amount) {
    return std::sin(static_cast<float>(w.pulseAngle) * 6.2831853f / 65536.0f) * w.pulse * amount;
}

// Title plates tinted by kind (r, g, b).
constexpr float kTitleTints[5][3] = {
    {0.0f, 0.5f, 0.7f}, {0.78125f, 0.0f, 0.625f}, {0.9f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}, {0.0f, 0.7265625f, 0.74609375f}};
// Both title tables follow the order of OdekakeScreen, so a new screen needs an entry in each and
// a higher limit in DrawTitle.
constexpr const char* kTitleWords[5] = {"GO OUT", "SEND", "RECEIVE", "NAME", "RELEASE"};
// Stand-ins for the option labels (sprites 32-34) and the prompt labels.
constexpr const char* kOptionWords[3] = {"NAME", "RELEASE", "EXIT"};
constexpr const char* kPromptWords[2] = {"BACK", "END"};

void DrawTitle(const OdekakeWidget& w) {
    const float* tint = kTitleTints[std::min<int32_t>(w.index, 4)];
    const float x = ScreenX(w.x), y = ScreenY(w.y);
    DrawBar(x + 60.0f * w.size, y, 150.0f * w.size, 44.0f * w.size, Rgba(1, 1, 1, w.alpha));
    DrawBar(x + 60.0f * w.size, y, 140.0f * w.size, 36.0f * w.size, Rgba(tint[0], tint[1], tint[2], w.alpha));
    if (w.alpha > 0.0f) DrawWords(kTitleWords[std::min<int32_t>(w.index, 4)], x + 10.0f, y - 10.0f, w.size);
}

void DrawOption(const OdekakeWidget& w) {
    const float x = ScreenX(w.x), y = ScreenY(w.y);
    const bool lit = w.state == kOdekakeLit || w.chosen;
    if (lit) DrawBar(x, y, w.width + 3.0f, 42.0f, Rgba(1, 1, 1, w.alpha));
    // Sprites 73 (chosen), 70 (lit), 64 (enabled) and 67 (disabled).
    namespace colour = odekake_colour;
    // Chosen wins over disabled, and disabled over lit: a disabled option under the cursor keeps
    // its grey bar but still gets the white edge.
    const uint32_t rgb = w.chosen ? colour::kOptionChosen : !w.flag ? colour::kOptionOff
                       : lit      ? colour::kOptionLit    : colour::kOption;
    const uint32_t bar = WithAlpha(rgb, w.alpha);
    DrawBar(x, y, w.width, 36.0f, bar);
    if (w.alpha <= 0.0f) return;
    const float s = Pulse(w, w.flag ? 0.12f : 0.08f);
    // Option indices start at 2, the menu row of the first one, so 2, 3 and 4 pick words 0, 1 and
    // 2.
    DrawWords(kOptionWords[std::clamp<int32_t>(w.index - 2, 0, 2)], x - 72.0f + 40.0f, y - 10.0f, 1.0f + s);
}

void DrawPrompt(const OdekakeWidget& w) {
    const float x = ScreenX(w.x), y = ScreenY(w.y);
    const bool lit = w.state == kOdekakeLit;
    DrawBar(x, y, w.width, 30.0f, lit ? Rgba(0.3f, 0.7f, 1.0f, w.alpha) : Rgba(0.1f, 0.4f, 0.7f, w.alpha));
    if (w.alpha > 0.0f) DrawWords(kPromptWords[w.index & 1], x - 42.0f, y - 15.0f, 1.0f + Pulse(w, 0.1f));
}

void DrawIcons(const OdekakeWidget& w) {
    const float x = ScreenX(w.x), y = ScreenY(w.y);
    // For icons the row field holds which set to draw, not a menu row.
    const uint32_t c = w.row == 0 ? Rgba(1.0f, 0.8f, 0.3f, w.alpha) : Rgba(0.5f, 0.9f, 0.5f, w.alpha);
    AL_DrawFlatRect(x - 20, x + 20, y - 20, y + 20, kDepth, c);
    AL_DrawFlatRect(x + 35, x + 75, y - 20, y + 20, kDepth, c);
}

void DrawFrame(const OdekakeWidget& w) {
    const float x = ScreenX(w.x), y = ScreenY(w.y);
    // From 32 units with no rows to 248 with all 9, spread evenly around y.
    const float h = w.rows * 24.0f + 32.0f;
    // Here width is half the panel, unlike in DrawBar: a full width of 204 gives a panel 408 wide.
    const float l = x - w.width, r = x + w.width;
    // Alpha is still 0 while the panel opens, so the floor of 0.3 keeps it visible then, at 0.6 *
    // 0.3 = 0.18.
    AL_DrawFlatRect(l, r, y - h / 2, y + h / 2, kDepth, Rgba(0.1f, 0.3f, 0.5f, 0.6f * std::max(w.alpha, 0.3f)));
    if (w.kind != kOdekakeFrameWidget || w.alpha <= 0.0f) return;
    // The angle changes the emblem's size rather than its direction: the half-size swings between
    // 18 and 22.8 and rests at 20.4.
    const float e = 24.0f * (0.85f + 0.1f * std::sin(static_cast<float>(w.emblemAngle) * 6.2831853f / 65536.0f));
    AL_DrawFlatTriangle(x - 156 + 0, y - e, x - 156 + e, y + e, x - 156 - e, y + e, kDepth, Rgba(1, 0.8f, 0.2f, w.alpha));
}

void DrawCreatureValues(const OdekakeWidget& w) {
    const MopiSaveRecord* r = AL_GetLentRecord();
    // Waiting for the creature makes the name and values appear together with it and vanish when
    // it is dropped.
    if (r == nullptr || w.creature == nullptr || w.alpha <= 0.0f) return;
    const float x = ScreenX(w.x), y = ScreenY(w.y);
    const uint32_t argb = 0xFF000000 | 0xFFFFFF;
    AL_Draw2DSpriteSimple(reinterpret_cast<const char*>(r->name), x - 100.0f, y - 114.0f, 22.0f, 22.0f, -1, -1, argb);
    for (int32_t i = 0; i < 5; ++i) {
        const float ry = y - 50.0f + 33.0f * i;
        AL_Draw2DSpriteEx(r->statPoints[i], x + 50.0f, ry, -1, 0, w.alpha);
        // Level and progress travel in one number: level 12 with progress 34 is passed as 12340.
        AL_Draw2DPanel(r->statLevel[i] * 1000 + r->statProgress[i] * 10, x - 46.0f, ry, 92.0f, 14.0f, -1, 0, w.alpha);
    }
}

void DrawLabel(const OdekakeWidget& w) {
    const float x = ScreenX(w.x), y = ScreenY(w.y);
    DrawBar(x, y, w.width, 30.0f, WithAlpha(odekake_colour::kLabel, w.alpha));
    if (w.alpha > 0.0f) DrawWords(w.index == 1 ? "PORT" : "TAKE", x - (w.index == 1 ? 73.0f : 120.0f), y - 12.0f, 1.0f);
}

// A port's bar, its link state (a lamp: dark when not connected) and, for
// the receive ports, its entries with their ticks and the cursor.
void DrawPort(const OdekakeWidget& w) {
    const float x = ScreenX(w.x), y = ScreenY(w.y);
    const bool lit = w.state == kOdekakeLit;
    const float grow = w.kind == kOdekakeSendPortWidget ? Pulse(w, lit ? 0.12f : 0.08f) : 0.0f;
    namespace colour = odekake_colour;
    DrawBar(x, y, w.width * (1.0f + grow), 60.0f, WithAlpha(lit ? colour::kPortLit : colour::kPort, w.alpha));
    if (w.alpha <= 0.0f) return;
    const int32_t mode = AL_GetLinkMode(w.index);
    const float lampX = x - w.width / 2.0f + 10.0f;
    AL_DrawFlatRect(lampX, lampX + 16, y - 8, y + 8, kDepth, mode == 0 ? Rgba(0.2f, 0.2f, 0.2f, w.alpha)
                                                             : Rgba(0.2f, 1.0f, 0.3f, w.alpha));
    // One digit is enough for ports 1 to 3, and the zeros after it end the string.
    char name[8] = {'P', 'O', 'R', 'T', ' ', static_cast<char>('0' + w.index), 0, 0};
    DrawWords(name, lampX + 24.0f, y - 12.0f, 1.0f);
    if (w.kind == kOdekakeSendPortWidget) {
        if (lit) AL_DrawFlatRect(x - 140 - 8, x - 140 + 8, y - 8, y + 8, kDepth, Rgba(1, 1, 1, w.alpha));
        return;
    }
    const OdekakeMenu* m = OdekakeMenuRecord;
    for (int32_t i = 0; i < kLinkItemCount; ++i) {
        const float ex = x - 140.0f + 36.0f * static_cast<float>(i);
        if (AL_IsLinkItemAvailable(w.index, i)) {
            AL_DrawFlatRect(ex, ex + 28, y - 14, y + 14, kDepth, Rgba(0.9f, 0.9f, 0.6f, w.alpha));
            if (AL_IsLinkItemSelected(w.index, i)) AL_DrawFlatRect(ex + 8, ex + 20, y - 6, y + 6, kDepth, Rgba(0, 0.6f, 0, w.alpha));
        }
        // The cursor is drawn under an entry whether or not that entry is available. The menu is
        // tested for null because the display hook can get here without WidgetExec's check.
        if (lit && m != nullptr && m->column == i) AL_DrawFlatRect(ex, ex + 28, y + 16, y + 20, kDepth, Rgba(1, 1, 0, w.alpha));
    }
}

void WidgetDisplay(Task* task) {
    const OdekakeWidget* w = WidgetOf(task);
    // Nothing is drawn while logic passes remain, so the extra passes move widgets without drawing
    // them. This return must stay ahead of the depth-compare change, which is paired with the call
    // at the end.
    if (w == nullptr || LogicPassesLeft != 0 || w->state == kOdekakeWait) return;
    kvSetZCompare(3);
    switch (w->kind) {
    case kOdekakeTitleWidget: DrawTitle(*w); break;
    case kOdekakeOptionWidget: DrawOption(*w); break;
    case kOdekakePromptWidget: DrawPrompt(*w); break;
    case kOdekakeIconsWidget: DrawIcons(*w); break;
    case kOdekakeFrameWidget: DrawFrame(*w); break;
    case kOdekakeCreatureWidget:
        DrawFrame(*w);
        DrawCreatureValues(*w);
        break;
    case kOdekakeLabelWidget: DrawLabel(*w); break;
    case kOdekakeReceivePortWidget:
    case kOdekakeSendPortWidget: DrawPort(*w); break;
    }
    kvSetZCompare(1);
}

void WidgetDestructor(Task* task) {
    OdekakeWidget* w = WidgetOf(task);
    // Cleared before the record is tested, so that a task without a record still frees its place
    // for a new frame or window.
    if (task == FrameOwner) FrameOwner = nullptr;
    if (task == CreatureWindow) CreatureWindow = nullptr;
    if (w == nullptr) return;
    DropCreature(*w);
    FreeMemory(w);
    SetSmallWorkRecord(task, nullptr);
}

// Returns null when there is no menu, task or memory, so callers must test the result before
// writing to the record.
Task* MakeWidget(OdekakeWidgetKind kind, float x, float y, int32_t delay, float fullWidth) {
    if (OdekakeMenuRecord == nullptr) return nullptr;
    Task* task = CreateTask(kTaskSmallWork, 3, WidgetExec);
    if (task == nullptr) return nullptr;
    // The zeroed block is the widget's starting condition: waiting, transparent, with no width,
    // rows or creature. On failure the task is freed before any hook is attached.
    auto* w = static_cast<OdekakeWidget*>(AllocMemoryZero(1, sizeof(OdekakeWidget)));
    if (w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    w->kind = kind;
    w->x = x;
    w->y = y;
    w->delay = delay;
    w->fullWidth = fullWidth;
    SetSmallWorkRecord(task, w);
    // Attached after the record is set, so the display and the destructor find it in place.
    task->display = WidgetDisplay;
    task->destructor = WidgetDestructor;
    return task;
}

// ---- the help strip ----

void HelpDisplay(Task*) {
    if (LogicPassesLeft != 0) return;
    const float mid = 240.0f * ScreenScaleY;
    kvSetZCompare(3);
    AL_DrawFlatRect(0.0f, 640.0f * ScreenScaleX, mid + 173.0f, mid + 205.0f, kDepth, 0x000000FF);
    float x = 24.0f;
    for (int32_t n : HelpTexts) {
        // Slots fill in order, so nothing follows the first free one.
        if (n < 0) break;
        const char* s = AL_GetMessageText(n);
        DrawWords(s, x, mid + 178.0f, 1.0f);
        // The advance is an estimate of 14 units a byte plus a gap of 16: a 10-byte message at 24
        // puts the next one at 180.
        if (s != nullptr) x += 14.0f * static_cast<float>(std::strlen(s)) + 16.0f;
    }
    kvSetZCompare(1);
}

void HelpDestructor(Task* task) {
    if (task == HelpStrip) HelpStrip = nullptr;
    // The messages go with the strip, so the next strip starts empty.
    AL_ClearOdekakeHelpStrip();
}

void HelpExec(Task* task) {
    if (OdekakeMenuRecord == nullptr) {
        FreeTask(task);
        return;
    }
    HelpDisplay(task);
}

// ---- the moving background ----

struct Backdrop {
    // The offset of the tile grid, and the strength of its second layer.
    float u, v, alpha;
};

void BackdropDisplay(Task* task);

void BackdropExec(Task* task) {
    Backdrop* b = SmallWorkRecord<Backdrop>(task);
    if (b == nullptr || OdekakeMenuRecord == nullptr) {
        FreeTask(task);
        return;
    }
    b->u -= 0.4f;
    // Both offsets are kept between -210 and 0, so the grid's left and top edges stay at or beyond
    // the screen's. The tiles drift left and down.
    if (b->u < -210.0f) b->u += 210.0f;
    b->v += 0.5f;
    if (b->v >= 0.0f) b->v -= 210.0f;
    const bool main = OdekakeMenuRecord->screen == kOdekakeMain;
    // The second layer shows on the main screen and fades over 20 frames when another screen takes
    // over.
    b->alpha = std::clamp(b->alpha + (main ? 0.05f : -0.05f), 0.0f, 1.0f);
    BackdropDisplay(task);
}

void BackdropDisplay(Task* task) {
    const Backdrop* b = SmallWorkRecord<Backdrop>(task);
    if (b == nullptr || LogicPassesLeft != 0) return;
    // Dividing by 128 for tiles of 210 counts more than needed, which covers the drift: at scale
    // 1, six columns reach at least 1050 of the 640 units.
    const int32_t columns = static_cast<int32_t>(640.0f * ScreenScaleX) / 128;
    const int32_t rows = static_cast<int32_t>(480.0f * ScreenScaleY) / 128 + 1;
    kvSetZCompare(3);
    // Stand-in tiles: a checker of two blues, the second layer lighter by alpha.
    for (int32_t layer = 0; layer < 2; ++layer) {
        const float a = layer == 0 ? 1.0f : b->alpha;
        for (int32_t r = 0; r <= rows; ++r) {
            for (int32_t c = 0; c <= columns; ++c) {
                const float l = b->u + 210.0f * c, t = b->v + 210.0f * r;
                const bool odd = ((r + c) & 1) != 0;
                const uint32_t rgba = layer == 0 ? (odd ? 0x203A60FF : 0x28487AFF) : Rgba(0.3f, 0.5f, 0.8f, 0.35f * a);
                AL_DrawFlatRect(l, l + 210.0f, t, t + 210.0f, -4.0f + layer, rgba);
            }
        }
    }
    kvSetZCompare(1);
}

void BackdropDestructor(Task* task) {
    FreeMemory(SmallWorkRecord<Backdrop>(task));
    SetSmallWorkRecord(task, nullptr);
}

} // namespace

// x is where the slide starts. It should lie to the right of 88, since a smaller value jumps to
// the resting place on the first frame. The title opens by size, hence the full width of 0.
void AL_CreateOdekakeTitle(int32_t kind, float x, float y) {
    if (Task* t = MakeWidget(kOdekakeTitleWidget, x, y, 0, 0.0f)) WidgetOf(t)->index = static_cast<uint8_t>(kind);
}

// The option number is both the menu row that lights it and, less 2, the choice of its word. A
// disabled option can be lit but does not become chosen.
void AL_CreateOdekakeOption(int32_t option, float x, float y, int32_t delay, int32_t enabled) {
    Task* t = MakeWidget(kOdekakeOptionWidget, x, y, delay, 184.0f);
    if (t == nullptr) return;
    WidgetOf(t)->index = static_cast<uint8_t>(option);
    WidgetOf(t)->flag = enabled != 0;
}

void AL_CreateOdekakePrompt(int32_t button, int32_t columnLimit, int32_t row, float x, float y, int32_t delay) {
    Task* t = MakeWidget(kOdekakePromptWidget, x, y, delay, 80.0f);
    if (t == nullptr) return;
    OdekakeWidget* w = WidgetOf(t);
    w->index = static_cast<uint8_t>(button);
    w->columnLimit = columnLimit;
    w->row = row;
}

void AL_CreateOdekakeSideIconsA(float x, float y, int32_t delay) {
    // No opening: the icons only fade in.
    if (Task* t = MakeWidget(kOdekakeIconsWidget, x, y, delay, 0.0f)) WidgetOf(t)->row = 0;
}

void AL_CreateOdekakeSideIconsB(float x, float y, int32_t delay) {
    if (Task* t = MakeWidget(kOdekakeIconsWidget, x, y, delay, 0.0f)) WidgetOf(t)->row = 1;
}

void AL_CreateOdekakeFrame(float x, float y, int32_t delay) {
    // A failed creation leaves the pointer null, so a later call can try again.
    if (FrameOwner == nullptr) FrameOwner = MakeWidget(kOdekakeFrameWidget, x, y, delay, 204.0f);
}

void AL_CreateOdekakeCreatureWindow(float x, float y, int32_t delay) {
    if (CreatureWindow != nullptr) return;
    // A new window starts with its creature allowed, whatever was set for the last one.
    CreatureHidden = false;
    CreatureWindow = MakeWidget(kOdekakeCreatureWidget, x, y, delay, 204.0f);
}

void AL_OdekakeHideCreature() { CreatureHidden = true; }

void AL_CreateOdekakeLabel(int32_t kind, float x, float y, float width, int32_t delay) {
    if (Task* t = MakeWidget(kOdekakeLabelWidget, x, y, delay, width)) WidgetOf(t)->index = static_cast<uint8_t>(kind);
}

void AL_CreateOdekakeReceivePort(int32_t port, float x, float y, int32_t delay) {
    if (Task* t = MakeWidget(kOdekakeReceivePortWidget, x, y, delay, 544.0f)) WidgetOf(t)->index = static_cast<uint8_t>(port);
}

void AL_CreateOdekakeSendPort(int32_t port, float x, float y, int32_t delay) {
    if (Task* t = MakeWidget(kOdekakeSendPortWidget, x, y, delay, 224.0f)) WidgetOf(t)->index = static_cast<uint8_t>(port);
}

void AL_CreateOdekakeHelpStrip() {
    if (HelpStrip != nullptr) return;
    // Made even without a menu, but then HelpExec frees it on its first run.
    HelpStrip = CreateTask(0, 3, HelpExec);
    if (HelpStrip == nullptr) return;
    HelpStrip->display = HelpDisplay;
    HelpStrip->destructor = HelpDestructor;
}

void AL_ClearOdekakeHelpStrip() { std::fill(std::begin(HelpTexts), std::end(HelpTexts), -1); }

// Takes the first free slot; a fifth message is dropped. Messages can be added before the strip
// exists, but removing a strip clears them.
void AL_AddOdekakeHelpText(int32_t message) {
    for (int32_t& n : HelpTexts) {
        if (n < 0) {
            n = message;
            return;
        }
    }
}

void AL_RemoveOdekakeHelpStrip() {
    if (HelpStrip != nullptr) FreeTask(HelpStrip);
    HelpStrip = nullptr;
}

int32_t AL_GetOdekakeHelpText(int32_t i) { return i >= 0 && i < kHelpTexts ? HelpTexts[i] : -1; }

// No pointer is kept to this task, so each successful call adds another background, which lasts
// until the menu record is gone.
void AL_CreateOdekakeBackground() {
    Task* task = CreateTask(kTaskSmallWork, 2, BackdropExec);
    if (task == nullptr) return;
    auto* b = static_cast<Backdrop*>(AllocMemoryZero(1, sizeof(Backdrop)));
    if (b == nullptr) {
        FreeTask(task);
        return;
    }
    b->alpha = 1.0f;
    SetSmallWorkRecord(task, b);
    task->display = BackdropDisplay;
    task->destructor = BackdropDestructor;
}

// Pass a widget's task: the background keeps a record of another type in the same place.
const OdekakeWidget* AL_GetOdekakeWidget(const Task* task) { return WidgetOf(task); }

// Has to be called again for every frame in which the screen should show; it draws nothing while
// no name entry is open.
void AL_DrawOdekakeNameScreen() {
    const OdekakeNameEntry* e = AL_GetNameEntry();
    if (e == nullptr || LogicPassesLeft != 0) return;
    const float left = ScreenX(88.0f), top = ScreenY(92.0f), cell = 26.0f;
    kvSetZCompare(3);
    AL_DrawFlatRect(left - 12, left + 18 * cell + 12, top - 64, top + 15 * cell + 8, kDepth, 0x10204080);
    // The name with its cursor (shown while blink B is below 20).
    char name[8] = {};
    // Copies the seven name bytes and leaves the eighth at zero to end the string.
    std::memcpy(name, e->name, 7);
    AL_Draw2DSpriteSimple(name, left + 4 * cell, top - 52, 28.0f, 28.0f, -1, -1, 0xFFFFFFFF);
    if (e->blinkB < 20) {
        const float cx = left + 4 * cell + 28.0f * e->cursor;
        AL_DrawFlatRect(cx, cx + 26, top - 20, top - 16, kDepth, 0xFFFFFFFF);
    }
    for (int32_t r = 0; r < kNameGridRows; ++r) {
        for (int32_t c = 0; c < kNameGridColumns; ++c) {
            const char code[2] = {static_cast<char>(AL_NameGridCode(r, c)), 0};
            AL_Draw2DSpriteSimple(code, left + c * cell, top + r * cell, 22.0f, 22.0f, -1, -1, 0xFFE0E0E0);
        }
    }
    // The side buttons: move left and right on the first row, then end and quit.
    for (int32_t b = 0; b < 3; ++b) {
        const float t = top + 40.0f + 60.0f * b;
        const bool on = e->gridColumn >= 16 && e->buttonRow == b;
        AL_DrawFlatRect(left + 16 * cell + 6, left + 18 * cell + 4, t, t + 40, kDepth, on ? 0xF0C040FF : 0x4070A0FF);
    }
    if (e->blinkA < 20) {
        // Columns 16 and 17 both stand for the side buttons, so the marker then ignores the grid
        // row and follows buttonRow.
        const float cx = e->gridColumn < 16 ? left + e->gridColumn * cell : left + 16 * cell + 6;
        const float cy = e->gridColumn < 16 ? top + e->gridRow * cell : top + 40.0f + 60.0f * e->buttonRow;
        AL_DrawFlatRect(cx - 2, cx + 24, cy + 22, cy + 25, kDepth, WithAlpha(odekake_colour::kNameCursor, 1.0f));
    }
    kvSetZCompare(1);
}
