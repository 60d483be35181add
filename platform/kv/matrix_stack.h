#pragma once
// The matrix stack every model is drawn on, the transforms that compose onto
// a matrix (always on the local side: M' = X * M), the camera record and the
// screen projection.
#include <cstdint>

#include "platform/kv/math.h"

struct MatrixStack {
    Matrix* buffer = nullptr;
    int32_t capacity = 0;
    int32_t level = 0;
    Matrix* current = nullptr;
    int32_t normalise = 0; // kvTransformVector scales its result to length 1
    // Pushes refused at capacity and pops refused at the bottom.
    uint32_t overflows = 0;
    uint32_t underflows = 0;
};
extern MatrixStack kvMatrixStack;

constexpr Angle kNoPerspectiveAngle = INT32_MIN;

struct ProjectionState {
    float scale = 554.25626f; // pixels per unit at depth 1
    float centreX = 320.0f;
    float centreY = 240.0f;
    float nearZ = 1.0f; // positive distances
    float farZ = 60000.0f;
    // The angle the scale was last computed from by kvSetPerspectiveDirect;
    // kNoPerspectiveAngle once anything else has set the scale.
    Angle angle = kNoPerspectiveAngle;
};
extern ProjectionState kvProjection;
// The far view distance, positive: the far plane last set.
inline float kvFarDistance() { return kvProjection.farZ; }

// The camera record (16 words).
struct ViewRecord {
    Vec3 position;
    Vec3 direction; // any length
    Angle roll;
    Angle fov;      // horizontal
    float nearZ;    // negative view depth
    float farZ;     // negative view depth
    float unused[6];
};
static_assert(sizeof(ViewRecord) == 64);

// The view matrix of the last kvApplyCameraRecord.
extern Matrix kvSavedViewMatrix;

void kvInitMatrixStack(Matrix* buffer, int32_t capacity, int32_t normalise);
int32_t kvPushMatrixDup();
void kvPushMatrix(const Matrix* m);
int32_t kvPopMatrix1();
int32_t kvPopMatrix(int32_t n);
void kvGetMatrix(Matrix* out);
void kvSetMatrix(Matrix* m, const Matrix* src);
void kvLoadIdentity(Matrix* m);

void kvTranslate(Matrix* m, float x, float y, float z);
void kvTranslateByVector(Matrix* m, const Vec3* v);
void kvTranslateCurrentByVector(const Vec3* v);
void kvScale(Matrix* m, float sx, float sy, float sz);
void kvScaleByVector(Matrix* m, const Vec3* v);
void kvScaleCurrentByVector(const Vec3* v);
void kvRotateX(Matrix* m, Angle a);
void kvRotateY(Matrix* m, Angle a);
void kvRotateZ(Matrix* m, Angle a);
void kvRotateXYZ(Matrix* m, Angle ax, Angle ay, Angle az);
void kvRotateZXY(Matrix* m, Angle ax, Angle ay, Angle az);
void kvRotateAboutAxis(Matrix* m, const Vec3* axis, Angle a);
void kvMultMatrix(Matrix* m, const Matrix* a);
// plane: {point, normal}, six floats.
void kvReflectAcrossPlane(const float* plane);
// The same reflection onto m (null: the current matrix).
void kvScaleAlongAxis(Matrix* m, const float* plane);
void kvClearTranslation(Matrix* m);
float kvMatrixDeterminant(const Matrix* m);
int32_t kvInvertMatrix(Matrix* m);

void kvTransformPoint(const Matrix* m, const Vec3* p, Vec3* out);
void kvTransformVector(const Matrix* m, const Vec3* v, Vec3* out);
void kvGetTranslation(const Matrix* m, Vec3* out);

void kvInitCameraRecord(ViewRecord* rec);
void kvApplyCameraRecord(const ViewRecord* rec);
int32_t kvSetPerspectiveDirect(Angle fov);
void kvSetNearFarPlanes(float nearZ, float farZ);
// rec: word 0 scale, words 3 and 4 the screen centre.
void kvSetScreenProjection(const float* rec);
void kvProjectToScreen(const Matrix* m, const Vec3* p, float* out2);

// Plain 4x4 product r = a * b (a applied first); r may alias either.
void kvMatrixProduct(Matrix* r, const Matrix* a, const Matrix* b);
