#pragma once
// Framed panels of the garden's menu screens, drawn from a nine-slice piece
// set: four 16 x 16 corners, a one-texel fill drawn stretched along the
// edges and across the middle, and an ornament. A plain box, an ornamented
// panel with an ornament at four places, and a selectable panel that pops
// with a small bounce while its selection byte names it.
#include <cstdint>

struct Task;
struct TexList;

// One piece of a set: its size and the point of it placed at the drawing
// position, its texture rectangle in 1/256 of the texture, the texture's
// number in the list, and its flags.
struct GardenFramePiece {
    int16_t width, height;
    int16_t anchorX, anchorY;
    int16_t left, top, right, bottom;
    int16_t texture;
    int16_t flags;
};
constexpr int16_t kPieceTinted = 0x02;     // drawn in the current material colour
constexpr int16_t kPieceOrnament = 0x20;   // takes the panel's ornament colour
constexpr int32_t kPieceTopLeft = 0, kPieceTopRight = 1, kPieceBottomLeft = 2, kPieceBottomRight = 3;
constexpr int32_t kPieceFill = 4, kPieceOrnamentDefault = 5;
constexpr int32_t kDefaultPieceCount = 8;
extern const GardenFramePiece GardenDefaultPieces[kDefaultPieceCount];

// Where and how large pieces are drawn; a null list is the garden menus'
// pack "al_stg_kinder_ad_tex", a null set the default pieces.
struct GardenFrameStyle {
    float x, y;
    float scaleX, scaleY;
    TexList* texlist;
    const GardenFramePiece* pieces;
};

constexpr uint32_t kPanelOrnaments = 0x01;   // ornamented: ornaments; selectable: it can be selected
constexpr uint32_t kPanelCornerOrnaments = 0x02;
constexpr uint8_t kPanelNoSelection = 255;

struct GardenPanel {
    float x, y, depth;
    uint32_t fillColour;  // ARGB
    float width, height;
    uint32_t flags;
    // Ornamented panels.
    int32_t ornamentPiece;
    uint32_t ornamentColour;  // ARGB
    float ornamentScale;
    float ornamentX[2], ornamentY[2];
    // Selectable panels.
    uint32_t highlightColour;  // ARGB
    const uint8_t* selection;  // the selection byte it watches
};

// What an ornamented panel is given besides its template.
struct GardenOrnament {
    int32_t piece;
    uint32_t colour;
    float scale;
    float x[2], y[2];
};

// A selectable panel's pop.
struct GardenPopState {
    int32_t id;
    uint8_t popping;
    int32_t angle;  // 16-bit angle
    float scale;
    float amplitude;
};

// The material colour pieces with kPieceTinted are drawn in.
void AL_SetMaterialARGB(uint32_t argb);
uint32_t AL_GetMaterialARGB();
void AL_DrawFramePiece(const GardenFrameStyle* style, int32_t piece, int32_t flags, float depth = 0.0f);
// A box of (width + 2 border) x (height + 2 border) round the panel's
// rectangle, scaled about its centre by the style's scale.
void AL_DrawFrameBox(const GardenFrameStyle* style, const GardenPanel* panel, float border, float depth);

// Child tasks of `parent` drawing a copy of the template; null without a
// parent or when the task or its record cannot be had.
Task* AL_CreateOrnatePanel(Task* parent, const GardenPanel& panel, const GardenOrnament& ornament);
Task* AL_CreatePopPanel(Task* parent, int32_t id, const GardenPanel& panel, uint32_t highlightColour = 0,
                        const uint8_t* selection = nullptr);
void AL_OrnatePanelDisp(Task* task);
void AL_PopPanelExec(Task* task);
void AL_PopPanelDisp(Task* task);
const GardenPanel* AL_PanelOf(const Task* task);
const GardenPopState* AL_PopStateOf(const Task* task);
