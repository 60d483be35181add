#pragma once
// The city's lamps and signs: the shop street's sign, lamp and solitary
// ornament, the lift's sign lit at night, the street lamps that glow at
// night, and the two animated signs of the amusement park's act. Each takes
// its look for the time of day when it starts.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

void InitS1Solt(Task* task);
void InitS1Knbn(Task* task);
void InitS1Dnto(Task* task);
void InitEleKanban(Task* task);
void InitLfKanban(Task* task);
void InitKartKanban(Task* task);
void InitGaitou(Task* task);

// The texture number an animated sign shows (its third material's), and
// the number of logic frames each stays.
int32_t AnimatedSignFrame(const TaskWork* tw);
constexpr int32_t kSignFrameTime = 3;
constexpr int32_t kKartSignFirst = 4, kParkSignFirst = 7;
// Whether a lamp started in the glowing look (evening or night for the
// shop lamp, night for the street lamp).
bool LampGlows(const TaskWork* tw);
// The texture number the shop sign's third material shows.
int32_t ShopSignTexture();

// The stand-in trees: each a model whose materials the kind recolours or
// renumbers as the field's own would be.
struct VellgroveSignTrees {
    ObjectNode* solt;
    ObjectNode* shopSign;   // three materials
    ObjectNode* shopLamp;   // two materials
    ObjectNode* liftSign;
    ObjectNode* parkSign;   // three materials
    ObjectNode* kartSign;   // three materials
    ObjectNode* lampPole;   // its child is the head, at its place on the pole
};
const VellgroveSignTrees& SignTrees();
