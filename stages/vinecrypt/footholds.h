#pragma once
// The ruin's static solid pieces: footholds and wall footholds whose models
// are also land ("Ashiba01" .. "Ashiba03", "Ashikabe01", "Ashikabe02"), a
// foothold of the common kind ("UkiUki"), the jump board
// ("VinecryptJumpdai"), and the pillars and small ruins with plain
// collision shapes ("Hasira1", "Hasira2", "Sekicyuu", "Terasu").
//
// Foothold and jump board (TaskWork): objectPtr their land node; flags bit
// 8 while a player is near. Pillar: mode its kind (0-3).
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;

constexpr uint32_t kFootholdLandFlags = 0x40000001;
constexpr float kFootholdNear = 20.0f, kFootholdViewRadius = 30.0f;
constexpr uint16_t kFootholdPlayerNear = 0x0100;

enum RuinPillarKind : int8_t { kPillarHasira1 = 0, kPillarHasira2 = 1, kPillarSekicyuu = 2, kPillarTerasu = 3 };

void Ashiba01Main(Task* task);
void Ashiba02Main(Task* task);
void Ashiba03Main(Task* task);
void Ashikabe01Main(Task* task);
void Ashikabe02Main(Task* task);
void FootholdExec(Task* task);
void UkiUkiMain(Task* task);
void JumpBoardMain(Task* task);
void JumpBoardExec(Task* task);
void DrawJumpBoard(Task* task);
void Hasira1Main(Task* task);
void Hasira2Main(Task* task);
void SekicyuuMain(Task* task);
void TerasuMain(Task* task);
void InitRuinPillar(Task* task);
void RuinPillarExec(Task* task);

struct RuinFootholdModels {
    ObjectNode* ashiba[3];   // "Ashiba01" .. "Ashiba03"
    ObjectNode* ashikabe[2]; // "Ashikabe01", "Ashikabe02"
    ObjectNode* ukiUki;
    ObjectNode* jumpBoard;
    Model* pillar;           // "Hasira1"; "Hasira2" draws the light puzzle's pillar
    Model* stonePost;
    Model* smallRuin;
};
extern RuinFootholdModels RuinFootholds;
