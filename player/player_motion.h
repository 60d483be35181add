#pragma once
// A player's motion state: the motion the character asks for played in one
// of thirteen playback modes, with a two-key transition from the present
// pose into a new motion on the same tree; the six tagged model points and
// the welded seams between separately modelled parts; the head and eye
// turners.
#include <cstdint>

#include "core/motion_modes.h"
#include "platform/kv/model.h"

struct TaskWork;
struct MotionWork;
struct PlayerWork;

struct PlayerMotionEntry {
    Action* action;
    uint8_t nodeCount;
    int8_t modeAfterStart;
    uint8_t followUp;
    float startBlendStep;   // 1.0: no transition
    float speed;            // frames per frame
};

// Kinds of a model point entry.
constexpr uint8_t kPointNone = 0;
constexpr uint8_t kPointWeldMidpoint = 1;
constexpr uint8_t kPointWeldBFollowsA = 2;
constexpr uint8_t kPointWeldAFollowsB = 3;
constexpr uint8_t kPointTagged0 = 4;          // 4..9: tagged points 0..5
constexpr uint8_t kNodeIndexUnresolved = 255;

struct PlayerModelPoint {
    Action* action;          // null ends the list
    ObjectNode* nodeA;
    ObjectNode* nodeB;
    uint8_t pairsOrAxis;     // welds: pair count; tagged points: 0 x, 1 y, else z
    uint8_t kind;
    uint8_t indexA;
    uint8_t indexB;
    Vec3* saved;             // per pair: A's vertex, A's normal, B's vertex, B's normal
    const uint16_t* pairs;   // per pair: vertex in A's model, vertex in B's model
};

// The transition motion: two keys per channel per node.
constexpr int kTransitionNodes = 111;
struct MotionTransition {
    Action action;           // object tree of the requested motion, the header below
    Motion header;           // frame count 2
    MotionKeyEntry* keys;    // per node: one list per channel, then one count per channel
    uint32_t channels;       // 2, or 3 with scale keys
};

struct MotionStateRecord {
    int16_t mode;
    int16_t pointState;      // 0 set-up, 1 running, 2 release
    uint16_t requested;
    uint16_t current;
    uint16_t previous;
    uint16_t followUp;
    uint16_t frameCounter;
    uint16_t endFlag;
    float frame;
    float savedFrame;
    const float* speedSource;
    const float* stepSource;
    const PlayerMotionEntry* table;
    PlayerModelPoint* points;
    MotionTransition* transition;
};

void UpdatePlayerMotionState(MotionStateRecord* state);
void SetMotionFrameForMode(MotionStateRecord* state);
void EnterFollowUpMotion(MotionStateRecord* state, uint16_t motion);
void StartMotionTransition(MotionStateRecord* state);
void BuildMotionBlend(MotionStateRecord* state);
void FreeMotionBlendKeys(MotionStateRecord* state);
uint32_t UpdatePlayerNodePoints(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Head control: targets, current angles and limits of a head and two eyes.
struct PlayerLookRecord {
    int32_t headTargetYaw, headTargetPitch, headYaw, headPitch;
    int32_t eyeTargetYaw, eyeTargetPitch;
    int32_t eye1Yaw, eye1Pitch, eye2Yaw, eye2Pitch;
    int32_t headYawMax, headYawMin, headPitchMax, headPitchMin;
    int32_t eye1YawMax, eye1YawMin, eye2YawMax, eye2YawMin;
    int32_t eyePitchMax, eyePitchMin;
    ObjectNode* headNode;
    ObjectNode* eye1Node;
    ObjectNode* eye2Node;
};
void ClampHeadAngles(PlayerLookRecord* look);
void ClampEyeAngles(PlayerLookRecord* look);
