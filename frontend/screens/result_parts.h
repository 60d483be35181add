#pragma once
// What the result screens share: the pictures of the panels and the score
// line, the number rows, the tally of the bonus rows and the ring banking.
#include <cstdint>

struct Task;
struct TexList;

namespace result_parts {

constexpr uint32_t kSkipButtons = 0x60E; // any of them held hurries the screen on
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kPanelDepth = 22046.5f;

// "SCORE_BACK": panel centre, corner, edge and the score line's label.
// Exported for tests.
extern TexList ScoreBackTexlist;

bool Held(uint32_t buttons);
bool MissionMode();
bool BossLevel(int32_t level);
bool MiniGameLevel(int32_t level);
void Sound(int32_t n);

// The pack, its "_E" variant when the text is not in language 0.
void LoadResultPack(const char* name, TexList* list);
void DrawNumber(uint32_t value, float x, float y, uint32_t maximum);
// How a picture of a result list is queued: its depth in the late queue,
// its scale, its turn about its anchor, and the anchor (its top-left corner,
// or its centre).
struct PictureLook {
    float depth;
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t angle = 0;
    bool centred = false;
};
// Screen sprites that turn by their angle and blend by their alpha.
constexpr uint32_t kPictureAttributes = 0x21;
// Texture `texture` of the list at (x, y) in screen pixels, queued to be
// drawn over the stage.
void QueuePicture(TexList* list, uint32_t texture, float x, float y, const PictureLook& look);
void DrawLabel(TexList* list, uint32_t texture, float x, float y);
void DrawScoreLine();

// The step of each bonus row; signC -1 counts row C out of the total.
struct TallySteps {
    float a, b, c, signC;
};
// One frame of the tally: every step at once while the skip buttons are held.
void RunTally(const TallySteps& steps);
bool TallyDone();
// Whatever is left goes into the shown total at once.
void CompleteTally();
// Counts the timer down; false once it has run out.
bool CountDown();
// One frame of the score line: 60 frames, the rings banked into the shown
// score, then the timer's rest. True once it is over.
bool ScoreLineStep();
void ToFinalWait(uint32_t timer);
// The set-up every screen shares: the rings banked, the music restarted
// around loading the screen's pack and "SCORE_BACK".
void SetUpScreen(Task* t, const char* pack, TexList* list);
// Both packs released, no rings left, the task freed.
void EndScreen(Task* t, TexList* list);
uint32_t StageTimeFrames();

} // namespace result_parts
