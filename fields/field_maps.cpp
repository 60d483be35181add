/*
 * Shows where the player stands on the map picture of a hub field. A load hook asks
 * FieldMapPackName for the act's pack and loads it into FieldMapTexlist, the matching draw hook
 * lays out six tiles from that list and adds the marker, and a release hook gives the list back.
 * The marker comes from a linear row or a fixed point, chosen by act, position and, in parts of
 * Skarnhold, a character event flag. One list serves all the fields, so only one map can be held
 * at a time.
 */
#include "fields/field_maps.h"

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "frontend/screens/field_map.h"
#include "platform/kv/texture_manager.h"

namespace {

// Two sets of six tiles: textures 0-5 for language 0 and 6-11 for the others.
constexpr int kMapTextures = 12;
constexpr uint32_t kOtherLanguagesFirst = 6;
constexpr float kTile = 256.0f, kMapDepth = 1.1f;
constexpr BlendFactor kBlendSource = BlendFactor::SrcAlpha, kBlendDestination = BlendFactor::InvSrcAlpha;

TexListEntry MapEntries[kMapTextures];
// The map pictures' list of the field whose map is open.
TexList FieldMapTexlist = {MapEntries, kMapTextures};

// Linear rows: {a, b, c, d}.
struct MarkerRow {
    float a, b, c, d;
};
// One row per act, 0-5. In act 0 an x of 100 gives mx = 0.106 * 100 + 309.8 = 320.4. Act 5 has
// zero slopes, so its marker stays at (397, 335).
constexpr MarkerRow kVellgroveRows[6] = {{0.106f, 309.8f, 0.114f, 42.0f},  {0.166f, 286.5f, 0.165f, 6.53f},
                                         {0.269f, 369.4f, 0.261f, -35.3f}, {0.113f, 313.3f, 0.113f, 133.7f},
                                         {0.137f, 261.3f, 0.22f, -57.3f},  {0.0f, 397.0f, 0.0f, 335.0f}};
// Acts 0-2 only, as the later acts take fixed points. The negative c makes my shrink while x
// grows.
constexpr MarkerRow kSkarnholdRows[3] = {
    {0.11f, 274.6f, -0.107f, 240.0f}, {0.063f, 193.4f, -0.069f, 229.0f}, {0.083f, 196.3f, -0.069f, 229.0f}};
// Act 1 alone follows the player; the other acts are fixed points written as rows with zero
// slopes.
constexpr MarkerRow kSkarnholdInRows[6] = {{0, 321, 0, 121},      {0.264f, 321, -0.266f, 210}, {0, 422.5f, 0, 278},
                                           {0, 480, 0, 340},      {0, 248, 0, 300},            {0, 150, 0, 210}};
constexpr MarkerRow kOrlumbraRows[3] = {
    {0.145f, 218.6f, 0.144f, 155.3f}, {0.1f, 395.3f, 0.101f, 98.1f}, {0.125f, 339.0f, 0.122f, 340.0f}};
constexpr MarkerRow kPastRows[2] = {{0.101f, 323, 0.103f, 227}, {0.137f, 321, 0.129f, 195}};

struct Point {
    float x, y;
};
constexpr Point kVellgroveInside = {215.0f, 325.0f};
constexpr Point kBelowDeck[2] = {{195.1f, 272.7f}, {195.1f, 207.3f}};
constexpr float kDeckHeight = 567.0f;
// The first two are act 3, the last two act 5; the second of each two is for the event flag set.
constexpr Point kSkarnholdDecks[4] = {{257, 157}, {333, 158}, {406, 330}, {502, 328}};
// Three points in DeckRegion's order for the flag clear, then three in the same order for the flag
// set.
constexpr Point kSkarnholdAct4[6] = {{237, 333}, {267, 310}, {267, 357}, {321, 309}, {354, 284}, {354, 336}};
constexpr Point kPastAltar = {328.0f, 404.0f};
constexpr float kPastAltarFromZ = 1570.0f;

bool Fixed(Point p, float* mx, float* my) {
    *mx = p.x;
    *my = p.y;
    return true;
}
// mx from x, my from z (Vellgrove, Orlumbra, the past).
bool ByXZ(const MarkerRow& r, const Vec3& p, float* mx, float* my) {
    *mx = r.a * p.x + r.b;
    *my = r.c * p.z + r.d;
    return true;
}
// mx from z, my from x (both parts of Skarnhold).
bool ByZX(const MarkerRow& r, const Vec3& p, float* mx, float* my) {
    *mx = r.a * p.z + r.b;
    *my = r.c * p.x + r.d;
    return true;
}

// The deck of Skarnhold's act 4: 0 the middle, 1 and 2 either side.
int DeckRegion(float x, float z) {
    // From x = 0 to 60 the middle is a wedge that narrows as x grows. At x = 30 its edges lie near
    // z = 31 and -31, so z = 40 is region 2, z = -40 is 1 and z = 0 is 0. At x = 60 the edges meet
    // at about z = 0, so past it the sign of z decides alone.
    constexpr float kSlope = 1.0333333f, kEdge = 62.0f, kDeckWidth = 60.0f;
    if (x < 0.0f) return 0;
    if (x <= kDeckWidth) {
        if (z >= kEdge - kSlope * x) return 2;
        if (z < kSlope * x - kEdge) return 1;
        return 0;
    }
    return z <= 0.0f ? 1 : 2;
}

// Read afresh at each call: picture and marker agree only while the flag stays as it was at
// loading.
bool KeyEvent() { return GetCharacterKeyEventFlag() != 0; }

void DrawMapPicture(const Vec3* position, MapField field, int32_t act) {
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendDestination);
    SetTexlist(&FieldMapTexlist);
    SetDrawColor(0xFFFFFFFF);
    // Half of what the screen has beyond 640 x 480 goes before the picture: a ScreenScaleX of 1.5
    // gives ox = 160.
    const float ox = (ScreenScaleX - 1.0f) * 320.0f, oy = (ScreenScaleY - 1.0f) * 240.0f;
    const uint32_t base = TextLanguage != 0 ? kOtherLanguagesFirst : 0;
    // The 768 x 512 picture overhangs 640 x 480 by 64 at the sides and 16 above and below. The
    // last tile (r = 1, c = 2) is texture base + 5 at (448, 240), before the centring.
    for (uint32_t r = 0; r < 2; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            DrawTexture2D(base + 3 * r + c, kTile * static_cast<float>(c) - 64.0f + ox,
                          kTile * static_cast<float>(r) - 16.0f + oy, kMapDepth);
        }
    }
    float mx = 0.0f, my = 0.0f;
    // A null position still shows the picture, without a marker. The marker gets the same offset
    // as the tiles, or it would drift off its place on wide screens.
    if (position != nullptr && FieldMapMarkerPosition(field, act, *position, &mx, &my)) {
        DrawFieldMapMarker(mx + ox, my + oy);
    }
}

