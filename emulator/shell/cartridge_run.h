#pragma once
// Running cartridges: the controller of one or two consoles, each console's
// task with its runner (emulated frames metered against the wall clock), its
// pad state and the widget that shows its picture.
#include <cstdint>

#include "emulator/screens/widgets.h"
#include "emulator/shell/shell.h"
#include "platform/kv/texture_manager.h"

struct HxConsole;
class THandorixPauseTask;
class THandorixTask;
class HxStreamOutput;

constexpr uint32_t kHxFramesUnstarted = 0xFFFF;
constexpr int32_t kScreenTextureBase = 1500000;
constexpr uint32_t kScreenBufferBytes = 0x20000;

// For each game pad: up, down, left, right, button 1, button 2, start.
struct HxPadState {
    uint32_t pad[2][7] = {};
    HxPadState();
    void Read();
    // The console's pad byte (set bits pressed) and START.
    uint8_t PressedBits(int n) const;
    bool Start(int n) const { return pad[n & 1][6] != 0; }
};

struct HxMachineRunner {
    int32_t index = 0;
    uint16_t* currentTarget = nullptr;
    uint16_t* bufferA = nullptr;
    uint16_t* bufferB = nullptr;
    uint32_t clockReading = 0;
    float carry = 0;
    uint32_t frameTotal = 0;
    uint32_t framesToRun = kHxFramesUnstarted;
    uint32_t targetToggle = 0;
    uint32_t suspended = 0;
    uint32_t ticked = 0;
    HxPadState* padState = nullptr;
    HxConsole* console = nullptr;

    explicit HxMachineRunner(int32_t indexIn);
    ~HxMachineRunner();
    HxMachineRunner(const HxMachineRunner&) = delete;
    HxMachineRunner& operator=(const HxMachineRunner&) = delete;
};

// The console slots; a runner enters itself on construction.
extern HxMachineRunner* HxRunnerSlots[2];
// The wall clock the runners meter against, in microseconds.
// Exported for tests.
extern uint32_t (*HxMicroseconds)();

void HxRunnerTick(HxMachineRunner* runner);

void BuildScreenTexlist();
void ReleaseScreenTexlist();

class THandorixScreen : public TAdvertiseBase {
public:
    THandorixScreen(TObject* parent, const HxLayout& layout, int32_t index);
    ~THandorixScreen() override = default;
    void Exec() override;
    void Draw() override;
    void DrawStrip(const ScreenVertexTex* vertices, int32_t count, int32_t textureHandle, uint32_t blend) override;
    void BindTexlist() override;
    void Animate() override {}
    void Place(float lx, float ly, float w, float h);

    int32_t consoleIndex = 0;
    uint32_t showBufferA = 1;
};

class THandorixTask : public TObject {
public:
    THandorixTask(const uint8_t* image, uint32_t size, TObject* parent, int32_t index, int32_t region);
    ~THandorixTask() override;
    void Exec() override;

    THandorixPauseTask* pause = nullptr;
    THandorixScreen* screen = nullptr;
    HxMachineRunner* runner = nullptr;
    TAdvertiseBase* overlay = nullptr;
    int32_t consoleIndex = 0;
};

class THandorixCtrl : public TObject {
public:
    explicit THandorixCtrl(TObject* parent);
    ~THandorixCtrl() override;
    void Exec() override;

    void AddMachine(const uint8_t* image, uint32_t size);
    void SuspendMachine(int i);
    void ResumeMachine(int i);
    void SetTwoConsoleLayout(int i);
    // 0 large screen, 1 reduced.
    void SetScreenSize(int i, uint32_t reduced);

    THandorixTask* tasks[2] = {};
    HxStreamOutput* stream = nullptr;
    int32_t consoleCount = 0;
};
