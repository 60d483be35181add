/*
 * Builds a creature's own 40-node copy of a shared body tree, shapes and colours it from the body
 * values in its record, and draws it. AL_BuildMopiBody copies and relinks the nodes, then
 * AL_MorphMopiBody blends positions, vertices, palette, colours and shading, and runs again from
 * AL_RebuildMopiBody when the body is marked changed. AL_RebuildMopiBody also refreshes the tagged
 * points and grows or shrinks hung and held models, so it has to run before a draw that should
 * show them. AL_DrawMopi walks the posed tree with two callbacks, turnNode and drawNode, which
 * share the file-wide Drawing state.
 */
#include "garden/creature/body.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "garden/core/main_task.h"
#include "garden/core/stages.h"
#include "garden/creature/face.h"
#include "garden/creature/genes.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/movement.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/motion.h"
#include "platform/kv/texture_manager.h"

// One entry per body node. Bit 2 makes the morph blend the node's position and bit 1 its vertices,
// so 3 does both and 0, at node 33, does neither. Bit 4 is not tested by the morph: a node with 4
// keeps its built shape, and one with 5 blends vertices only.
const uint16_t MopiMorphFlags[40] = {2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 1, 1, 2, 1, 2, 2, 1, 2, 4, 5,
                                     2, 4, 5, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 0, 2, 2, 2, 3, 2, 3};

// ARGB, indexed by the record's colour number, 0 to 27. AL_ReapplyBodyColour skips entry 0, so
// after a morph colour 0 means the type colour stays.
const uint32_t MopiBodyColours[28] = {
    0xFFFFFFFF, 0xFF3F3F3F, 0xFF7F7F7F, 0xFFFFFFFF, 0xFF7F7FFF, 0xFF7FFF7F, 0xFFFF7F7F, 0xFFFF0000,
    0xFF007FFF, 0xFF00C84C, 0xFFFF00C8, 0xFFFFC800, 0xFF00C8FF, 0xFFB080FF, 0xFFFF0000, 0xFFFF7F7F,
    0xFFFF7F00, 0xFFFFFF00, 0xFF00BB00, 0xFF22FF22, 0xFF0000FF, 0xFF5555FF, 0xFFFF00FF, 0xFFFF66FF,
    0xFFCC4400, 0xFF333333, 0xFF888888, 0xFFFFFFFF};

