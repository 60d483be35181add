/*
 * Types a title on screen letter by letter, holds it, fades it out and then frees its task.
 * CreateBossTitle copies the name and prepares one sprite frame a letter; BossTitleExec then moves
 * through the modes and draws the letters shown so far. The name, frames and counts live in a
 * record reached through the task's small work, while the mode, position and countdown stay in its
 * TaskWork. The sprite, the colour and the noted level and act belong to the whole file, so titles
 * running together would share them.
 */
#include "enemies/misc/boss_title.h"

#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"

namespace {

TexListEntry titleTexture{"b32ascii", 0, nullptr};
constexpr int32_t kLetterPasses = 20;
constexpr int32_t kHoldPasses = 120;
constexpr float kFadeStep = 1.0f / 30.0f;
constexpr float kTitleDepth = 22047.0f;
constexpr uint32_t kBlended = 0x20;
constexpr uint32_t kBlendedTinted = 0x22;
constexpr uint32_t kQueueFlag = 4;

enum TitleMode : int8_t { kTitleStart, kTitleTyping, kTitleFull, kTitleHolding, kTitleFading, kTitleDone };

Sprite titleSprite{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, &BossTitleTexlist, nullptr};
ColorF titleColour{1.0f, 1.0f, 1.0f, 1.0f};
uint16_t titleLevel, titleAct;

int32_t& countdown(TaskWork* tw) { return tw->workIntA; }

// The title's small work holds only the address of its record.
struct BossTitleSlot {
    BossTitleWork* work;
};
static_assert(sizeof(BossTitleSlot) <= TaskSmallWork::kBytes);
// Needs a task with small work. BossTitleWorkOf makes that check, so other code should read the
// record through it.
BossTitleWork*& titleRecord(Task* task) { return task->smallWork->As<BossTitleSlot>()->work; }

// The letter sound of the level the title was started in.
int32_t letterSound() {
    switch (titleLevel) {
    case 5: return 151;
    case 15:
    case 16: return 331;
    case 17: return 355;
    case 18: return 378;
    // The one level whose sound also depends on the act.
    case 19: return titleAct == 0 ? 409 : 428;
    case 20: return 454;
    case 21: return 468;
    case 22: return 487;
    default: return 508;
    }
}

void freeTitle(Task* task) {
    BossTitleWork* w = BossTitleWorkOf(task);
    if (w == nullptr) return;
    if (w->name != nullptr) FreeMemory(w->name);
    if (w->frames != nullptr) FreeMemory(w->frames);
    FreeMemory(w);
    // Clearing the pointer makes a second call return early, so BossTitleExec can free the record
    // itself even though this is also the task's destructor.
    titleRecord(task) = nullptr;
}

void drawTitle(TaskWork* tw, const BossTitleWork* w) {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    DrawTexlist = &BossTitleTexlist;
    ApplyMaterialColor(&titleColour);
    // Keeps the distance from the screen's centre in unscaled pixels. At a scale of 2, x = 200
    // becomes 640 - 120 = 520.
    titleSprite.position.x = ScreenScaleX * 320.0f + (tw->position.x - 320.0f);
    titleSprite.position.y = ScreenScaleY * 240.0f + (tw->position.y - 240.0f);
    titleSprite.scaleX = titleSprite.scaleY = 1.0f;
    const uint32_t attributes = tw->mode == kTitleFading ? kBlendedTinted : kBlended;
    for (int32_t i = 0; i < w->lettersShown; ++i) {
        titleSprite.frames = &w->frames[i];
        // A space is not drawn, but the position still moves on by its width.
        if (w->name[i] != ' ') LateDrawScreenSprite(&titleSprite, 0, kTitleDepth, attributes, kQueueFlag);
        titleSprite.position.x += static_cast<float>(w->frames[i].width);
    }
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

} // namespace

TexList BossTitleTexlist{&titleTexture, 1};

int32_t BossTitleGlyph(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // The lower-case range runs on to the bar character, giving 36 to 63. With digits at 0 to 9
    // and capitals at 10 to 35 that fills 64 cells, and other characters share cell 63.
    if (c >= 'a' && c <= '|') return c - 61;
    return 63;
}

BossTitleWork* BossTitleWorkOf(Task* task) {
    return task != nullptr && task->smallWork != nullptr ? titleRecord(task) : nullptr;
}

Task* CreateBossTitle(const char* name, int32_t x, int32_t y, int32_t delay) {
    const size_t length = std::strlen(name);
    // Limited to 127, the largest value an int8_t holds; a longer name is cut there.
    const auto count = static_cast<int8_t>(length > 127 ? 127 : length);
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 1, BossTitleExec);
    if (task == nullptr) return nullptr;
    auto* w = static_cast<BossTitleWork*>(AllocMemoryZero(1, sizeof(BossTitleWork)));
    char* copy = static_cast<char*>(AllocMemoryZero(1, static_cast<uint32_t>(count) + 1));
    // Asks for at least one frame, so an empty name does not request a block of no size.
    auto* frames = static_cast<SpriteFrame*>(AllocMemoryZero(count > 0 ? count : 1, sizeof(SpriteFrame)));
    // Nothing is attached to the task yet and its destructor is not set, so each block that was
    // obtained has to be freed here.
    if (w == nullptr || copy == nullptr || frames == nullptr || task->smallWork == nullptr) {
        if (w != nullptr) FreeMemory(w);
        if (copy != nullptr) FreeMemory(copy);
        if (frames != nullptr) FreeMemory(frames);
        FreeTask(task);
        return nullptr;
    }
    std::memcpy(copy, name, static_cast<size_t>(count));
    for (int8_t i = 0; i < count; ++i) {
        const int32_t k = BossTitleGlyph(copy[i]);
        // The texture is a grid of 32-pixel cells, eight to a row. 'B' is cell 11, column 3 of row
        // 1, so it covers (96, 32) to (127, 63).
        const auto left = static_cast<int16_t>(k % 8 * 32), top = static_cast<int16_t>(k / 8 * 32);
        frames[i] = {32, 32, 0, 0, left, top, static_cast<int16_t>(left + 31), static_cast<int16_t>(top + 31), 0, 0};
    }
    *w = {copy, count, 0, frames};
    titleRecord(task) = w;
    task->destructor = freeTitle;
    TaskWork* tw = task->work;
    // A negative x asks for centring about 320: ten letters are 320 wide and start at 160.
    tw->position.x = x < 0 ? static_cast<float>(320 - count * 32 / 2) : static_cast<float>(x);
    tw->position.y = static_cast<float>(y);
    // The countdown is reduced before it is tested, so the extra one lets a delay of 0 show the
    // first letter on the first pass.
    countdown(tw) = delay + 1;
    return task;
}

