/*
 * Plays a bonus mode's name as a show driven by one countdown. Each drawn frame the announcement
 * task lowers the count, and Step turns its value into fades, flags and underline growth; the task
 * is then placed before the camera, its letter children run and the display draws the result. Each
 * child draws its flying sprite and raises a count in the parent's work, which tells the display
 * how many 3D letters to draw. The display changes none of this state, so calling it alone
 * advances nothing.
 */
#include "stages/jackorra/bonus_announcement.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/blend.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"
#include "stages/jackorra/jackorra.h"

BonusLetterModels BonusLetterModelSet{};

namespace {

constexpr float kLetterSpacing = 10.0f;

// A name's letters side by side, centred, each flying in at full size.
constexpr BonusWord Word(const char* text) {
    BonusWord w{};
    while (text[w.length] != '\0' && w.length < kMaxWordLength) ++w.length;
    // Offsets are taken from the middle of the word: JACKPOTS! has 9 letters, which stand at -40,
    // -30 and so on up to 40.
    for (int i = 0; i < w.length; ++i)
        w.letters[i] = {text[i], (static_cast<float>(i) - static_cast<float>(w.length - 1) / 2.0f) * kLetterSpacing,
                        0.0f, 1.0f};
    return w;
}

constexpr int16_t kTableAStamp = Level::Jackorra * 256 + JackorraAct::TableA;
// Countdown values at which Step changes what it does. The count falls, so they have to stay in
// descending order.
constexpr uint8_t kLettersAt = 70, kUnderlineAt = 12, kFadeAt = 8, kHideAt = 5, kFadeOutAt = 4;
constexpr int kLetterShownAfter = 3, kLetterFrames = 8;
constexpr float kCameraOffset = 4.0f, kModelScale = 0.03f;
constexpr float kFlashDepth = -5.0f, kLetterDepth = 22047.0f;
constexpr float kLetterStep = 2.8f;

// The letter child: which letter in spareByteA, its wait in spareByteB, the
// frames it has shown in subMode.
uint8_t& LetterIndex(TaskWork* tw) { return tw->spareByteA; }
uint8_t& LetterWait(TaskWork* tw) { return tw->spareByteB; }
uint8_t& LetterFrame(TaskWork* tw) { return tw->subMode; }
// The announcement's own work uses two of the letter's bytes differently: spareByteB is the
// countdown, and subMode counts the letters whose models are shown.
uint8_t& Countdown(TaskWork* tw) { return tw->spareByteB; }
uint8_t& LettersShown(TaskWork* tw) { return tw->subMode; }

int ModeOf(const TaskWork* tw) {
    const int mode = tw->mode;
    // A mode out of range falls back to the first word instead of reading past the table.
    return mode >= 0 && mode < kBonusModeCount ? mode : 0;
}

int LetterModel(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return 26;
}

void GrowUnderline(TaskWork* tw, float x, float y) {
    tw->scale.x += x;
    tw->scale.y += y;
}

void StartLetters(Task* task) {
    TaskWork* tw = task->work;
    tw->flags |= AnnouncementFlag::Letters;
    const BonusWord& w = BonusWords[ModeOf(tw)];
    for (int i = 0; i < w.length; ++i) {
        Task* letter = CreateChildTask(kTaskWork, BonusLetterExec, task);
        if (letter == nullptr) continue;
        LetterIndex(letter->work) = static_cast<uint8_t>(i);
        // Letters start two passes apart and so finish in order. The display relies on that, since
        // it draws the first so many letters of the word.
        LetterWait(letter->work) = static_cast<uint8_t>(2 * i);
    }
}

// One step of the announcement by its countdown before it is lowered.
void Step(Task* task, uint8_t c) {
    TaskWork* tw = task->work;
    float& alpha = AnnouncementAlpha(tw);
    float& grey = AnnouncementGrey(tw);
    // The six passes from 75 to 70 add 0.6 to alpha in all; 6 and 5 add another 0.5, and 4 to 1
    // take 0.8 off again.
    if (c > kLettersAt) {
        alpha += 0.1f;
    } else if (c == kLettersAt) {
        alpha += 0.1f;
        StartLetters(task);
    } else if (c > kUnderlineAt) {
        // the name holds
    } else if (c > kFadeAt) {
        if (c == kUnderlineAt) tw->flags |= AnnouncementFlag::Underline;
        GrowUnderline(tw, 0.25f, 0.025f);
    } else if (c > kFadeOutAt) {
        // Name and underline go on the last brightening pass, so the fade-out from 4 on uncovers
        // the scene without them.
        if (c == kHideAt) tw->flags &= ~(AnnouncementFlag::Letters | AnnouncementFlag::Underline);
        if (c <= 6) alpha += 0.25f;
        grey += 0.25f;
        GrowUnderline(tw, 0.05f, 0.8f);
    } else {
        alpha -= 0.2f;
    }
}

// In front of the camera, tilted with its line of sight.
void FaceCamera(TaskWork* tw) {
    const Vec3& e = CameraData.position;
    const Vec3& t = CameraData.target;
    // Only the pitch is followed, from the y and z differences. For a level view down -z the
    // arctangent is a half turn, so a is 0 and the name stands 4 units ahead at eye height.
    const int32_t a = 32768 - AngleOfAtan2(t.y - e.y, t.z - e.z);
    tw->rotation.x = a;
    tw->position = {e.x, e.y + kCameraOffset * kvSin(a), e.z - kCameraOffset * kvCos(a)};
}

} // namespace