int32_t LoadMap(MapField field, int32_t act) {
    const char* pack = FieldMapPackName(field, act);
    if (pack == nullptr) return 0;
    LoadPvm(pack, &FieldMapTexlist);
    return 1;
}

void DrawMap(MapField field, int32_t act, const Vec3* position) {
    if (FieldMapPackName(field, act) != nullptr) DrawMapPicture(position, field, act);
}

} // namespace

// Also the one check of the act's range: a null here stops loading, drawing and the marker lookup
// alike.
const char* FieldMapPackName(MapField field, int32_t act) {
    switch (field) {
    case MapField::Vellgrove: return act >= 0 && act <= 5 ? "map_vg" : nullptr;
    case MapField::SkarnholdOut:
        if (act == 0) return "map_sk_b";
        if (act == 1 || act == 2) return "map_sk_a";
        if (act >= 3 && act <= 5) return KeyEvent() ? "map_sk_a" : "map_sk_b";
        return nullptr;
    case MapField::SkarnholdIn: return act >= 0 && act <= 5 ? "map_sk_h" : nullptr;
    case MapField::Orlumbra: {
        static const char* const packs[3] = {"map_ol_s", "map_ol_a", "map_ol_j"};
        return act >= 0 && act <= 2 ? packs[act] : nullptr;
    }
    case MapField::Past: return act == 0 ? "map_past_s" : act == 1 ? "map_past_e" : nullptr;
    }
    return nullptr;
}

