#pragma once
// The giant snake of act 0: 44 pieces that swim a closed course through the
// water, each following one smooth curve through the course's 40 points at
// its own distance behind the head, so the body bends along the course. Its
// height follows the water surface's level. A player stands on it: the
// piece he touches hands its motion of the pass to the head, which carries
// him.
//
// Snake (TaskWork): objectPtr the head piece's task; position.y the height
// offset; scale (base height: the curve's first y, unused, curve points).
// Piece (TaskWork): spareByteB its kind, scale.z its curve index counter,
// spareWord a pass counter, workPtrB (the head only) its dynamic collision
// node; its motion of the pass in its TaskExtWork's carry record for player 0.
#include <cstdint>

#include "objects/path.h"
#include "platform/kv/math.h"
#include "stages/vinecrypt/water_surface.h"

struct Model;
struct ObjectNode;
struct Task;

constexpr int kSnakePieceCount = 44;
constexpr int kSnakeCoursePoints = 40;
constexpr int kSnakeSpanPoints = 30;
constexpr float kSnakeStep = 0.033333335f;
constexpr int kSnakeCurveCapacity = kSnakeCoursePoints * kSnakeSpanPoints;
// The stage buffer of the snake's curve ("SSFFFF" points), rebuilt each
// time the snake starts.
extern PathPoint SnakeCurve[kSnakeCurveCapacity];

// Its rising speed this pass; whether a touched piece handed its motion to
// the head this pass; whether any piece was touched this pass.
extern float SnakeSpeedY;


constexpr Vec3 kSnakeCentre{5207.0f, -2557.0f, 1197.0f};
constexpr float kSnakeWakeDistance = 800.0f;
constexpr float kSnakeRise = 0.8f, kSnakeWaterSlack = 10.0f;
constexpr Vec3 kSnakeHeadNode{5533.0f, -2798.0f, 1341.0f};
constexpr uint32_t kSnakeHeadLandFlags = 0x68000001;
constexpr float kSnakeCollisionRadius = 600.0f, kSnakeCollisionRise = 18.0f;
constexpr int32_t kSnakeSound = 196, kSnakeSoundVolume = 90;
constexpr uint16_t kSnakeRidden = 0x0100;

// Piece kinds: the head, two body models, and three tail pieces.
enum SnakePieceKind : uint8_t {
    kSnakeHead = 0, kSnakeBodyA = 1, kSnakeBodyB = 2, kSnakeTailEnd = 3, kSnakeBodyA4 = 4, kSnakeTail5 = 5,
    kSnakeTail6 = 6, kSnakeBodySlim = 7, kSnakeBodyThin = 8,
};
// The kind of piece record i (0 the head, 43 the tail's end).
uint8_t SnakePieceKindOf(int record);

struct SnakeModels {
    ObjectNode* headTree; // its model is the head's, and the head's land
    Model* bodyA;
    Model* bodyB;
    Model* tail[3];       // kinds 3, 5, 6
};
extern SnakeModels Snake;

void GiantSnakeMain(Task* task);
void ReleaseGiantSnake(Task* task);
void SnakePieceMain(Task* task);
void MoveSnakePiece(Task* piece, float counter);
void DrawSnakePiece(Task* task);
void ReleaseSnakePiece(Task* task);
