#pragma once
// A creature's face and head symbol: eye and mouth kinds (texture swaps on
// the face models) with timed returns to the default face, the blink and
// lids, and the expression queue whose symbol floats above the head.
#include <cstdint>

struct Task;

constexpr uint16_t kNoExpression = 65535;
constexpr uint16_t kNoSymbol = 10;

int32_t AL_EyeTexture(int32_t kind, int32_t group);
// The mouth model's two texture numbers for a mouth kind.
void AL_MouthTextures(int32_t kind, int32_t out[2]);

void AL_InitFace(Task* creature);
void AL_UpdateFace(Task* creature);
void AL_UpdateBlink(Task* creature);
void AL_SetEyes(Task* creature, int32_t kind, int32_t frames);
void AL_SetMouth(Task* creature, int32_t kind, int32_t frames);
void AL_SetEyesDefault(Task* creature);
void AL_SetMouthDefault(Task* creature);
void AL_SetEyesKind(Task* creature, int32_t kind);
void AL_SetMouthKind(Task* creature, int32_t kind);
int32_t AL_GetDefaultMouth(Task* creature);
int32_t AL_GetEyelidAngle(Task* creature);
int32_t AL_GetLowerLidAngle(Task* creature);

void AL_InitExpression(Task* creature);
// Queues the expression to show for `frames` frames once the current one
// has faded; a later call replaces the queued one.
void AL_SetExpression(Task* creature, int32_t index, int32_t frames);
// Back to no symbol once the current one has faded.
void AL_ClearExpression(Task* creature);
// The routine of the current expression; when it is over the queued one
// (or none) follows.
void AL_UpdateExpression(Task* creature);
// The update with the ball and symbol put exactly at their places.
void AL_UpdateExpressionPlain(Task* creature);
// The update with the ball and symbol floating after the head.
void AL_UpdateExpressionWithEyes(Task* creature);
// The symbol (unless none) and the ball over the head, from "AL_ICON",
// facing the camera: at once, or queued among the late draws by depth.
void AL_DrawHeadSymbol(Task* creature);
void AL_QueueHeadSymbolDraw(Task* creature);
float AL_GetCameraDistance(Task* creature);
// The hero ring's picture (1-35) seen at `degrees` from the up axis.
uint16_t AL_RingFrame(int32_t degrees);