const BonusWord BonusWords[kBonusModeCount] = {Word("JACKPOTS!"), Word("SHOWER!"),    Word("GATERUSH"),
                                               Word("DOUBLEPLAY"), Word("FREEBALL"), Word("MULTIBONUS!")};

float& AnnouncementAlpha(TaskWork* tw) { return tw->objectFloat; }
float& AnnouncementGrey(TaskWork* tw) { return tw->workFloatA; }

// The mode has to be in the work before this runs. The first pass is taken at once and may free
// the task, so nothing can follow that call.
void InitBonusAnnouncement(Task* task) {
    TaskWork* tw = task->work;
    Countdown(tw) = kAnnouncementPasses;
    tw->flags |= AnnouncementFlag::Flash;
    task->exec = BonusAnnouncementExec;
    task->display = BonusAnnouncementDisplay;
    task->destructor = NullFunction;
    BonusAnnouncementExec(task);
}

void BonusAnnouncementExec(Task* task) {
    TaskWork* tw = task->work;
    if (CurrentLevel * 256 + (CurrentAct & 0xFF) != kTableAStamp) {
        FreeTask(task);
        return;
    }
    // Lets the countdown go by drawn frames, not logic passes. The act test above still runs on
    // every pass.
    if (LogicPassesLeft != 0) return;
    const uint8_t c = Countdown(tw);
    if (c == 0) {
        FreeTask(task);
        return;
    }
    Countdown(tw) = static_cast<uint8_t>(c - 1);
    // Step may create the letters, so it comes before the children run; the first letter then
    // flies in the same pass.
    Step(task, c);
    FaceCamera(tw);
    RunChildTasks(task);
    BonusAnnouncementDisplay(task);
}

void BonusAnnouncementDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (tw->flags & AnnouncementFlag::Flash) {
        const float grey = AnnouncementGrey(tw);
        SetMaterial(AnnouncementAlpha(tw), grey, grey, grey);
        Sprite flash{{0, 0, 0}, 80.0f * ScreenScaleX, 60.0f * ScreenScaleY, 0, BonusLetterModelSet.flyingTexlist,
                     BonusLetterModelSet.flyingFrames};
        if (flash.frames != nullptr) LateDrawSpriteOnTop(&flash, 0, kFlashDepth, 34);
        ResetMaterial();
    }
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, kModelScale, kModelScale, kModelScale);
    const BonusWord& w = BonusWords[ModeOf(tw)];
    if (tw->flags & AnnouncementFlag::Letters) {
        for (int i = 0; i < LettersShown(tw) && i < w.length; ++i) {
            ObjectNode* model = BonusLetterModelSet.letters[LetterModel(w.letters[i].letter)];
            if (model == nullptr) continue;
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, w.letters[i].x, w.letters[i].y, 0.0f);
            DrawObject(model);
            kvPopMatrix1();
        }
    }
    if ((tw->flags & AnnouncementFlag::Underline) && BonusLetterModelSet.underline != nullptr) {
        // Multiplies onto kModelScale, which is still in the matrix; depth grows with the width.
        kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
        DrawObject(BonusLetterModelSet.underline);
    }
    kvPopMatrix1();
}

// A flying letter: after its wait, eight frames of its sprite at its place
// on the screen; the 3D letter shows from its third.
void BonusLetterExec(Task* task) {
    TaskWork* tw = task->work;
    if (LetterWait(tw) != 0) {
        --LetterWait(tw);
        return;
    }
    TaskWork* parent = task->parent != nullptr ? task->parent->work : nullptr;
    const BonusWord& w = BonusWords[parent != nullptr ? ModeOf(parent) : 0];
    const BonusLetter& l = w.letters[LetterIndex(tw) < w.length ? LetterIndex(tw) : 0];
    const uint8_t frame = LetterFrame(tw)++;
    if (BonusLetterModelSet.flyingFrames != nullptr) {
        // Places are worked out on a 640 by 480 screen and then scaled: a letter at x = -40 gives
        // 320 - 112 = 208. Screen y runs down, hence the minus.
        Sprite s{{(l.x * kLetterStep + 320.0f) * ScreenScaleX, (240.0f - l.y * kLetterStep) * ScreenScaleY, 0.0f},
                 l.spriteScale, l.spriteScale, 0, BonusLetterModelSet.flyingTexlist,
                 BonusLetterModelSet.flyingFrames};
        SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
        SetBlendMode(BlendSlot::Destination, BlendFactor::One);
        LateDrawSpriteOnTop(&s, frame, kLetterDepth, 32);
    }
    // The model appears while five more sprite frames are still to come. The frame count goes on
    // even without sprite frames, so the 3D letters still show up.
    if (frame + 1 == kLetterShownAfter && parent != nullptr) ++LettersShown(parent);
    if (frame + 1 >= kLetterFrames) FreeTask(task);
}
