/*
 * Draws 2D textures, panels and fades, and runs a fixed pool of sprites. The textured 2D calls
 * share one quad: a colour setter fills its corner colours, then a draw call sets positions and
 * texture coordinates and sends it with a texture of the current list, so colours carry over from
 * one draw to the next. InitSpritePool has to run before sprites can be taken. Groups then borrow
 * nodes through AllocSprite, and clearing a node's update hands it back at the next
 * UpdateSpriteGroups, which also draws the groups once no logic passes are left.
 */
#include "core/draw/sprites.h"

#include <algorithm>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprite_owners.h"
#include "core/draw/stage_fog.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "host/gfx/device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"

// Corner order is top left, bottom left, top right, bottom right; the position, mirror and colour
// code here relies on it.
ScreenVertexTex DrawQuad[4];
uint32_t DrawQuadTranslucent;
// Multiplied into the colours passed to the setters; white leaves them unchanged.
static uint32_t DrawFadeColor = 0xFFFFFFFF;
static uint32_t ScreenFadeColor;
static uint32_t ScreenFadeOn;

SpriteNode SpritePool[kSpritePoolSize];
uint32_t SpriteFreeCount;
uint32_t SpriteGroupCount;
uint32_t SpritesDrawn;

namespace {

constexpr uint32_t kBarColorLeft = 0xFF007014;
constexpr uint32_t kBarColorRight = 0x00007014;
constexpr float kCornerSize = 16.0f;

SpriteNode* PoolBase;
uint32_t PoolCount;
// Each pool node's owner, taken as it leaves the free list.
std::vector<CooperativeThread*> PoolOwners;
// Free nodes are chained through the same next field that links a group's nodes, so a node can be
// on one of the two lists but not both.
SpriteNode* FreeHead;
SpriteGroup* GroupHead;
float DefaultSpriteBias;

bool skipDrawing() { return LogicPassesLeft != 0; }

uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// The AND is 0xFF just when all four corner alphas are 0xFF; one corner at 0x80 brings it down to
// 0x80.
uint32_t alphaAnd() {
    return channel(DrawQuad[0].color, 24) & channel(DrawQuad[1].color, 24) & channel(DrawQuad[2].color, 24) &
           channel(DrawQuad[3].color, 24);
}

// A null list means the current one. A number past the end gives null, so callers need no range
// check of their own.
const TexListEntry* textureEntry(const TexList* list, uint32_t n) {
    if (!list) list = kvGetCurrentTexlist();
    if (!list || !list->entries || n >= list->count) return nullptr;
    return &list->entries[n];
}

void setMirrors(uint32_t n) {
    const bool mu = (n & kTex2DMirrorU) != 0, mv = (n & kTex2DMirrorV) != 0;
    static const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        DrawQuad[i].u = mu ? 1.0f - u[i] : u[i];
        DrawQuad[i].v = mv ? 1.0f - v[i] : v[i];
    }
}

// Places the quad for anchor mode m around (x, y); hw and hh are the half
// sizes the anchor uses.
void placeQuad(uint32_t n, float x, float y, float depth, float w, float h, float hw, float hh) {
    // Modes 0 to 8 form a 3 by 3 grid: the column picks left, centre or right, the row top, middle
    // or bottom. Mode 5 gives column 2, row 1, so (x, y) is the middle of the right edge.
    const uint32_t m = (n >> kTex2DAnchorShift) & 0xF;
    const uint32_t col = m % 3, row = m / 3;
    const float x0 = col == 0 ? x : col == 1 ? x - hw : x - w;
    const float y0 = row == 0 ? y : row == 1 ? y - hh : y - h;
    // The vertex takes the reciprocal of the depth, so depth must not be zero.
    const float rhw = 1.0f / depth;
    const float xs[4] = {x0, x0, x0 + w, x0 + w}, ys[4] = {y0, y0 + h, y0, y0 + h};
    for (int i = 0; i < 4; ++i) {
        DrawQuad[i].x = xs[i];
        DrawQuad[i].y = ys[i];
        DrawQuad[i].depth = rhw;
    }
}

