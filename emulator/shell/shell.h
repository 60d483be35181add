#pragma once
// The emulator shell: its entry points, the object tree every screen is built
// from, the shell's own 64 KB pool, the start-up and shut-down table and the
// button numbers its screens test.
#include <cstddef>
#include <cstdint>

// Object flags.
constexpr uint32_t kObjDead = 0x01;
constexpr uint32_t kObjCollect = 0x02;
constexpr uint32_t kObjHidden = 0x20;
constexpr uint32_t kObjDestroying = 0x40;

// Base of every object of the shell's screens. Objects hang under their
// parent in creation order; the first child's prev points at the last child.
class TObject {
public:
    explicit TObject(TObject* parent);
    virtual ~TObject();
    virtual void Exec() {}
    virtual void Disp() {}

    // Every shell object comes from the shell's pool.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    const char* name = "TObject";
    uint32_t flags = 0;
    TObject* prev = nullptr;
    TObject* next = nullptr;
    TObject* parent = nullptr;
    TObject* child = nullptr;

protected:
    // The static root is not a pool object.
    struct StaticRoot {};
    explicit TObject(StaticRoot) {}
};

class TMainTask : public TObject {
public:
    TMainTask();
    ~TMainTask() override;
    void Exec() override;
    void Disp() override;

    static constexpr uint32_t kWalking = 0x1;
    static constexpr uint32_t kCollectDue = 0x4;
    uint32_t state = 0;
};

// Stops the emulator on an internal fault; never returns.
[[noreturn]] void HxFatal(const char* what);

// Destroys an object with its subtree; a second destruction is fatal.
void HxDestroy(TObject* object);
// Marks an object and its subtree dead: neither run nor drawn any more, and
// destroyed at the end of the next frame.
void Kill(TObject* object);
void ExecTree(TObject* node);
void DispTree(TObject* node);
void CollectDead(TObject* node);

// First-fit pool with an address-ordered free list kept inside the block.
// Each node starts with {u32 next node offset, u32 size}; the list head sits
// at the block's first 8 bytes.
struct HxPool {
    uint8_t* block = nullptr;
    uint32_t alignment = 16;
};
constexpr uint32_t kHxPoolSize = 0x10000;

HxPool* HxPoolCreate();
void HxPoolDestroy(HxPool* pool);
void* HxPoolAlloc(HxPool* pool, uint32_t n);
void HxPoolFree(HxPool* pool, void* p);
// Inspection: free bytes, free nodes and the largest free node.
uint32_t HxPoolFreeBytes(const HxPool* pool);
uint32_t HxPoolFreeNodes(const HxPool* pool);
uint32_t HxPoolLargestFree(const HxPool* pool);
void* HxPoolNew(size_t size);
void HxPoolDelete(void* p);

// The level objects, in running and drawing order.
enum ShellLevelIndex : int { TL_SU = 0, TL_00, TL_01, TL_02, TL_03, TL_04, TL_05, TL_06, TL_07, TL_08, TL_09 };
constexpr int kShellLevelCount = 11;
extern TObject* ShellLevels[kShellLevelCount];
inline TObject* ShellLevel(ShellLevelIndex n) {
    return ShellLevels[n];
}
void BuildLevels(TMainTask* main);

// Exported for tests.
extern TMainTask MainTask;
extern HxPool* ShellPool;

// Shell state.
extern uint32_t ShellRunning;
extern uint32_t ExitRequest;
extern int32_t HxSelectedCartridge;
extern uint32_t HxPaused;
extern uint32_t HxLanguage;
extern int32_t HxCursorRow;

int32_t HandorixInit();
uint32_t HandorixExec();
void HandorixTerm();
void StartMenuMusic();
void StopShellMusic();

// The shell's button numbers and the game's input bits each tests.
constexpr int kShellButtonCount = 18;
uint32_t ShellButtonHeld(int pad, int button);
uint32_t ShellButtonPressed(int pad, int button);
// Plays a sound effect of the shell's screens.
void HxPlaySound(int32_t number);
