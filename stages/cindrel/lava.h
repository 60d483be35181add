#pragma once
// Cindrel's lava: the animated lava texture every lava surface shares, the
// lava sea that rises when a player touches a "MagmaCnt", the robot's lava
// floor, the scalable lava pools and the rafts that float on the sea, rise
// with it and tilt under the player.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;
struct TexList;

// The lava's models and texture list; null until the stage data is bound.
struct CindrelLavaModels {
    ObjectNode* sea;     // "o_yougan"
    Model* robotFloor;   // "O YQ702"
    Model* pool;         // "O MYOUGAN"
    Model* raft;         // "O MASIBA"
    TexList* texlist;    // "YOUGAN_ANIM"
};
extern CindrelLavaModels CindrelLava;

constexpr int32_t kLavaFrames = 12;

// The sea's fixed centre and resting heights.
constexpr float kLavaSeaX = -1468.0f, kLavaSeaZ = 1559.0f;
constexpr float kLavaRestQ702 = 28.0f, kLavaRest = 130.0f;
constexpr float kLavaHiddenAbove = 880.0f; // Zibex above this height does not see the sea
constexpr int32_t kLavaRiseSound = 130;

// Modes of the sea.
constexpr int8_t kLavaSeaRising = 1, kLavaSeaResting = 3;

void CindrelLavaAnimationTask(Task* task);
void LavaSeaMain(Task* task);
void DrawLavaSea(Task* task);
void MagmaCntMain(Task* task);
void Q702LavaMain(Task* task);
void LavaPoolMain(Task* task);
void LavaRaftMain(Task* task);
void DrawLavaRaft(Task* task);