// Expects positions, texture coordinates and colours to be in the quad already. A missing texture
// drops the draw silently.
void drawQuad(uint32_t n) {
    const TexListEntry* e = textureEntry(nullptr, n & kTex2DNumberMask);
    if (!e || !e->texture) return;
    const uint32_t cls = e->texture->pixelClass & 0x38000000;
    // Two of the pixel classes pass 1 whatever the colour; for the others the translucency left by
    // the colour setters decides.
    const uint32_t attr = (cls == 0 || cls == 0x10000000) ? 1 : DrawQuadTranslucent;
    DrawTextureRect(DrawQuad, 4, e->texture->globalIndex, attr);
}

void drawSized(uint32_t n, float x, float y, float depth, float w, float h) {
    setMirrors(n);
    placeQuad(n, x, y, depth, w, h, w * 0.5f, h * 0.5f);
    drawQuad(n);
}

// Writes the colours as given, without the fade: the panel takes them from the quad, where the
// fade is already multiplied in.
void setTopBottom(uint32_t top, uint32_t bottom) {
    DrawQuad[0].color = DrawQuad[2].color = top;
    DrawQuad[1].color = DrawQuad[3].color = bottom;
}

// The window panel's two textures: its corner and its middle.
TexListEntry PanelEntries[2] = {{"ss_b_kado", 0, nullptr}, {"ss_b_naka", 0, nullptr}};
TexList PanelTexlist{PanelEntries, 2};

// The global index each panel texture was loaded under: a slot that holds
// another texture since is no longer the panel's.
int32_t PanelGlobalIndices[2] = {-1, -1};

// The panel's textures come from their own files: loaded at the first panel
// drawn, and again once a release of every texture has taken them, even
// where other textures have taken their slots since.
void loadPanelTexlist() {
    // A loaded list is not proof enough, since a slot may have been reused, so the reference count
    // and the remembered index are checked as well.
    bool live = IsTexlistNotLoaded(&PanelTexlist) == 0;
    for (int i = 0; i < 2 && live; ++i) {
        const ManagedTexture* t = PanelEntries[i].texture;
        live = t != nullptr && t->referenceCount > 0 && t->globalIndex == PanelGlobalIndices[i];
    }
    if (live) return;
    LoadTexlist(&PanelTexlist);
    for (int i = 0; i < 2; ++i) {
        const ManagedTexture* t = PanelEntries[i].texture;
        // A texture that failed to load leaves -1 and a null entry, so the next panel drawn tries
        // again.
        PanelGlobalIndices[i] = t != nullptr ? t->globalIndex : -1;
    }
}

} // namespace

// ---- colours ----

uint32_t MultiplyARGB(uint32_t a, uint32_t b) {
    // Each channel is a fraction of 255 and the product is rounded down: 200 times 100 gives 78. A
    // channel of 255 leaves the other value as it was.
    uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) r |= (channel(a, s) * channel(b, s) / 255) << s;
    return r;
}

uint32_t LerpARGB(uint32_t, uint32_t a, uint32_t b, float t) {
    uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) {
        // t may lie outside 0 to 1, as for a window lower than its corners; the clamp then keeps a
        // channel from wrapping. With t = 2, going from 100 to 200 gives 300, stored as 255.
        const float v = static_cast<float>(channel(a, s)) * (1.0f - t) + static_cast<float>(channel(b, s)) * t;
        r |= (static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)) & 0xFF) << s;
    }
    return r;
}

// Also drops the fade multiplier and switches the screen fade off, so both have to be set again
// afterwards. The quad's positions stay.
void ResetDrawColor() {
    static const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        DrawQuad[i].color = 0xFFFFFFFF;
        DrawQuad[i].u = u[i];
        DrawQuad[i].v = v[i];
    }
    DrawQuadTranslucent = 0;
    DrawFadeColor = 0xFFFFFFFF;
    ScreenFadeColor = 0;
    ScreenFadeOn = 0;
}

void SetDrawColor(uint32_t argb) {
    const uint32_t c = MultiplyARGB(argb, DrawFadeColor);
    for (auto& v : DrawQuad) v.color = c;
    DrawQuadTranslucent = (argb >> 24) != 0xFF;
}

