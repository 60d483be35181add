#pragma once
// Dunmarro, the sandboard run (level 38): the level task (the board start,
// the run's music, the speed camera and the fall-out), the background task
// (sky, fog and light), the stage manager that owns the moving hazards and
// the sun flare, and the trick chain that turns gate passes into points.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectDescriptor;
struct ObjectNode;
struct Task;
struct TexList;

// Level task run states.
constexpr uint8_t kDunmarroBoardStart = 0, kDunmarroWaitMusic = 1, kDunmarroOpen = 2, kDunmarroRiding = 3;

constexpr int32_t kDunmarroFieldOfView = 12743;
constexpr int32_t kDunmarroFieldOfViewWiden = 5461;
constexpr float kDunmarroTopSpeed = 7.82f;
constexpr float kDunmarroFallOutHeight = -7405.0f;
constexpr uint32_t kDunmarroMusic = 77;
constexpr int32_t kDunmarroMusicDelay = 8;
constexpr uint8_t kBoardRideAction = 44;

constexpr int16_t kTrickChainKeep = 180;
constexpr int16_t kTrickChainMax = 50;
constexpr uint32_t kTrickChainStep = 10;

// Private works of the descriptor tasks.
struct DunmarroLevelWork {
    uint8_t state;
};
struct DunmarroBgWork {
    uint8_t level;
    uint8_t act;
    uint8_t state;
    TexList* skyTexlist; // null until loaded
    ObjectNode* sky;
};
struct DunmarroManagerWork {
    uint8_t level;
    uint8_t act;
};
struct TrickChainWork {
    int16_t timer; // frames left to keep the chain
    int16_t count; // 0..50
};

// Fog and view planes of act 0 for one clip level.
struct DunmarroFogRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float skyNear, skyFar;
    float stageNear, stageFar;
    float skyScale[3];
};
extern const DunmarroFogRow DunmarroFogTable[3];

// The sky the background draws and the packs the run draws with; bound by
// the stage data.
struct DunmarroSkyData {
    ObjectNode* sky;
    TexList* texlist;     // "BG_SANDBOARD"
    TexList* digits;      // "Q702TIME": the chain's sign and digits
    TexList* effects;     // "EFF_SANDBOARD": sand spray and sand clouds
    TexList* frog;        // "gub_kaeru"
};
extern DunmarroSkyData DunmarroSky;

extern Task* DunmarroManager; // the stage manager while it lives
extern Task* TrickChain;      // the trick chain while it lives

void DunmarroLevelTask(Task* task);
void DunmarroLevelInit(Task* task, void* argument);
void DunmarroLevelExec(Task* task);
void DunmarroBgTask(Task* task);
void DunmarroBgInit(Task* task, void* argument);
void DunmarroBgExec(Task* task);
void DunmarroBgDisplay(Task* task);
void DunmarroBgDestroy(Task* task);

void StartDunmarroBoard();
void UpdateDunmarroRunCamera();
// The field of view for a forward speed: widens up to the top speed.
int32_t DunmarroFieldOfViewFor(float forwardSpeed);
void SetDunmarroFog();

Task* CreateDunmarroManager();
Task* CreateDunmarroManagerChild(const ObjectDescriptor* descriptor, void* argument);
void DunmarroManagerInit(Task* task, void* argument);
void DunmarroManagerExec(Task* task);

Task* CreateTrickChain();
void TrickChainInit(Task* task, void* argument);
void TrickChainExec(Task* task);
void DrawTrickChain(Task* task);
void DrawTrickChainCallback(uint32_t argument);
void DrawTrickChainSprite(float x, float y, float depth, uint32_t texture);
void TrickChainDestroy(Task* task);
void AddTrickChainPoints();

// A one-frame rumble when the camera is within the radius of the point.
void RumbleNearCamera(const Vec3* point, float radius);
