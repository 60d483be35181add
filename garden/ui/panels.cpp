/*
 * Draws framed menu panels out of small texture pieces and makes the selected one bounce. The
 * create functions copy a template into a zeroed record hung in a new child task; the task's
 * display function finds that record again, sets the material colour and draws the box piece by
 * piece. The colour is state shared by the whole file, so it has to be set before the pieces that
 * use it. For selectable panels the exec function steps the scale and the display function reads
 * it.
 */
#include "garden/ui/panels.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/core/stages.h"
#include "garden/ui/draw_2d.h"
#include "platform/kv/math.h"
#include "platform/kv/primitives.h"

// The default set's art lies in the first texture of the menu pack: the
// corners in the four 64-unit squares of its top-left quarter, the fill a
// patch inside a plain block to their right, the ornament in the lower
// right quarter (texture rectangles in 1/256).
const GardenFramePiece GardenDefaultPieces[kDefaultPieceCount] = {
    {16, 16, 0, 0, 0, 0, 64, 64, 0, kPieceTinted},        // top-left
    {16, 16, 0, 0, 64, 0, 128, 64, 0, kPieceTinted},      // top-right
    {16, 16, 0, 0, 0, 64, 64, 128, 0, kPieceTinted},      // bottom-left
    {16, 16, 0, 0, 64, 64, 128, 128, 0, kPieceTinted},    // bottom-right
    {1, 1, 0, 0, 152, 24, 168, 40, 0, kPieceTinted},      // fill
    {24, 24, 0, 0, 128, 128, 224, 224, 0, kPieceTinted | kPieceOrnament},
    {16, 16, 8, 8, 0, 128, 64, 192, 0, kPieceTinted},     // spare: a round marker about its centre
    {16, 16, 8, 8, 64, 128, 128, 192, 0, kPieceTinted},   // spare: its highlighted look
};

namespace {

constexpr const char* kMenuPack = "al_stg_kinder_ad_tex";
constexpr float kCornerSize = 16.0f;
constexpr float kCornerOverlap = 15.0f;  // the fill starts one unit inside the corner
// Twice kCornerOverlap: a strip on a box 100 wide runs from 15 to 85, one unit into each corner,
// which end at 16 and start at 84.
constexpr float kStretchInset = 30.0f;
// The amplitude shrinks by a tenth each run, and 0.1 x 0.9^22 is the first value not above 0.01,
// so one bounce lasts 22 runs.
constexpr float kPopStart = 0.1f, kPopEnd = 0.01f, kPopDamping = 0.9f;
// An eighth of the 65536-unit circle, so the scale swings through a full wave every eight runs.
constexpr int32_t kPopTurn = 8192;
constexpr float kSelectedBorder = 2.0f, kSelectedInFront = 0.001f;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The packed colour is kept beside the float material because tinted pieces are drawn with it and
// AL_GetMaterialARGB hands it back.
uint32_t MaterialArgb = kWhite;

// What a panel task keeps, hung in its motion slot.
struct PanelRecord {
    GardenPanel panel;
    GardenPopState pop;
};

PanelRecord* RecordOf(const Task* task) {
    return task != nullptr ? HungRecord<PanelRecord>(task->motionWork) : nullptr;
}

Task* CreatePanelTask(Task* parent, const GardenPanel& panel, TaskFunc exec, TaskFunc display) {
    if (parent == nullptr) return nullptr;
    Task* task = CreateChildTask(0, exec, parent);
    if (task == nullptr) return nullptr;
    auto* record = static_cast<PanelRecord*>(AllocMemoryZero(1, sizeof(PanelRecord)));
    if (record == nullptr) {
        // A task without its record would have nothing to draw, so it is given back and the caller
        // sees null.
        FreeTask(task);
        return nullptr;
    }
    // The template is copied, but its selection member is a pointer: the byte it points to must
    // outlive the panel.
    record->panel = panel;
    // The record starts zeroed, and a scale of 0 would shrink the box to nothing until the first
    // exec run.
    record->pop.scale = 1.0f;
    task->motionWork = HangRecord(record);
    task->display = display;
    return task;
}

void NoExec(Task*) {}

// The box of a panel in one colour at its own scale.
void DrawBox(const GardenPanel& panel, float scale, float border, float depth, uint32_t argb) {
    AL_SetMaterialARGB(argb);
    // AL_DrawFrameBox takes the position from the panel, so of this style only the scales and the
    // two null sets count.
    const GardenFrameStyle style{panel.x, panel.y, scale, scale, nullptr, nullptr};
    AL_DrawFrameBox(&style, &panel, border, depth);
}

} // namespace