void SetDrawColors4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    const uint32_t c[4] = {c0, c1, c2, c3};
    for (int i = 0; i < 4; ++i) DrawQuad[i].color = MultiplyARGB(c[i], DrawFadeColor);
    // ANDing the colours first tests four alphas at once: the top byte stays 0xFF just when each
    // corner is opaque.
    DrawQuadTranslucent = ((c0 & c1 & c2 & c3) >> 24) != 0xFF;
}

void SetDrawFade(uint32_t argb) {
    DrawFadeColor = argb;
    // Works on the colours already in the quad, so repeated calls add up: a channel of 255 faded
    // twice by 0x80 goes to 128, then 64. SetDrawColor starts afresh from its argument.
    for (auto& v : DrawQuad) v.color = MultiplyARGB(v.color, argb);
    DrawQuadTranslucent = alphaAnd() != 0xFF;
}

void SetBlendAlpha2D() {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// A missing texture reports a size of 0 by 0, and either output pointer may be null.
void GetTextureSize(const TexList* list, uint32_t n, uint32_t* width, uint32_t* height) {
    const TexListEntry* e = textureEntry(list, n);
    const ManagedTexture* t = e ? e->texture : nullptr;
    if (width) *width = t ? t->width : 0;
    if (height) *height = t ? t->height : 0;
}

uint32_t GetTextureHandle(const TexList* list, uint32_t n) {
    const TexListEntry* e = textureEntry(list, n);
    return (e && e->texture) ? static_cast<uint32_t>(e->texture->globalIndex) : 0;
}

// ---- 2D textures ----

void DrawTexture2D(uint32_t n, float x, float y, float depth) {
    if (skipDrawing()) return;
    uint32_t w = 0, h = 0;
    GetTextureSize(nullptr, n & kTex2DNumberMask, &w, &h);
    setMirrors(n);
    // The halves are whole pixels here, so a texture 15 wide is centred with 7, where the sized
    // calls would use 7.5.
    placeQuad(n, x, y, depth, static_cast<float>(w), static_cast<float>(h), static_cast<float>(w >> 1),
              static_cast<float>(h >> 1));
    drawQuad(n);
}

void DrawTexture2DSized(uint32_t n, float x, float y, float depth, float width, float height) {
    if (skipDrawing()) return;
    drawSized(n, x, y, depth, width, height);
}

void DrawTexture2DScaled(uint32_t n, float x, float y, float depth, float sx, float sy) {
    if (skipDrawing()) return;
    uint32_t w = 0, h = 0;
    GetTextureSize(nullptr, n & kTex2DNumberMask, &w, &h);
    drawSized(n, x, y, depth, static_cast<float>(w) * sx, static_cast<float>(h) * sy);
}

void DrawTexture2DSizedUV(uint32_t n, float x, float y, float depth, float width, float height,
                          const ScreenVertexTex* quad) {
    if (skipDrawing() || !quad) return;
    placeQuad(n, x, y, depth, width, height, width * 0.5f, height * 0.5f);
    // Just u and v are taken from the caller's quad. They replace the mirroring step, so the
    // mirror bits of n have no effect here.
    for (int i = 0; i < 4; ++i) {
        DrawQuad[i].u = quad[i].u;
        DrawQuad[i].v = quad[i].v;
    }
    drawQuad(n);
}

void DrawTexture2DList(const int16_t* list, float x, float y, float depth) {
    if (skipDrawing() || !list) return;
    const int16_t count = list[0];
    for (int16_t i = 0; i < count; ++i) {
        // The list is a count followed by triples of texture number, x offset and y offset; the
        // second triple starts at index 4.
        const int16_t* e = list + 1 + 3 * i;
        // Going through uint16_t keeps a number with its top bit set from being sign-extended into
        // the higher bits of n.
        DrawTexture2D(static_cast<uint16_t>(e[0]), x + e[1], y + e[2], depth);
    }
}

// Takes its gradient from the left corners of the shared quad, so the colours must be set before
// the call. The panel's texture list is left as the current one; a caller that goes on with its
// own textures has to set its list again.
void DrawGradientWindow(float x, float y, float depth, float width, float height) {
    // A window of no height (a chart before it unfolds) draws nothing: its
    // colour blend divides by the height.
    if (skipDrawing() || !(height > 0.0f)) return;
    SetBlendAlpha2D();
    ResetMaterial();
    loadPanelTexlist();
    SetTexlist(&PanelTexlist);
    // Read before the first setTopBottom, which overwrites them.
    const uint32_t top = DrawQuad[0].color, bottom = DrawQuad[1].color;
    // The gradient's colours at the inner edges of the corners, so that the separate pieces join
    // without a step. At height 64 they lie at 0.25 and 0.75 of the way down.
    const uint32_t c1 = LerpARGB(0, top, bottom, kCornerSize / height);
    const uint32_t c2 = LerpARGB(0, top, bottom, (height - kCornerSize) / height);
    // Anchors at the top right, bottom left and bottom right, which let each corner piece be
    // placed by the window's own corner.
    const uint32_t mode2 = 2u << kTex2DAnchorShift, mode6 = 6u << kTex2DAnchorShift, mode8 = 8u << kTex2DAnchorShift;
    setTopBottom(top, c1);
    DrawTexture2DSized(0, x, y, depth, kCornerSize, kCornerSize);
    DrawTexture2DSized(kTex2DMirrorU | mode2, x + width, y, depth, kCornerSize, kCornerSize);
    setTopBottom(c2, bottom);
    DrawTexture2DSized(kTex2DMirrorV | mode6, x, y + height, depth, kCornerSize, kCornerSize);
    DrawTexture2DSized(kTex2DMirrorU | kTex2DMirrorV | mode8, x + width, y + height, depth, kCornerSize,
                       kCornerSize);
    setTopBottom(c1, c2);
    DrawTexture2DSized(1, x, y + kCornerSize, depth, kCornerSize, height - 2 * kCornerSize);
    DrawTexture2DSized(1, x + width - kCornerSize, y + kCornerSize, depth, kCornerSize, height - 2 * kCornerSize);
    setTopBottom(top, bottom);
    // The middle spans the full height in one piece, so it takes the end colours rather than the
    // two inner ones.
    DrawTexture2DSized(1, x + kCornerSize, y, depth, width - 2 * kCornerSize, height);
    SetBlendAlpha2D();
    ResetMaterial();
}

void DrawFadingBar2D(float x, float y, float depth, float width, float height) {
    if (skipDrawing()) return;
    const uint32_t left = MultiplyARGB(kBarColorLeft, DrawFadeColor);
    const uint32_t right = MultiplyARGB(kBarColorRight, DrawFadeColor);
    const float points[8] = {x, y, x, y + height, x + width, y, x + width, y + height};
    const uint32_t colors[4] = {left, left, right, right};
    const PolygonRecord record{points, colors, nullptr, 4};
    DrawPolygon2DOverlay(&record, 4, -depth, 0x60);
}

// Alpha is forced to full so that the level given to DrawScreenFade alone sets the opacity.
void SetScreenFadeColor(uint32_t argb) { ScreenFadeColor = argb | 0xFF000000; }
void EnableScreenFade(uint32_t on) { ScreenFadeOn = on; }

void DrawScreenFade(float level) {
    if (skipDrawing() || !ScreenFadeOn) return;
    const float scaled = level * 255.0f;
    // Limited before the conversion, since casting a negative or too large float to an integer is
    // undefined. A level of 0.5 gives 127.
    const uint32_t alpha = scaled >= 255.0f ? 255 : (scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0);
    const uint32_t c = MultiplyARGB(alpha << 24 | 0xFFFFFF, ScreenFadeColor);
    const float w = 640.0f * ScreenScaleX, h = 480.0f * ScreenScaleY;
    const ScreenVertex v[4] = {{0, 0, 1.0f, c}, {0, h, 1.0f, c}, {w, 0, 1.0f, c}, {w, h, 1.0f, c}};
    kvDrawColoredStrip2D(v, 4, 1);
}

void SetViewFromTask(Task* task) {
    static ViewRecord view;
    static bool viewReady = false;
    if (!task || !task->work) return;
    if (!viewReady) {
        kvInitCameraRecord(&view);
        viewReady = true;
    }
    const TaskWork* w = task->work;
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, w->rotation.y);
    kvRotateX(&m, w->rotation.x);
    kvRotateZ(&m, -w->rotation.z);
    const Vec3 ahead{0.0f, 0.0f, -1.0f};
    // With no rotation the view looks along negative z. A direction cannot express a turn about
    // itself, so the roll is passed separately below.
    kvTransformVector(&m, &ahead, &view.direction);
    view.position = w->position;
    view.roll = -w->rotation.z;
    kvApplyCameraRecord(&view);
}

