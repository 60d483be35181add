/*
 * Runs one or two emulated consoles inside the shell's object tree and puts their pictures on
 * screen. A console task turns wall clock time into a frame count through its runner, and the
 * controller runs that many frames into the runner's current pixel buffer. The controller joins
 * its level before the tasks do, so in a pass it uses the counts left by the tasks' previous tick.
 * A tick also reads the pads, feeds the sound stream and swaps the two buffers, so the screen
 * widget uploads one buffer while the other has just been drawn. The texture list must be built
 * before the first runner, which takes its buffer pointers from there.
 */
#include "emulator/shell/cartridge_run.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/input/game_input.h"
#include "emulator/core/renderer.h"
#include "emulator/screens/pause_screen.h"
#include "emulator/shell/cartridge_image.h"
#include "emulator/shell/console.h"
#include "emulator/sound/sound_chip.h"
#include "emulator/sound/stream_output.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/timer.h"

HxMachineRunner* HxRunnerSlots[2];
uint32_t (*HxMicroseconds)() = kvGetMicroseconds;
// The four console screen textures (two per console) and their pixels.
static TexList ScreenTexlist;
// Indexed by 2 * console plus 0 or 1, so console 1 uses entries 2 and 3. The runners borrow these
// pointers and do not free them.
static uint16_t* ScreenPixels[4];

namespace {

TexListEntry screenEntries[4];
TextureDesc screenDescs[4];
constexpr uint32_t kScreenFormatWord = 0x901;

// The console's 160 x 144 picture in the top-left of its 256 x 256 texture.
constexpr float kPictureU = 159.0f / 255.0f;
constexpr float kPictureV = 144.0f / 255.0f;

struct ConsoleRect {
    float x, y, width, height;
};
constexpr ConsoleRect kLargeScreen{22, 36, 596, 408};
constexpr ConsoleRect kReducedScreen{160, 130, 320, 219};
// In layout units the first picture spans x 31 to 319 and the second 329 to 617, which leaves 10
// units between them.
constexpr ConsoleRect kTwoConsoleScreen[2] = {{31, 130, 288, 198}, {329, 130, 288, 198}};

HxLayout ScreenLayout(const ConsoleRect& r) {
    return {&ScreenTexlist, 0, r.x, r.y, r.width, r.height, 0.42f, 0xFFFFFFFF, 0, 0, kPictureU, kPictureV};
}

HxMachineRunner* RunnerOf(THandorixTask* task) { return task ? task->runner : nullptr; }

// A runner is ready once a tick has given it a real frame count. A tick on a suspended runner
// leaves ticked at 0, which keeps its console from being run.
bool Ready(const HxMachineRunner* r) {
    return r != nullptr && r->framesToRun != kHxFramesUnstarted && r->ticked && r->console != nullptr;
}

// Hands what the console's sound chip produced since the last pass to its
// channel.
void FeedChannel(int32_t index, HxConsole* console) {
    HxSoundChip* chip = console->sound;
    const uint32_t available = chip->BytesAvailable();
    // A negative result leaves the ring as it is, so the bytes stay there for a later pass.
    if (HxStream->Update(index, 2 * available) < 0) return;
    const uint32_t taken = HxStream->Write(index, chip->RingBase(), chip->ReadOffset(), available);
    // Consume gets what the stream took, not what was offered, so the rest of a short write is not
    // counted as played.
    chip->Consume(taken);
}

} // namespace

// ---- pads ----

HxPadState::HxPadState() { InitInputState(); }

void HxPadState::Read() {
    // The masked bits are stored as they are, not turned into 0 or 1; readers test for nonzero. A
    // pad without a game port pointer reads as having no buttons held, while its directions still
    // come from DirectionHeld.
    for (int n = 0; n < 2; ++n) {
        const uint32_t held = DirectionHeld[n];
        const uint32_t buttons = GamePortPointers[n] ? GamePortPointers[n]->held : 0;
        uint32_t* p = pad[n];
        p[0] = held & 0x10;
        p[1] = held & 0x20;
        p[2] = held & 0x40;
        p[3] = held & 0x80;
        p[4] = buttons & 0x402;
        p[5] = buttons & 0x4;
        p[6] = buttons & 0x8;
    }
}

