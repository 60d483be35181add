#pragma once
// ZERO's model file "zmech_GC.nb": the buffer set up when level 23's module
// loads, the load that relocates and reads it, the private-heap copies of
// the trees in use, and the release when the stage's files go. The fight
// finds its trees and motions through the compiled-in offsets below.
#include <array>
#include <cstdint>

#include "bosses/robots/model_files/nb_model_file.h"
#include "platform/kv/model.h"

constexpr uint32_t kZeroModelBufferSize = 0x49C00; // 302,080 bytes
constexpr int kZeroActionCount = 20;
constexpr int kZeroRootListCount = 120;

// File offsets of the fight's objects.
constexpr uint32_t kZeroBodyObject = 0x9014;
constexpr uint32_t kZeroSecondBodyObject = 0x11ADC;
constexpr uint32_t kZeroOverlayNode = 3920;
constexpr uint32_t kZeroShockRingNode = 5104;
constexpr uint32_t kZeroChainLinkNode = 5660;
constexpr uint32_t kZeroTwistNode = 36416;
constexpr uint32_t kZeroFencePostNode = 74712;
constexpr uint32_t kZeroBlastCoreNode = 77064;
constexpr uint32_t kZeroBlastColumnNode = 90424;
constexpr uint32_t kZeroBlastRingNodes[8] = {89088, 87752, 86416, 85080, 83744, 82408, 81072, 79736};
constexpr uint32_t kZeroHandNodes[2][4] = {{35324, 35220, 35168, 35272}, {35948, 35844, 35792, 35896}};

struct ZeroModelOffsets {
    uint32_t object;
    uint32_t motion;
};
extern const ZeroModelOffsets ZeroModelOffsetTable[kZeroActionCount];
extern const std::array<uint32_t, kZeroRootListCount> ZeroModelRootList;
// The two templates' models and children (file offsets).
struct ZeroRootTemplate {
    uint32_t model;
    uint32_t child;
};
extern const ZeroRootTemplate ZeroRootTemplates[2];

extern uint8_t* ZeroModelBuffer;       // the 302,080-byte block, null until the module loads
extern NbModelFile ZeroModelFile;
extern NbModelCopies ZeroModelCopies;
extern Action ZeroActionTable[kZeroActionCount];
extern ObjectNode ZeroRootNode[2];
extern bool ZeroModelLoaded;           // the file was read and every table filled

// Level 23's module prologue: the buffer, the copies flag cleared, and the
// release left for the stage's files.
void InstallZeroFightHooks();
void ClearZeroModelCopyFlag();
// Loads, relocates and reads the file and fills the tables; false (with a
// "load" trace line saying why) when there is no usable file.
bool LoadZeroModelFile();
void PrepareZeroModelBuffers();
void ReleaseZeroModelBuffers();
void ReleaseZeroModelCopies();
void UnloadZeroModelFile();
// The native node read from a file offset of the loaded file (null without one).
ObjectNode* ZeroFileNode(uint32_t offset);