void AL_SetMaterialARGB(uint32_t argb) {
    MaterialArgb = argb;
    // Splits the colour into alpha, red, green and blue from 0 to 1: 0x80FF0000 gives about 0.502,
    // 1, 0, 0.
    SetMaterial(static_cast<float>(argb >> 24) / 255.0f, static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f);
}

uint32_t AL_GetMaterialARGB() { return MaterialArgb; }

// Draws one piece with its anchor at the style's position. A negative depth of -4 reaches the
// library as 0.25, and depths between -1 and 0 are capped at 1; zero and positive depths pass
// unchanged.
void AL_DrawFramePiece(const GardenFrameStyle* style, int32_t piece, int32_t flags, float depth) {
    if (style == nullptr || piece < 0 || LogicPassesLeft != 0) return;
    const GardenFramePiece* set = style->pieces != nullptr ? style->pieces : GardenDefaultPieces;
    // The upper bound is known for the default set alone; with a set of its own the caller must
    // keep the index in range.
    if (style->pieces == nullptr && piece >= kDefaultPieceCount) return;
    const GardenFramePiece& p = set[piece];
    TexList* list = style->texlist != nullptr ? style->texlist : AL_GardenTexList(kMenuPack);
    if (list == nullptr || IsTexlistNotLoaded(list)) return;
    SetTexlist(list);
    SelectTexture(static_cast<uint32_t>(p.texture));
    // The anchor offset is scaled too, so the anchor stays put at any scale: a 16-unit piece
    // anchored at 8, drawn at x 100 with scale 2, spans 84 to 116.
    const float left = style->x - static_cast<float>(p.anchorX) * style->scaleX;
    const float top = style->y - static_cast<float>(p.anchorY) * style->scaleY;
    const ScreenRect r{left,
                       top,
                       left + static_cast<float>(p.width) * style->scaleX,
                       top + static_cast<float>(p.height) * style->scaleY,
                       static_cast<float>(p.left * 16) / 4096.0f,
                       static_cast<float>(p.top * 16) / 4096.0f,
                       static_cast<float>(p.right * 16) / 4096.0f,
                       static_cast<float>(p.bottom * 16) / 4096.0f};
    // The flags argument can add the tint to a piece but cannot take it away from one that has it.
    const uint32_t argb = ((p.flags | flags) & kPieceTinted) != 0 ? MaterialArgb : kWhite;
    kvBegin2DPolygons((argb >> 24) != 0xFF);
    kvSetRectTexture(ApplyCurrentTexlist(), argb);
    // The garden's depths are negative in front of the camera; the library
    // takes an inverse distance, as the text's quads do.
    kvDrawRect2D(&r, depth < 0.0f ? std::min(-1.0f / depth, 1.0f) : depth);
    kvEnd2DPolygons();
}

