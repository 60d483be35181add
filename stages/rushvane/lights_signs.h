#pragma once
// The lit scenery of the night streets: street lamps, small corner lamps,
// the neon signs with their flashing programme, boxes, posts, sign boards
// and the arcade awnings that bounce a player.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Sprite;
struct Task;
struct TexList;

struct RushvaneLightModels {
    ObjectNode* lamp;       // "O LAMP"
    ObjectNode* lampGlow;   // its two glows, drawn facing the camera
    ObjectNode* cornerLamp; // "O CLIGHT"
    ObjectNode* neon[4];    // the four sign models; their materials take the programme
    TexList* neonTexlists[4];
    ObjectNode* nbox[4];
    ObjectNode* posts[2];   // "O Post1", "O Post4"
    ObjectNode* kanban[2];
    ObjectNode* arcade[3];
    ObjectNode* mast;       // "O Antena"
    Model* lightBase;       // "O SLIGHT": base, head node (its child: the beam)
    ObjectNode* lightHead;
    TexList* glowTexlist;   // the one-texture "st_cornerlight" list
};
extern RushvaneLightModels RushvaneLights;

void LampMain(Task* task);
void DrawLamp(Task* task);
void CLightMain(Task* task);
void DrawCLight(Task* task);
// The glow sprite the mast and the small lamps share.
void InitGlowSprite();
// The small lamp's glow brightness at a phase in degrees.
float CLightGlow(uint16_t phaseDegrees);
void InitAntena(Task* task);
void AntenaExec(Task* task);
void DrawAntena(Task* task);
void InitSLight(Task* task);
void SLightExec(Task* task);
void DrawSLight(Task* task);

// Neon signs: the programme runs n = 1 .. 241.
constexpr int kNeonMaterials = 5;
constexpr uint16_t kNeonProgrammeEnd = 240;
// Sets the kind's panel textures for programme frame n into m (entries the
// programme leaves alone keep their value); returns the next n to store
// (0 after the programme's last frame, else n).
uint16_t SetNeonProgramme(int kind, uint16_t n, uint32_t m[kNeonMaterials]);
void InitNeon1(Task* task);
void InitNeon2(Task* task);
void InitNeon3(Task* task);
void InitNeon4(Task* task);
void NeonExec(Task* task);
void DrawNeon(Task* task);

void InitNbox1(Task* task);
void InitNbox2(Task* task);
void InitNbox3(Task* task);
void InitNbox4(Task* task);
void NboxExec(Task* task);
void InitPost1(Task* task);
void InitPost4(Task* task);
void DrawPost(Task* task);
void KanbanAMain(Task* task);
void KanbanBMain(Task* task);
void DrawKanbanA(Task* task);
void DrawKanbanB(Task* task);
void InitArcade01(Task* task);
void InitArcade02(Task* task);
void InitArcade03(Task* task);
void ArcadeExec(Task* task, int kind);
void DrawArcade(Task* task);
