/*
 * Queues a grid of water squares for the frame's sorted draws and draws it as two textured layers.
 * SetUpFieldWaterStrip must have filled the strip slot first, since a slot with no strips queues
 * nothing. Queue then keeps the look in file-level variables that DrawWaterStrip reads when the
 * late draws run, so a second queued strip in the same frame would replace the look of the first.
 */
#include "fields/field_water.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "fields/field_sky.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"

namespace {

constexpr int kWaterSlot = 0;

// The two textures of the storm water by act (0-2) and of the past's river
// by act (1, 2).
constexpr uint32_t kStormTextures[3][2] = {{96, 97}, {89, 90}, {64, 65}};
constexpr uint32_t kPastTextures[3][2] = {{85, 86}, {85, 86}, {70, 71}};

struct WaterLook {
    uint32_t zCompare;
    bool writeDepth;
    bool sways;
    const uint32_t (*textures)[2];
    TexList* const* texlists; // by act, or one for every act
    int texlistCount;
};

// What the queued callback reads: set when the strip is queued, read when
// the frame's sorted draws run.
WaterLook QueuedLook;
int32_t QueuedSwayCounter;

// The water's pictures are in the field's own texture list of the act, the
// one its sky draws with.
TexList* ActTexlist(const WaterLook& look, int act) {
    return look.texlists[look.texlistCount > 1 ? act : 0];
}

// Copies one strip's vertices once and draws that copy s.strips times, shifting the matrix one
// square along x after each; 40 strips of 128 cover 5120 units.
void DrawStrips() {
    const SegmentChainSlot& s = SegmentChainSlots[kWaterSlot];
    // Capped because the local array holds kSegmentChainMaxQuads * 4 vertices; 23 squares need 92
    // of them.
    const int quads = s.quadsPerStrip < kSegmentChainMaxQuads ? s.quadsPerStrip : kSegmentChainMaxQuads;
    const StripVertex* v = SegmentChainVertices[s.block < kSegmentChainSlots ? s.block : kWaterSlot];
    StripVertex3D strip[kSegmentChainMaxQuads * 4];
    for (int k = 0; k < 4 * quads; ++k) strip[k] = {v[k].x, v[k].y, v[k].z, v[k].u, v[k].v, v[k].colour};
    kvPushMatrix(nullptr);
    for (int i = 0; i < s.strips; ++i) {
        kvDrawStrip3DVertices(strip, 4 * quads);
        kvTranslate(nullptr, s.quadSize, 0.0f, 0.0f);
    }
    kvPopMatrix1();
}

void DrawWaterStrip(uint32_t act) {
    const SegmentChainSlot& s = SegmentChainSlots[kWaterSlot];
    const WaterLook& look = QueuedLook;
    // The act indexes three-row tables, so anything above 2 falls back to row 0, including a
    // negative act that Queue's cast has made large.
    const int a = act < 3 ? static_cast<int>(act) : 0;
    if (TexList* list = ActTexlist(look, a)) SetTexlist(list);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvSetZCompare(look.zCompare);
    if (!look.writeDepth) kvSetZWrite(0);
    // 64 angle units a count: with 65536 to the turn the sway repeats every 1024 counts, reaching
    // one square's side along both x and z.
    const float sway = look.sways ? kvSin(static_cast<Angle>(QueuedSwayCounter * 64)) * s.quadSize : 0.0f;
    kvBegin3DStrips(1);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, s.origin.x + sway, s.origin.y, s.origin.z + sway);
    SelectTexture(look.textures[a][0]);
    DrawStrips();
    kvTranslate(nullptr, 0.0f, 1.0f, 0.0f);
    SelectTexture(look.textures[a][1]);
    DrawStrips();
    kvPopMatrix1();
    kvEnd3DStrips();
    RestoreZCompare();
    kvSetZWrite(1);
}

void Queue(const WaterLook& look, int act) {
    if (SegmentChainSlots[kWaterSlot].strips == 0) return;
    QueuedLook = look;
    LateDrawCallback(DrawWaterStrip, static_cast<uint32_t>(act), kFieldWaterDepth, 0);
}

} // namespace

void SetUpFieldWaterStrip(const FieldWaterStrip& strip) {
    SegmentChainSlot& s = SegmentChainSlots[kWaterSlot];
    s.origin = strip.origin;
    s.strips = strip.strips;
    s.quadsPerStrip = strip.squares;
    s.quadSize = strip.spacing;
    s.waveAmplitude = strip.swayAmplitude;
    // Comes last, so that the vertices are laid from the values just written.
    ResetSegmentChain(kWaterSlot);
}

void QueueStormWaterStrip(int act, int32_t swayCounter) {
    QueuedSwayCounter = swayCounter;
    Queue({3, true, true, kStormTextures, &FieldSkies.skarnholdTexlist, 1}, act);
}

void QueuePastWaterStrip(int act) { Queue({1, false, false, kPastTextures, FieldSkies.pastTexlists, 3}, act); }
