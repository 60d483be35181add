#pragma once
// Small helpers the game's tasks share on top of the graphics library:
// 16-bit angle arithmetic, approach and interpolation, the on-screen test,
// object-tree searches and per-node matrices, and the library's attribute
// and draw-control masks.
#include <cstdint>

#include "platform/kv/math.h"
#include "platform/kv/model.h"

struct TaskWork;
struct TexList;
struct Sprite;
struct SpriteFrame;

// ---- angles (65536 per turn, held in 32 bits) ----
// Degrees to angle units, truncated toward zero.
inline int32_t DegreesToAngle(float degrees) { return static_cast<int32_t>(degrees * 65536.0f / 360.0f); }
uint32_t AngleApproach(int32_t from, int32_t to, int32_t step);
int32_t AngleDiff(int32_t a, int32_t b);          // signed 16-bit b - a
uint32_t AngleAbsDiff(int32_t a, int32_t b);
// Lets a continuous angle a follow a wrapping one b.
int32_t UnwrapAngleToward(int32_t a, int32_t b);
// u and v are unit vectors; with an axis the turn is signed around it.
int32_t AngleBetweenVectors(const Vec3* u, const Vec3* v, const Vec3* axis);
// out[1] heading, out[2] pitch of dir (minus those of ref when given).
void CalcLookAngles(const Vec3* dir, const Vec3* ref, int32_t out[3]);

// ---- scalars and arrays ----
float ApproachFloat(float a, float b, float step);
float WrapFloat(float a, float b);
float DistanceSquared3(const Vec3* a, const Vec3* b);
void LerpFloatArray(const Vec3* a, const Vec3* b, Vec3* out, float t, uint32_t n);
// t follows a quarter sine from 0 to 1.
void LerpFloatArrayEased(const Vec3* a, const Vec3* b, Vec3* out, float t, uint32_t n);

// ---- screen ----
// Inside the 640 x 480 screen widened by a margin that grows as the camera
// comes closer; a position at the camera itself counts as on screen.
bool IsPositionOnScreen(const TaskWork* w);

// ---- object trees ----
constexpr uint32_t kNodeMatrixSlots = 128;
// The node matrices shared with the object helpers, in depth-first order.
extern Matrix ObjectNodeMatrixSlots[kNodeMatrixSlots];
extern uint32_t NodeMatrixCount;

int32_t FindObjectNodeIndex(const ObjectNode* root, const ObjectNode* target);
int32_t ListObjectNodes(const ObjectNode* root, ObjectNode** out);
// Fills the node matrices of root and its descendants; returns slot n (null
// past the buffer).
Matrix* CalcObjectNodeMatrices(const Matrix* base, const ObjectNode* root, uint32_t n);
void GetObjectNodeMatrix(Matrix* out, uint32_t n);
void InitSprite(Sprite* s, TexList* list, const SpriteFrame* frames);

// ---- the title image ----
// The title's texture list and sprite (frames 0-5 are the pieces of the
// logo); the title screen fills them, and nothing is drawn without a list.
extern TexList* TitleTexlist;

// Exported for tests.
extern Sprite TitleSprite;

// Queues the six pieces of the title logo at the top centre of the screen.
void DrawTitleLogo();

// ---- library masks ----
void SaveAttrMasks();
void RestoreAttrMasks();
void SetAttrMaskBits(uint32_t andBits, uint32_t orBits);
void ClearAttrMaskBits(uint32_t andBits, uint32_t orBits);
void SaveDrawControl();
void RestoreDrawControl();
void SetDrawControlBits(uint32_t bits);
void ClearDrawControlBits(uint32_t bits);
// list: null-terminated array of word pointers.
void SetBitsInList(uint32_t** list, uint32_t bits);
void ClearBitsInList(uint32_t** list, uint32_t bits);
