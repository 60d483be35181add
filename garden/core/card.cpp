/*
 * Keeps the state of two card slots, reads and writes the garden file behind them, and polls the
 * link ports from a task. Both slots read the same file on disk and differ in the image they fill.
 * AL_ReadImageFromCard mounts the slot, fetches the bytes through AL_ReadSaveFile and only then
 * decodes them. The link part hangs on one heap object, Manager, which GBAManagerCreate makes and
 * its task's destructor frees; polling begins with AL_StartLinkPorts.
 */
#include "garden/core/card.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/flow/save/save_file.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "garden/core/save_file.h"
#include "host/os/files.h"
#include "host/trace.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/library_heap.h"

CardSlot CardSlots[2];

namespace {

// Null before GBAManagerCreate and again after the task is destroyed, so the link functions test
// it first.
LinkManager* Manager;

bool SlotOk(int32_t slot) { return slot == 0 || slot == 1; }

// Each slot other than 0 gets the spare buffer, so callers check the number with SlotOk
// beforehand.
MopiSaveFile* ImageOfSlot(int32_t slot) { return slot == 0 ? AL_GetSaveBuffer() : AL_GetSpareBuffer(); }

// Clearing the pointer lets GBAManagerCreate build a new manager later.
void ManagerDestruct(Task*) {
    FreeMemory(Manager);
    Manager = nullptr;
}

LinkPort* PortOf(int32_t port) {
    return Manager != nullptr && port >= 0 && port < kLinkPortCount ? &Manager->ports[port] : nullptr;
}

bool ItemOk(int32_t i) { return i >= 0 && i < kLinkItemCount; }

void PollPort(LinkPort& p, int32_t port) {
    const int32_t answer = GbaCheck(port);
    // Read before lastCheck is overwritten, as the branch for answer 3 needs the previous answer
    // to notice a change.
    const int32_t previous = p.lastCheck;
    p.lastCheck = answer;
    if (answer == 0) {
        // The old value is compared, so the reset comes at the 52nd idle poll in a row at the
        // earliest; shorter gaps keep the port's data. The count stands left of the && so that it
        // goes up in mode 0 too.
        if (p.idlePolls++ > 50 && p.linkMode != 0) {
            AL_ResetLinkPort(&p);
            p.linkMode = 0;
        }
    } else if (answer == 1 || answer == 2) {
        p.idlePolls = 0;
        if (p.linkMode != answer) {
            AL_ResetLinkPort(&p);
            p.linkMode = static_cast<uint16_t>(answer);
        }
    } else if (answer == 3) {
        p.idlePolls = 0;
        // Only the change to 3 sets portState, which hands the port from PollPort to the waiting
        // branch of AL_LinkTransferTask. Unlike the other mode changes, this one keeps the port's
        // data.
        if (previous != 3 && p.linkMode != 3) {
            AlwaysTrue();
            p.portState = 1;
        }
        p.linkMode = 3;
    }
    if (GbaStatus(port) == 0) Manager->error = 1;
}

} // namespace

// ---- card slots ----

void AL_MemoryCardInit() { std::memset(CardSlots, 0, sizeof CardSlots); }

// Buffers are given back with kvFree, so they must come from that heap. Clearing the pointer makes
// a second call harmless.
void AL_MemoryCardExit() {
    for (CardSlot& s : CardSlots) {
        if (s.buffer != nullptr) kvFree(s.buffer);
        s.buffer = nullptr;
        s.mounted = 0;
    }
}

int32_t AL_MountCard(int32_t slot) {
    if (!SlotOk(slot)) return 0;
    CardSlots[slot].mounted = 1;
    return 1;
}

// Only the mounted mark goes; noFile and error still tell how the last read went.
void AL_UnmountCard(int32_t slot) {
    if (SlotOk(slot)) CardSlots[slot].mounted = 0;
}

int32_t AL_IsCardMounted(int32_t slot) { return SlotOk(slot) ? static_cast<int32_t>(CardSlots[slot].mounted) : 0; }