void AL_DrawFrameBox(const GardenFrameStyle* style, const GardenPanel* panel, float border, float depth) {
    if (panel == nullptr) return;
    const float sx = style != nullptr ? style->scaleX : 1.0f, sy = style != nullptr ? style->scaleY : 1.0f;
    const float w = panel->width + 2.0f * border, h = panel->height + 2.0f * border;
    float left = panel->x - border, top = panel->y - border;
    if (sx != 1.0f || sy != 1.0f) {
        // Keeps the centre fixed: x 100, width 80, border 2 and scale 1.1 give w 84 and left 140 -
        // 46.2 = 93.8. At scale 1 the same sum comes to x - border.
        left = panel->x + panel->width / 2.0f - w * sx / 2.0f;
        top = panel->y + panel->height / 2.0f - h * sy / 2.0f;
    }
    // The position is left at zero here because put fills it in for each piece.
    GardenFrameStyle at{0.0f, 0.0f, sx, sy, style != nullptr ? style->texlist : nullptr,
                        style != nullptr ? style->pieces : nullptr};
    auto put = [&](int32_t piece, float x, float y, float scaleX, float scaleY) {
        at.x = x;
        at.y = y;
        at.scaleX = scaleX;
        at.scaleY = scaleY;
        AL_DrawFramePiece(&at, piece, 0, depth);
    };
    const float right = left + (w - kCornerSize) * sx, bottom = top + (h - kCornerSize) * sy;
    put(kPieceTopLeft, left, top, sx, sy);
    put(kPieceTopRight, right, top, sx, sy);
    put(kPieceBottomRight, right, bottom, sx, sy);
    put(kPieceBottomLeft, left, bottom, sx, sy);
    // The fill piece measures 1 x 1, so the scale passed for it is its size on the screen.
    put(kPieceFill, left + kCornerOverlap * sx, top, (w - kStretchInset) * sx, kCornerSize * sy);
    put(kPieceFill, left + kCornerOverlap * sx, bottom, (w - kStretchInset) * sx, kCornerSize * sy);
    // The middle spans the full width between the corner rows. At a height of 30 or less the two
    // edge strips already meet, and the size would be zero or negative.
    if ((h - kStretchInset) * sy > 0.0f) put(kPieceFill, left, top + kCornerOverlap * sy, w * sx, (h - kStretchInset) * sy);
}

Task* AL_CreateOrnatePanel(Task* parent, const GardenPanel& panel, const GardenOrnament& ornament) {
    GardenPanel copy = panel;
    copy.ornamentPiece = ornament.piece;
    copy.ornamentColour = ornament.colour;
    copy.ornamentScale = ornament.scale;
    for (int32_t k = 0; k < 2; ++k) {
        copy.ornamentX[k] = ornament.x[k];
        copy.ornamentY[k] = ornament.y[k];
    }
    return CreatePanelTask(parent, copy, NoExec, AL_OrnatePanelDisp);
}

Task* AL_CreatePopPanel(Task* parent, int32_t id, const GardenPanel& panel, uint32_t highlightColour,
                        const uint8_t* selection) {
    GardenPanel copy = panel;
    copy.highlightColour = highlightColour;
    copy.selection = selection;
    // Without a selection byte the panel cannot be selected.
    if (selection == nullptr) copy.flags &= ~kPanelOrnaments;
    Task* task = CreatePanelTask(parent, copy, AL_PopPanelExec, AL_PopPanelDisp);
    // The id is compared with a selection byte, so an id outside 0 to 255 never matches.
    if (task != nullptr) RecordOf(task)->pop.id = id;
    return task;
}