bool FieldMapMarkerPosition(MapField field, int32_t act, const Vec3& p, float* mx, float* my) {
    // Keeps act inside the row tables below. Giving a further act a pack name needs a row for it
    // too, or the lookup reads past the table's end. On false, mx and my are left untouched.
    if (FieldMapPackName(field, act) == nullptr) return false;
    switch (field) {
    case MapField::Vellgrove:
        // The fixed area has a notch: at z = 1800 an x of -400 is inside, while an x of -300 uses
        // the act's row.
        if (act == 4 && (p.z < 1764.0f || (p.z < 1830.0f && p.x >= -410.0f && p.x < -350.0f)))
            return Fixed(kVellgroveInside, mx, my);
        return ByXZ(kVellgroveRows[act], p, mx, my);
    case MapField::SkarnholdOut:
        if (act == 0 && p.y < kDeckHeight) return Fixed(kBelowDeck[p.x > 0.0f ? 1 : 0], mx, my);
        if (act <= 2) return ByZX(kSkarnholdRows[act], p, mx, my);
        // With the flag set, x = 30 and z = 40 give region 2, so place 5: (354, 336).
        if (act == 4) return Fixed(kSkarnholdAct4[DeckRegion(p.x, p.z) + (KeyEvent() ? 3 : 0)], mx, my);
        // Only acts 3 and 5 get here, so the index is 0 or 1, or 2 or 3.
        return Fixed(kSkarnholdDecks[(act - 3) + (KeyEvent() ? 1 : 0)], mx, my);
    case MapField::SkarnholdIn: return ByZX(kSkarnholdInRows[act], p, mx, my);
    case MapField::Orlumbra: return ByXZ(kOrlumbraRows[act], p, mx, my);
    case MapField::Past:
        if (act == 1 && p.z > kPastAltarFromZ) return Fixed(kPastAltar, mx, my);
        return ByXZ(kPastRows[act], p, mx, my);
    }
    return false;
}

int32_t LoadVellgroveMapTexture(int32_t act) { return LoadMap(MapField::Vellgrove, act); }
int32_t LoadSkarnholdMapTexture(int32_t act) { return LoadMap(MapField::SkarnholdOut, act); }
int32_t LoadSkarnholdInMapTexture(int32_t act) { return LoadMap(MapField::SkarnholdIn, act); }
int32_t LoadOrlumbraMapTexture(int32_t act) { return LoadMap(MapField::Orlumbra, act); }
int32_t LoadPastMapTextures(int32_t act) { return LoadMap(MapField::Past, act); }

void DrawVellgroveMap(int32_t act, const Vec3* p) { DrawMap(MapField::Vellgrove, act, p); }
void DrawSkarnholdMap(int32_t act, const Vec3* p) { DrawMap(MapField::SkarnholdOut, act, p); }
void DrawSkarnholdInMap(int32_t act, const Vec3* p) { DrawMap(MapField::SkarnholdIn, act, p); }
void DrawOrlumbraMap(int32_t act, const Vec3* p) { DrawMap(MapField::Orlumbra, act, p); }
void DrawPastMap(int32_t act, const Vec3* p) { DrawMap(MapField::Past, act, p); }

// The act is not needed to release, since every field's pictures sit in the same list.
void ReleaseVellgroveMapTexture(int32_t) { ReleaseTexlistSafe(&FieldMapTexlist); }
void ReleaseSkarnholdMapTexture(int32_t) { ReleaseTexlistSafe(&FieldMapTexlist); }
void ReleaseSkarnholdInMapTexture(int32_t) { ReleaseTexlistSafe(&FieldMapTexlist); }
void ReleaseOrlumbraMapTexture(int32_t) { ReleaseTexlistSafe(&FieldMapTexlist); }
void ReleasePastMapTextures(int32_t) { ReleaseTexlistSafe(&FieldMapTexlist); }
