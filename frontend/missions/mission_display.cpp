/*
 * Keeps and draws three mission overlays, each with its own piece of file-wide state: the
 * countdown in MissionTime, the count display in MissionCount and the open text window in Text.
 * The countdown takes a limit while it is off, starts on request, and MissionTimerStep both counts
 * and draws it. The count display is armed by ShowMissionCount and moves on only inside
 * DrawMissionCount. A text window is one heap block plus a pixel buffer; opening one replaces the
 * last, and MissionTextStep fades, holds, redraws and finally frees it. All glyphs come from the
 * shared HUD textures, so nothing is queued while those are not loaded.
 */
#include "frontend/missions/mission_display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/main_loop.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "frontend/hud/hud.h"
#include "frontend/missions/mission_texts.h"
#include "objects/common/switches.h"
#include "platform/kv/math.h"
#include "platform/kv/primitives.h"

MissionTimer MissionTime;
MissionCountDisplay MissionCount;

// The count each mission needs, as the display shows it (0: no display).
static const uint8_t MissionCountTargets[60] = {
    10, 10, 10, 51, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5,  8,  5,  10, 10, 13,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5,  10, 5,  10,
    10, 10, 10, 10, 10, 10, 10, 10, 31, 10, 10, 3,  10, 13, 8,  10, 10, 36, 10, 10,
};

