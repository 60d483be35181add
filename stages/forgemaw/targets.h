#pragma once
// The factory's targets. A pop-up target ("O UP TARGET1") opens its lid and
// raises a target on a mast when player 0 comes near; one hit breaks it.
// "0 UP TARGET2" is such a base with its lid shut, standing alone. The stage
// target ("O Target") runs out and back along its track, swaying, and takes
// three hits; broken, it clears the stage 30 passes later (never in a
// mission). The hittable target is an enemy to the players' attacks; its
// face comes apart into pieces that fall away.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;
struct Model;

struct TargetModelSet {
    ObjectNode* popUpFrame;  // base, front and back lid halves, mast, mast head, the mount
    ObjectNode* stageFrame;  // foot, post, the swinging frame
    ObjectNode* patterns[3]; // the target faces, one node a piece
};
extern TargetModelSet TargetModels;

constexpr int kTargetPatterns = 3;
// Pieces a face may have, by pattern: no more are read from its tree.
constexpr int32_t kTargetPieceCounts[kTargetPatterns] = {9, 9, 11};

enum class TargetPieceState : int32_t { Attached = 0, Falling = 1, Gone = 2 };

// One piece of a target's face, in the target's own frame.
struct TargetPiece {
    Model* model;
    Vec3 position;
    Vec3 velocity;
    Angle rotation[3];
    TargetPieceState state;
    int32_t fallTimer;
};

enum PopUpTargetMode : int8_t {
    kPopUpWaiting = 0,
    kPopUpOpening = 1,
    kPopUpRising = 2,
    kPopUpUp = 3,
    kPopUpBroken = 4,
};
enum StageTargetMode : int8_t {
    kStageTargetOut = 0,
    kStageTargetFarEnd = 1,
    kStageTargetBack = 2,
    kStageTargetStart = 3,
    kStageTargetBroken = 4,
};
constexpr int8_t kTargetFrameRunning = 5, kTargetFrameBroken = 4;

constexpr float kPopUpDefaultRange = 100.0f, kPopUpRiseStep = 2.5f, kPopUpRiseTop = 30.0f;
constexpr float kTargetLidClosed = 1.0f, kTargetLidOpen = 0.1f, kTargetLidStep = 0.12857142f;
constexpr int32_t kPopUpOpenPasses = 7, kPopUpRisePasses = 12;
constexpr int32_t kStageTargetHits = 3, kTargetClearDelay = 30, kTargetFallPasses = 120;
constexpr float kTargetFallGravity = 0.027222222f;
constexpr int32_t kTargetFallSpin = 910, kTargetBeaconStep = 1024, kTargetSwayStep = 1024;
constexpr int32_t kTargetOpenSound = 283, kTargetTrackSound = 284, kTargetHitSound = 285;
constexpr float kTargetHitFlashSize = 0.8f;

// The face a pop-up's scale y picks: its whole part less one from 1.0 to
// 3.99, otherwise -1 (one of the three at random).
int PopUpTargetPattern(float scaleY);

// State by name. Holders and frames keep their hittable target in the same
// word; the frame a stage target runs carries its sway as its z rotation.
Task* TargetOf(const TaskWork* tw);
void SetTargetOf(TaskWork* tw, Task* target);
TargetPiece* TargetPieces(const TaskWork* tw);
uint16_t& TargetPieceCount(TaskWork* tw);
uint16_t TargetPieceCount(const TaskWork* tw);
uint16_t& TargetTimer(TaskWork* tw);
float& PopUpRise(TaskWork* tw);
float& PopUpLid(TaskWork* tw);
float& PopUpOpenRange(TaskWork* tw);
Task* StageTargetFrame(const TaskWork* tw);
float& StageTargetTrack(TaskWork* tw);
float& StageTargetSwayAmplitude(TaskWork* tw);
int32_t& TargetPhase(TaskWork* tw);

void PopUpTargetMain(Task* task);
void PopUpTargetBaseMain(Task* task);
void StageTargetMain(Task* task);
void TargetFrameMain(Task* task);
void HittableTargetMain(Task* task);

// The face's pieces, one per node of the pattern's tree in depth-first
// order, each where its parents put it; null when there is no tree.
TargetPiece* BuildTargetPieces(const ObjectNode* tree, int pattern, uint16_t* count);

void BuildTargetModels();