// Blocked is -1 here, not 1, so compare with 0.
int32_t AL_IsSavingBlocked() { return SaveFiles.noFile ? -1 : 0; }

// ---- the garden file ----

GardenFileRead AL_ReadGardenFileBytes(std::span<uint8_t> out) {
    // Zeroed first, so that each early return below leaves zeros and not old data.
    std::memset(out.data(), 0, out.size());
    host::os::File file;
    if (!host::os::fileExists(kGardenFileName)) return GardenFileRead::Missing;
    if (!file.open(kGardenFileName)) return GardenFileRead::Failed;
    const int64_t size = file.size();
    if (size < 0) return GardenFileRead::Failed;
    // The length must match exactly; a longer file counts as damaged just as a shorter one does.
    // Good means only that all bytes were read, as the content is not checked here.
    if (static_cast<uint64_t>(size) != out.size()) return GardenFileRead::Damaged;
    const int64_t n = file.readAt(0, out);
    // A short read is wiped so that no half-filled image gets out. A negative count is a read
    // failure, a short one damage.
    if (n != static_cast<int64_t>(out.size())) {
        std::memset(out.data(), 0, out.size());
        return n < 0 ? GardenFileRead::Failed : GardenFileRead::Damaged;
    }
    return GardenFileRead::Good;
}

// Number 0 is the bare name; from 1 on the number is appended at the very end.
std::string AL_DamagedGardenFileName(int32_t n) {
    std::string name = kGardenBadFileName;
    if (n > 0) name += std::to_string(n);
    return name;
}

// Takes the first free number, else the file with the oldest write time. With three names in use
// and times 5, 3 and 3, number 1 is chosen. Files whose time cannot be read are passed over, and
// if that is all of them the answer is 0.
int32_t AL_ChooseDamagedFileSlot() {
    int32_t oldest = 0;
    std::filesystem::file_time_type oldestTime = std::filesystem::file_time_type::max();
    for (int32_t n = 0; n < kGardenBadFileCount; ++n) {
        const std::string name = AL_DamagedGardenFileName(n);
        if (!host::os::fileExists(name.c_str())) return n;
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(host::os::resolvePath(name.c_str()), ec);
        // Ties go to the lower number, which was taken first.
        if (!ec && time < oldestTime) {
            oldestTime = time;
            oldest = n;
        }
    }
    return oldest;
}

bool AL_KeepDamagedGardenFile() {
    const int32_t n = AL_ChooseDamagedFileSlot();
    const std::string name = AL_DamagedGardenFileName(n);
    const std::filesystem::path file = host::os::resolvePath(kGardenFileName);
    const std::filesystem::path bad = host::os::resolvePath(name.c_str());
    std::error_code ec;
    // Replaces an older kept file of that name. On failure the garden file stays where it was and
    // false is returned.
    std::filesystem::rename(file, bad, ec);
    if (ec) return false;
    // Renamed over an older one, the kept file takes a time of its own.
    std::filesystem::last_write_time(bad, std::filesystem::file_time_type::clock::now(), ec);
    // Only the part from the last dot is traced, so the name must contain one: substr throws when
    // rfind finds nothing.
    host::trace::event("garden", "file damaged, kept as " + name.substr(name.rfind('.')));
    return true;
}

bool AL_WriteGardenFileBytes(std::span<const uint8_t> bytes) {
    // The folder must exist before the write; success is judged by the write alone.
    host::os::createDirectory(kGardenFileFolder);
    return host::os::writeFileAtomic(kGardenFileName, bytes);
}

int32_t AL_ReadSaveFile(int32_t slot, std::span<uint8_t> buffer) {
    if (!SlotOk(slot)) return 0;
    const GardenFileRead r = AL_ReadGardenFileBytes(buffer);
    if (r == GardenFileRead::Missing) {
        // A missing file is kept apart from a bad one: noFile is set and error stays as it was.
        // Damaged and failed reads both set error to 1.
        CardSlots[slot].noFile = 1;
        return 0;
    }
    CardSlots[slot].noFile = 0;
    CardSlots[slot].error = r == GardenFileRead::Good ? 0 : 1;
    return r == GardenFileRead::Good ? 1 : 0;
}

