#pragma once
// Message windows: strings laid out with the bitmap fonts into a 16-bit
// 4-4-4-4 ARGB pixel buffer, turned into a texture and drawn as a screen
// sprite over an optional panel. Windows are queued for the frame (at most
// four), drawn by the main loop after the deferred draw queue, and their
// textures released one frame after they close. Also the cooperative-thread
// animations and the message sequence of the event window.
#include <cstdint>

#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"

namespace MessageWindowKind {
enum : uint8_t {
    Plain = 0,
    Event = 1,    // drawn only while EventWindowEnableFlag is set
    Gradient = 2, // gradient frame panel
    Centred = 3,  // position measured from the screen centre
};
} // namespace MessageWindowKind

constexpr uint32_t kMessageCleared = 0x1;       // cleared since laid out
constexpr uint32_t kMessageUploadPending = 0x2; // the texture must be uploaded

struct MessageWindow {
    uint8_t kind;
    int16_t x, y;                     // screen position, 640 x 480 units
    uint16_t width, height;           // text area asked for
    uint16_t layoutWidth, layoutHeight; // area used for wrapping and clipping
    uint16_t textureWidth, textureHeight;
    int16_t cursorX, cursorY;
    int16_t charSpacing;              // after each glyph
    int16_t lineSpacing;              // added to 24 for each new line
    uint16_t textColor;               // 4-4-4-4 ARGB of the glyph pixels
    uint32_t windowColor;             // ARGB of the text sprite; alpha is the text alpha
    uint32_t panelColor;              // ARGB of the panel; no panel while alpha is 0
    float scale;
    uint16_t* pixels;                 // textureWidth x textureHeight texels; null: closed
    uint32_t textureId;
    TexList list;                     // one entry once uploaded
    TexListEntry entry;
    TextureDesc desc;                 // what the entry names: the pixel buffer
    uint32_t flags;
};

constexpr uint32_t kMessageDrawListSize = 4;
constexpr uint32_t kMessageCloseQueueSize = 32;
constexpr uint32_t kStaticMessageBufferSize = 327664;
constexpr uint32_t kMessageTextBufferChars = 512;
constexpr uint32_t kEventWindowTextureId = 0xD0000004;

// The shared pixel buffer of the event window, and the fallback of
// OpenMessageWindowAlloc.
// Exported for tests.
extern uint8_t* const StaticMessageBuffer;

// Kind-1 windows are drawn only while this is set.
extern uint8_t EventWindowEnableFlag;
extern uint8_t MessageSequenceBusy;

// Bytes of the pixel buffer a window of this size needs from OpenMessageWindow
// (its texture and the room to align it).
uint32_t MessageWindowBufferSize(int32_t width, int32_t height);
MessageWindow* OpenMessageWindow(MessageWindow* w, int32_t x, int32_t y, int32_t width, int32_t height,
                                 uint32_t textureId, void* buffer);
MessageWindow* OpenMessageWindowAlloc(MessageWindow* w, int32_t x, int32_t y, int32_t width, int32_t height,
                                      uint32_t textureId);
MessageWindow* OpenEventMessageWindow(MessageWindow* w);
// Clears the text. Inside a cooperative thread it then waits one frame with
// the screen held; from the main loop it returns at once and leaves the
// hold alone.
void ClearMessageWindow(MessageWindow* w);
// Lays out a string: a first byte 9 centres every line, 7 centres the block,
// anything else flows from the cursor.
void SetMessageWindowText(MessageWindow* w, const char* text);
void MessagePutChar(MessageWindow* w, int32_t code);
void MessageWindowNewLine(MessageWindow* w);
void RequestMessageWindowUpload(MessageWindow* w);
void UploadMessageWindowTexture(MessageWindow* w);
bool MessageWindowHasTexture(const MessageWindow* w);
// Null empties this frame's draw list.
void QueueMessageWindow(MessageWindow* w);
uint32_t QueuedMessageWindowCount();
void DrawMessageWindows();
// What the window drawing asks of the game flow, filled at start-up
// (InstallTaskGameLink, core/flow/startup.cpp); a hook left null does nothing.
struct MessageWindowGameLink {
    void (*windowsDrawn)() = nullptr; // after each DrawMessageWindows: the saving notice's step
};
void SetMessageWindowGameLink(const MessageWindowGameLink& link);
// Null empties the close queue (without releasing).
void MSGC_Close(MessageWindow* w);
void CloseMessageWindow(MessageWindow* w);
void FreeMessageWindow(MessageWindow* w);
void ReleaseClosedMessageWindows();
void ResetMessageCloseQueue();
uint32_t ClosedMessageWindowCount();

// Animation steps, for cooperative threads: each step queues the window and
// waits one frame.
void MessageWindowOpenAnim(MessageWindow* w);
void MessageWindowFadeIn(MessageWindow* w);
void MessageWindowFadeOut(MessageWindow* w);
void MessageWindowCloseAnim(MessageWindow* w);
void WaitMessageFrames(MessageWindow* w, int32_t frames);
void WaitMessageFramesOrButton(MessageWindow* w, int32_t frames);

// Shows a null-terminated list of texts one after the other in the event window.
void ShowMessageSequence(const char** texts);
void MessageSequenceThread(void* texts);
int8_t IsMessageSequenceBusy();