namespace {

// Nodes whose first material takes the body colour. Both the type colour and a chosen body colour
// go through this list, so a node added here is repainted by either.
constexpr int32_t kBodyColourNodes[] = {1, 3, 6, 8, 10, 13, 16, 19, 22, 23, 24, 25, 26, 30, 31};
// These numbers serve twice: as the index of a shape tree in a set, and as the offset of a palette
// within its family of six. The trees, the palettes and the kHC constants below have to keep this
// one order.
constexpr int32_t kVariantZ = 0, kVariantN = 1, kVariantS = 2, kVariantF = 3, kVariantR = 4, kVariantP = 5;
// Palette numbers: the child palettes, then six per hero family.
constexpr int32_t kNC00 = 0, kNC01 = 1, kHCZ = 2, kHCN = 3, kHCS = 4, kHCF = 5, kHCR = 6, kHCP = 7, kDC = 8;
// Families follow the nine palettes above, six apart: type 6 starts at 9, type 9 at 15, type 18 at
// 33.
constexpr int32_t kFamilyBase = 9;
// The stand-in body shows two of its 48 colours: one on the trunk and head,
// one on the limbs.
constexpr int32_t kTrunkColour = 40, kLimbColour = 24;

// True for types 2, 6, 9, 12, 15 and 18, the same six that AL_SetTypeTextures lists. The family
// arithmetic in AL_BlendMopiColour divides type - 6 by 3 and relies on this check.
bool hasPalette(int32_t type) { return type == 2 || (type >= 6 && type <= 18 && (type - 6) % 3 == 0); }

float lerp(float x, float y, float u) { return x + (y - x) * u; }

// The body values made ready for blending. The signs of s and t survive only in the two variants;
// ws and wt are the shares of each axis and add up to 1.
struct Axes {
    float s, t, ws, wt, g;
    int32_t sVariant, tVariant;   // R or P, S or F
};

// s and t of 0 become 0.000001; negative ones pick R and S and are made
// positive, then held to at most 1.
Axes axesOf(const MopiRecord* r, bool clampAxes) {
    // The tiny value in place of 0 keeps the weights below from dividing 0 by 0. With both axes at
    // 0 each weight comes out as 0.5, and both blends stay practically at the N variant.
    Axes a{};
    a.s = r->bodyValues[0] == 0.0f ? 0.000001f : r->bodyValues[0];
    a.t = r->bodyValues[1] == 0.0f ? 0.000001f : r->bodyValues[1];
    a.sVariant = a.s < 0.0f ? kVariantR : kVariantP;
    a.tVariant = a.t < 0.0f ? kVariantS : kVariantF;
    a.s = std::fabs(a.s);
    a.t = std::fabs(a.t);
    // Colours clamp, so that a blend stays between its palette entries. The morph does not, and a
    // value above 1 there carries the shape beyond the variant.
    if (clampAxes) {
        a.s = std::min(a.s, 1.0f);
        a.t = std::min(a.t, 1.0f);
    }
    // For example, values -0.6 and 0.2 give variant R with s = 0.6, variant F with t = 0.2, ws =
    // 0.75 and wt = 0.25.
    a.ws = a.s / (a.s + a.t);
    a.wt = a.t / (a.s + a.t);
    // Capped from above only, so colour blending relies on this value not being negative.
    a.g = std::min(r->bodyValues[6], 1.0f);
    return a;
}

// Channels are stored blue, green, red: c = 0 is blue. The ColourRow tables further down run red,
// green, blue instead.
float channel(int32_t palette, int32_t index, int32_t c) {
    return static_cast<float>(MopiPalettes[palette][index][c]);
}

// The family blend: g x (wt x lerp(N, F|S, t) + ws x lerp(N, P|R, s)) + (1 - g) x Z.
float familyBlend(const Axes& a, int32_t base, int32_t index, int32_t c) {
    // With N = 100, F = 200, P = 0, s = t = 0.5 and Z = 40, the two lerps give 150 and 50 and
    // grown is 100; at g = 0.5 the result is 70.
    const float n = channel(base + kVariantN, index, c);
    const float grown = a.wt * lerp(n, channel(base + a.tVariant, index, c), a.t) +
                        a.ws * lerp(n, channel(base + a.sVariant, index, c), a.s);
    return a.g * grown + (1.0f - a.g) * channel(base + kVariantZ, index, c);
}

// Channels are shifted without masking, so each has to lie in 0 to 255 or it would spill into its
// neighbour.
uint32_t argbFromBgr(const float bgr[3]) {
    return 0xFF000000u | static_cast<uint32_t>(bgr[2]) << 16 | static_cast<uint32_t>(bgr[1]) << 8 |
           static_cast<uint32_t>(bgr[0]);
}

// ---- the type colour ----

struct ColourRow {
    // Colours as red, green, blue. Row 0 of each table belongs to type 2; rows 1 to 5 belong to
    // types 5 to 19, three types to a row, one from each table.
    uint8_t young[3], grown[3], swim[3], fly[3], run[3], power[3];
};
constexpr ColourRow kNeutral[6] = {
    {{255, 255, 76}, {255, 255, 0}, {0, 178, 255}, {255, 255, 0}, {0, 255, 178}, {255, 153, 51}},
    {{255, 204, 127}, {255, 204, 0}, {255, 204, 0}, {255, 204, 0}, {255, 204, 0}, {255, 204, 0}},
    {{0, 255, 127}, {153, 255, 153}, {177, 255, 255}, {153, 204, 51}, {0, 204, 255}, {178, 255, 0}},
    {{255, 153, 127}, {255, 127, 76}, {255, 153, 76}, {255, 178, 0}, {255, 153, 153}, {255, 76, 76}},
    {{127, 255, 0}, {0, 127, 255}, {25, 229, 255}, {127, 127, 255}, {25, 25, 255}, {204, 51, 255}},
    {{255, 204, 76}, {255, 127, 127}, {255, 76, 255}, {255, 76, 153}, {255, 127, 25}, {255, 25, 25}},
};
constexpr ColourRow kHero[6] = {
    {{0, 127, 255}, {0, 127, 255}, {127, 255, 0}, {178, 127, 255}, {255, 153, 153}, {255, 255, 0}},
    {{127, 255, 255}, {76, 178, 255}, {255, 255, 153}, {255, 127, 102}, {0, 255, 255}, {255, 0, 255}},
    {{255, 255, 76}, {0, 127, 255}, {153, 127, 255}, {255, 255, 0}, {204, 255, 76}, {255, 178, 76}},
    {{255, 127, 255}, {0, 127, 255}, {204, 255, 127}, {255, 229, 0}, {255, 255, 0}, {255, 178, 0}},
    {{255, 255, 0}, {153, 255, 0}, {153, 255, 0}, {76, 76, 255}, {255, 255, 102}, {255, 102, 0}},
    {{255, 102, 255}, {255, 229, 0}, {0, 127, 255}, {0, 127, 255}, {255, 255, 51}, {153, 255, 0}},
};
constexpr ColourRow kDark[6] = {
    {{255, 127, 127}, {255, 127, 127}, {0, 178, 204}, {255, 127, 255}, {0, 0, 255}, {255, 255, 0}},
    {{127, 127, 255}, {76, 0, 204}, {127, 0, 255}, {255, 127, 255}, {255, 255, 0}, {255, 178, 0}},
    {{0, 255, 255}, {204, 255, 0}, {255, 255, 0}, {255, 153, 204}, {0, 51, 255}, {0, 204, 178}},
    {{0, 204, 255}, {0, 127, 255}, {127, 255, 127}, {255, 0, 255}, {255, 153, 153}, {255, 204, 0}},
    {{0, 127, 255}, {0, 255, 255}, {0, 255, 255}, {0, 255, 255}, {255, 0, 0}, {255, 127, 255}},
    {{255, 204, 0}, {255, 178, 255}, {255, 127, 127}, {153, 255, 127}, {0, 127, 255}, {255, 255, 0}},
};

// One row's blend of the body values, per channel (r, g, b), untruncated.
void rowBlend(const MopiRecord* r, const ColourRow& row, float out[3]) {
    // The same blend as familyBlend, with a negative first value picking run over power and a
    // negative second one swim over fly. Here the values are held to -1 to 1 before the sign is
    // read, and 0 is nudged so that the weights cannot divide by zero.
    float a = r->bodyValues[0] == 0.0f ? 0.000001f : std::clamp(r->bodyValues[0], -1.0f, 1.0f);
    float b = r->bodyValues[1] == 0.0f ? 0.000001f : std::clamp(r->bodyValues[1], -1.0f, 1.0f);
    const uint8_t* ac = a < 0.0f ? row.run : row.power;
    const uint8_t* bc = b < 0.0f ? row.swim : row.fly;
    a = std::fabs(a);
    b = std::fabs(b);
    const float c = std::min(r->bodyValues[6], 1.0f);
    const float wa = a / (a + b), wb = b / (a + b);
    for (int k = 0; k < 3; ++k) {
        const float grown = row.grown[k];
        // Left as fractions because type 2 mixes two of these results before packRgb truncates
        // them.
        out[k] = c * (wa * (a * ac[k] + (1 - a) * grown) + wb * (b * bc[k] + (1 - b) * grown)) +
                 (1 - c) * row.young[k];
    }
}

uint32_t packRgb(const float rgb[3]) {
    return 0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 |
           static_cast<uint32_t>(rgb[2]);
}

// ---- building ----

int32_t indexIn(ObjectNode* const* list, int32_t count, const ObjectNode* node) {
    // A null link matches no entry when the list is full, so it too gives -1, which the builder
    // turns back into a null link.
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == node) return i;
    return -1;
}

// Lists a tree's nodes in order, writing at most kMopiBodyNodes of them but returning the tree's
// full count, so a caller can tell a tree that is too large. Entries past a shorter tree are left
// as they were, which is why callers pass zeroed arrays.
int32_t flatten(ObjectNode* root, ObjectNode** out) {
    ObjectNode* scratch[kNodeMatrixSlots] = {};
    const int32_t n = ListObjectNodes(root, scratch);
    const int32_t kept = std::min(n, kMopiBodyNodes);
    for (int32_t i = 0; i < kept; ++i) out[i] = scratch[i];
    return n;
}

