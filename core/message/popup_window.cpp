/*
 * Runs a pop-up as a task: a frame grows from nothing, shows its text at full size and shrinks
 * away once closed. CreatePopupWindow lays out and uploads the text once, then PopupWindowExec
 * steps the state and draws directly, without the message window draw list. The state goes from
 * Opening to Open, to Closing through ClosePopupWindow, and then to Done, after which the task
 * frees itself. The work record hangs on the task, and the text pixels come from one buffer shared
 * by the pop-ups.
 */
#include "core/message/popup_window.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/heap.h"
#include "core/message/message_window.h"
#include "core/task.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/primitives.h"

namespace {

// The quad's corners run top left, bottom left, top right, bottom right; the size calculations in
// PopupWindowExec depend on that order.
struct PopupWork {
    uint8_t state;
    float scale;
    float step;
    PopupWindowParams params;
    MessageWindow window;
    ScreenVertexTex quad[4];
};

constexpr int32_t kPopupWidth = 540;
constexpr int32_t kPopupLineHeight = 24;
constexpr uint32_t kFrameDark = 0xC0002E67, kFrameLight = 0xC0117BFF;

void* g_sharedBuffer; // the pixels of every pop-up, from the library heap
uint32_t g_sharedBufferSize;

PopupWork* workOf(const Task* task) {
    return task ? HungRecord<PopupWork>(task->motionWork) : nullptr;
}

// Closing sets the window's pixels to null, which is how PopupWindowExec and the destructor know
// not to close it again.
void closeWindow(PopupWork* p) {
    CloseMessageWindow(&p->window);
    kvFree(g_sharedBuffer);
    g_sharedBuffer = nullptr;
    g_sharedBufferSize = 0;
}

// Quad of the text at the current scale, around the window position for a
// centred window, else from it.
void ComputePopupQuad(PopupWork* p) {
    const MessageWindow& w = p->window;
    // At scale 0.4 a 540-wide window centred on 320 is 216 wide and runs from 212 to 428.
    const float width = w.width * p->scale, height = w.height * p->scale;
    float x0 = w.x, y0 = w.y;
    if (w.kind == MessageWindowKind::Event) {
        x0 -= width * 0.5f;
        y0 -= height * 0.5f;
    }
    const float x1 = x0 + width, y1 = y0 + height;
    // Stores the reciprocal of the depth, with 1 standing in for a depth of 0 to avoid dividing by
    // it. PopupWindowExec inverts it again for the frame.
    const float rhw = p->params.depth != 0.0f ? 1.0f / p->params.depth : 1.0f;
    // The texture is larger than the text area, so only its used part is mapped: 540 of 1024
    // texels across gives about 0.53.
    const float u1 = static_cast<float>(w.width) / w.textureWidth, v1 = static_cast<float>(w.height) / w.textureHeight;
    auto sx = [](float x) { return x - 320.0f + 320.0f * ScreenScaleX; };
    auto sy = [](float y) { return y - 240.0f + 240.0f * ScreenScaleY; };
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
    const float us[4] = {0, 0, u1, u1}, vs[4] = {0, v1, 0, v1};
    for (int i = 0; i < 4; ++i) {
        p->quad[i].x = sx(xs[i]);
        p->quad[i].y = sy(ys[i]);
        p->quad[i].depth = rhw;
        p->quad[i].u = us[i];
        p->quad[i].v = vs[i];
    }
}

void DrawPopupText(PopupWork* p) {
    // Works on a copy because the text has its own depth, while the stored one still serves the
    // frame.
    ScreenVertexTex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i] = p->quad[i];
        quad[i].depth = 0.1f;
        quad[i].color = 0xFFFFFFFF;
    }
    DrawTextureRect(quad, 4, static_cast<int32_t>(p->window.textureId), kPrimAlpha);
}

} // namespace

