/*
 * Runs one menu dialog at a time, from its opening animation through cursor movement to the chosen
 * entry. CreateMenuDialogTask must come first: it allocates the shared block and the task whose
 * step advances it and whose display callback draws it. OpenMenuDialogEx or ShowMenuDialog then
 * fills the block from a definition, and callers poll GetMenuDialogResult until the closing
 * animation has ended. The step writes scales, colours and cursor into the block, and DrawDialog
 * only reads them, so drawing shows whatever the last step left.
 */
#include "events/menu_dialog.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/frame.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "platform/kv/math.h"
#include "platform/sound/sound_effects.h"

namespace {

// The task and its block are set and cleared together; a null Dialog means there is nothing to
// step, draw or ask.
Task* DialogTask = nullptr;
MenuDialogWork* Dialog = nullptr;
// The block lives in the game heap: a rebuilt heap has taken the dialog along.
uint32_t DialogGeneration = 0;

// Drops the pointers without freeing them, because the memory went with the old heap. Call it
// before the pointers are tested, or a block of an earlier heap generation would pass for a live
// one.
void ForgetStaleDialog() {
    if (Dialog != nullptr && DialogGeneration != GameHeapGeneration()) {
        Dialog = nullptr;
        DialogTask = nullptr;
    }
}

// Both scale tables have this many rows, and a counter that reaches it ends the animation.
constexpr int kAnimationSteps = 16;
constexpr uint16_t kCloseWaitFrames = 4;
constexpr int32_t kPulseStep = 728;
constexpr uint32_t kHighlightRed = 0xFFFF0000;
constexpr uint32_t kBaseBlue = 0xFF0000FF;
constexpr uint32_t kBaseCyan = 0xFF12B4FF;
constexpr uint32_t kDimmedColour = 0x30B0B0B0;
constexpr uint16_t kMaxFramesSinceMove = 32767;

// Pad bits the dialog reads.
constexpr uint32_t kPadLeft = 0x40, kPadRight = 0x80, kPadUp = 0x10, kPadDown = 0x20;
// Confirm and cancel each hold two bits, and either bit alone passes the & test.
constexpr uint32_t kPadConfirm = 0x0C, kPadCancel = 0x402;

// Swells past full size to 1.2 at the seventh step, dips to 0.9 and settles at 1.0.
constexpr float kOpenScale[kAnimationSteps] = {0.2f, 0.4f, 0.6f, 0.8f, 0.96f, 1.12f, 1.2f, 1.16f,
                                               1.11f, 1.05f, 0.99f, 0.94f, 0.9f, 0.95f, 0.98f, 1.0f};
// Pairs of x and y scale: the dialog first flattens and widens, then turns narrow and tall, then
// vanishes. The zero rows at the end draw nothing, as DrawDialog returns on a zero scale.
constexpr float kCloseScale[kAnimationSteps][2] = {
    {1.08f, 0.94f}, {1.19f, 0.85f}, {1.28f, 0.7f}, {1.35f, 0.5f}, {1.4f, 0.3f}, {1.2f, 0.5f},
    {1.0f, 0.75f},  {0.8f, 1.0f},   {0.6f, 1.4f},  {0.5f, 1.85f}, {0.4f, 1.4f}, {0.25f, 1.0f},
    {0.14f, 0.5f},  {0.0f, 0.0f},   {0.0f, 0.0f},  {0.0f, 0.0f}};

// Per kind: base colour, previous and next buttons (0 = the kind moves
// otherwise), icon kind B, whether the cursor entry is drawn larger.
struct DialogKind {
    uint32_t baseColour;
    uint32_t previous, next;
    bool iconB;
    bool cursorLarger;
};
constexpr DialogKind kKinds[6] = {
    {kBaseBlue, kPadLeft, kPadRight, false, true},
    {kBaseCyan, kPadUp, kPadDown, true, true},
    {kBaseBlue, 0, 0, false, false},
    {kBaseBlue, 0, 0, false, false},
    {kBaseCyan, kPadUp, kPadDown, true, false},
    {kBaseBlue, kPadLeft, kPadRight, false, false},
};
// The two kinds whose rows carry no buttons: MoveCursor sends them to NearestInDirection and
// ThreeEntryMove instead.
constexpr int kKindNearest = 2, kKindThree = 3;

// A missing definition or a kind of 6 and above falls back to row 0, so the table is never read
// past its end.
const DialogKind& KindOf(const MenuDialogWork* w) {
    const uint32_t kind = w->definition != nullptr ? w->definition->kind : 0;
    return kKinds[kind < 6 ? kind : 0];
}

int EntryCount(const MenuDialogWork* w) {
    return w->definition != nullptr && w->definition->entryCount > 0 ? w->definition->entryCount : 0;
}

void PlayDialogSound(const MenuDialogWork* w, int which) {
    if (w->definition == nullptr || w->definition->sounds == nullptr) return;
    PlaySound(w->definition->sounds[which], nullptr, 0, 0);
}

// The list ends at the first negative value, so entries after a -1 are not seen.
bool IsDisabled(const MenuDialogWork* w, int entry) {
    for (int i = 0; i < kMenuDialogMaxDisabled && w->disabled[i] >= 0; ++i) {
        if (w->disabled[i] == entry) return true;
    }
    return false;
}

// Choosable: not disabled, or the always-allowed entry.
bool IsChoosable(const MenuDialogWork* w, int entry) {
    return entry == w->alwaysAllowed || !IsDisabled(w, entry);
}

// A zero scale hides the dialog and a -1 in the first slot empties the disabled list. Cursor,
// state and definition are left alone, which lets the result still be read after closing.
void ResetDialogBlock(MenuDialogWork* w) {
    w->scaleX = w->scaleY = 0.0f;
    w->counter = 0;
    w->framesSinceMove = 0;
    w->cursorZoom = 1.0f;
    w->disabled[0] = -1;
    // Each opening comes through here, so a caller's value for alwaysAllowed lasts only if it is
    // written after the open call.
    w->alwaysAllowed = -1;
}

void SetDisabledEntries(MenuDialogWork* w, const int8_t* disabled) {
    int n = 0;
    if (disabled != nullptr) {
        // Stops one short of the array's size to keep room for the closing -1; a null list leaves
        // n at 0 and so stores an empty one.
        for (; n < kMenuDialogMaxDisabled - 1 && disabled[n] >= 0; ++n) w->disabled[n] = disabled[n];
    }
    w->disabled[n] = -1;
}

// Starting at the initial entry, each disabled entry met moves the cursor on
// by one, once per entry of the dialog.
void PlaceCursor(MenuDialogWork* w, int initial) {
    // With 3 entries, a start at 1 and entries 1 and 2 disabled, the cursor goes 1, 2, 0 and stays
    // at 0. If all are disabled it wraps round to where it began.
    const int count = EntryCount(w);
    int cursor = initial;
    for (int i = 0; i < count; ++i) {
        if (IsChoosable(w, cursor)) break;
        cursor = cursor + 1 < count ? cursor + 1 : 0;
    }
    w->cursor = static_cast<int8_t>(cursor);
}

void BeginDialog(const MenuDialogDefinition* definition, uint8_t initial, const int8_t* disabled) {
    MenuDialogWork* w = Dialog;
    w->definition = definition;
    // The order matters: the reset empties the disabled list, so the new list is copied after it,
    // and PlaceCursor reads that list last.
    ResetDialogBlock(w);
    w->fade = 0xFFFFFFFF;
    w->pulseSpeed = 1;
    SetDisabledEntries(w, disabled);
    PlaceCursor(w, initial);
}

// Table rows to advance per step: 1 for a pass count up to 3, 2 for 4, so slower frames skip rows
// and the animation keeps its pace.
uint16_t AnimationAdvance() {
    return static_cast<uint16_t>(LogicPassCount <= 1 ? 1 : LogicPassCount / 2);
}

// Kind 2: the nearest entry lying more than 5 units in the pressed direction,
// with vertical distances counting double.
int NearestInDirection(const MenuDialogWork* w, uint32_t pressed) {
    // Disabled entries are not passed over here: the cursor may rest on one, and OpenInput then
    // refuses to confirm it.
    const MenuDialogEntry* e = w->definition->entries;
    const int count = EntryCount(w);
    const int from = w->cursor;
    int best = from;
    float bestDistance = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (i == from) continue;
        const float dx = e[i].x - e[from].x, dy = e[i].y - e[from].y;
        bool lies = false;
        if (pressed & kPadLeft) lies = dx < -5.0f;
        else if (pressed & kPadRight) lies = dx > 5.0f;
        else if (pressed & kPadUp) lies = dy < -5.0f;
        else if (pressed & kPadDown) lies = dy > 5.0f;
        if (!lies) continue;
        // An entry 10 to the side and level scores 100; one 8 to the side and 4 down scores 64 +
        // 64 = 128 and loses.
        const float d = dx * dx + (2.0f * dy) * (2.0f * dy);
        // best still equal to from means nothing has been found yet, so the first candidate is
        // taken whatever its distance. On a tie the lower index stays.
        if (best == from || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Answers with fixed indices and never looks at the entry count, so this kind needs three entries.
// Up moves only from entry 2; from 1 it leaves the cursor where it is.
int ThreeEntryMove(int cursor, uint32_t pressed) {
    if ((pressed & kPadRight) && cursor != 1) return 1;
    if (pressed & kPadLeft) return 0;
    if ((pressed & kPadUp) && cursor == 2) return 0;
    if (pressed & kPadDown) return 2;
    return cursor;
}

// The previous or next choosable entry; the cursor stays when there is none.
int StepToEnabled(const MenuDialogWork* w, int cursor, int direction) {
    const int count = EntryCount(w);
    // Stops at either end without wrapping round.
    for (int i = cursor + direction; i >= 0 && i < count; i += direction) {
        if (IsChoosable(w, i)) return i;
    }
    return cursor;
}

int MoveCursor(const MenuDialogWork* w, uint32_t pressed) {
    const uint32_t kind = w->definition->kind;
    if (kind == kKindNearest) {
        return (pressed & (kPadLeft | kPadRight | kPadUp | kPadDown)) ? NearestInDirection(w, pressed) : w->cursor;
    }
    if (kind == kKindThree) return ThreeEntryMove(w->cursor, pressed);
    const DialogKind& k = KindOf(w);
    if ((pressed & k.previous) && w->cursor > 0) return StepToEnabled(w, w->cursor, -1);
    if ((pressed & k.next) && w->cursor < EntryCount(w) - 1) return StepToEnabled(w, w->cursor, 1);
    return w->cursor;
}

// The counter must restart at 0 here, since CloseWait counts its frames with it.
void StartClosing(MenuDialogWork* w, int sound) {
    w->counter = 0;
    w->state = MenuDialogState::CloseWait;
    PlayDialogSound(w, sound);
}

// The dialog reads the controller port itself, with the stick's directions:
// its callers take the player's own input away while it is up.
void OpenInput(MenuDialogWork* w) {
    const uint32_t pressed = DirectionPressed[0];
    const int moved = MoveCursor(w, pressed);
    // A move uses up the frame: a confirm or cancel pressed in the same frame is dropped by the
    // return below.
    if (moved != w->cursor) {
        w->cursor = static_cast<int8_t>(moved);
        w->framesSinceMove = 0;
        w->cursorZoom = 1.5f;
        PlayDialogSound(w, MenuDialogSound::Move);
        return;
    }
    if ((pressed & kPadConfirm) && IsChoosable(w, w->cursor)) {
        StartClosing(w, w->cursor == w->definition->cancelEntry ? MenuDialogSound::Cancel : MenuDialogSound::Confirm);
    } else if (pressed & kPadCancel) {
        // Cancel puts the cursor on the cancel entry, since the cursor is what GetMenuDialogResult
        // reports. Unlike confirm, it does not ask whether that entry is choosable.
        w->cursor = w->definition->cancelEntry;
        StartClosing(w, MenuDialogSound::Cancel);
    }
    // Stops counting at the limit, so a dialog left alone for long never wraps back to a small
    // count.
    if (w->framesSinceMove < kMaxFramesSinceMove) ++w->framesSinceMove;
}

void RestoreDrawingState() {
    FadeColor = 0;
    SetClearColor(0xFF000000, 0xFF000000, 0xFF000000);
    SetDrawColor(0xFFFFFFFF);
    SetDrawFade(0xFFFFFFFF);
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void MenuDialogStep(Task*) {
    MenuDialogWork* w = Dialog;
    if (w == nullptr) return;
    StepZoomInEffect(w);
    // Both colours are set afresh on each step; only the Open state then replaces the highlight
    // with its pulsing mix.
    w->highlightColour = kHighlightRed;
    w->baseColour = KindOf(w).baseColour;
    switch (w->state) {
    case MenuDialogState::Idle:
        ResetDialogBlock(w);
        break;
    case MenuDialogState::Opening:
        // The index is clamped because the advance can be more than one row.
        w->scaleX = w->scaleY = kOpenScale[w->counter < kAnimationSteps ? w->counter : kAnimationSteps - 1];
        w->counter = static_cast<uint16_t>(w->counter + AnimationAdvance());
        if (w->counter >= kAnimationSteps) {
            // StepZoomInEffect has been turning the angle during the opening too; zeroing it
            // starts the pulse from the same phase each time.
            w->pulseAngle = 0;
            w->state = MenuDialogState::Open;
        }
        break;
    case MenuDialogState::Open: {
        w->scaleX = w->scaleY = 1.0f;
        // Brings the cosine from -1..1 into 0..1 for the colour mix; angle 0 gives 1.
        const float t = (kvCos(static_cast<Angle>(w->pulseSpeed * w->pulseAngle)) + 1.0f) / 2.0f;
        w->highlightColour = LerpColorARGB(w->baseColour, kHighlightRed, t);
        if (w->definition != nullptr && EntryCount(w) > 0) OpenInput(w);
        break;
    }
    case MenuDialogState::CloseWait:
        // Counts steps, not logic passes: from 0, the fourth step goes on to Closing.
        // CloseMenuDialog enters with the counter already full, so its wait ends on the next step.
        if (++w->counter >= kCloseWaitFrames) {
            w->counter = 0;
            w->state = MenuDialogState::Closing;
            PlayDialogSound(w, MenuDialogSound::Close);
        }
        break;
    case MenuDialogState::Closing: {
        const int i = w->counter < kAnimationSteps ? w->counter : kAnimationSteps - 1;
        w->scaleX = kCloseScale[i][0];
        w->scaleY = kCloseScale[i][1];
        w->counter = static_cast<uint16_t>(w->counter + AnimationAdvance());
        if (w->counter >= kAnimationSteps) {
            // The reset zeroes the scales, so nothing is drawn once the state is Closed, while the
            // cursor keeps the answer.
            ResetDialogBlock(w);
            w->state = MenuDialogState::Closed;
        }
        break;
    }
    // A Closed dialog lands here, and the drawing state is put back on every step for as long as
    // it stays so.
    default:
        RestoreDrawingState();
        break;
    }
}

// Layers are set around the definition's depth: frame at +4, icons at +1, entry textures at 0 and
// the cursor highlight at -1.
void DrawDialog(const MenuDialogWork* w) {
    const MenuDialogDefinition* d = w->definition;
    if (d == nullptr || w->scaleX == 0.0f || w->scaleY == 0.0f) return;
    const float cx = d->centreX * ScreenScaleX, cy = d->centreY * ScreenScaleY;
    // These carry the screen scale as well as the animation's, so entry offsets shrink towards the
    // centre while the dialog opens or closes.
    const float sx = w->scaleX * ScreenScaleX, sy = w->scaleY * ScreenScaleY;
    // The frame's two colours come from the definition; the pulsing highlight colour in the block
    // is for the cursor's entry.
    DrawDialogFrame(cx, cy, d->depth + 4.0f, d->frameWidth * sx, d->frameHeight * sy, d->highlightColour,
                    d->frameColour);
    if (d->callback != nullptr) {
        // The callback gets a centre already in screen units but the bare animation scales, so it
        // has to apply the screen scale itself.
        const MenuDialogCallbackArgs args{cx, cy, d->depth, w->scaleX, w->scaleY, w->framesSinceMove};
        d->callback(&args);
    }
    const DialogKind& kind = KindOf(w);
    const int count = EntryCount(w);
    for (int i = 0; i < count; ++i) {
        const MenuDialogEntry& e = d->entries[i];
        // Left without the screen scale, because the icon functions multiply it in themselves; the
        // texture call below adds it by hand.
        float ex = d->entryScaleX * w->scaleX, ey = d->entryScaleY * w->scaleY;
        if (i == w->cursor && kind.cursorLarger) {
            ex *= 1.2f;
            ey *= 1.2f;
        }
        // The last entry of this kind is a tall, narrow panel: 0.8 of the usual width and 3.5
        // times the height.
        if (d->kind == static_cast<uint32_t>(kKindThree) && i == count - 1) {
            ex *= 0.8f;
            ey *= 3.5f;
        }
        uint32_t colour = w->baseColour;
        if (i == w->alwaysAllowed || IsDisabled(w, i)) colour = kDimmedColour;
        else if (i == w->cursor) colour = w->highlightColour;
        const float x = cx + e.x * sx, y = cy + e.y * sy;
        if (kind.iconB) DrawDialogIconB(x, y, d->depth + 1.0f, ex, ey, colour);
        else DrawDialogIconA(x, y, d->depth + 1.0f, ex, ey, colour);
        if (d->texlist != nullptr) {
            SetTexlist(d->texlist);
            SetDrawColor(0xFFFFFFFF);
            DrawTexture2DScaled(e.texture, x, y, d->depth, ex * ScreenScaleX, ey * ScreenScaleY);
        }
    }
    // The cursor can lie outside the entries, for instance after an initial entry beyond the
    // count, so it is checked before it indexes them.
    if (count > 0 && w->cursor >= 0 && w->cursor < count) {
        const MenuDialogEntry& e = d->entries[w->cursor];
        // The size follows the cursor zoom and not the opening scale; only the position moves with
        // the animation.
        float zx = d->entryScaleX * w->cursorZoom, zy = d->entryScaleY * w->cursorZoom;
        if (d->kind == static_cast<uint32_t>(kKindThree) && w->cursor == count - 1) {
            // The tall entry's factors enlarged by 1.2: 0.8 becomes 0.96 and 3.5 becomes 4.2.
            zx *= 0.96f;
            zy *= 4.2f;
        }
        // Half strength marks a cursor resting on an entry that cannot be confirmed.
        const uint32_t alpha = IsChoosable(w, w->cursor) ? w->cursorAlpha : w->cursorAlpha / 2u;
        DrawDialogHighlight(cx + e.x * sx, cy + e.y * sy, d->depth - 1.0f, zx, zy, alpha);
    }
}

void MenuDialogDisplay(Task*) {
    if (Dialog != nullptr) DrawDialog(Dialog);
}

void MenuDialogDestructor(Task*) {
    FreeMemory(Dialog);
    Dialog = nullptr;
    DialogTask = nullptr;
}

} // namespace

uint32_t LerpColorARGB(uint32_t a, uint32_t b, float t) { return LerpARGB(0, a, b, t); }

// The pulse turns by a fixed step per call, while the zoom shrinks by 0.025 per logic pass: from
// 1.5 it takes 20 passes to reach 1.
void StepZoomInEffect(MenuDialogWork* w) {
    w->pulseAngle += kPulseStep;
    const float passes = static_cast<float>(LogicPassCount > 0 ? LogicPassCount : 1);
    w->cursorZoom = w->cursorZoom > 1.0f ? w->cursorZoom - 0.025f * passes : 1.0f;
    if (w->cursorZoom < 1.0f) w->cursorZoom = 1.0f;
    // Fades the highlight in as it shrinks: zoom 1.5 gives alpha 0, 1.125 gives 127 and 1.0 gives
    // 255.
    const float alpha = (1.0f - std::sqrt(2.0f * (w->cursorZoom - 1.0f))) * 255.0f;
    // A zoom above 1.5 would make alpha negative, so it is held at 0 before the cast to a byte.
    w->cursorAlpha = static_cast<uint8_t>(alpha < 0.0f ? 0.0f : alpha);
}

// Takes the centre and a size already in screen units, unlike the icon and highlight functions,
// which scale theirs.
void DrawDialogFrame(float x, float y, float depth, float width, float height, uint32_t top, uint32_t bottom) {
    SetDrawColors4(top, bottom, top, bottom);
    DrawGradientWindow(x - width / 2.0f, y - height / 2.0f, depth, width, height);
    ResetDrawColor();
}

// Icon backgrounds: kind A a rounded panel, kind B a wider, flatter bar.
void DrawDialogIconA(float x, float y, float depth, float scaleX, float scaleY, uint32_t colour) {
    const float w = 64.0f * scaleX * ScreenScaleX, h = 64.0f * scaleY * ScreenScaleY;
    SetDrawColor(colour);
    DrawGradientWindow(x - w / 2.0f, y - h / 2.0f, depth, w, h);
    ResetDrawColor();
}

void DrawDialogIconB(float x, float y, float depth, float scaleX, float scaleY, uint32_t colour) {
    const float w = 256.0f * scaleX * ScreenScaleX, h = 64.0f * scaleY * ScreenScaleY;
    SetDrawColor(colour);
    DrawGradientWindow(x - w / 2.0f, y - h / 2.0f, depth, w, h);
    ResetDrawColor();
}

void DrawDialogHighlight(float x, float y, float depth, float scaleX, float scaleY, uint32_t alpha) {
    const float w = 72.0f * scaleX * ScreenScaleX, h = 72.0f * scaleY * ScreenScaleY;
    // Alpha goes into the top byte over white: 128 gives 0x80FFFFFF.
    SetDrawColor((alpha & 0xFF) << 24 | 0xFFFFFF);
    DrawGradientWindow(x - w / 2.0f, y - h / 2.0f, depth, w, h);
    ResetDrawColor();
}

MenuDialogWork* GetMenuDialogWork() {
    ForgetStaleDialog();
    return Dialog;
}

// Replaces a dialog that is already up. The new one stays Idle and invisible until it is opened;
// null means the block or the task could not be made, and then no dialog is left.
Task* CreateMenuDialogTask() {
    ForgetStaleDialog();
    if (DialogTask != nullptr) DestroyMenuDialogTask();
    auto* w = static_cast<MenuDialogWork*>(AllocMemoryZero(1, sizeof(MenuDialogWork)));
    if (w == nullptr) return nullptr;
    Task* t = CreateTask(0, 5, MenuDialogStep);
    if (t == nullptr) {
        FreeMemory(w);
        return nullptr;
    }
    t->display = MenuDialogDisplay;
    t->destructor = MenuDialogDestructor;
    Dialog = w;
    DialogTask = t;
    // Remembers which heap the block belongs to, for ForgetStaleDialog to compare.
    DialogGeneration = GameHeapGeneration();
    ResetDialogBlock(w);
    w->state = MenuDialogState::Idle;
    w->pulseSpeed = 1;
    return t;
}

void DestroyMenuDialogTask() {
    ForgetStaleDialog();
    if (DialogTask != nullptr) DestroyTask(DialogTask);
    // The task's destructor frees the block and nulls the pointer, so this test keeps it from
    // being freed twice.
    if (Dialog != nullptr) FreeMemory(Dialog);
    Dialog = nullptr;
    DialogTask = nullptr;
}

void OpenMenuDialog(const MenuDialogDefinition* definition) { OpenMenuDialogEx(definition, 0, nullptr); }

// Does nothing without a created dialog or a definition. On a dialog already open it starts over,
// with a new cursor and disabled list.
void OpenMenuDialogEx(const MenuDialogDefinition* definition, uint8_t initialEntry, const int8_t* disabled) {
    ForgetStaleDialog();
    if (Dialog == nullptr || definition == nullptr) return;
    BeginDialog(definition, initialEntry, disabled);
    Dialog->state = MenuDialogState::Opening;
    PlayDialogSound(Dialog, MenuDialogSound::Open);
}

void ShowMenuDialog(const MenuDialogDefinition* definition, uint8_t initialEntry, const int8_t* disabled) {
    ForgetStaleDialog();
    if (Dialog == nullptr || definition == nullptr) return;
    BeginDialog(definition, initialEntry, disabled);
    // Shows the dialog at full size with no animation or opening sound. The scales must follow
    // BeginDialog, whose reset zeroes them.
    Dialog->scaleX = Dialog->scaleY = 1.0f;
    Dialog->pulseAngle = 0;
    Dialog->state = MenuDialogState::Open;
}

// Gives 255 when there is no dialog, -1 until it has closed, then the cursor's entry index, which
// stays readable until the next opening.
int32_t GetMenuDialogResult() {
    ForgetStaleDialog();
    if (Dialog == nullptr) return 255;
    return Dialog->state < MenuDialogState::Closed ? -1 : Dialog->cursor;
}

// Returns 1 when the dialog is gone, closing or closed, and 0 when it has not reached Open yet;
// nothing has changed then and the caller has to ask again. The cursor stays put, so its entry
// becomes the result.
uint32_t CloseMenuDialog() {
    ForgetStaleDialog();
    if (Dialog == nullptr) return 1;
    if (Dialog->state == MenuDialogState::Open) {
        Dialog->state = MenuDialogState::CloseWait;
        // A full counter skips the wait: the next step counts 5, which passes the limit of 4, and
        // starts Closing.
        Dialog->counter = kCloseWaitFrames;
        return 1;
    }
    return Dialog->state > MenuDialogState::Open ? 1 : 0;
}

// This is the count of frames since the cursor last moved, not the block's animation counter.
uint16_t GetMenuDialogCounter() { return Dialog != nullptr ? Dialog->framesSinceMove : 0; }

// OpenInput counts on from the value given here, and the next cursor move sets it back to 0.
void SetMenuDialogCounter(uint16_t frames) {
    if (Dialog != nullptr) Dialog->framesSinceMove = frames;
}

// Steps the dialog by hand and takes the display callback off its task, so from then on it shows
// only where DrawMenuDialog is called.
void RunMenuDialogOnce() {
    ForgetStaleDialog();
    if (DialogTask == nullptr) return;
    MenuDialogStep(DialogTask);
    DialogTask->display = nullptr;
}

void DrawMenuDialog() {
    ForgetStaleDialog();
    if (Dialog == nullptr) return;
    // Drawn over the scene whatever its depth, then the default comes back.
    SetDefaultZCompare(7);
    RestoreZCompare();
    DrawDialog(Dialog);
    SetDefaultZCompare(1);
    RestoreZCompare();
}
