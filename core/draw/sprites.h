#pragma once
// Screen-space texture drawing (a shared four-corner quad with corner
// colours, a 2D fade, anchor modes, mirroring and a full-screen fade) and the
// pool of effect sprites: nodes owned by sprite groups, moved by their own
// update callbacks once per logic pass and queued as world sprites on the
// frame's last pass.
#include <cstdint>

#include "platform/kv/blend.h"
#include "platform/kv/primitives.h"

struct Task;
struct TexList;
struct SpriteGroup;

// ---- 2D texture drawing ----

// Texture-number word of the 2D drawers.
constexpr uint32_t kTex2DMirrorU = 0x80000000;
constexpr uint32_t kTex2DMirrorV = 0x40000000;
constexpr uint32_t kTex2DAnchorShift = 24; // four bits: column mode % 3, row mode / 3
constexpr uint32_t kTex2DNumberMask = 0x30FFFFFF;

// The quad in strip order: top-left, bottom-left, top-right, bottom-right.
extern ScreenVertexTex DrawQuad[4];

// Exported for tests.
extern uint32_t DrawQuadTranslucent;

uint32_t MultiplyARGB(uint32_t a, uint32_t b);
uint32_t LerpARGB(uint32_t unused, uint32_t a, uint32_t b, float t);
void ResetDrawColor();
void SetDrawColor(uint32_t argb);
void SetDrawColors4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
void SetDrawFade(uint32_t argb);
void SetBlendAlpha2D();
void GetTextureSize(const TexList* list, uint32_t n, uint32_t* width, uint32_t* height);
uint32_t GetTextureHandle(const TexList* list, uint32_t n);
void DrawTexture2D(uint32_t n, float x, float y, float depth);
void DrawTexture2DSized(uint32_t n, float x, float y, float depth, float width, float height);
void DrawTexture2DScaled(uint32_t n, float x, float y, float depth, float sx, float sy);
void DrawTexture2DSizedUV(uint32_t n, float x, float y, float depth, float width, float height,
                          const ScreenVertexTex* quad);
// list: {i16 count; count x (i16 texture, i16 dx, i16 dy)}.
void DrawTexture2DList(const int16_t* list, float x, float y, float depth);
void DrawGradientWindow(float x, float y, float depth, float width, float height);
void DrawFadingBar2D(float x, float y, float depth, float width, float height);
void SetScreenFadeColor(uint32_t argb);
void EnableScreenFade(uint32_t on);
void DrawScreenFade(float level);
void SetViewFromTask(Task* task);

// ---- the sprite pool ----

struct SpriteNode;
using SpriteUpdate = void (*)(SpriteNode* node, SpriteGroup* group);

struct SpriteNode {
    SpriteNode* next;      // in its group, or in the free list
    SpriteUpdate update;   // null: released at the next update
    uint16_t userHalf;
    int16_t frame;
    int32_t angle;
    uint32_t userWord;
    float scale;           // both axes
    Vec3 position;
    union {                // the callback's three floats, or one vector
        float userFloats[3];
        Vec3 userVector;
    };
    ColorF color;          // material colour while drawn
    float depthBias;       // queue depth bias while drawn
    uint32_t userWords[2];
    uint8_t queueFlags;    // added to the always-present light-set-0 flag
    uint8_t userBytes[3];
};

struct SpriteGroupDef {
    TexList* texlist;
    const SpriteFrame* frames;
    uint32_t unused;
    BlendFactor srcBlend;
    BlendFactor dstBlend;
};

constexpr uint32_t kSpriteGroupReleaseWhenEmpty = 0x2;

struct SpriteGroup {
    SpriteGroup* next;
    SpriteNode* nodes;
    uint32_t spare;
    int32_t count;
    const SpriteGroupDef* definition;
    uint32_t flags;
    void* block; // the caller block after the header, or null
};

struct SpriteGroupListEntry {
    const SpriteGroupDef* definition;
    uint32_t blockSize;
    void (*hook)(SpriteGroup* group);
    SpriteGroup* group; // written when created
};

constexpr uint32_t kSpritePoolSize = 512;
extern SpriteNode SpritePool[kSpritePoolSize];

// Exported for tests.
extern uint32_t SpriteFreeCount;
extern uint32_t SpriteGroupCount;
extern uint32_t SpritesDrawn;

void InitSpritePool(SpriteNode* base, uint32_t count);
SpriteNode* AllocSprite(SpriteGroup* group, SpriteUpdate update);
void ResetSprite(SpriteNode* node);
SpriteGroup* CreateSpriteGroup(const SpriteGroupDef* definition, uint32_t blockSize);
// list: null-terminated array of entry pointers.
void CreateSpriteGroupsFromList(SpriteGroupListEntry* const* list);
void MarkSpriteGroupFlag2(SpriteGroup* group);
void SetSpriteDepthBias(float bias);
void UpdateSpriteGroups();
void DrawSpriteGroups();
void ReturnAllSprites();
void ResetSpritePool();
// The game heap, where the groups live, was rebuilt: the groups are gone
// without being freed, and every node is back in the pool.
void DropSpriteGroups();
// First group of the group list (for inspection).
SpriteGroup* FirstSpriteGroup();