void BossTitleExec(Task* task) {
    TaskWork* tw = task->work;
    BossTitleWork* w = BossTitleWorkOf(task);
    if (w == nullptr) {
        FreeTask(task);
        return;
    }
    switch (tw->mode) {
    case kTitleStart:
        // Noted once, so the letter sound stays the same if the current level changes while the
        // title runs.
        titleLevel = static_cast<uint16_t>(CurrentLevel & 0xFF);
        titleAct = static_cast<uint16_t>(CurrentAct & 0xFF);
        tw->mode = kTitleTyping;
        [[fallthrough]];
    case kTitleTyping:
        if (--countdown(tw) == 0) {
            ++w->lettersShown;
            // The count has just been raised, so the new letter is at one less. Spaces appear
            // silently.
            if (w->name[w->lettersShown - 1] != ' ') PlaySound(letterSound(), nullptr, 0, 0);
            if (w->lettersShown < w->letterCount) {
                countdown(tw) = kLetterPasses;
            } else {
                // The colour is shared and a finished fade leaves its alpha at or below zero, so
                // it is set back to 1 before this title's own fade.
                titleColour.a = 1.0f;
                tw->mode = kTitleFull;
            }
        }
        break;
    case kTitleFull:
        countdown(tw) = kHoldPasses;
        tw->mode = kTitleHolding;
        break;
    case kTitleHolding:
        if (--countdown(tw) == 0) tw->mode = kTitleFading;
        break;
    case kTitleFading:
        titleColour.a -= kFadeStep;
        // Reached after about 30 passes. This pass draws nothing, and the next one frees the
        // record and the task.
        if (titleColour.a <= 0.0f) {
            tw->mode = kTitleDone;
            return;
        }
        break;
    default:
        freeTitle(task);
        FreeTask(task);
        return;
    }
    drawTitle(tw, w);
}
