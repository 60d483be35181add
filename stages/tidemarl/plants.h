#pragma once
// Tidemarl's grass and shrubs: two drawn plants ("O BKUSA", "O MKUSA") and
// the bush "O K2", which throws up fluttering leaves when the player runs
// through it.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;

// Stage data; null until bound (nothing is drawn then).
struct PlantModels {
    Model* bkusaA;             // "O BKUSA" with parameter z 0
    ObjectNode* bkusaB;        // parameter z above 0 up to 5
    ObjectNode* bkusaC;        // parameter z above 5
    Model* mkusa;              // "O MKUSA": one model, then eight objects
    ObjectNode* mkusaParts[8];
    ObjectNode* bush;          // "O K2"
    ObjectNode* leaf;
};
extern PlantModels PlantData;

// The leaf's modes.
enum : int8_t { kLeafRising = 3, kLeafSinking = 6 };
constexpr uint16_t kLeafLife = 600;
constexpr float kBushTouchRadius = 30.0f;
constexpr float kBushRunSpeed = 0.7f;   // the player must run faster than this
constexpr uint16_t kBushLeafInterval = 11; // frames between pairs of leaves

void BKusaMain(Task* task);  // "O BKUSA"
void MKusaMain(Task* task);  // "O MKUSA"
void K2Main(Task* task);     // "O K2"
void DrawBKusa(Task* task);
void DrawMKusa(Task* task);
void DrawK2(Task* task);
// Two leaves when player slot 0 runs through the bush on the ground, one
// pair every kBushLeafInterval frames.
void K2TouchTest(Task* task);
void LeafExec(Task* task);