// ---- the sprite pool ----

void InitSpritePool(SpriteNode* base, uint32_t count) {
    // The array stays the caller's and must outlive its use here. A null base gives an empty pool,
    // from which AllocSprite returns null.
    PoolBase = base;
    PoolCount = base ? count : 0;
    FreeHead = PoolCount ? base : nullptr;
    PoolOwners.assign(PoolCount, nullptr);
    for (uint32_t i = 0; i < PoolCount; ++i) {
        base[i].next = i + 1 < PoolCount ? &base[i + 1] : nullptr;
        base[i].update = nullptr;
    }
    SpriteFreeCount = PoolCount;
    // Existing groups are forgotten, not freed; a caller that still owns them has to free them
    // first, as ResetSpritePool does.
    GroupHead = nullptr;
    SpriteGroupCount = 0;
    DefaultSpriteBias = 0.0f;
}

// Returns null without a group or a free node. Position, scale, angle, frame and colour keep what
// the node's last user left, so the caller has to fill them in. A null update would have the node
// reclaimed at the next update.
SpriteNode* AllocSprite(SpriteGroup* group, SpriteUpdate update) {
    if (!group || !FreeHead) return nullptr;
    SpriteNode* n = FreeHead;
    FreeHead = n->next;
    --SpriteFreeCount;
    n->next = group->nodes;
    group->nodes = n;
    ++group->count;
    n->update = update;
    n->depthBias = DefaultSpriteBias;
    n->queueFlags = 0;
    PoolOwners[static_cast<size_t>(n - PoolBase)] = OwnerOfNewWork();
    return n;
}