void AL_OrnatePanelDisp(Task* task) {
    const PanelRecord* r = RecordOf(task);
    if (r == nullptr) return;
    const GardenPanel& p = r->panel;
    DrawBox(p, 1.0f, 0.0f, p.depth, p.fillColour);
    // The piece is looked up in the default set, so its number is checked before the table is
    // read.
    if ((p.flags & kPanelOrnaments) == 0 || p.ornamentPiece < 0 || p.ornamentPiece >= kDefaultPieceCount) return;
    const GardenFramePiece& piece = GardenDefaultPieces[p.ornamentPiece];
    // A piece without the ornament flag keeps the fill colour that DrawBox has just set, if it is
    // tinted.
    if ((piece.flags & kPieceOrnament) != 0) AL_SetMaterialARGB(p.ornamentColour);
    float xs[4], ys[4];
    if ((p.flags & kPanelCornerOrnaments) != 0) {
        // A 24-unit ornament on a panel at x 100 and 200 wide gets its right-hand position at 276.
        const float right = p.x + p.width - static_cast<float>(piece.width);
        const float bottom = p.y + p.height - static_cast<float>(piece.height);
        const float cx[4] = {p.x, right, right, p.x}, cy[4] = {p.y, p.y, bottom, bottom};
        for (int32_t k = 0; k < 4; ++k) xs[k] = cx[k], ys[k] = cy[k];
    } else {
        // Bit 0 of k picks the x and bit 1 the y, so two values of each give four places: (x0,y0),
        // (x1,y0), (x0,y1), (x1,y1).
        for (int32_t k = 0; k < 4; ++k) xs[k] = p.ornamentX[k & 1], ys[k] = p.ornamentY[k >> 1];
    }
    for (int32_t k = 0; k < 4; ++k) {
        const GardenFrameStyle at{xs[k], ys[k], p.ornamentScale, p.ornamentScale, nullptr, nullptr};
        AL_DrawFramePiece(&at, p.ornamentPiece, 0, p.depth);
    }
}

void AL_PopPanelExec(Task* task) {
    PanelRecord* r = RecordOf(task);
    if (r == nullptr) return;
    GardenPopState& s = r->pop;
    const bool selected = (r->panel.flags & kPanelOrnaments) != 0 && r->panel.selection != nullptr &&
                          static_cast<int32_t>(*r->panel.selection) == s.id;
    // Losing the selection stops the bounce at once. The amplitude can stay as it is, since a new
    // bounce sets it again.
    if (!selected) {
        s.popping = 0;
        s.scale = 1.0f;
        s.angle = 0;
        return;
    }
    // Selected and still: a new bounce, so the chosen panel keeps bouncing.
    if (s.popping == 0) {
        s.popping = 1;
        s.amplitude = kPopStart;
    }
    // The angle moves before the sine is taken, so the first run already shows: 45 degrees at
    // amplitude 0.1 gives about 1.071, the next run 1.09.
    s.angle = (s.angle + kPopTurn) & 0xFFFF;
    s.scale = 1.0f + kvSin(static_cast<Angle>(s.angle)) * s.amplitude;
    s.amplitude *= kPopDamping;
    if (s.amplitude <= kPopEnd) {
        // Back at angle 0 and scale 1, the next bounce starts just as the first did.
        s.popping = 0;
        s.scale = 1.0f;
        s.angle = 0;
    }
}

void AL_PopPanelDisp(Task* task) {
    const PanelRecord* r = RecordOf(task);
    if (r == nullptr) return;
    const GardenPanel& p = r->panel;
    // The byte is read afresh here, so the colours follow a change at once while the scale waits
    // for the next exec run.
    const bool selected = (p.flags & kPanelOrnaments) != 0 && p.selection != nullptr &&
                          static_cast<int32_t>(*p.selection) == r->pop.id;
    if (selected) {
        // The white box is larger by the border on each side and goes first, slightly further
        // back: at depth -2 its inverse distance is just under the highlight's 0.5. The highlight
        // then covers all but a white rim.
        DrawBox(p, r->pop.scale, kSelectedBorder, p.depth - kSelectedInFront, kWhite);
        DrawBox(p, r->pop.scale, 0.0f, p.depth, p.highlightColour);
    } else {
        DrawBox(p, r->pop.scale, 0.0f, p.depth, p.fillColour);
    }
}

// Returns a pointer into the task's own record, not a copy, so it must not be kept beyond the
// record.
const GardenPanel* AL_PanelOf(const Task* task) {
    const PanelRecord* r = RecordOf(task);
    return r != nullptr ? &r->panel : nullptr;
}

// An ornamented panel has this state too, with scale 1 and the rest zero, as it has no exec step
// to change it.
const GardenPopState* AL_PopStateOf(const Task* task) {
    const PanelRecord* r = RecordOf(task);
    return r != nullptr ? &r->pop : nullptr;
}