int32_t AL_ReadImageFromCard(int32_t slot) {
    if (!SlotOk(slot)) return 0;
    MopiSaveFile* image = ImageOfSlot(slot);
    *image = MopiSaveFile{};
    if (!AlwaysTrue()) return 0;
    if (!AL_IsCardMounted(slot)) AL_MountCard(slot);
    if (!AL_IsCardMounted(slot)) return 0;
    // Static to keep the whole file image off the stack, which also means that two calls must not
    // overlap.
    static uint8_t bytes[kMopiSaveFileSize];
    const int32_t ok = AL_ReadSaveFile(slot, bytes);
    if (!ok) {
        // Undoes the mount after a failed read; the image stays at the defaults set above.
        AL_UnmountCard(slot);
        return 0;
    }
    AL_ReadImageBytes(std::span<const uint8_t, kMopiSaveFileSize>(bytes, kMopiSaveFileSize), *image);
    // The check is made on the image as read; out-of-range fields are
    // brought back only in the copy that the garden uses.
    return 1;
}

// ---- link manager ----

LinkManager* AL_GetLinkManager() { return Manager; }

void GBAManagerCreate() {
    if (Manager != nullptr) return;
    // Zeroed memory means state 0, so the new task does nothing until AL_StartLinkPorts.
    Manager = static_cast<LinkManager*>(AllocMemoryZero(1, sizeof(LinkManager)));
    if (Manager == nullptr) return;
    // List 8: the top list, which the stage changes' level restarts keep.
    Manager->task = CreateTask(kTaskWork, kTaskLevelTop, AL_LinkTransferTask);
    if (Manager->task == nullptr) {
        // The destructor is not attached yet, so the manager has to be freed by hand here.
        FreeMemory(Manager);
        Manager = nullptr;
        return;
    }
    Manager->task->destructor = ManagerDestruct;
}

// Goes through the task, so that ManagerDestruct frees the manager; freeing it directly would
// leave the task running without one.
void AL_DestroyLinkTask() {
    if (Manager != nullptr && Manager->task != nullptr) DestroyTask(Manager->task);
}

void AL_LinkTransferTask(Task*) {
    // State 0 is stopped, 1 polling and 2 paused until the button is pressed, after which polling
    // resumes in the same call. While paused, error keeps the value of the last polling pass.
    if (Manager == nullptr || Manager->state == 0) return;
    if (Manager->state == 2) {
        // The first controller: game port 0, keyboard and pad together.
        const PadState* pad = GamePortPointers[0];
        if (pad != nullptr && (pad->pressed & 4)) Manager->state = 1;
    }
    if (Manager->state != 1) return;
    Manager->error = 0;
    for (int32_t port = 0; port < kLinkPortCount; ++port) {
        LinkPort& p = Manager->ports[port];
        if (p.portState == 0) {
            PollPort(p, port);
            continue;
        }
        const int32_t status = GbaStatus(port);
        // Status 2 ends the wait and returns the port to polling, and 1 means wait on. A port that
        // came from PollPort with portState 1 also pauses the manager, but only after the
        // remaining ports have had their turn.
        if (status == 2) {
            if (p.portState == 1) Manager->state = 2;
            p.portState = 0;
        } else if (status != 1) {
            Manager->error = 1;
        }
    }
}

void AL_StartLinkPorts() {
    // Works only from state 0, so a second start cannot wipe the data of ports already running or
    // paused.
    if (Manager == nullptr || Manager->state != 0) return;
    for (LinkPort& p : Manager->ports) AL_ResetLinkPort(&p);
    Manager->state = 1;
}

void AL_StopLinkPorts() {
    if (Manager != nullptr) Manager->state = 0;
}

