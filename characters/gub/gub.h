#pragma once
// Gub, character 7: he lifts, carries and throws, climbs poles, swims with
// the water upgrade and fishes with his rod.
//
//   gub_main.cpp       GubMain, set-up, the order of a pass, the movement of
//                      each mode, collision shapes, destructor
//   gub_actions.cpp    GubRunActions, damage, the checks, the request table,
//                      the land and water modes, the motion choosers
//   gub_fishing.cpp    the rod modes 31-45, the aim marker, the fishing camera
//   gub_objects.cpp    held objects, water lift, climbing, upgrades, display,
//                      the node helper and flap tasks
//   gub_nodes.h        the nodes of his object table his code names (the data
//                      kit reads the same rows)
//   fishing/           the fishing state, the lure, the fish and the frogs
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;

void GubMain(Task* task);
void GubRunActions(PlayerWork* pw, TaskWork* tw, MotionWork* mw);
void GubDisplay(Task* task);
void GubDestructor(Task* task);
uint32_t IsGubMode54(const TaskWork* tw);
void FillGubMotionSlots();
void CopyGubMaterialParams();
// The clear camera: at (-36.0729, 5.7132, -1.5176) turned by player 0's
// matrix, looking at the centre of his body shape.
void GubClearCameraFunc(struct CameraModeParams* p);

// His own words of the PlayerWork.
uint32_t& GubRequestWord(PlayerWork* pw);
Task*& GubRodTask(PlayerWork* pw);
float& GubBlendFactor(PlayerWork* pw);

// The aim marker and the point the cast flies to (the marker's x, its
// surface height and z); the marker is freed.
Task* CreateGubAimMarker(Task* gub);
Vec3 GubTakeAimPoint();
// The hub-field item roll of a cast: the kind (-1 none).
int32_t GubItemRoll(float r, float r2, int32_t* rings);
