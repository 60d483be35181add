#pragma once
// A standing fire ("O FIRE"), which the torch of the light puzzle and every
// snake statue also carry; snake statues with a fire in the mouth that
// shatter when the rolling boulder strikes them ("HebiZou", "HebiZouL",
// "HebiZouR"); a snake gate that plays its animation once, backwards, when
// player 0 comes within 400 in x ("HebiGate").
//
// Fire (TaskWork): scale.y its flame size. Statue: mode its kind (0-2,
// never changes); after the break workIntA the pieces' spin, scale (spread,
// upward speed, height offset), flags bit 8 once the pieces stopped falling.
// Gate: objectPtr its land node, workFloatA its frame, workIntB its state,
// flags bit 8 while a player is near.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct ObjectNode;
struct Sprite;
struct SpriteFxParams;
struct SpriteFrame;
struct Task;
struct TexList;

extern Sprite FireSprite;

constexpr float kFireFlameBase = 0.12f;
constexpr int kStatuePieces = 9;
struct StatuePiece {
    Model* model;
    float y, z;
};
extern StatuePiece StatuePieceTable[kStatuePieces];
extern const uint16_t StatuePieceDirections[3][kStatuePieces];

constexpr float kStatueUpSpeed = 3.0f, kStatueFallStop = -10.0f, kStatueFall = 0.2f;
constexpr int32_t kStatueSpin = 0x400;
constexpr uint16_t kStatuePiecesDown = 0x0100;
constexpr uint8_t kBoulderCollisionKind = 3;

constexpr float kSnakeGateReachX = 400.0f, kSnakeGateNear = 20.0f, kSnakeGateFirstFrame = 99.0f;
constexpr int32_t kSnakeGateSound = 199;
enum SnakeGateState : int32_t { kGateWaiting = 0, kGatePlaying = 1, kGateDone = 2 };
constexpr uint16_t kSnakeGatePlayerNear = 0x0100;

void VinecryptFireMain(Task* task);
void InitFireSprite();
void DrawVinecryptFire(Task* task);
// The desert has a snake statue of its own under the same name.
namespace vinecrypt {
void SnakeStatueMain(Task* task);
}
void SnakeStatueLMain(Task* task);
void SnakeStatueRMain(Task* task);
void InitSnakeStatue(Task* task);
void SnakeStatueExec(Task* task);
void DrawSnakeStatue(Task* task);
void BreakSnakeStatueExec(Task* task);
void DrawBrokenSnakeStatue(Task* task);
void DrawStatuePiece(Task* task, const StatuePiece& piece, uint16_t direction);
void SnakeGateMain(Task* task);
void SnakeGateExec(Task* task);
void DrawSnakeGate(Task* task);

struct SnakeStatueModels {
    TexList* effectTexlist;   // the shared effect sprites' one texture
    const SpriteFrame* fireFrame;
    Model* statue;
    Model* base;
    ObjectNode* gateLand;
    Action* gate;             // 100 frames
};
extern SnakeStatueModels SnakeStatues;