// Makes a private copy of what the morph and the colours write to, leaving the shared source model
// unchanged. The child and sibling links still point into the source tree until AL_BuildMopiBody
// relinks them.
void copyNode(MopiBodyNode& dst, const ObjectNode& src) {
    dst.node = src;
    dst.source = static_cast<const Model*>(src.model);
    dst.shading = nullptr;
    dst.node.model = nullptr;
    if (dst.source == nullptr) return;
    dst.model = *dst.source;
    // The count is lowered along with the copy, so nothing reads beyond the private materials;
    // materials above the limit are dropped.
    const uint32_t materials = std::min<uint32_t>(dst.source->materialCount, kMopiNodeMaterials);
    std::memcpy(dst.materials, dst.source->materials, materials * sizeof(ModelMaterial));
    dst.model.materials = dst.materials;
    dst.model.materialCount = static_cast<uint16_t>(materials);
    // A model with too many vertices keeps the source's points. The morph and the shading
    // recognise this by model.points differing from the node's own array, and leave such a node
    // alone.
    if (dst.source->vertexCount <= static_cast<uint32_t>(kMopiPrivatePoints)) {
        std::memcpy(dst.points, dst.source->points, dst.source->vertexCount * sizeof(Vec3));
        dst.model.points = dst.points;
    }
    // The node now points into itself, as do its materials and perhaps its points, so a
    // MopiBodyNode must not be moved or copied after this.
    dst.node.model = &dst.model;
}

// Needs w->typeColour to be set already: a type without a palette uses it for trunk and limbs
// alike, while one with a palette takes two blended palette entries.
void colourNodes(MopiWork* w) {
    MopiBody* b = w->body;
    const MopiRecord* r = w->record;
    uint32_t trunk = w->typeColour, limb = w->typeColour;
    if (hasPalette(r->type)) {
        float bgr[3];
        AL_BlendMopiColour(r, kTrunkColour, bgr);
        trunk = argbFromBgr(bgr);
        AL_BlendMopiColour(r, kLimbColour, bgr);
        limb = argbFromBgr(bgr);
    }
    for (int32_t n : kBodyColourNodes) {
        // Nodes without a source model have no material to paint, and the eyelids keep the colour
        // they have.
        if (b->nodes[n].source == nullptr || n == kNodeLidL || n == kNodeLidR) continue;
        b->nodes[n].materials[0].diffuse = n == kNodeBody ? trunk : limb;
    }
    if (b->nodes[kNodeHead].source != nullptr) b->nodes[kNodeHead].materials[0].diffuse = trunk;
}

} // namespace

// ---- appearance ----

void AL_BlendMopiColour(const MopiRecord* r, int32_t index, float out[3]) {
    const int32_t type = r->type;
    // Black is the answer for a type without a palette or an index out of range; nothing signals
    // it, so callers test hasPalette themselves.
    if (!hasPalette(type) || index < 0 || index >= kMopiPaletteColours) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const Axes a = axesOf(r, true);
    for (int32_t c = 0; c < 3; ++c) {
        if (type != 2) {
            // Truncated here, so callers receive whole numbers and can cast them directly.
            out[c] = std::trunc(familyBlend(a, kFamilyBase + 6 * ((type - 6) / 3), index, c));
            continue;
        }
        // Type 2 blends twice: neutral runs between the two child palettes by g, then the third
        // body value pulls it towards the hero blend when positive or the dark palette when
        // negative. At -0.25 with neutral 100 and dark 20 the result is 0.75 x 100 + 0.25 x 20 =
        // 80.
        const float al = r->bodyValues[2];
        const float neutral = a.g * channel(kNC01, index, c) + (1.0f - a.g) * channel(kNC00, index, c);
        if (al >= 0.0f) {
            const float x = std::min(al, 1.0f);
            const float n = channel(kHCN, index, c);
            // The same mix as familyBlend would give with kHCZ as its base, since the kHC palettes
            // follow the variant order.
            const float grown = a.wt * lerp(n, channel(a.tVariant == kVariantS ? kHCS : kHCF, index, c), a.t) +
                                a.ws * lerp(n, channel(a.sVariant == kVariantR ? kHCR : kHCP, index, c), a.s);
            out[c] = std::trunc(x * (a.g * grown + (1.0f - a.g) * channel(kHCZ, index, c)) + (1.0f - x) * neutral);
        } else {
            const float x = std::min(-al, 1.0f);
            out[c] = std::trunc((1.0f - x) * neutral + x * channel(kDC, index, c));
        }
    }
}

// Optional: without this copy AL_SetupMopiAppearance still loads the palette bank and only skips
// the 16-bit version. Calling it again keeps the existing copy.
void AL_AllocPaletteCopy(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    if (w->palette == nullptr) w->palette = static_cast<uint16_t*>(kvCalloc(kMopiPaletteColours, sizeof(uint16_t)));
}

void AL_FreePaletteCopy(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    if (w->palette != nullptr) kvFree(w->palette);
    w->palette = nullptr;
}