void AL_ResetLinkPort(LinkPort* port) {
    if (port == nullptr) return;
    std::memset(port->record, 0, sizeof port->record);
    // The first 10 bytes become 255 and the rest of the record stays 0. linkMode, portState and
    // the poll counters are not touched, so PollPort sets the mode itself.
    std::memset(port->record, 255, 10);
    const int32_t results[5] = {0, -1, 0, -1, -1};
    std::memcpy(port->results, results, sizeof results);
    std::memset(port->selected, 0, sizeof port->selected);
    std::memset(port->available, 0, sizeof port->available);
}

void AL_ClearLinkSelections() {
    if (Manager == nullptr) return;
    for (LinkPort& p : Manager->ports) std::memset(p.selected, 0, sizeof p.selected);
}

// Without a manager the answer is 1, so a failed creation reads as a link error.
int32_t AL_GetLinkError() { return Manager != nullptr ? Manager->error : 1; }

int32_t AL_GetLinkMode(int32_t port) {
    const LinkPort* p = PortOf(port);
    return p != nullptr ? p->linkMode : 0;
}

uint8_t* AL_GetPortRecord(int32_t port) {
    LinkPort* p = PortOf(port);
    return p != nullptr ? p->record : nullptr;
}

int32_t AL_IsLinkItemAvailable(int32_t port, int32_t i) {
    const LinkPort* p = PortOf(port);
    return p != nullptr && ItemOk(i) ? p->available[i] : 0;
}

int32_t AL_IsLinkItemSelected(int32_t port, int32_t i) {
    const LinkPort* p = PortOf(port);
    return p != nullptr && ItemOk(i) ? p->selected[i] : 0;
}

int32_t AL_ToggleLinkItem(int32_t port, int32_t i) {
    LinkPort* p = PortOf(port);
    // An item must be available before it can be toggled; 0 tells the caller that nothing changed.
    if (p == nullptr || !ItemOk(i) || !p->available[i]) return 0;
    p->selected[i] = !p->selected[i];
    return 1;
}

int32_t AL_CountLinkSelections() {
    int32_t n = 0;
    // Starts at port 1, as AL_ApplyLinkSelections does, and looks at items 0 and 1 only. A port
    // with both selected adds 2.
    for (int32_t port = 1; port < kLinkPortCount; ++port) {
        n += AL_IsLinkItemSelected(port, 0) != 0;
        n += AL_IsLinkItemSelected(port, 1) != 0;
    }
    return n;
}

void AL_ApplyLinkSelections() {
    if (Manager == nullptr) return;
    for (int32_t port = 1; port < kLinkPortCount; ++port) {
        for (int32_t i = 0; i < kLinkItemCount; ++i) {
            LinkPort& p = Manager->ports[port];
            if (!p.available[i] || !p.selected[i]) continue;
            // Nothing is ever available without a partner: a reception would
            // be taken into the garden here.
            p.available[i] = 0;
        }
    }
}

// Stores the pointer, not a copy, so the record must stay alive until AL_ClearLentRecord. A null
// record is ignored and leaves an earlier one in place.
void AL_SetLentRecord(MopiSaveRecord* record) {
    if (record == nullptr || Manager == nullptr) return;
    Manager->lent = 1;
    Manager->lentRecord = record;
}

void AL_ClearLentRecord() {
    if (Manager == nullptr) return;
    Manager->lent = 0;
    Manager->lentRecord = nullptr;
}

int32_t AL_IsRecordLent() { return Manager != nullptr ? Manager->lent : 0; }
MopiSaveRecord* AL_GetLentRecord() { return Manager != nullptr ? Manager->lentRecord : nullptr; }
int32_t AL_GetLinkEggCode() { return -1; }
int32_t AL_GetLinkFruitCode() { return 0xF0; }

int32_t GbaStatus(int32_t) { return 2; }
// With this constant 0, and 2 from GbaStatus, PollPort takes its idle branch and raises no error.
int32_t GbaCheck(int32_t) { return 0; }
int32_t AlwaysTrue() { return 1; }