// Packs entries 0 to 5 into bits 0 to 5 and leaves entry 6 to Start. With entries 0 and 4 nonzero
// the result is 0x11.
uint8_t HxPadState::PressedBits(int n) const {
    uint8_t bits = 0;
    for (int k = 0; k < 6; ++k) {
        if (pad[n & 1][k]) bits |= static_cast<uint8_t>(1u << k);
    }
    return bits;
}

// ---- runners ----

HxMachineRunner::HxMachineRunner(int32_t indexIn) : index(indexIn) {
    bufferA = ScreenPixels[2 * index];
    bufferB = ScreenPixels[2 * index + 1];
    currentTarget = bufferA;
    HxRunnerSlots[index & 1] = this;
}

// The channel is stopped before the console that feeds it goes. The slot is cleared only if it
// still names this runner, because a newer runner with the same index may have taken it.
HxMachineRunner::~HxMachineRunner() {
    if (HxStream) HxStream->Stop(index);
    delete console;
    delete padState;
    if (HxRunnerSlots[index & 1] == this) HxRunnerSlots[index & 1] = nullptr;
}

// ticked drops to 0 at the start and returns to 1 only once the frame count is set, so the early
// return for a suspended runner leaves the controller nothing to run.
void HxRunnerTick(HxMachineRunner* r) {
    r->ticked = 0;
    if (r->suspended) return;
    if (r->padState) {
        r->padState->Read();
        if (r->console) {
            HxSetPads(*r->console->machine, r->padState->PressedBits(r->index), r->padState->Start(r->index));
        }
    }
    const uint32_t now = HxMicroseconds();
    // The unstarted mark, 0xFFFF, lands here along with other counts of 256 or more. Metering
    // restarts at one frame from the present clock, and the time before this reading is dropped.
    if (r->framesToRun >= 256) {
        r->frameTotal = 1;
        r->framesToRun = 1;
        r->clockReading = now;
    } else {
        // Double precision keeps whole frames whole: 50 ms is exactly 3.
        const double f = static_cast<double>(now - r->clockReading) * 60.0 * 0.000001 + r->carry;
        // The unsigned difference taken above stays right across one wrap of the 32-bit counter.
        r->clockReading = now;
        const auto total = static_cast<uint32_t>(r->frameTotal + f);
        r->framesToRun = total - r->frameTotal;
        // Keeps the part of a frame that is left over. Starting with no carry, 20 ms gives f =
        // 1.2: one frame now and 0.2 kept, so the next 20 ms gives 1.4.
        r->carry = static_cast<float>(f - std::trunc(f));
        r->frameTotal = total;
    }
    r->ticked = 1;
    if (HxStream && r->console && r->padState) FeedChannel(r->index, r->console);
    // From here on currentTarget is the buffer the next run draws into. Until then it holds the
    // older picture, which THandorixScreen shows in this pass.
    r->targetToggle ^= 1;
    r->currentTarget = r->targetToggle ? r->bufferB : r->bufferA;
}

// ---- screen textures ----

void BuildScreenTexlist() {
    ScreenTexlist = {screenEntries, 4};
    for (int n = 0; n < 4; ++n) {
        // A buffer holds 256 * 256 pixels of 2 bytes, which is 0x20000 bytes. It is cleared so
        // that a console that has not drawn yet shows zero pixels.
        ScreenPixels[n] = static_cast<uint16_t*>(kvMalloc(kScreenBufferBytes));
        if (ScreenPixels[n]) std::memset(ScreenPixels[n], 0, kScreenBufferBytes);
        kvMakeTextureDesc(&screenDescs[n], ScreenPixels[n], kScreenFormatWord, 256, 256);
        screenDescs[n].size = kScreenBufferBytes;
        // BindTexlist and DrawStrip address the texture by this same sum of kScreenTextureBase and
        // n.
        kvMakeTexlistEntry(&screenEntries[n], &screenDescs[n], static_cast<uint32_t>(kScreenTextureBase + n),
                           kTexAttrFromMemory | kTexAttrGlobalIndex);
    }
    kvLoadTexlist(&ScreenTexlist);
}

void ReleaseScreenTexlist() {
    // The list is released before the pixel memory its descriptors point to.
    if (kvIsTexlistLoaded(&ScreenTexlist)) kvReleaseTexlist(&ScreenTexlist);
    for (uint16_t*& p : ScreenPixels) {
        kvFree(p);
        p = nullptr;
    }
    ScreenTexlist = {};
}