// Writes the blended palette to the bank given, and to the creature's own copy if there is one.
// Types without a palette return early and leave the bank's contents as they were.
void AL_SetupMopiAppearance(Task* creature, MopiRecord* record, int32_t bank) {
    if (record == nullptr || !hasPalette(record->type)) return;
    MopiWork* w = AL_GetMopiWork(creature);
    uint32_t argb[kMopiPaletteColours];
    for (int32_t i = 0; i < kMopiPaletteColours; ++i) {
        float bgr[3];
        AL_BlendMopiColour(record, i, bgr);
        const auto b = static_cast<uint32_t>(bgr[0]), g = static_cast<uint32_t>(bgr[1]),
                   r = static_cast<uint32_t>(bgr[2]);
        // Packs 5 bits of red, 6 of green and 5 of blue. Red 255, green 128, blue 64 become 0xF800
        // + 0x0400 + 0x0008 = 0xFC08.
        if (w->palette != nullptr) w->palette[i] = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
        argb[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    kvLoadPaletteEntries(static_cast<uint32_t>(kMopiPaletteColours * bank), kMopiPaletteColours, argb);
}

// Each listed type owns three textures in a row, and they are pointed at the three keys of the
// slot: type 9 is row 2, so with slot 4 textures 6, 7, 8 get keys 12, 13, 14. AL_DrawMopi repeats
// this at each draw because creatures with different banks share one body texture list.
void AL_SetTypeTextures(Task* creature, int32_t slot) {
    static constexpr int32_t kRows[] = {2, 6, 9, 12, 15, 18};
    const int32_t type = AL_GetMopiRecord(creature)->type;
    for (int32_t r = 0; r < 6; ++r) {
        if (kRows[r] != type) continue;
        for (int32_t j = 0; j < 3; ++j) kvSetTextureKey(static_cast<uint32_t>(3 * r + j), 3 * slot + j);
    }
}

uint32_t AL_MopiTypeColour(const MopiRecord* r) {
    const int32_t type = r->type;
    float a[3], b[3];
    if (type == 2) {
        rowBlend(r, kNeutral[0], a);
        rowBlend(r, r->bodyValues[2] >= 0.0f ? kHero[0] : kDark[0], b);
        // The third body value's size is the share of the hero or dark colour: 0 leaves the
        // neutral blend, and 1 or more replaces it entirely.
        const float g = std::min(std::fabs(r->bodyValues[2]), 1.0f);
        for (int k = 0; k < 3; ++k) a[k] = (1 - g) * a[k] + g * b[k];
        return packRgb(a);
    }
    if (type >= 5 && type <= 19) {
        // Type 12 gives row 7 / 3 + 1 = 3 and remainder 1, the hero table; type 19 gives row 5 and
        // remainder 2, the dark one.
        const int32_t row = (type - 5) / 3 + 1;
        const ColourRow* table = (type - 5) % 3 == 0 ? kNeutral : ((type - 5) % 3 == 1 ? kHero : kDark);
        rowBlend(r, table[row], a);
        return packRgb(a);
    }
    if (type == 20 || type == 22) return 0xFFFFFFFF;
    if (type == 21) return 0xFFFFFF00;
    if (type == 23 || type == 24) return 0xFF4CFF00;
    if (type == 25) return 0xFFFF0000;
    return 0xFFFFFFFF;   // no body type: white
}

void AL_SetMopiTypeColor(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    w->typeColour = AL_MopiTypeColour(w->record);
}

// The number goes into the record even when there is no body, and the morph at the end of the next
// build then applies it. Numbers outside the colour table are ignored.
void AL_SetBodyColour(Task* creature, int32_t colour) {
    MopiWork* w = AL_GetMopiWork(creature);
    if (colour < 0 || colour > 27) return;
    w->record->colour = static_cast<uint8_t>(colour);
    if (w->body == nullptr) return;
    for (int32_t n : kBodyColourNodes)
        if (w->body->nodes[n].source != nullptr) w->body->nodes[n].materials[0].diffuse = MopiBodyColours[colour];
}

// Called after the type colours are painted, since a chosen colour has to cover them; 0 means none
// was chosen.
void AL_ReapplyBodyColour(Task* creature) {
    const int32_t colour = AL_GetMopiRecord(creature)->colour;
    if (colour != 0) AL_SetBodyColour(creature, colour);
}

// Angles are in 65536ths of a turn. Each is turned the short way round: from 65000 to 1000 the raw
// difference of about -351.6 degrees becomes +8.4, and half way gives about 65768. The result is
// not wrapped back into one turn.
void AL_LerpAngles32(const int32_t from[3], const int32_t to[3], float t, int32_t out[3]) {
    for (int k = 0; k < 3; ++k) {
        const float f = static_cast<float>(from[k]) * 360.0f / 65536.0f;
        float d = static_cast<float>(to[k]) * 360.0f / 65536.0f - f;
        while (d > 180.0f) d -= 360.0f;
        while (d < -180.0f) d += 360.0f;
        out[k] = static_cast<int32_t>((d * t + f) * 65536.0f / 360.0f);
    }
}

// ---- morph ----

void AL_MorphMopiBody(Task* creature) {
    // Rebuilds shape and colour from the record and the source trees, never from the previous
    // result, so repeated morphs do not drift. Without a body it does nothing and leaves the
    // changed flag set.
    MopiWork* w = AL_GetMopiWork(creature);
    MopiBody* b = w->body;
    if (b == nullptr) return;
    const Axes a = axesOf(w->record, false);
    // Read straight from the record because a.g is capped at 1; the shape may go past the grown
    // form where the colours may not.
    const float g = w->record->bodyValues[6];
    ObjectNode* const* set = b->shapeSets[0];
    ObjectNode* lists[kMopiShapeVariants][kMopiBodyNodes] = {};
    // Node i has to mean the same part in all the trees, since they are matched by number alone.
    // Where a variant lacks a node its entry stays null, and that node keeps its present shape.
    for (int v = 0; v < kMopiShapeVariants; ++v) flatten(set[v], lists[v]);
    // Moves from Z towards the weighted mix by g. With z = 1, n = 2, pr = 4, fs = 2 and s = t =
    // 0.5, the mix is 2.5; g = 0.5 then gives 1.75.
    auto blend = [&](float z, float n, float pr, float fs) {
        return z + g * ((a.ws * lerp(n, pr, a.s) + a.wt * lerp(n, fs, a.t)) - z);
    };
    for (int32_t i = 0; i < kMopiBodyNodes; ++i) {
        ObjectNode* z = lists[kVariantZ][i];
        ObjectNode* n = lists[kVariantN][i];
        ObjectNode* pr = lists[a.sVariant][i];
        ObjectNode* fs = lists[a.tVariant][i];
        MopiBodyNode& node = b->nodes[i];
        if (z == nullptr || n == nullptr || pr == nullptr || fs == nullptr) continue;
        if (MopiMorphFlags[i] & 2) {
            node.node.position = {blend(z->position.x, n->position.x, pr->position.x, fs->position.x),
                                  blend(z->position.y, n->position.y, pr->position.y, fs->position.y),
                                  blend(z->position.z, n->position.z, pr->position.z, fs->position.z)};
        }
        const auto* mz = static_cast<const Model*>(z->model);
        const auto* mn = static_cast<const Model*>(n->model);
        const auto* mp = static_cast<const Model*>(pr->model);
        const auto* mf = static_cast<const Model*>(fs->model);
        // Only private points may be written. Where they still belong to the source model,
        // blending into them would reshape every body that uses it.
        if (!(MopiMorphFlags[i] & 1) || node.model.points != node.points || !mz || !mn || !mp || !mf) continue;
        // The smallest count of the four keeps the loop inside each variant's array and the
        // private one.
        const uint32_t count = std::min({mz->vertexCount, mn->vertexCount, mp->vertexCount, mf->vertexCount,
                                         static_cast<uint32_t>(kMopiPrivatePoints)});
        for (uint32_t v = 0; v < count; ++v) {
            node.points[v] = {blend(mz->points[v].x, mn->points[v].x, mp->points[v].x, mf->points[v].x),
                              blend(mz->points[v].y, mn->points[v].y, mp->points[v].y, mf->points[v].y),
                              blend(mz->points[v].z, mn->points[v].z, mp->points[v].z, mf->points[v].z)};
        }
    }
    // The order matters. colourNodes reads the type colour set just before it, a chosen body
    // colour then covers that, and the shading measures the positions and vertices blended above.
    AL_SetupMopiAppearance(creature, w->record, AL_GetPaletteBank(w));
    AL_SetMopiTypeColor(creature);
    colourNodes(w);
    AL_ReapplyBodyColour(creature);
    AL_ComputeMopiShading(creature);
    w->bodyFlags &= static_cast<uint8_t>(~kMopiBodyChanged);
}

// ---- shading ----

MopiVertexShade AL_ShadeAtDistance(const MopiShadingRecord& r, float d) {
    // The first value stays at base up to the threshold, then climbs: base 0.2, threshold 1 and
    // slope 0.1 give 0.4 at distance 3. The other two follow from it; the last maps 0 to 0.4, 0.5
    // to 0.7 and its cap of 0.999 to 0.9994.
    const float s = d < r.threshold ? r.base : r.base + (d - r.threshold) * r.slope;
    return {s, (r.k1 * s + r.k0) * 0.75f, 1.0f - (1.0f - std::min(r.k3 * s + r.k2, 0.999f)) * 0.6f};
}

void AL_ComputeMopiShading(Task* creature) {
    MopiBody* b = AL_GetMopiWork(creature)->body;
    if (b == nullptr) return;
    // Limbs, eyes, ears, mouth and wings measure their vertices where the
    // node (and a plain parent) places them, so they shade as they hang off
    // the body rather than about their own origin.
    static constexpr int32_t kPlaced[] = {3, 6, 8, 10, 13, 18, 21, 23, 24, 25, 26, 27, 37, 39};
    for (int32_t n = 0; n < kMopiBodyNodes; ++n) {
        MopiBodyNode& node = b->nodes[n];
        // Only nodes with private points are shaded, as their vertex count is known to fit the
        // shade array.
        if (node.shading == nullptr || node.node.model == nullptr || node.model.points != node.points) continue;
        Vec3 shift{0, 0, 0};
        if (std::find(std::begin(kPlaced), std::end(kPlaced), n) != std::end(kPlaced)) shift = node.node.position;
        const Vec3& ref = node.shading->reference;
        for (uint32_t v = 0; v < node.model.vertexCount && v < static_cast<uint32_t>(kMopiPrivatePoints); ++v) {
            const Vec3 p{node.points[v].x + shift.x - ref.x, node.points[v].y + shift.y - ref.y,
                         node.points[v].z + shift.z - ref.z};
            node.shade[v] = AL_ShadeAtDistance(*node.shading, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
        }
    }
}

// ---- build, free, type change ----

int32_t AL_BuildMopiBody(Task* creature) {
    // Returns 0 and leaves w->body untouched when the type has no body row, the tree does not have
    // 40 nodes or memory runs out. A body already there is not released here, so AL_FreeMopiBody
    // goes first.
    MopiWork* w = AL_GetMopiWork(creature);
    const MopiBodyRow* row = AL_GetMopiBodyRow(w->record->type);
    if (row == nullptr) return 0;
    ObjectNode* source[kMopiBodyNodes] = {};
    // The drawing numbers 40 nodes: a tree of another count is not a body.
    if (flatten(row->trees[0], source) != kMopiBodyNodes) return 0;
    // Zeroed memory is what makes animal parts and hung models start out as none.
    auto* b = static_cast<MopiBody*>(AllocMemoryZero(1, sizeof(MopiBody)));
    if (b == nullptr) return 0;
    for (int32_t i = 0; i < kMopiBodyNodes; ++i) {
        copyNode(b->nodes[i], *source[i]);
        // Set after copyNode, which clears it.
        b->nodes[i].shading = AL_GetMopiShading(i);
        b->table[i] = &b->nodes[i].node;
    }
    // A second pass, turning each source link into one between the copies. Without it a walk from
    // the copied root would step into the shared source tree.
    for (int32_t i = 0; i < kMopiBodyNodes; ++i) {
        const int32_t child = indexIn(source, kMopiBodyNodes, source[i]->child);
        const int32_t sibling = indexIn(source, kMopiBodyNodes, source[i]->sibling);
        b->nodes[i].node.child = child >= 0 ? &b->nodes[child].node : nullptr;
        b->nodes[i].node.sibling = sibling >= 0 ? &b->nodes[sibling].node : nullptr;
    }
    for (auto& set : b->shapeSets)
        for (int v = 0; v < kMopiShapeVariants; ++v) set[v] = row->trees[v];
    // Has to be set before the morph below, which returns at once when there is no body.
    w->body = b;
    MopiFace& f = w->face;
    // The face borrows pointers into the body block, so they live only as long as it does;
    // AL_FreeMopiBody clears them together.
    f.eyeModels[0] = b->nodes[kNodeEyeL].node.model != nullptr ? &b->nodes[kNodeEyeL].model : nullptr;
    f.eyeModels[1] = b->nodes[kNodeEyeR].node.model != nullptr ? &b->nodes[kNodeEyeR].model : nullptr;
    f.mouthModel = b->nodes[kNodeMouth].node.model != nullptr ? &b->nodes[kNodeMouth].model : nullptr;
    AL_MorphMopiBody(creature);
    return 1;
}


void AL_FreeMopiBody(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    if (w->body != nullptr) FreeMemory(w->body);
    w->body = nullptr;
    w->face.eyeModels[0] = w->face.eyeModels[1] = w->face.mouthModel = nullptr;
}

// Accepts types 2 and 5 to 25. The old body is freed before the type changes and a new one is
// built, then the face, expression and animal parts are set up on it. The 1 returned says that the
// type was accepted, not that a body was built.
int32_t AL_ChangeMopiType(Task* creature, int32_t type) {
    if (type >= 26 || type < 2 || type == 3 || type == 4) return 0;
    MopiWork* w = AL_GetMopiWork(creature);
    AL_FreeMopiBody(creature);
    w->record->type = static_cast<uint8_t>(type);
    AL_BuildMopiBody(creature);
    AL_InitFace(creature);
    AL_InitExpression(creature);
    AL_ApplyAnimalParts(creature);
    AL_InitBehaviorSlot(creature);
    return 1;
}

// ---- animal parts (the part models are garden data; the stand-in has none) ----

namespace {

// The body nodes a part sits on and their model slots (-1: one node).
struct PartNodes {
    int32_t nodes[2];
    int32_t slots[2];
};
// The row is the part number. Model slots run on from one part to the next, 0 to 12, with two for
// a paired part.
constexpr PartNodes kPartNodes[kMopiBodyParts] = {
    {{kNodeArmL, kNodeArmR}, {0, 1}},   {{kNodeEarL, kNodeEarR}, {2, 3}},   {{29, -1}, {4, -1}},
    {{kNodeHornL, kNodeHornR}, {5, 6}}, {{kNodeLegL, kNodeLegR}, {7, 8}},   {{kNodeTail, -1}, {9, -1}},
    {{kNodeWingL, kNodeWingR}, {10, 11}}, {{kNodeTongue, -1}, {12, -1}},
};

} // namespace

// Looks at the first slot only, so for a paired part the left model answers for both.
int32_t AL_AnimalPartModelExists(int32_t animal, int32_t part, bool child) {
    if (part < 0 || part >= kMopiBodyParts) return 0;
    return AL_GetAnimalPartModel(child ? 0 : 1, animal, kPartNodes[part].slots[0]) != nullptr ? 1 : 0;
}

// Kinds 0 to 14 are real; others clear the part. The record is updated even without a body, and
// AL_ApplyAnimalParts later turns it into models. Table 0 serves type 2 and table 1 the rest, so a
// type change has to apply the parts again.
void AL_SetAnimalPart(Task* creature, int32_t part, int32_t kind) {
    if (part < 0 || part >= kMopiBodyParts) return;
    MopiWork* w = AL_GetMopiWork(creature);
    const bool none = kind < 0 || kind >= 15;
    w->record->animalParts[part] = none ? kNoPart : static_cast<uint8_t>(kind);
    if (w->body == nullptr) return;
    const int32_t table = w->record->type == 2 ? 0 : 1;
    for (int32_t i = 0; i < 2; ++i) {
        const PartNodes& p = kPartNodes[part];
        if (p.nodes[i] < 0) continue;
        w->body->nodes[p.nodes[i]].animalPart = none ? nullptr : AL_GetAnimalPartModel(table, kind, p.slots[i]);
    }
}
void AL_ClearAnimalPart(Task* creature, int32_t part) { AL_SetAnimalPart(creature, part, -1); }

void AL_ApplyAnimalParts(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    for (int32_t p = 0; p < kMopiBodyParts; ++p) {
        const uint8_t kind = w->record->animalParts[p];
        AL_SetAnimalPart(creature, p, kind == kNoPart ? -1 : kind);
    }
    if (w->body == nullptr) return;
    // Hung models vanish at once here, without the shrinking that AL_HideAllAttached leads to.
    for (MopiBodyNode& n : w->body->nodes) {
        n.attached = nullptr;
        n.attachedTexlist = nullptr;
        n.attachedScale = n.attachedShow = 0.0f;
    }
}

void AL_ResetAnimalParts(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    std::memset(w->record->oldParts, kNoPart, sizeof w->record->oldParts);
    std::memset(w->record->animalParts, kNoPart, sizeof w->record->animalParts);
    if (w->body == nullptr) return;
    for (MopiBodyNode& n : w->body->nodes) n.animalPart = nullptr;
}

void AL_SetupMopiRecord(Task* creature) {
    MopiRecord* r = AL_GetMopiRecord(creature);
    r->garden = static_cast<uint8_t>(AL_GetCurrentStage());
    // Clears the parts before the gene is expressed, so nothing expressed into the record is
    // wiped.
    AL_ResetAnimalParts(creature);
    AL_ExpressGene(&r->gene, r);
}

namespace {

MopiBodyNode* bodyNode(Task* creature, int32_t node) {
    MopiWork* w = AL_GetMopiWork(creature);
    return w->body != nullptr && node >= 0 && node < 40 ? &w->body->nodes[node] : nullptr;
}

void attachHeld(Task* creature, int32_t k, Model* model, TexList* texlist) {
    MopiHeldModel& h = AL_GetMopiWork(creature)->held[k];
    // Everything but the position starts afresh, even if the same model is already held;
    // AL_AttachNodePart keeps the grown scale in that case.
    h = {model, texlist, 0.0f, 1.0f, h.position};
}

} // namespace

void AL_AttachNodePart(Task* creature, int32_t node, Model* model, TexList* texlist) {
    MopiBodyNode* n = bodyNode(creature, node);
    if (n == nullptr) return;
    // Growth restarts only for a different model, so attaching the same one each frame does not
    // hold it at zero size.
    if (n->attached != model) n->attachedScale = 0.0f;
    n->attached = model;
    n->attachedTexlist = texlist;
    n->attachedShow = 1.0f;
    n->attachedOffsetFlag = 0;
}

void AL_AttachNodePartEx(Task* creature, int32_t node, Model* model, TexList* texlist, Vec3 offset,
                         const int32_t angles[3]) {
    // This call clears the offset flag, so the offset and angles have to be set after it.
    AL_AttachNodePart(creature, node, model, texlist);
    MopiBodyNode* n = bodyNode(creature, node);
    if (n == nullptr) return;
    n->attachedOffsetFlag = 1;
    n->attachedOffset = offset;
    for (int32_t k = 0; k < 3; ++k) n->attachedAngles[k] = angles[k];
}

void AL_AttachHeldModel1(Task* creature, Model* model, TexList* texlist) { attachHeld(creature, 0, model, texlist); }
void AL_AttachHeldModel2(Task* creature, Model* model, TexList* texlist) { attachHeld(creature, 1, model, texlist); }

// Only marks the models as leaving. The per-frame updates then shrink them by 0.1 a call and drop
// them at zero, after about ten calls.
void AL_HideAllAttached(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    if (w->body != nullptr)
        for (MopiBodyNode& n : w->body->nodes) n.attachedShow = 0.0f;
    w->held[0].show = w->held[1].show = 0.0f;
}

// ---- per frame ----

namespace {

// A point of the body: the node's place (its parents' positions added up)
// plus an offset, turned by the creature's yaw and moved to its position.
Vec3 bodyPoint(const MopiWork* w, int32_t node, Vec3 offset) {
    Vec3 p = offset;
    const MopiBody* b = w->body;
    // The parent is worked out from the number, not from the links: nodes above the head hang on
    // the head, the head and lower ones on the body, and the body on node 0, whose own position is
    // not added.
    for (int32_t n = node; n > 0;) {
        p = {p.x + b->nodes[n].node.position.x, p.y + b->nodes[n].node.position.y, p.z + b->nodes[n].node.position.z};
        n = n == kNodeHead || n < kNodeHead ? (n == kNodeBody ? 0 : kNodeBody) : kNodeHead;
    }
    // 16384 is a quarter turn, so the second sine is the cosine. Only yaw is applied; pitch and
    // roll do not move these points.
    const float s = kvSin(w->head.rotation.y), c = kvSin(w->head.rotation.y + 16384);
    const Vec3& at = w->head.position;
    return {at.x + p.x * c + p.z * s, at.y + p.y, at.z - p.x * s + p.z * c};
}

// On the floor the point's own height is dropped for one just above the creature's position, and
// the raise is not applied.
float floorOr(const MopiWork* w, float y, float raised) {
    return (w->bodyFlags & kMopiBodyOnFloor) ? w->head.position.y + 0.01f : y + raised;
}

} // namespace

void AL_UpdateBodyNodes(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    if (w->body == nullptr) return;
    MopiTaggedPoints& t = w->points;
    t.body = bodyPoint(w, kNodeBody, {0, 0, 0});
    t.body.y = floorOr(w, t.body.y, 0.0f);
    t.hands[0] = bodyPoint(w, kNodeHandL, {0.1f, -0.95f, 0.5f});
    t.hands[1] = bodyPoint(w, kNodeHandR, {0.1f, -0.95f, -0.5f});
    for (Vec3& h : t.hands) h.y = floorOr(w, h.y, 0.4f);
    // Held models take the plain hand position, without the reach, lift or floor height given to
    // the hand points above.
    w->held[0].position = bodyPoint(w, kNodeHandL, {0, 0, 0});
    w->held[1].position = bodyPoint(w, kNodeHandR, {0, 0, 0});
    t.headDirection = {0, 1, 0};
    t.head = bodyPoint(w, kNodeHead, {0, 2, 0});
    t.head.y = floorOr(w, t.head.y, 0.0f);
    t.eyes[0] = bodyPoint(w, kNodeEyeDirL, {0, 0, 0});
    t.eyes[1] = bodyPoint(w, kNodeEyeDirR, {0, 0, 0});
    t.tongue = bodyPoint(w, kNodeTongue, {0, 0, 0});
    // The mask wraps the angle at a full turn. At 1136 a call one bob takes about 58 calls, moving
    // the expression 0.045 up and down.
    t.bobAngle = (t.bobAngle + 1136) & 0xFFFF;
    t.expressionHead = bodyPoint(w, kNodeExpression, {0, 0, 0});
    t.expressionHead.y += kvSin(t.bobAngle) * 0.045f;
    for (MopiBodyNode& n : w->body->nodes) {
        if (n.attached == nullptr) continue;
        // A shown part grows to full size in ten calls; a hidden one shrinks, and its model is
        // forgotten only once the scale falls below zero.
        if (n.attachedShow != 0.0f) {
            n.attachedScale = std::min(1.0f, n.attachedScale + 0.1f);
        } else if ((n.attachedScale -= 0.1f) < 0.0f) {
            n.attachedScale = 0.0f;
            n.attached = nullptr;
        }
    }
}

void AL_ComputeNodeMatrices(Task*) {}

void AL_RebuildMopiBody(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    // The morph runs before AL_UpdateBodyNodes so that the points are taken from this frame's
    // shape.
    if (w->bodyFlags & kMopiBodyChanged) AL_MorphMopiBody(creature);
    const bool touched = AL_GetHitTask(creature, 1, 150) != nullptr;
    w->drawFlags = static_cast<uint8_t>(touched ? (w->drawFlags | 0x8) : (w->drawFlags & ~0x8));
    for (MopiHeldModel& h : w->held) {
        if (h.model == nullptr) continue;
        if (h.show != 0.0f) {
            h.scale = std::min(1.0f, h.scale + 0.1f);
        } else if ((h.scale -= 0.1f) <= 0.0f) {
            h.scale = 0.0f;
            h.model = nullptr;
        }
    }
    AL_UpdateBodyNodes(creature);
}

// ---- drawing ----

namespace {

// What the drawing callbacks need but are not handed. It holds one creature at a time and is
// filled by AL_DrawMopi; node is written by turnNode and read by drawNode for the same node.
// Helpers that bind another texture list put body back when done.
struct DrawState {
    Task* creature;
    MopiWork* work;
    int32_t node;
    TexList* body;
};
DrawState Drawing;

bool wearsHeadCostume(const MopiRecord* r) { return r->wornHat >= 1 && r->wornHat <= kMopiHeadCostumes; }
bool wearsBodyCostume(const MopiRecord* r) { return r->bodyCostume != 0 && r->type < 20; }

// What a costume hides of the body.
bool hiddenByCostume(const MopiRecord* r, int32_t n) {
    static constexpr int32_t kUnderHead[] = {18, 19, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31};
    static constexpr int32_t kUnderBody[] = {6, 8, 13, 37, 39};
    if (wearsHeadCostume(r) && std::find(std::begin(kUnderHead), std::end(kUnderHead), n) != std::end(kUnderHead))
        return true;
    return wearsBodyCostume(r) && std::find(std::begin(kUnderBody), std::end(kUnderBody), n) != std::end(kUnderBody);
}

// The head costume on the head's costume node: one of the fixed hats, or
// an egg's shell in the egg's own colours with the shell's two parts.
void drawHeadCostume(uint8_t costume) {
    SetTexlist(Drawing.body);
    // Numbers 1 to kMopiFixedHats are hats; the ones above are egg shells, counted from 0 when the
    // surface is drawn.
    if (costume < kMopiFixedHats + 1) {
        SetDefaultZCompare(3);
        DrawModelDirect(AL_GetMopiHatModel(costume));
        RestoreZCompare();
        return;
    }
    const MopiShell& shell = AL_GetMopiShell();
    kvPushMatrixDup();
    kvTranslate(nullptr, 0.0f, shell.object->position.y, 0.0f);
    AL_DrawEggSurface(shell.model, costume - (kMopiFixedHats + 1));
    kvPopMatrix1();
    SetDefaultZCompare(3);
    DrawModelDirect(shell.parts[0]);
    RestoreZCompare();
    DrawModelDirect(shell.parts[1]);
}

void drawMedal(uint8_t medal) {
    Model* model = AL_GetMopiMedalModel(medal);
    if (model == nullptr) return;
    SetTexlist(AL_GardenTexList("AL_jewel"));
    DrawModelDirect(model);
    SetTexlist(Drawing.body);
}

// A part hung on the node, at its offset and angles when it has them,
// grown to its scale.
void drawAttachedPart(const MopiBodyNode& n) {
    if (n.attached == nullptr || n.attachedScale <= 0.0f) return;
    SetTexlist(n.attachedTexlist);
    kvPushMatrixDup();
    if (n.attachedOffsetFlag != 0) {
        kvTranslate(nullptr, n.attachedOffset.x, n.attachedOffset.y, n.attachedOffset.z);
        kvRotateX(nullptr, n.attachedAngles[0]);
        kvRotateY(nullptr, n.attachedAngles[1]);
        kvRotateZ(nullptr, n.attachedAngles[2]);
    }
    // Scaling comes last, so the part grows in place and its offset stays the same length.
    kvScale(nullptr, n.attachedScale, n.attachedScale, n.attachedScale);
    DrawModelDirect(n.attached);
    kvPopMatrix1();
    SetTexlist(Drawing.body);
}

// The models in its hands, at their points, turned with the body.
void drawHeldModels(const MopiWork* w) {
    for (const MopiHeldModel& h : w->held) {
        if (h.model == nullptr || h.scale <= 0.0f) continue;
        SetTexlist(h.texlist);
        kvPushMatrixDup();
        // These positions are in world space already, which is why AL_DrawMopi calls this after
        // taking its own matrix off the stack.
        kvTranslate(nullptr, h.position.x, h.position.y, h.position.z);
        kvRotateY(nullptr, w->head.rotation.y);
        kvScale(nullptr, h.scale, h.scale, h.scale);
        DrawModelDirect(h.model);
        kvPopMatrix1();
    }
}

void turnNode(ObjectNode* node) {
    MopiBody* b = Drawing.work->body;
    // Works only while the ObjectNode is the first member of MopiBodyNode and the tree holds
    // nothing but this body's nodes; the pointer difference is then the node number.
    auto* bodyNode = reinterpret_cast<MopiBodyNode*>(node);
    Drawing.node = static_cast<int32_t>(bodyNode - b->nodes);
    if (Drawing.node == kNodeLidL || Drawing.node == kNodeLidR) {
        const int32_t lower = AL_GetLowerLidAngle(Drawing.creature);
        // The lids mirror each other, so the right one turns the opposite way.
        kvRotateZ(nullptr, Drawing.node == kNodeLidR ? -lower : lower);
        kvRotateX(nullptr, AL_GetEyelidAngle(Drawing.creature));
    }
    drawAttachedPart(b->nodes[Drawing.node]);
    // The costume and the medal hang on nodes of their own, drawn whether
    // or not the node has a model.
    const MopiRecord* r = Drawing.work->record;
    if (Drawing.node == kNodeCostume && wearsHeadCostume(r)) drawHeadCostume(r->wornHat);
    if (Drawing.node == kNodeMedal && r->medal != 0) drawMedal(r->medal);
}

void drawWithList(const char* pack, Model* model) {
    TexList* list = AL_GardenTexList(pack);
    SetTexlist(list);
    DrawModelDirect(model);
    SetTexlist(Drawing.body);
}

void drawNode(Model* model, uint32_t, float) {
    const int32_t n = Drawing.node;
    const MopiRecord* r = Drawing.work->record;
    // The costume and medal nodes are left out because turnNode has already drawn what they show.
    if (hiddenByCostume(r, n) || (n == kNodeCostume && wearsHeadCostume(r)) || (n == kNodeMedal && r->medal != 0))
        return;
    if (n == kNodeBody && wearsBodyCostume(r)) {
        // A worn body costume replaces the trunk model; if the type has no costume model, no trunk
        // is drawn.
        if (Model* costume = AL_GetMopiBodyCostume(r->type)) DrawModelDirect(costume);
        return;
    }
    if (n == kNodeEyeL || n == kNodeEyeR) return drawWithList("AL_EYE", model);
    if (n == kNodeMouth) return drawWithList("AL_MOUTH", model);
    // At a quarter turn back the lid is left undrawn.
    if ((n == kNodeLidL || n == kNodeLidR) && AL_GetEyelidAngle(Drawing.creature) == -16384) return;
    MopiBodyNode& node = Drawing.work->body->nodes[n];
    // An animal part takes the place of the node's own model, but types 20 and up keep theirs.
    if (node.animalPart != nullptr && r->type < 20) return drawWithList("AL_DX_PARTS_TEX", node.animalPart);
    DrawModelDirect(model);
}

void drawPosedTree(MopiWork* w) {
    ObjectNode* root = w->body->table[0];
    const GardenMotionCtrl& c = w->motion;
    // Blending needs both motions; otherwise the current one plays alone. With no motion at all
    // the tree is not drawn.
    if ((c.flags & kMotionCtrlBlending) && c.targetMotion != nullptr && c.motion != nullptr) {
        MotionBlend blend{c.motion, c.targetMotion, c.frame, c.targetFrame};
        DrawObjectMotionBlendWith(root, &blend, c.blendProgress, 0, 0.0f, drawNode);
    } else if (c.motion != nullptr) {
        DrawMotionWith(root, c.motion, c.frame, 0, drawNode);
    }
}

} // namespace

void AL_DrawMopi(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    // The blend modes and material are set before this test, so they change even for a creature
    // that is not drawn.
    if (!(w->flags & kMopiBodyDrawn) || w->body == nullptr) return;
    Drawing = {creature, w, 0, &BodyTexList};
    SetTexlist(Drawing.body);
    AL_SetTypeTextures(creature, AL_GetPaletteBank(w));
    kvPushMatrixDup();
    if (w->bodyFlags & kMopiBodyLowered) kvTranslate(nullptr, 0.0f, -0.5f, 0.0f);
    kvTranslate(nullptr, w->head.position.x, w->head.position.y, w->head.position.z);
    kvRotateZ(nullptr, w->head.rotation.z);
    kvRotateX(nullptr, w->head.rotation.x);
    kvRotateY(nullptr, w->head.rotation.y);
    // Shifting, pitching and shifting back makes the body pitch about the point one unit below its
    // origin, not the origin itself.
    kvTranslate(nullptr, 0.0f, -1.0f, 0.0f);
    kvRotateX(nullptr, w->bodyPitch);
    kvTranslate(nullptr, 0.0f, 1.0f, 0.0f);
    // The callback is global to model drawing. Left in place, it would treat the nodes of the next
    // model drawn as this body's.
    void (*saved)(ObjectNode*) = kvModelDraw.nodeCallback;
    kvModelDraw.nodeCallback = turnNode;
    const int32_t stage = AL_GetCurrentStage();
    const bool shrink = stage == kStageOdekake || (stage == kStageEntrance && w->head.position.z > -45.0f);
    // Applied after the creature is moved into place, so it shrinks where it stands. The held
    // models are drawn after the matrix is popped and are not shrunk.
    if (shrink) kvScale(nullptr, 1.0f / ScreenScaleX, 1.0f / ScreenScaleX, 1.0f / ScreenScaleX);
    drawPosedTree(w);
    kvModelDraw.nodeCallback = saved;
    kvPopMatrix1();
    drawHeldModels(w);
    if (w->flags & kMopiShadow) AL_DrawTaskShadow(creature, 0.38f, 1.2f, 0.5f);
    ResetMaterial();
}