Task* CreatePopupWindow(int32_t level, const PopupWindowParams* params) {
    if (params == nullptr) return nullptr;
    Task* task = CreateTask(0, level, PopupWindowExec);
    if (task == nullptr) return nullptr;
    task->destructor = PopupWindowDestructor;
    auto* p = static_cast<PopupWork*>(AllocMemoryZero(1, sizeof(PopupWork)));
    if (p == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    task->motionWork = HangRecord(p);
    p->state = PopupState::Opening;
    p->scale = 0.0f;
    p->step = 0.2f;
    p->params = *params;
    const int32_t lines = params->lineCount > 0 ? params->lineCount : 0;
    const int32_t height = lines * kPopupLineHeight;
    // The buffer is sized from the window's texture (a fixed size per 256
    // lines of height falls short from six text lines on). A pop-up that
    // finds the shared buffer too small for it shows no text.
    const uint32_t bytes = MessageWindowBufferSize(kPopupWidth, height);
    // The first pop-up with text lines sets the size. A buffer made for five lines (262176 bytes)
    // is too small for six (524320 bytes).
    if (g_sharedBuffer == nullptr && lines > 0) {
        g_sharedBuffer = kvMalloc(bytes);
        g_sharedBufferSize = g_sharedBuffer != nullptr ? bytes : 0;
    }
    OpenMessageWindow(&p->window, static_cast<int32_t>(params->x), static_cast<int32_t>(params->y), kPopupWidth, height,
                      params->textureId, g_sharedBufferSize >= bytes ? g_sharedBuffer : nullptr);
    // The records place a pop-up by its centre.
    p->window.kind = MessageWindowKind::Event;
    for (int32_t i = 0; i < lines && params->lines != nullptr; ++i) {
        SetMessageWindowText(&p->window, params->lines[i]);
        MessageWindowNewLine(&p->window);
    }
    // Uploaded here because the window does not pass through DrawMessageWindows, which handles
    // pending uploads.
    UploadMessageWindowTexture(&p->window);
    for (ScreenVertexTex& v : p->quad) v.color = 0xFFFFFFFF;
    return task;
}

void PopupWindowExec(Task* task) {
    PopupWork* p = workOf(task);
    if (p == nullptr) return;
    if (p->state == PopupState::Opening) {
        p->scale += p->step;
        if (p->scale >= 1.0f) {
            // Set to exactly 1, the value from which the text is drawn.
            p->scale = 1.0f;
            p->state = PopupState::Open;
        }
    } else if (p->state == PopupState::Closing) {
        p->scale -= p->step;
        if (p->scale <= 0.0f) {
            p->scale = 0.0f;
            // Only marks the end: nothing is drawn at scale 0, and the task is freed on its next
            // pass.
            p->state = PopupState::Done;
        }
    } else if (p->state == PopupState::Done) {
        FreeTask(task);
        if (p->window.pixels != nullptr) closeWindow(p);
    }
    if (p->scale <= 0.0f) return;
    ComputePopupQuad(p);
    SetDrawColors4(kFrameDark, kFrameLight, kFrameDark, kFrameLight);
    const float quadWidth = p->quad[2].x - p->quad[0].x, quadHeight = p->quad[1].y - p->quad[0].y;
    // The frame reaches 16 units past the text on each side, 8 above and 2 below.
    DrawGradientWindow(p->quad[0].x - 16.0f, p->quad[0].y - 8.0f, 1.0f / p->quad[0].depth, quadWidth + 32.0f,
                       quadHeight + 10.0f);
    // Closing gives up the texture at once, and the scale drops below 1 before this test, so the
    // text is not drawn while the frame shrinks.
    if (p->scale >= 1.0f) DrawPopupText(p);
}

int32_t ClosePopupWindow(Task* task) {
    PopupWork* p = workOf(task);
    // A pop-up that is still opening refuses to close and returns 0, so the caller has to ask
    // again once it is open.
    if (p == nullptr || p->state != PopupState::Open) return 0;
    p->state = PopupState::Closing;
    closeWindow(p);
    return 1;
}

void PopupWindowDestructor(Task* task) {
    PopupWork* p = workOf(task);
    // Covers a task that is freed before its pop-up was closed.
    if (p != nullptr && p->window.pixels != nullptr) closeWindow(p);
}

uint8_t GetPopupState(const Task* task) {
    const PopupWork* p = workOf(task);
    // A task without a record counts as Done, so code waiting for the end does not wait forever.
    return p ? p->state : static_cast<uint8_t>(PopupState::Done);
}