CooperativeThread* SpriteOwner(const SpriteNode* node) {
    // The range check comes first because the owner is found by the node's index in the pool. A
    // node that has gone back to the free list still reports its last owner.
    if (node == nullptr || PoolBase == nullptr || node < PoolBase || node >= PoolBase + PoolCount) return nullptr;
    return PoolOwners[static_cast<size_t>(node - PoolBase)];
}

void ResetSprite(SpriteNode* node) {
    // Only marks the node. It stays linked until UpdateSpriteGroups reaches it, so a sprite may
    // end itself from within its own update.
    if (node) node->update = nullptr;
}

SpriteGroup* CreateSpriteGroup(const SpriteGroupDef* definition, uint32_t blockSize) {
    if (!definition) return nullptr;
    // Group and block share one allocation, so freeing the group frees both. The node list, count
    // and flags are not set here and rely on the memory being zeroed.
    auto* g = static_cast<SpriteGroup*>(AllocMemoryZero(1, sizeof(SpriteGroup) + blockSize));
    if (!g) return nullptr;
    g->definition = definition;
    g->block = blockSize ? g + 1 : nullptr;
    g->next = GroupHead;
    GroupHead = g;
    ++SpriteGroupCount;
    return g;
}

void CreateSpriteGroupsFromList(SpriteGroupListEntry* const* list) {
    for (; list && *list; ++list) {
        SpriteGroupListEntry* e = *list;
        // A failed creation stores null in the entry, and its hook is then skipped.
        e->group = CreateSpriteGroup(e->definition, e->blockSize);
        if (e->hook && e->group) e->hook(e->group);
    }
}

void MarkSpriteGroupFlag2(SpriteGroup* group) {
    // The group is freed by UpdateSpriteGroups once it has no nodes. The test comes before the
    // node sweep, so a group whose last sprite is reclaimed in one pass goes in the next.
    if (group) group->flags |= kSpriteGroupReleaseWhenEmpty;
}

