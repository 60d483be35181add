#pragma once
// The garden's card layer and link manager. The card is the garden file
// "./SAVEDATA/ZIBEXIA_DX_MOPIGARDEN.zbx" in two slots (0 the current image,
// 1 the spare); this unit is the one home of that file: reading it whole,
// setting a damaged one aside as ".bad" and writing it through a temporary
// file. The link manager polls four ports for a handheld partner, which
// this platform never has, and keeps the record lent to the transfer
// machine.
#include <cstdint>
#include <span>
#include <string>

struct MopiSaveRecord;
struct Task;

constexpr const char* kGardenFileFolder = "./SAVEDATA";
constexpr const char* kGardenFileName = "./SAVEDATA/ZIBEXIA_DX_MOPIGARDEN.zbx";
constexpr const char* kGardenBadFileName = "./SAVEDATA/ZIBEXIA_DX_MOPIGARDEN.zbx.bad";

struct CardSlot {
    uint32_t noFile;
    uint32_t error;
    uint32_t mounted;
    void* buffer;
};
extern CardSlot CardSlots[2];

void AL_MemoryCardInit();
void AL_MemoryCardExit();
int32_t AL_MountCard(int32_t slot);
void AL_UnmountCard(int32_t slot);
int32_t AL_IsCardMounted(int32_t slot);
int32_t AL_IsSavingBlocked();

// What reading the garden file found.
enum class GardenFileRead : uint8_t {
    Good,     // exactly one image's bytes were read
    Missing,  // there is no file
    Damaged,  // the file is shorter or longer than one image
    Failed,   // the file is there but could not be read
};
// Reads the whole file into out (one image's bytes); out is zeroed unless
// the read is Good.
GardenFileRead AL_ReadGardenFileBytes(std::span<uint8_t> out);
// Damaged files are set aside as ".bad", ".bad1" ... ".bad9": the first free
// name, and once all ten are taken the oldest of them goes, so each one is
// kept until nine newer ones have come. False when the rename failed; the
// damaged file then stays where it is.
constexpr int32_t kGardenBadFileCount = 10;
std::string AL_DamagedGardenFileName(int32_t n);
int32_t AL_ChooseDamagedFileSlot();
bool AL_KeepDamagedGardenFile();
// Writes the image's bytes: the folder is made when missing, the bytes go
// to a temporary file that is flushed and renamed over the old file. False
// when any step fails; the old file is then intact.
bool AL_WriteGardenFileBytes(std::span<const uint8_t> bytes);

// The slot's reading of the file (the slot's no-file and error words set
// as the read went): 1 when a whole image was read.
int32_t AL_ReadSaveFile(int32_t slot, std::span<uint8_t> buffer);
int32_t AL_ReadImageFromCard(int32_t slot);

// ---- link manager ----

constexpr int32_t kLinkPortCount = 4;
constexpr int32_t kLinkItemCount = 11;

struct LinkPort {
    int32_t lastCheck;
    int32_t idlePolls;
    uint16_t linkMode;
    int32_t portState;
    int32_t recordPresent;
    int32_t selected[kLinkItemCount];
    int32_t available[kLinkItemCount];
    int32_t results[5];
    uint8_t record[2048];
};

struct LinkManager {
    int32_t state;  // 0 idle, 1 polling, 2 waiting for a button
    int32_t error;
    Task* task;
    int32_t lent;
    MopiSaveRecord* lentRecord;
    LinkPort ports[kLinkPortCount];
};

LinkManager* AL_GetLinkManager();
void GBAManagerCreate();
void AL_DestroyLinkTask();
void AL_LinkTransferTask(Task* task);
void AL_StartLinkPorts();
void AL_StopLinkPorts();
void AL_ResetLinkPort(LinkPort* port);
void AL_ClearLinkSelections();
int32_t AL_GetLinkError();
int32_t AL_GetLinkMode(int32_t port);
uint8_t* AL_GetPortRecord(int32_t port);
int32_t AL_IsLinkItemAvailable(int32_t port, int32_t i);
int32_t AL_IsLinkItemSelected(int32_t port, int32_t i);
int32_t AL_ToggleLinkItem(int32_t port, int32_t i);
int32_t AL_CountLinkSelections();
void AL_ApplyLinkSelections();
void AL_SetLentRecord(MopiSaveRecord* record);
void AL_ClearLentRecord();
int32_t AL_IsRecordLent();
MopiSaveRecord* AL_GetLentRecord();
int32_t AL_GetLinkEggCode();
int32_t AL_GetLinkFruitCode();

// The platform's link answers: there is never a partner.
int32_t GbaStatus(int32_t port);
int32_t GbaCheck(int32_t port);
int32_t AlwaysTrue();