namespace {

// Frames of the common HUD pack for the mission displays.
constexpr int16_t kFrameAttr = 32;
constexpr int32_t kColonFrame = 10;
constexpr int32_t kSlashFrame = 11;
constexpr int32_t kTimeLabelLeftFrame = 12;
constexpr int32_t kTimeLabelRightFrame = 13;
constexpr SpriteFrame Glyph(int16_t w, int16_t h, int16_t texture) { return {w, h, 0, 0, 0, 0, 256, 256, texture, kFrameAttr}; }
// Entries 0 to 9 are the digits, so a decimal digit serves directly as its own frame number; the
// named frame constants index the rest.
const SpriteFrame MissionHudFrames[14] = {
    Glyph(16, 16, 0), Glyph(16, 16, 1), Glyph(16, 16, 2), Glyph(16, 16, 3), Glyph(16, 16, 4),
    Glyph(16, 16, 5), Glyph(16, 16, 6), Glyph(16, 16, 7), Glyph(16, 16, 8), Glyph(16, 16, 9),
    Glyph(16, 16, 10), Glyph(16, 16, 73), Glyph(128, 32, 20), Glyph(64, 32, 19),
};
constexpr uint32_t kSpriteAttr = 0x22;
constexpr float kTimerDepthBack = -1.001f;
constexpr float kTimerDepthFront = -1.0f;
constexpr float kSlashDepth = 22047.0f;

// Text window.
constexpr int32_t kLineHeight = 24;
constexpr int32_t kWindowX = 70;
constexpr int32_t kWindowBottom = 428;
constexpr int32_t kWindowWidth = 500;
constexpr uint32_t kWindowTexture = 0xD0000004;
constexpr uint32_t kCardBufferSize = 0x80800;
constexpr uint32_t kDismissButtons = 0x0002 | 0x0004 | 0x0400;
// Panel and text fade together and the panel decides the end: 128 / 8 is 16 passes, by which time
// the text stands at 16 * 15 = 240, not 255.
constexpr int32_t kPanelAlphaStep = 8;
constexpr int32_t kTextAlphaStep = 15;
constexpr int32_t kPanelAlphaFull = 128;

// One allocation holds both parts, and work.window points at the neighbouring member, so the block
// must not be moved or copied. The pixels are allocated separately.
struct OpenText {
    MissionTextWindow work;
    MessageWindow window;
};
// Null while no window is open. It owns the block and its pixels until CloseMissionText.
OpenText* Text; // one window at a time

float CentreX() { return 320.0f * ScreenScaleX; }
float Bottom() { return 480.0f * ScreenScaleY; }

// Position is in final screen pixels, so callers apply the screen scale. They also check that the
// HUD texture list exists before calling.
void QueueGlyph(float x, float y, float scale, int32_t frame, float depth) {
    Sprite s = {{x, y, 0.0f}, scale, scale, 0, GetHudFullTexlist(), MissionHudFrames};
    LateDrawScreenSprite(&s, frame, depth, kSpriteAttr, kLateLightSet0);
}

// Shows the two lowest decimal digits with a leading zero: 7 gives 0 and 7. A negative value would
// index before the first frame.
void QueuePair(float x, float y, int32_t value) {
    QueueGlyph(x, y, 1.0f, value / 10 % 10, kTimerDepthBack);
    QueueGlyph(x + 16.0f, y, 1.0f, value % 10, kTimerDepthFront);
}

// White, turning to a blue pulse under 30 seconds and a red-yellow flash under 15.
void SetTimerColour() {
    const MissionTimer& t = MissionTime;
    if (t.minutes >= 1 || t.seconds >= 30) {
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    // Six degrees a frame make a full circle in 60 frames, and the absolute value turns that into
    // two pulses a second: frame 15 gives 16384, a quarter turn, so 1; frame 30 gives a half turn,
    // so 0.
    const float pulse = std::fabs(kvSin(static_cast<Angle>(t.frames * 6 * 65536 / 360)));
    // Alpha comes first. Swinging blue moves the digits between yellow and white; below 15 seconds
    // green swings with blue at 0, between red and yellow.
    if (t.seconds >= 15) SetMaterial(1.0f, 1.0f, 1.0f, pulse);
    else SetMaterial(1.0f, 1.0f, pulse, 0.0f);
}

// Replaces only the top byte of each colour. The mask would wrap 256 round to 0, so values must
// already lie within 0 to 255.
void WindowAlphas(MessageWindow& w, int32_t panel, int32_t text) {
    w.panelColor = (w.panelColor & 0x00FFFFFFu) | static_cast<uint32_t>(panel & 0xFF) << 24;
    w.windowColor = (w.windowColor & 0x00FFFFFFu) | static_cast<uint32_t>(text & 0xFF) << 24;
}

// Needs an open window. The old text is cleared before the new one is set, and the upload is
// requested last so that it covers the finished text.
void LayOut() {
    MessageWindow& w = Text->window;
    ClearMessageWindow(&w);
    SetMessageWindowText(&w, GetMissionText(Text->work.text));
    RequestMessageWindowUpload(&w);
}

// A window block with a pixel buffer of at least size bytes; null when either fails.
OpenText* AllocText(uint32_t size) {
    // Zeroed memory starts the counter, the alphas and the state at 0, which is Layout.
    auto* t = static_cast<OpenText*>(AllocMemoryZero(1, sizeof(OpenText)));
    if (t == nullptr) return nullptr;
    t->work.pixels = AllocMemory(size);
    if (t->work.pixels == nullptr) {
        FreeMemory(t);
        return nullptr;
    }
    t->work.bufferSize = size;
    t->work.window = &t->window;
    return t;
}

// Newlines plus one, so an empty string still counts as one line and gets a window of normal
// height.
int32_t LineCount(const char* s) {
    int32_t n = 1;
    for (; *s != '\0'; ++s) n += *s == '\n';
    return n;
}

} // namespace

// ---- timer ----

void SetMissionTimeLimit(int32_t minutes, int32_t seconds, int32_t frames) {
    // A limit is accepted only while the timer is off; a running, frozen or just expired countdown
    // keeps its time.
    if (MissionTime.state != MissionTimerState::Off) return;
    MissionTime.minutes = static_cast<int8_t>(minutes);
    MissionTime.seconds = static_cast<int8_t>(seconds);
    MissionTime.frames = static_cast<int8_t>(frames);
}

// Works from any state and goes on from the time stored. The first step afterwards only switches
// to Counting, without using up a frame.
void StartMissionTimer() { MissionTime.state = MissionTimerState::StartRequested; }
uint8_t GetMissionTimerState() { return MissionTime.state; }

void ClearMissionTimer() {
    // Flag number 0 stands for no switch, so it is skipped. The number itself and the remaining
    // time are kept.
    if (MissionTime.switchFlag != 0) SetSwitchFlag(MissionTime.switchFlag, 0);
    MissionTime.state = MissionTimerState::Off;
}

void MissionTimerStep() {
    MissionTimer& t = MissionTime;
    switch (t.state) {
    case MissionTimerState::StartRequested: t.state = MissionTimerState::Counting; break;
    case MissionTimerState::Counting:
        // Borrows like a clock: 1:00:00 becomes 0:59:59. The signed fields are what lets the drop
        // below zero show. Expiry comes on the pass after 0:00:00 was reached, and the fields are
        // then put back to zero for the display.
        if (--t.frames < 0) {
            t.frames = 59;
            if (--t.seconds < 0) {
                t.seconds = 59;
                if (--t.minutes < 0) {
                    t.minutes = t.seconds = t.frames = 0;
                    t.state = MissionTimerState::RanOut;
                    t.endCounter = 60;
                }
            }
        }
        break;
    case MissionTimerState::RanOut:
        // The zeros stay up for 60 passes, counting the one that ran out; on the last decrement
        // the timer goes off before the draw.
        if (--t.endCounter == 0) t.state = MissionTimerState::Off;
        break;
    default: break;
    }
    DrawMissionTimer();
}

void DrawMissionTimer() {
    const MissionTimer& t = MissionTime;
    // Off and StartRequested draw nothing; Frozen and RanOut still show their time. This relies on
    // the numeric order of the states.
    if (t.state < MissionTimerState::Counting || GetHudFullTexlist() == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    const float cx = CentreX(), bottom = Bottom();
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    QueueGlyph(cx - 88.0f, bottom - 88.0f, 1.0f, kTimeLabelLeftFrame, kTimerDepthFront);
    QueueGlyph(cx + 40.0f, bottom - 88.0f, 1.0f, kTimeLabelRightFrame, kTimerDepthFront);
    SetTimerColour();
    const float y = bottom - 80.0f;
    // Eight cells of 16 pixels make 128, hence the start 64 left of the centre. Only the centre
    // follows the screen scale, not the offsets.
    float x = cx - 64.0f;
    QueuePair(x, y, t.minutes);
    QueueGlyph(x + 32.0f, y, 1.0f, kColonFrame, kTimerDepthFront);
    QueuePair(x + 48.0f, y, t.seconds);
    QueueGlyph(x + 80.0f, y, 1.0f, kColonFrame, kTimerDepthFront);
    // Converts sixtieths to hundredths for the last pair: frame 59 gives 98.
    QueuePair(x + 96.0f, y, static_cast<int32_t>(static_cast<float>(t.frames) * 1.6666666f));
    ResetMaterial();
}

// ---- count display ----

void ShowMissionCount(int32_t mission, int32_t count) {
    // Restarts the full display even in the middle of a fade. Count and mission are cut to 8 bits.
    MissionCount.state = MissionCountState::Shown;
    MissionCount.count = static_cast<uint8_t>(count);
    MissionCount.frameCounter = 0;
    MissionCount.mission = static_cast<uint8_t>(mission);
}

void DrawMissionCount() {
    MissionCountDisplay& c = MissionCount;
    // The range test must come first, because the mission number indexes the target table.
    if (c.mission >= 60 || MissionCountTargets[c.mission] == 0 || c.state == MissionCountState::Off) return;
    if (c.state == MissionCountState::Shown) {
        if (++c.frameCounter == 60) {
            c.state = MissionCountState::Fading;
            c.frameCounter = 0;
        }
        c.alpha = 1.0f;
    } else {
        // Alpha is taken before the counter rises: 1.0 on the first fading pass, 0.5 at counter
        // 10, nothing visible from about 20, though the state goes off only at 30.
        c.alpha = 1.0f - 0.05f * static_cast<float>(c.frameCounter);
        if (++c.frameCounter == 30) c.state = MissionCountState::Off;
    }
    // Tested after the counting, so the display runs out on time even while the textures are
    // missing.
    if (GetHudFullTexlist() == nullptr || c.alpha <= 0.0f) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetMaterial(c.alpha, 1.0f, 1.0f, 1.0f);
    const float sx = ScreenScaleX, sy = ScreenScaleY;
    float x = 192.0f * sx;
    const float y = 100.0f * sy;
    const int32_t count = c.count, target = MissionCountTargets[c.mission];
    // Both numbers take three digits with leading zeros: 7 of 10 reads 007/010.
    const int32_t glyphs[7] = {count / 100 % 10, count / 10 % 10, count % 10, kSlashFrame,
                               target / 100 % 10, target / 10 % 10, target % 10};
    for (int32_t g : glyphs) {
        QueueGlyph(x, y, 2.0f, g, g == kSlashFrame ? kSlashDepth : kTimerDepthBack);
        x += 32.0f * sx;
    }
    ResetMaterial();
}

// ---- text window ----

void OpenMissionMessage(int32_t text, int32_t hold) {
    // Must come first, since Text is the only pointer to the old block. If the allocation then
    // fails, no window is open.
    CloseMissionText();
    const int32_t lines = LineCount(GetMissionText(text));
    // Three lines give 3 * 24 + 12 = 84. The bottom edge stays at 428, so this window starts at
    // 344 and longer texts grow upward.
    const int32_t height = lines * kLineHeight + 12;
    const uint32_t size = static_cast<uint32_t>(height / 256 + 1) * 0x40040u;
    // The window never writes past its buffer, whatever the text.
    OpenText* t = AllocText(std::max(size, MessageWindowBufferSize(kWindowWidth, height)));
    if (t == nullptr) return;
    Text = t;
    t->work.text = static_cast<uint16_t>(text);
    t->work.hold = static_cast<uint16_t>(hold);
    OpenMessageWindow(&t->window, kWindowX, kWindowBottom - height, kWindowWidth, height, kWindowTexture,
                      t->work.pixels);
    t->window.scale = 1.0f;
    WindowAlphas(t->window, 0, 0);
    t->work.state = MissionTextState::Layout;
    t->work.counter = 0;
}

void OpenMissionCardText(int32_t text, int32_t x, int32_t y) {
    CloseMissionText();
    // Language 0 gets a smaller box at nearly full scale, the others a larger one shrunk more.
    // Times the scale, both come to about 400 by 108.
    const bool first = TextLanguage == 0;
    const int32_t w = first ? 404 : 571, h = first ? 109 : 154;
    OpenText* t = AllocText(std::max(kCardBufferSize, MessageWindowBufferSize(w, h)));
    if (t == nullptr) return;
    Text = t;
    t->work.text = static_cast<uint16_t>(text);
    t->work.hold = 0xFFFF;
    // Static has no case in MissionTextStep, so the card neither fades nor reacts to buttons and
    // is just queued again each pass.
    t->work.state = MissionTextState::Static;
    OpenMessageWindow(&t->window, x, y, w, h, kWindowTexture, t->work.pixels);
    t->window.scale = first ? 0.99f : 0.7f;
    t->work.panelAlpha = 0;
    t->work.textAlpha = 255;
    WindowAlphas(t->window, 0, 255);
    LayOut();
}

void SetMissionText(int32_t text) {
    if (Text == nullptr) return;
    Text->work.text = static_cast<uint16_t>(text);
    // Only the text changes; window size and buffer stay as chosen at opening.
    LayOut();
}

void CloseMissionText() {
    if (Text == nullptr) return;
    OpenText* t = Text;
    Text = nullptr;
    // The window was opened on these pixels, so it is closed before they are freed.
    CloseMessageWindow(&t->window);
    FreeMemory(t->work.pixels);
    FreeMemory(t);
}

uint16_t GetMissionTextState() { return Text != nullptr ? Text->work.state : static_cast<uint16_t>(MissionTextState::Gone); }
const MissionTextWindow* GetMissionTextWindow() { return Text != nullptr ? &Text->work : nullptr; }

void MissionTextStep() {
    if (Text == nullptr) return;
    // Leaving play closes the window at once, without a fade. Pause counts as play, so fades and
    // hold go on there.
    if (GameState != PlayState::FadeInPlay && GameState != PlayState::Play && GameState != PlayState::Pause) {
        CloseMissionText();
        return;
    }
    MissionTextWindow& w = Text->work;
    switch (w.state) {
    case MissionTextState::Layout:
        LayOut();
        w.state = MissionTextState::FadeIn;
        break;
    case MissionTextState::FadeIn:
        w.panelAlpha += kPanelAlphaStep;
        w.textAlpha += kTextAlphaStep;
        if (w.panelAlpha >= kPanelAlphaFull) w.state = MissionTextState::Hold;
        break;
    case MissionTextState::Hold: {
        const PadState* pad = GamePortPointers[0];
        // Buttons count only once the hold has run out: with 60, sixty passes are counted and the
        // next is the first to look at the pad. Without a pad the window stays.
        if (w.counter < w.hold) ++w.counter;
        else if (pad != nullptr && (pad->pressed & kDismissButtons)) w.state = MissionTextState::FadeOut;
        break;
    }
    case MissionTextState::FadeOut:
        if (w.panelAlpha <= kPanelAlphaStep) {
            w.panelAlpha = 0;
            w.textAlpha = 0;
            w.state = MissionTextState::Gone;
            CloseMissionText();
            // The window block is freed and Text is null by now, so the drawing below must not be
            // reached.
            return;
        }
        w.panelAlpha -= kPanelAlphaStep;
        w.textAlpha -= kTextAlphaStep;
        break;
    default: break;
    }
    WindowAlphas(Text->window, w.panelAlpha, std::clamp(w.textAlpha, 0, 255));
    QueueMessageWindow(&Text->window);
}

const char* GetMissionText(int32_t text) {
    // An unknown language falls back to 1, and a bad text number gives an empty string rather than
    // null, so callers can scan the result directly.
    const uint32_t language = TextLanguage < kMissionTextLanguages ? TextLanguage : 1;
    if (text < 0 || text >= kMissionTextsPerLanguage) return "";
    return MissionTextTable.fields[language * kMissionTextsPerLanguage + text];
}