void SetSpriteDepthBias(float bias) { DefaultSpriteBias = bias; }

void UpdateSpriteGroups() {
    // Holding the address of the incoming link lets the first and later groups be unlinked the
    // same way; the node loop does likewise.
    SpriteGroup** link = &GroupHead;
    while (SpriteGroup* g = *link) {
        if ((g->flags & kSpriteGroupReleaseWhenEmpty) && !g->nodes) {
            *link = g->next;
            FreeMemory(g);
            --SpriteGroupCount;
            continue;
        }
        SpriteNode** at = &g->nodes;
        while (SpriteNode* n = *at) {
            if (!n->update) {
                *at = n->next;
                n->next = FreeHead;
                FreeHead = n;
                ++SpriteFreeCount;
                --g->count;
                // The link already points to the following node, so it must not advance.
                continue;
            }
            // A sprite this update adds to the same group goes to the list's head, behind the
            // walk, and gets its first update in the next pass.
            n->update(n, g);
            at = &n->next;
        }
        link = &g->next;
    }
    // Updates run in each logic pass, but drawing waits for the last.
    if (LogicPassesLeft == 0) DrawSpriteGroups();
}

void DrawSpriteGroups() {
    FogOff();
    if (host::gfx::Device* d = kvGetDevice()) d->setRenderState(host::gfx::RenderState::SpecularEnable, 0);
    uint32_t drawn = 0;
    for (SpriteGroup* g = GroupHead; g; g = g->next) {
        const SpriteGroupDef* def = g->definition;
        Sprite work{{0, 0, 0}, 1.0f, 1.0f, 0, def->texlist, def->frames};
        SetBlendMode(BlendSlot::Source, def->srcBlend);
        SetBlendMode(BlendSlot::Destination, def->dstBlend);
        for (SpriteNode* n = g->nodes; n; n = n->next) {
            // An update may have ended its sprite in this pass, before the sweep could reclaim it.
            if (!n->update) continue;
            ApplyMaterialColor(&n->color);
            work.scaleX = work.scaleY = n->scale;
            work.angle = n->angle;
            SetLateDepthBias(n->depthBias);
            LateDrawWorldSprite(&work, SpriteAtWorld{n->position}, n->frame, 0x33, n->queueFlags | kLateLightSet0);
            ++drawn;
        }
        // The bias is shared state; without this the last sprite's value would carry over to later
        // queued draws.
        SetLateDepthBias(0.0f);
    }
    ResetMaterial();
    SetBlendAlpha2D();
    FogOn();
    SpritesDrawn = drawn;
}

// Empties the groups but keeps them. Not to be called from a sprite's update, as the walk in
// UpdateSpriteGroups would run on into the free list.
void ReturnAllSprites() {
    for (SpriteGroup* g = GroupHead; g; g = g->next) {
        if (!g->nodes) continue;
        SpriteNode* last = g->nodes;
        for (SpriteNode* n = g->nodes; n; n = n->next) {
            n->update = nullptr;
            last = n;
        }
        // Splices the group's whole chain onto the free list at once, which is why the last node
        // is tracked.
        last->next = FreeHead;
        FreeHead = g->nodes;
        SpriteFreeCount += static_cast<uint32_t>(g->count);
        g->nodes = nullptr;
        g->count = 0;
    }
}

void ResetSpritePool() {
    for (SpriteGroup* g = GroupHead; g;) {
        // Read before the group is freed.
        SpriteGroup* next = g->next;
        FreeMemory(g);
        g = next;
    }
    InitSpritePool(PoolBase, PoolCount);
}

void DropSpriteGroups() {
    // InitSpritePool zeroes the default bias, so it is saved across the call. Unlike
    // ResetSpritePool, this leaves the groups' memory unfreed.
    const float bias = DefaultSpriteBias;
    InitSpritePool(PoolBase, PoolCount);
    DefaultSpriteBias = bias;
}

SpriteGroup* FirstSpriteGroup() { return GroupHead; }
