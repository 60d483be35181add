/*
 * Draws the target machine with its pop-up targets and lit scoreboard, and steps level 0's closing
 * sequence. A draw starts at DrawHammerMachine: the machine's mode picks a board page, the page
 * sets the panel's goal colour and width, and its text goes down through the text, number or
 * scroll routines to one character drawer. The board's animation state lives in the game record
 * and advances as it is drawn, so drawing here is not free of side effects. HammerEndStep moves
 * through the result, a short settle, a two-way choice and a black screen, loading and freeing the
 * choice screen's textures on the way.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/bind/bound_tables.h"
#include "core/bind/bound_tex_packs.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "frontend/hud/fades.h"
#include "frontend/screens/result.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "stages/hammer/hammer.h"

namespace {

// A page's goal for the panel: a colour as alpha, red, green and blue, and half the width. The
// panel moves toward the row in steps and does not jump to it. Rows are indexed by
// HammerBoardPage, so their order must follow that enum.
struct BoardPageRow {
    uint8_t a, r, g, b;
    int32_t halfWidth;
};
// By page: blank, idle, start, play, then the four scrolling banners.
constexpr BoardPageRow kPages[8] = {
    {0x00, 0x00, 0x00, 0x00, 24}, {0x80, 0x40, 0x20, 0xFF, 24}, {0x20, 0x20, 0x10, 0x00, 24},
    {0x10, 0x10, 0x00, 0xFF, 24}, {0x20, 0x20, 0x00, 0x00, 60}, {0x20, 0x00, 0x20, 0x00, 60},
    {0x20, 0x00, 0x00, 0x20, 60}, {0x20, 0x10, 0x00, 0x10, 60},
};

// Scale and advance belong together: a character is 32 units wide, so 0.25 gives 8 and neighbours
// just touch. Large keeps the same relation at 1.0 and 32.
constexpr HammerBoardLayout Small(float x, float y) { return {x, y, 0.25f, 8.0f}; }
constexpr HammerBoardLayout Large(float x, float y) { return {x, y, 1.0f, 32.0f}; }
constexpr float kWideShift = 16.0f; // five digits: the number left, "PTS" right
constexpr int32_t kWideFrom = 10000;
constexpr int32_t kBoardMax = 99999;
constexpr int32_t kDefaultHolderScore = 2000;

constexpr int32_t kMarqueeCells = 8;
constexpr float kCellSpacing = 64.0f, kCellScale = 2.0f, kMarqueeY = 20.0f;
// Centre of the leftmost cell: -64 * 7 / 2 = -224, which puts the eighth at +224. With half a cell
// on each side the marquee spans 512 units, or 51.2 to either side after kCharScale, inside the
// banners' half width of 60.
constexpr float kMarqueeLeft = -kCellSpacing * (kMarqueeCells - 1) / 2.0f;

constexpr uint32_t kPenaltyPanel = 0xC0FF0000;
constexpr int32_t kColorStep = 4, kWidthStep = 2;
constexpr float kPanelHalfHeight = 10.0f, kPanelDepth = 0.1f, kPanelDrop = 5.0f;
constexpr float kCharScale = 0.2f;
constexpr BlendFactor kBlendSource = BlendFactor::SrcAlpha, kBlendOne = BlendFactor::One, kBlendInverse = BlendFactor::InvSrcAlpha;
constexpr uint32_t kFanAttributes = 0x1;
constexpr uint32_t kCharAttributes = 0;

constexpr float kMachineVisibleRadius = 100.0f;
constexpr Vec3 kTargetScale{1.5f, 1.0f, 1.5f};

constexpr uint32_t kUp = 0x40, kDown = 0x80, kConfirmA = 0x04, kConfirmB = 0x08;
constexpr int32_t kMoveSound = 1, kConfirmSound = 2;
constexpr int32_t kEndJingle = 26;

// One cell of the board's character sheet: square, centred, the whole picture.
constexpr SpriteFrame MakeCharFrame(int16_t n) { return {32, 32, 16, 16, 0, 0, 255, 255, n, 0}; }
// Builds the sheet at compile time with entry n showing picture n, so a frame number from
// CharFrame indexes it directly: 0-9 are the digits and 10-35 the letters.
template <size_t... I>
constexpr auto MakeCharFrames(std::index_sequence<I...>) {
    return std::array<SpriteFrame, sizeof...(I)>{MakeCharFrame(static_cast<int16_t>(I))...};
}
constexpr auto kCharFrames = MakeCharFrames(std::make_index_sequence<36>{});

// The machine's pictures come with the level's (or the castle's) stage-object packs.
TexList* MachineTexlist() { return StageObjectTexPacks0[1].list; }

HammerGame* Game() { return HammerGameRecord; }

// Changes the current matrix, so the caller pushes a copy first. Translating before rotating makes
// the board turn about its own position.
void BoardTransform(const HammerGame* g) {
    kvTranslate(nullptr, g->boardPosition.x, g->boardPosition.y, g->boardPosition.z);
    kvRotateZXY(nullptr, g->boardRotation[0], g->boardRotation[1], g->boardRotation[2]);
}

// Stops exactly on the target instead of stepping over it: 30 toward 32 by 4 gives 32, and a value
// already there stays.
int32_t StepToward(int32_t v, int32_t target, int32_t step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}

// Byte 0 is the alpha and goes to the top bits, the same order UnpackColor takes apart.
uint32_t PackColor(const uint8_t c[4]) {
    return static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
           static_cast<uint32_t>(c[2]) << 8 | c[3];
}

void UnpackColor(uint32_t v, uint8_t c[4]) {
    for (int i = 0; i < 4; ++i) c[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// 'A' is 0x41, so taking off 0x37 gives 10, the first frame after the digits. Capitals and digits
// are the whole set; a space or any other character gives -1, which the text routines skip.
int32_t CharFrame(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 0x37;
    return -1;
}

// A board character with only [u0, u1] of its width shown (the marquee's edges).
void DrawBoardCharCut(const Vec3* position, int32_t frame, float scale, float u0, float u1) {
    const HammerGame* g = Game();
    // All board characters pass this test, so a pageBlank above 0 hides every line while the panel
    // goes on being drawn.
    if (g == nullptr || g->pageBlank >= 1 || frame < 0 || frame >= static_cast<int32_t>(kCharFrames.size())) return;
    SpriteFrame cut = kCharFrames[static_cast<size_t>(frame)];
    // The sprite is narrowed along with its texture range, so the picture is cut and not squeezed.
    // For u0 0.5 and u1 1 the width is 16, the origin 8 and the texture runs from 128 to 255.
    // Because the origin is centred again, position means the middle of the visible piece.
    cut.width = static_cast<int16_t>(std::lround(32.0f * (u1 - u0)));
    cut.originX = static_cast<int16_t>(cut.width / 2);
    cut.u0 = static_cast<int16_t>(std::lround(255.0f * u0));
    cut.u1 = static_cast<int16_t>(std::lround(255.0f * u1));
    const Sprite sprite{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, MachineTexlist(), &cut};
    const bool fog = (CurrentStageFog.mode & 0xFF) != 0;
    if (fog) FogOff();
    // Characters are added to what is behind them. The usual source-alpha blend is put back below,
    // as later drawing would otherwise inherit this one.
    SetBlendMode(BlendSlot::Source, kBlendOne);
    SetBlendMode(BlendSlot::Destination, kBlendOne);
    kvPushMatrixDup();
    BoardTransform(g);
    // The negative y scale makes layout y grow down the board, so the line at 60 stands below the
    // one at 0.
    kvScale(nullptr, kCharScale, -kCharScale, kCharScale);
    kvTranslate(nullptr, position->x, position->y, position->z);
    kvScale(nullptr, scale, scale, scale);
    DrawWorldSprite(&sprite, SpriteInModel{}, 0, kCharAttributes);
    kvPopMatrix(1);
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendInverse);
    if (fog) FogOn();
}

void DrawIdlePage(const HammerGame* g) {
    const int32_t high = g->field ? HammerFieldHighScore : HammerHighScore;
    // A fifth digit needs room on both sides: from 10000 up the number starts at -85 instead of
    // -69 and "PTS" moves from 68 to 84.
    const bool wide = high >= kWideFrom;
    const float shift = wide ? kWideShift : 0.0f;
    const HammerBoardLayout title = Small(-44, 0), number = Large(-69 - shift, 20), pts = Small(68 + shift, 40);
    DrawBoardText("HIGH SCORE", &title);
    DrawBoardNumber(high, wide ? 5 : 4, &number);
    DrawBoardText("PTS", &pts);
    // The holder is told from the score alone: exactly 2000, the default, shows the first name,
    // and any other value shows Ryn's.
    if (high == kDefaultHolderScore) {
        const HammerBoardLayout holder = Small(-64, 60);
        DrawBoardText("DOCTOR MALVORIN", &holder);
    } else {
        const HammerBoardLayout holder = Small(-12, 60);
        DrawBoardText("RYN", &holder);
    }
}

void DrawPlayPage(const HammerGame* g) {
    const bool wide = g->score >= kWideFrom;
    const float shift = wide ? kWideShift : 0.0f;
    const HammerBoardLayout time = Small(-56, 0), left = Small(-12, 0), count = Small(32, 0);
    const HammerBoardLayout number = Large(-69 - shift, 20), pts = Small(68 + shift, 40);
    DrawBoardText("TIME", &time);
    DrawBoardNumber(g->gameTime, 4, &left);
    DrawBoardText("COUNT", &count);
    DrawBoardNumber(g->score, wide ? 5 : 4, &number);
    DrawBoardText("PTS", &pts);
}

void DrawPageLines(const HammerGame* g, uint8_t page) {
    switch (page) {
    case HammerBoardPage::Idle: DrawIdlePage(g); break;
    case HammerBoardPage::Start: {
        const HammerBoardLayout start = Large(-80, 20);
        DrawBoardText("START", &start);
        break;
    }
    case HammerBoardPage::Play: DrawPlayPage(g); break;
    case HammerBoardPage::GameOver: DrawBoardScroll("GAME OVER", g->scrollPhase); break;
    case HammerBoardPage::Congratulations: DrawBoardScroll("CONGRATULATIONS", g->scrollPhase); break;
    case HammerBoardPage::Reward:
        // The banner depends on the feather's event flag at the time of drawing, not on which
        // reward was given. The flag must stay clear until the feather's own banner has ended, or
        // the text changes to the long hammer's.
        DrawBoardScroll(GetEventFlag(kHammerFeatherFlag) ? "YOU GET THE LONG HAMMER" : "YOU GET THE WARRIOR FEATHER",
                        g->scrollPhase);
        break;
    case HammerBoardPage::HighScore: DrawBoardScroll("YOU GOT THE HIGH SCORE", g->scrollPhase); break;
    default: break;
    }
}

void DrawTarget(const TaskWork* tw, const HammerTarget& t, int i) {
    // A target fully down is not drawn at all.
    if (t.height <= kHammerTargetDown) return;
    // An unknown kind falls back to the first group, which keeps the index inside the three
    // groups.
    const MotionGroup& kind = HammerGameModels.groups[t.kind >= 0 && t.kind < 3 ? t.kind : 0];
    // Motion 1 is the hit motion and is used only while the target is struck; every other state
    // poses with motion 0.
    Motion* motion = kind.motions[t.state == HammerTargetState::Struck ? 1 : 0];
    if (kind.object == nullptr) return;
    const Vec3 at = HammerTargetOffset(i);
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZXY(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    // The ring offset comes after the machine's rotation, so the targets turn with the machine.
    // Height is the target's own moving value, and the offset's y is not used.
    kvTranslate(nullptr, at.x, t.height, at.z);
    kvScale(nullptr, kTargetScale.x, kTargetScale.y, kTargetScale.z);
    if (motion != nullptr) {
        DrawMotion(kind.object, motion, t.poseFrame);
    } else {
        DrawObject(kind.object);
    }
    kvPopMatrix(1);
}

// A rectangle over the 640 x 480 screen, scaled to it.
void FullScreenRect(float depth, uint32_t color, bool overlay) {
    const float w = 640.0f * ScreenScaleX, h = 480.0f * ScreenScaleY;
    // Corners in strip order: top left, bottom left, top right, bottom right. Another order would
    // fold the two triangles over each other.
    const float points[8] = {0.0f, 0.0f, 0.0f, h, w, 0.0f, w, h};
    const uint32_t colors[4] = {color, color, color, color};
    const PolygonRecord record{points, colors, nullptr, 4};
    if (overlay) {
        DrawPolygon2DOverlay(&record, 4, depth, kPrimStrip);
    } else {
        DrawPolygon2D(&record, 4, depth, kPrimStrip);
    }
}

// Takes two corners in 640 x 480 units and turns them into the scaled position and size that the
// draw call wants.
void Picture(uint32_t n, float x0, float y0, float x1, float y1, uint32_t color) {
    SetDrawColor(color);
    DrawTexture2DSized(n, x0 * ScreenScaleX, y0 * ScreenScaleY, 1.0f, (x1 - x0) * ScreenScaleX,
                       (y1 - y0) * ScreenScaleY);
}

uint32_t RandomByte() { return static_cast<uint32_t>(crt_rand()) & 0xFF; }

} // namespace

float HammerHitMotionEnd(int8_t kind) {
    // Without the hit motion a struck target breaks after as many frames as it took to show.
    constexpr float kFallbackEnd = 60.0f;
    // Frames count from 0, so a motion of 40 frames ends at 39.
    const Motion* m = kind >= 0 && kind < 3 ? HammerGameModels.groups[kind].motions[1] : nullptr;
    return m != nullptr && m->frameCount > 0 ? static_cast<float>(m->frameCount - 1) : kFallbackEnd;
}

uint8_t HammerBoardPageFor(const HammerGame* g, int8_t machineMode) {
    switch (machineMode) {
    case HammerMachineMode::Waiting: return HammerBoardPage::Idle;
    case HammerMachineMode::Ready: return HammerBoardPage::Start;
    case HammerMachineMode::Playing: return HammerBoardPage::Play;
    case HammerMachineMode::Results:
        // Result pages 0-3 map onto board pages 4-7, for example Reward 2 to 6, so both enums must
        // keep the same order. kHammerNoPage and anything else above 3 give the blank page, which
        // also keeps the index into kPages in range.
        if (g->resultPage <= HammerResultPage::HighScore)
            return static_cast<uint8_t>(HammerBoardPage::GameOver + g->resultPage);
        return HammerBoardPage::Blank;
    default: return HammerBoardPage::Blank;
    }
}

void DrawHammerMachine(Task* task) {
    const TaskWork* tw = task->work;
    HammerGame* g = HammerGameOf(task);
    // Out of view, the board is skipped too, so its fade, penalty flash and page change do not
    // advance through this call.
    if (g == nullptr || !CheckObjectVisible(&tw->position, kMachineVisibleRadius)) return;
    SetTexlist(MachineTexlist());
    if (Model* machine = HammerGameModels.third[0]) {
        kvPushMatrixDup();
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvRotateZXY(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
        DrawModel(machine);
        kvPopMatrix(1);
    }
    // The board reads HammerGameRecord while the targets below use this task's own game; they
    // agree only as long as both are the same record.
    DrawHammerBoard(task);
    SetTexlist(MachineTexlist());
    for (int i = 0; i < kHammerTargets; ++i) DrawTarget(tw, g->targets[i], i);
}

void DrawHammerBoard(const Task* machine) {
    HammerGame* g = Game();
    if (g == nullptr) return;
    const uint8_t page = HammerBoardPageFor(g, machine->work->mode);
    const BoardPageRow& row = kPages[page];
    SetBoardPanel(static_cast<uint32_t>(row.a) << 24 | static_cast<uint32_t>(row.r) << 16 |
                      static_cast<uint32_t>(row.g) << 8 | row.b,
                  row.halfWidth);
    // On the call where the page changes no lines are drawn and the 30-frame blank is set, while
    // the panel already moves toward the new colour and width. The new lines show once the blank
    // has run out.
    if (page == g->lastPage) {
        SetTexlist(MachineTexlist());
        DrawPageLines(g, page);
    }
    if (page != g->lastPage) g->pageBlank = kHammerPageBlankFrames;
    g->lastPage = page;
}

void SetBoardPanel(uint32_t color, int32_t halfWidth) {
    HammerGame* g = Game();
    if (g == nullptr) return;
    uint8_t target[4];
    UnpackColor(color, target);
    // Each channel moves by at most 4 a call, so blue going from 255 to 0 takes 64 calls.
    for (int i = 0; i < 4; ++i)
        g->panelColor[i] = static_cast<uint8_t>(StepToward(g->panelColor[i], target[i], kColorStep));
    // The flash lasts one draw. At 2 the stepped colour is saved and the red drawn; at 1 the step
    // just made from red is thrown away and the saved colour comes back, so the fade goes on from
    // where it was. The stepping must therefore stay above this block.
    if (g->penaltyFlash == 2) {
        std::copy(std::begin(g->panelColor), std::end(g->panelColor), g->savedPanelColor);
        UnpackColor(kPenaltyPanel, g->panelColor);
    } else if (g->penaltyFlash == 1) {
        std::copy(std::begin(g->savedPanelColor), std::end(g->savedPanelColor), g->panelColor);
    }
    if (g->penaltyFlash > 0) --g->penaltyFlash;
    // Going from 24 to a banner's 60 takes 18 calls.
    g->panelHalfWidth = StepToward(g->panelHalfWidth, halfWidth, kWidthStep);

    const auto w = static_cast<float>(g->panelHalfWidth);
    const float points[12] = {-w, -kPanelHalfHeight, kPanelDepth, w, -kPanelHalfHeight, kPanelDepth,
                              w,  kPanelHalfHeight,  kPanelDepth, -w, kPanelHalfHeight, kPanelDepth};
    const uint32_t c = PackColor(g->panelColor);
    const uint32_t colors[4] = {c, c, c, c};
    const PolygonRecord fan{points, colors, nullptr, 4};
    kvPushMatrixDup();
    // The lines hang from about 0 to 12 units below the board's position. Lowering the panel by 5
    // with a half height of 10 covers 15 below to 5 above, which frames them.
    kvTranslate(nullptr, g->boardPosition.x, g->boardPosition.y - kPanelDrop, g->boardPosition.z);
    kvRotateZXY(nullptr, g->boardRotation[0], g->boardRotation[1], g->boardRotation[2]);
    SetBlendMode(BlendSlot::Source, kBlendOne);
    SetBlendMode(BlendSlot::Destination, kBlendOne);
    DrawTriangleFan3D(&fan, 4, kFanAttributes);
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendInverse);
    kvPopMatrix(1);
}

void DrawBoardNumber(int32_t value, int32_t digits, const HammerBoardLayout* layout) {
    digits = std::clamp(digits, 1, 5);
    int32_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    // A value too large for its digits shows as all nines: 12345 in four digits becomes 9999.
    // Negative values show as 0.
    const int32_t v = std::clamp(std::clamp(value, 0, kBoardMax), 0, limit - 1);
    // Worth of the leftmost digit, divided by 10 for each column. For 42 in four digits the places
    // 1000 and 100 are skipped, then 4 and 2 are drawn in the last two columns.
    int32_t place = limit / 10;
    for (int k = 0; k < digits; ++k, place /= 10) {
        // Leading zeros stay blank; the last digit always shows.
        if (v < place && k != digits - 1) continue;
        const Vec3 at{layout->x + static_cast<float>(k) * layout->advance, layout->y, 0.0f};
        DrawBoardChar(&at, (v / place) % 10, layout->scale);
    }
}

void DrawBoardText(const char* text, const HammerBoardLayout* layout) {
    for (int k = 0; text[k] != '\0'; ++k) {
        const int32_t frame = CharFrame(text[k]);
        // A skipped character still uses up its column, which is how the spaces between words
        // appear.
        if (frame < 0) continue;
        const Vec3 at{layout->x + static_cast<float>(k) * layout->advance, layout->y, 0.0f};
        DrawBoardChar(&at, frame, layout->scale);
    }
}

void DrawBoardScroll(const char* text, float phase) {
    const auto n = static_cast<float>(std::strlen(text));
    for (int i = 0; text[i] != '\0'; ++i) {
        const int32_t frame = CharFrame(text[i]);
        if (frame < 0) continue;
        // Cell is the character's centre, counted in cells from the marquee's left. At phase 0 the
        // first character is at 8, just outside on the right; at 100 the last is at -1, just
        // outside on the left. The whole text thus passes in 100 phase units, and a longer one
        // moves faster.
        const float cell = kMarqueeCells + static_cast<float>(i) - (n + kMarqueeCells) * phase / 100.0f;
        // The part of the cell inside the marquee's eight, in cell widths.
        const float left = std::max(cell - 0.5f, -0.5f), right = std::min(cell + 0.5f, kMarqueeCells - 0.5f);
        if (right <= left) continue;
        // With "GAME OVER" at phase 50 the first character's cell is -0.5. Its visible part runs
        // from -0.5 to 0, so the right half is drawn (u from 0.5 to 1), centred at -240.
        const Vec3 at{kMarqueeLeft + (left + right) / 2.0f * kCellSpacing, kMarqueeY, 0.0f};
        DrawBoardCharCut(&at, frame, kCellScale, left - (cell - 0.5f), right - (cell - 0.5f));
    }
}

void DrawBoardChar(const Vec3* position, int32_t frame, float scale) {
    DrawBoardCharCut(position, frame, scale, 0.0f, 1.0f);
}

// Call it once per step of the end sequence; endStep in the game record remembers the place
// between calls. Pausing is turned off again on every call.
void HammerEndStep(Task* task) {
    HammerGame* g = HammerGameOf(task);
    if (g == nullptr) return;
    DisablePause();
    switch (g->endStep) {
    case HammerEndStepId::ShowResult: {
        UpdateHammerRecords(false);
        Result = {};
        if (Task* r = CreateTask(kTaskWork, 2, ResultTaskExec)) r->display = ResultTaskExec;
        g->endCounter = 0;
        // Cleared so that a 1 left from an earlier game cannot end the wait below before this
        // result screen has finished.
        HammerEndRequest = 0;
        g->endStep = HammerEndStepId::WaitResult;
        break;
    }
    case HammerEndStepId::WaitResult:
        if (HammerEndRequest != 1) break;
        g->endStep = HammerEndStepId::Settle;
        g->endChoice = 0;
        ClearPlayerInputFlag(0);
        DestroyMusicTask();
        // These textures serve the choice screen and are freed when a choice is confirmed, so
        // nothing may draw that screen before this step or after the confirmation.
        LoadGameOverTextures();
        SetClearColor(0, 0, 0);
        break;
    case HammerEndStepId::Settle:
        // endCounter was zeroed with the result screen, so two calls pass idle and the third
        // starts the jingle and the choice.
        if (++g->endCounter < kHammerEndSettleFrames) break;
        g->endStep = HammerEndStepId::Choose;
        InitMusic();
        PlayJingle(kEndJingle);
        break;
    case HammerEndStepId::Choose: {
        // The pad's buttons, and the stick's directions as the menus take them.
        const uint32_t port = GamePortPointers[0] != nullptr ? GamePortPointers[0]->pressed : 0;
        const uint32_t pressed = port | DirectionPressed[0];
        const int32_t before = g->endChoice;
        // Down is tested last, so it wins when both directions are pressed together. The sound
        // below compares with the earlier choice and stays silent if nothing moved.
        if (pressed & kUp) g->endChoice = 0;
        if (pressed & kDown) g->endChoice = 1;
        if (g->endChoice != before) PlaySound(kMoveSound, nullptr, 0, 0);
        if ((pressed & (kConfirmA | kConfirmB)) == 0) {
            // Several logic passes can run for one picture; drawing only when none is left draws
            // the screen once.
            if (LogicPassesLeft == 0) DrawHammerEndScreen(g->endChoice);
            break;
        }
        PlaySound(kConfirmSound, nullptr, 0, 0);
        // The upper choice value, 0, asks for a level change of kind 4; 1 leaves the level as
        // cleared.
        if (g->endChoice == 0) {
            RequestLevelChangeKind4();
        } else {
            SetLevelChangeKind(LevelChange::Cleared);
        }
        // The confirming call does not draw the choice screen, so the textures can go here; from
        // the next call on only the black rectangle is drawn, which needs none.
        FreeGameOverTextures();
        g->endStep = HammerEndStepId::Black;
        break;
    }
    default:
        if (LogicPassesLeft == 0) DrawHammerBlackScreen();
        break;
    }
}

void DrawHammerEndScreen(int32_t choice) {
    SetTexlist(const_cast<TexList*>(GetGameOverTexlist()));
    FullScreenRect(-1.5f, 0xFF000000, false);
    constexpr uint32_t kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF;
    const float boxX[2] = {160.0f, 352.0f};
    Picture(1, 192, 160, 448, 208, kWhite);
    for (int i = 0; i < 2; ++i) {
        // The chosen box gets random green and blue on each draw and so flickers, while the other
        // stays plain blue. The second tint further down varies red and green instead.
        const uint32_t c = i == choice ? 0xFF000000 | RandomByte() << 8 | RandomByte() : kBlue;
        Picture(4, boxX[i], 352, boxX[i] + 128, 416, c);
    }
    for (float x : boxX) Picture(3, x, 352, x + 128, 416, kWhite);
    const float chosen = boxX[choice == 0 ? 0 : 1];
    Picture(2, chosen, 352, chosen + 128, 416, 0xFF000000 | RandomByte() << 16 | RandomByte() << 8);
    Picture(5, 160, 368, 288, 400, kWhite);
    Picture(6, 352, 368, 480, 400, kWhite);
    // Puts the draw colour and texture filter back so that later drawing does not inherit this
    // screen's settings.
    ResetDrawColor();
    kvResetTextureFilter();
}

void DrawHammerBlackScreen() { FullScreenRect(0.0f, 0xFF000000, true); }
