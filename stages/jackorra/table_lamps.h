#pragma once
// The pinball tables' lamp field, whose nineteen lamps show the state of
// the tables, the second table's gate door, the delayed kicker and the die.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

struct TableLampModels {
    ObjectNode* lamps[3];
    ObjectNode* door;
    ObjectNode* dieFaces[6];
};
extern TableLampModels JackorraTableLamps;

// Draws one model of a table piece at the piece's place moved by `offset`
// (nothing for a missing model).
void DrawTablePieceAt(const TaskWork* tw, const ObjectNode* node, const Vec3& offset);

constexpr int kFieldLamps = 19;
constexpr uint16_t kLampEdgeFrames = 128;
constexpr float kDoorDown = -330.0f, kDoorUp = -240.0f, kDoorStep = 5.0f;

// Whether lamp `index` of the field is lit by the stage flags alone (lamps
// 3-5 light for 128 frames on their bit's rising edge instead).
bool FieldLampLitByFlags(int index, uint32_t flags);
bool FieldLampLit(const TaskWork* lamp);
int32_t FieldLampPhase(const TaskWork* lamp);
uint8_t DieFace(const TaskWork* die);

void LampFieldMain(Task* task);
void LampFieldExec(Task* task);
void LampFieldDisplay(Task* task);
void FieldLampExec(Task* task);
void GateDoorMain(Task* task);
void GateDoorExec(Task* task);
void EmergencyKickerMain(Task* task);
void EmergencyKickerExec(Task* task);
void DieMain(Task* task);
void DieExec(Task* task);
void DieDisplay(Task* task);

void BuildTableLampModels();

// The tables' moving decorations: the chasing neon, whose three models
// pass round every six frames, and the four animated figures.
struct TableDecorModels {
    ObjectNode* neon[3];
    ObjectNode* figures[4]; // "PianPach", "PianWalk", "PianFish", "PianSlee"
};
extern TableDecorModels JackorraTableDecor;
constexpr uint8_t kNeonFrames = 6;
constexpr float kFigureFrameStep = 0.1f, kFigureFrames = 15.0f, kFigureRangeSq = 1000000.0f;

// Which of the three neon models stands in place `place` (0-2).
const ObjectNode* ChasingNeonModel(const TaskWork* tw, int place);
float FigureFrame(const TaskWork* tw);

void ChasingNeonMain(Task* task);
void ChasingNeonExec(Task* task);
void ChasingNeonDisplay(Task* task);
template <int Figure>
void FigureMain(Task* task);
void FigureExec(Task* task);
void FigureDisplay(Task* task);
void BuildTableDecorModels();

// The hopping egg: hit, it hops away from the ball along the table and
// then floats off upward until 200 above its place.
struct HoppingEggModels {
    ObjectNode* base;
    ObjectNode* egg;
};
extern HoppingEggModels JackorraHoppingEgg;
namespace EggMode {
enum : int8_t { Resting = 0, Hopping = 1, Floating = 2, Gone = 3 };
}
Vec3 EggOffset(const TaskWork* tw);
void HoppingEggMain(Task* task);
void HoppingEggExec(Task* task);
void HoppingEggDisplay(Task* task);
void BuildHoppingEggModels();

// The flip picture: every 31 frames the next of its 22 pictures.
constexpr int kFlipPictures = 22;
constexpr uint8_t kFlipFrames = 31;
extern ObjectNode* FlipPictureModels[kFlipPictures];
uint8_t FlipPicture(const TaskWork* tw);
void FlipPictureMain(Task* task);
void FlipPictureExec(Task* task);
void FlipPictureDisplay(Task* task);
void BuildFlipPictureModels();
