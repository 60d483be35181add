#pragma once
// The game's drawing layer over the graphics library: the drawing state the
// deferred draw queue captures, 2D origin scaling, object-tree drawing with
// culling, visibility tests, the view distances and the perspective angle.
// Every drawing call returns at once during a logic pass that is not the
// frame's last.
#include <cstdint>

#include "platform/kv/blend.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"

struct TexList;
struct TaskWork;

// The shared 2D parameters of HUD and message drawing.
struct Draw2DParams {
    float x, y;         // origin
    uint32_t userWords[6]; // the rest belongs to its users
};
static_assert(sizeof(Draw2DParams) == 32);

extern TexList* DrawTexlist;          // current texture list; null none
extern uint32_t DrawTextureNumber;    // last number given to SelectTexture
extern uint8_t DrawBlendByte;         // source factor low nibble, destination high nibble
extern ColorF CurrentMaterialColor;   // last applied, clamped to [-1, 1]
extern ColorF DefaultMaterialColor;   // all zero
extern ColorF AltMaterialColor;       // all zero
extern Draw2DParams Draw2D;
extern float ScreenScaleX;            // screen width / 640
extern float ScreenScaleY;            // screen height / 480

// Exported for tests.
extern float NearPlane;               // negative view depths
extern float FarPlane;

extern int32_t PerspectiveAngle;

void Set2DOriginScaled(const Draw2DParams* params);
void Set2DOriginCentred(const Draw2DParams* params);
void DrawPolygon2D(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes);
void DrawPolygon2DOverlay(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes);
void DrawLines3D(const PolygonRecord* record, int32_t count, uint32_t attributes);
void DrawPolygon3D(const PolygonRecord* record, int32_t count, uint32_t attributes);
void DrawTriangleFan3D(const PolygonRecord* record, int32_t count, uint32_t attributes);
void DrawLine3D(float x0, float y0, float z0, float x1, float y1, float z1);
void DrawLine3DV(const Vec3* a, const Vec3* b);
void DrawTextureRect(const ScreenVertexTex* vertices, int32_t count, int32_t texture, uint32_t attributes);
void SetDefaultZCompare(int32_t mode);
void RestoreZCompare();
int32_t SetTexlist(TexList* list);
void SelectTexture(uint32_t n);
uint32_t ApplyCurrentTexlist();
void SetBlendMode(BlendSlot which, BlendFactor factor);
void ApplyMaterialColor(const ColorF* color);
void SetMaterial(float a, float r, float g, float b);
void ResetMaterialAlt();
void ResetMaterial();
void HighlightWhenPlayerNear(const TaskWork* work, uint16_t characterMask);
// What the drawers ask about the players, filled at start-up
// (InstallTaskGameLink, core/flow/startup.cpp); a hook left null answers 0.
struct DrawingGameLink {
    uint32_t (*playerCharacter)(int32_t slot) = nullptr;
    int32_t (*playerInSphere)(const Vec3* point, float radius) = nullptr;
};
void SetDrawingGameLink(const DrawingGameLink& link);
void SetClearColor(uint32_t c0, uint32_t c1, uint32_t c2);
int32_t IsTexlistNotLoaded(const TexList* list);
// ReleaseTexlistSafe is declared with the texture packs (core/load/texture_packs.h).
int32_t CheckObjectVisible(const Vec3* centre, float radius);
int32_t CheckPointVisible(float x, float y, float z, float radius);
float MaxAbsComponent(const Vec3* v);
float NormalizeVector(Vec3* v);
void DrawModelDirect(Model* model);
void DrawObjectTree(ObjectNode* node);
void DrawObjectTreeCulled(ObjectNode* node, float scale);
void SetNearFarPlanes(float nearZ, float farZ);
void kvSetPerspective(int32_t angle);
int32_t GetPerspective();
void ResetLightPalette();
