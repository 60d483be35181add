#pragma once
// Vellgrove's still props: shop interiors, chairs, a pole, a signal, a hand
// rail, an extinguisher, a pool chair and a parasol. Each is a model with
// the collision shapes of its kind, drawn at its place and yaw (the pole and
// the row of chairs keep the world's axes).
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

void InitKomonoBin(Task* task);
void InitKomonoExit(Task* task);
void InitKomonoIsuA(Task* task);
void InitKomonoIsuB(Task* task);
void InitKomonoKeikoto(Task* task);
void InitKomonoRmlt(Task* task);
void InitSignal(Task* task);
void InitS1Chair(Task* task);
void InitS2Kaseki(Task* task);
void InitS2Radio(Task* task);
void InitS2Robot(Task* task);
void InitS2Frame(Task* task);
void InitLfTesuri(Task* task);
void InitS2AoRobot(Task* task);
void InitS2BoxFuta(Task* task);
void InitS2BoxMi(Task* task);
void InitSyoukaki(Task* task);
void InitPoolChair(Task* task);
void InitParasol(Task* task);
void InitPole(Task* task);

// The turning planet ("O WAKUSEI"): a globe and four parts, one full turn
// every 200 frames.
void InitPlanet(Task* task);
void ObjPlanetExec(Task* task);
void DrawPlanet(Task* task);
float PlanetPhase(const TaskWork* tw);
constexpr float kPlanetPhaseStep = 0.005f;

// The props with a collision record: range test, collision, then the draw.
void ObjSmallPropExec(Task* task);
// Draws the prop's model at its place (nothing on passes that do not draw).
void DrawSmallProp(Task* task);
// The props whose display is their exec: the range test inside the draw.
void DrawRangedSmallProp(Task* task);

// The props' own kinds, by the order of the start routines above.
enum VellgroveProp : uint8_t {
    kPropKomonoBin,
    kPropKomonoExit,
    kPropKomonoIsuA,
    kPropKomonoIsuB,
    kPropKomonoKeikoto,
    kPropKomonoRmlt,
    kPropSignal,
    kPropS1Chair,
    kPropS2Kaseki,
    kPropS2Radio,
    kPropS2Robot,
    kPropS2Frame,
    kPropLfTesuri,
    kPropS2AoRobot,
    kPropS2BoxFuta,
    kPropS2BoxMi,
    kPropSyoukaki,
    kPropPoolChair,
    kPropParasol,
    kPropPole,
    kPropCount,
};
// The stand-in tree of the planet: the globe as the root, its four parts as
// the globe's child and that child's siblings.
ObjectNode* PlanetTree();
// The stand-in tree of a prop.
ObjectNode* PropTree(VellgroveProp prop);
// The signal is the street's traffic light: its sixth material is the lamp.
constexpr int kTrafficLightLamp = 5;
// The chairs of "O S1 CHAIR" stand this far apart along the world's z.
constexpr float kChairSpacing = 17.0f;
constexpr int kChairCount = 5;