// ---- the console's screen ----

THandorixScreen::THandorixScreen(TObject* parentIn, const HxLayout& layout, int32_t index)
    : TAdvertiseBase(parentIn, layout), consoleIndex(index) {
    name = "THandorixScreen";
    texture = 2 * index;
}

// Only the position is converted to screen coordinates. The size stays in layout units, and Draw
// multiplies the height by scaleY itself.
void THandorixScreen::Place(float lx, float ly, float w, float h) {
    x = ToScreenX(lx);
    y = ToScreenY(ly);
    width = w;
    height = h;
}

void THandorixScreen::Exec() {
    TAdvertiseBase::Exec();
    // The parent task has already ticked in this pass, so currentTarget names the buffer due to be
    // drawn next, not the one just drawn.
    const HxMachineRunner* r = HxRunnerSlots[consoleIndex & 1];
    showBufferA = (r && r->currentTarget == r->bufferA) ? 1 : 0;
    texture = 2 * consoleIndex + (showBufferA ? 0 : 1);
}

void THandorixScreen::BindTexlist() {
    // The picture shown is the one the console rendered in the previous pass.
    const int32_t n = 2 * consoleIndex + (showBufferA ? 0 : 1);
    if (ScreenPixels[n]) kvUpdateTexture(kScreenTextureBase + n, ScreenPixels[n]);
    kvSetTexlist(&ScreenTexlist);
}

// Drops the handle and blend it is given and draws with the global index of the texture chosen in
// Exec, with blend 0.
void THandorixScreen::DrawStrip(const ScreenVertexTex* vertices, int32_t count, int32_t, uint32_t) {
    TAdvertiseBase::DrawStrip(vertices, count, kScreenTextureBase + texture, 0);
}

void THandorixScreen::Draw() {
    TAdvertiseBase::Draw();
    // Hides the picture's lowest row, which the texture filter smears.
    const float bottom = centreY + scaleY * height / 2;
    // With height 408 and scaleY 1 the opaque strip runs from centreY + 202 to centreY + 204,
    // across the full 640 layout units.
    DrawRect2D(0.0f, bottom - 2.0f, 640.0f * ScreenScaleX, bottom, 1.0f, 0xFF000000);
}

// ---- console tasks ----

THandorixTask::THandorixTask(const uint8_t* image, uint32_t size, TObject* parentIn, int32_t index,
                             int32_t region)
    : TObject(parentIn), consoleIndex(index) {
    name = "THandorixTask";
    screen = new THandorixScreen(this, ScreenLayout(kLargeScreen), index);
    const int32_t selected = HxSelectedCartridge;
    const uint32_t persistence = IsPersistenceCartridge(selected) ? 1 : 0;
    runner = new (std::nothrow) HxMachineRunner(index);
    if (runner) {
        // Console 0 makes the link cable and owns it. Console 1 borrows it through slot 0, so its
        // console stays null when console 0 could not be built, and Ready then keeps the
        // controller off it.
        if (index == 0) {
            runner->console = HxCreateConsole(nullptr, image, size, region, persistence);
        } else if (HxRunnerSlots[0] && HxRunnerSlots[0]->console) {
            runner->console = HxCreateConsole(HxRunnerSlots[0]->console->link, image, size, region, persistence);
        }
        runner->padState = new (std::nothrow) HxPadState();
        if (runner->console) {
            switch (IsPaletteFilterCartridge(selected)) {
            case 1:
                runner->console->renderer->SetBlend(0, 3, 8);
                break;
            case 2:
                runner->console->renderer->SetBlend(0, 5, 8);
                break;
            default:
                break;
            }
        }
    }
    new TAdvertiseBase(this, HxLayout{nullptr, -1, 0, 0, 640, 480, 0.4f, 0xFF000000, 0, 0, 0, 0});
    if (index == 0) {
        if (IsExtraOverlayCartridge(selected)) {
            overlay = new TAdvertiseBase(
                ShellLevel(TL_05), HxLayout{nullptr, -1, 0, 0, 640, 480, 0.43f, 0x8F000000, 0, 0, 0, 0});
        }
        pause = new THandorixPauseTask(ShellLevel(TL_07), 0);
        if (IsLinkCartridge(selected)) new THandorixInstrusion(this);
    }
}

