#pragma once
// The factory's conveyor belts ("O CONV_BELT"): moving floors that carry
// whoever stands on them along their length, at the speed their x rotation
// names, over a length their scale z sets (0.5 to 2.0), with a side piece
// of their own length.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Model;
struct ObjectNode;

constexpr float kBeltSpeedUnit = 0.0790514f;
constexpr float kBeltShortest = 0.5f, kBeltLongest = 2.0f;
constexpr float kBeltNearPerLength = 128.0f, kBeltNearMargin = 20.0f;
constexpr int32_t kBeltSound = 288;
constexpr int kBeltTriangles = 16;

struct BeltModelSet {
    Model* belt;       // the moving band, its UVs scrolled as it runs
    ObjectNode* deck;  // a slab under the band, its top the band's: the ground riders stand on
    ObjectNode* side;  // the frame along its sides
};
extern BeltModelSet BeltModels;

// Scale z within 0.5..2.0; the speed, x rotation x length x 0.0790514.
float BeltLength(float scaleZ);
float BeltSpeed(int32_t rotationX, float length);
// The carry a belt gives its rider each pass: along its own z.
Vec3 BeltCarry(const TaskWork* belt);

void ConveyorBeltMain(Task* task);
void BeltSideMain(Task* side);

// The spinning tubes ("O SPIN_TUBES", "O SPIN_TUBEM", "O SPIN_TUBEB"):
// turning 512 a pass about their own z, they carry a player on their inner
// surface round with them.
enum TubeSize : uint8_t { kTubeSmall, kTubeMiddle, kTubeBig, kTubeSizes };
constexpr float kTubeNear[kTubeSizes] = {280.0f, 310.0f, 340.0f};
constexpr float kTubeRadius[kTubeSizes] = {50.0f, 70.0f, 90.0f};
constexpr float kTubeRangeSq = 1000000.0f;
constexpr int32_t kTubeSpinStep = 512, kTubeSound = 286;
constexpr uint32_t kTubeLandFlags = 0x800000;

struct TubeModelSet {
    ObjectNode* shell[kTubeSizes]; // the fixed shell, also its ground
    ObjectNode* spin[kTubeSizes];  // the turning ribs
};
extern TubeModelSet TubeModels;

// The move that carries a point one spin step round the tube's axis.
Vec3 TubeCarryAt(const TaskWork* tube, const Vec3& point);
int32_t TubeSpin(const TaskWork* tube);

template <TubeSize Size>
void SpinTubeMain(Task* task);

// The conveyor stopper ("O CONV_STOP"): a machine whose stopping plate
// (its node 2) rises and drops over its 40 frames, played at 0.4 a pass;
// its box follows the plate.
constexpr float kStopperFrames = 40.0f, kStopperStep = 0.4f, kStopperLift = 20.0f;
constexpr Vec3 kStopperPlatePoint{0.0f, 19.0f, 5.0f};
struct StopperModelSet {
    ObjectNode* base;
    ObjectNode* plate;
};
extern StopperModelSet StopperModels;

// Node 2's height over its rest at the frame, and the box's centre.
float StopperPlateLift(float frame);
Vec3 StopperBoxCentre(const TaskWork* stopper);
float StopperFrame(const TaskWork* stopper);
void ConveyorStopperMain(Task* task);

void BuildBeltModels();
