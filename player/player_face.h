#pragma once
// The face task of a player: blends the face's morph targets along a face
// sequence, or along the face commands an event gives through the player's
// control record, and shows the default face otherwise.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct ObjectNode;

// A face sequence: pairs {frames, pose}; a pair with 0 frames ends it.
struct FaceSequenceStep {
    int8_t frames;
    uint8_t pose;
};

// Per node of the face tree, in depth-first order: its morph targets (one
// vertex array per pose), or null.
using FaceMorphTable = const Vec3* const* const*;

struct PlayerFaceRecord {
    int8_t poseA;
    int8_t poseB;
    uint8_t sequenceIndex;
    float t;
    float step;
    const FaceSequenceStep* sequence;
    ObjectNode* anchor;       // its sibling link shows the face
    ObjectNode* defaultFace;
    ObjectNode* posedFace;
    FaceMorphTable morphs;
};

// The characters' face sequences, chosen by number; empty until the
// character code installs its table.
// Exported for tests.
extern const FaceSequenceStep* const* FaceSequenceTable;
extern uint32_t FaceSequenceCount;

void PlayerHelperTaskExec(Task* task);
void PlayerHelperReset(Task* task);
void SetPlayerAuxParam(uint8_t slot, int32_t n);
void ClearPlayerAuxParam(uint8_t slot);
void ApplyHelperPoseBlend(ObjectNode* node, PlayerFaceRecord* face, uint16_t* index);