THandorixTask::~THandorixTask() {
    // Destroying this task does not reach these two, which hang from other levels. Kill flags
    // them, and CollectDead deletes them later.
    Kill(overlay);
    Kill(pause);
    delete runner;
}

void THandorixTask::Exec() {
    if (runner) HxRunnerTick(runner);
}

// ---- the controller ----

THandorixCtrl::THandorixCtrl(TObject* parentIn) : TObject(parentIn) { name = "THandorixCtrl"; }

THandorixCtrl::~THandorixCtrl() {
    // The tasks are children of the level, not of this controller, so they are destroyed by hand.
    // They go before the stream because the runners' destructors stop their channels through
    // HxStream.
    for (THandorixTask*& t : tasks) {
        HxDestroy(t);
        t = nullptr;
    }
    delete stream;
    stream = nullptr;
}

void THandorixCtrl::Exec() {
    HxMachineRunner* r0 = RunnerOf(tasks[0]);
    HxMachineRunner* r1 = RunnerOf(tasks[1]);
    const bool ready0 = Ready(r0);
    const bool ready1 = Ready(r1);
    if (ready0 && ready1) {
        // Lock step needs one frame count for both consoles, so the first runner's is used and the
        // second runner's is ignored.
        HxRunLinkedFrames(r0->console, r1->console, r0->currentTarget, r1->currentTarget, r0->framesToRun);
        return;
    }
    if (ready0) r0->console->RunFrames(r0->currentTarget, r0->framesToRun);
    if (ready1) r1->console->RunFrames(r1->currentTarget, r1->framesToRun);
}

// Adds the next console, up to two. The first task has to exist before the stream, which is sized
// by that console's sound ring. consoleCount goes up even if the console could not be built.
void THandorixCtrl::AddMachine(const uint8_t* image, uint32_t size) {
    const int32_t region = HxLanguage != 0 ? 1 : 0;
    const int32_t index = consoleCount;
    if (consoleCount < 2 && tasks[index] == nullptr) {
        tasks[index] = new THandorixTask(image, size, ShellLevel(TL_01), index, region);
    }
    if (consoleCount == 0 && tasks[0] != nullptr) {
        const HxMachineRunner* r = tasks[0]->runner;
        const uint32_t ring = (r && r->console) ? r->console->sound->RingSize() : 0;
        stream = new (std::nothrow) HxStreamOutput(ring, region);
        if (stream) stream->CentrePan();
    }
    if (index < 2 && tasks[index] != nullptr && stream != nullptr) {
        stream->Start(index);
        const HxMachineRunner* r = tasks[index]->runner;
        if (r && r->console) stream->Update(index, 2 * r->console->sound->BytesAvailable());
    }
    ++consoleCount;
}

void THandorixCtrl::SuspendMachine(int i) {
    HxMachineRunner* r = HxRunnerSlots[i & 1];
    if (r == nullptr || r->suspended) return;
    r->suspended = 1;
    if (HxStream) HxStream->Stop(i);
}

void THandorixCtrl::ResumeMachine(int i) {
    HxMachineRunner* r = HxRunnerSlots[i & 1];
    if (r == nullptr || !r->suspended) return;
    r->suspended = 0;
    if (HxStream) HxStream->Resume(i);
    // Marks metering as unstarted, so the next tick begins from the present clock instead of
    // making up the time spent suspended.
    r->framesToRun = kHxFramesUnstarted;
}

void THandorixCtrl::SetTwoConsoleLayout(int i) {
    THandorixTask* t = tasks[i & 1];
    if (t && t->screen) {
        const ConsoleRect& r = kTwoConsoleScreen[i & 1];
        t->screen->Place(r.x, r.y, r.width, r.height);
    }
    if (stream) stream->SetPan(i);
}

void THandorixCtrl::SetScreenSize(int i, uint32_t reduced) {
    THandorixTask* t = tasks[i & 1];
    if (t == nullptr || t->screen == nullptr) return;
    const ConsoleRect& r = reduced ? kReducedScreen : kLargeScreen;
    t->screen->Place(r.x, r.y, r.width, r.height);
}
