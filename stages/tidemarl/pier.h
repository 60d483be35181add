#pragma once
// Wooden pier sections that the chasing sea creature smashes, throwing the
// player off and scattering planks; and the beach's solid props (sunshade
// and bed).
#include <cstdint>

struct ObjectNode;
struct Task;

enum : int8_t { kPierStanding = 0, kPierBroken = 1, kPierGone = 6 };
enum : int8_t { kPlankWaiting = 2, kPlankRising = 3, kPlankFalling = 4, kPlankSinking = 5, kPlankHidden = 6 };
constexpr uint16_t kPierPiecesLife = 300;

// Stage data; null until bound.
struct PierModels {
    ObjectNode* whole[2];
    ObjectNode* pieces[2][25]; // 24 for the corner; null ends the list
    ObjectNode* land;          // both kinds' collision model
    ObjectNode* kasa;
    ObjectNode* bed;
};
extern PierModels PierData;
extern int32_t PierCrashSoundCounter;

void PierMain(Task* task); // "O PIER"
void PierExec(Task* task);
void DrawPier(Task* task);
void PierPieceExec(Task* task);
void KasaMain(Task* task); // "O KASA"
void BedMain(Task* task);  // "O BED"
